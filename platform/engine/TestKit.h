// What a test or the desktop program needs to drive the engine as a player would.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zge {

class Node;
class ManualClock;

// Installs a manual clock and steps the director frame by frame under it.
class VirtualTime {
 public:
  static ManualClock& install();
  static bool installed();
  // One frame of the animation interval.
  static void stepFrame();
  static void stepFrames(int n);
  // Frames until at least the given seconds have passed.
  static void advance(double seconds);
  // Steps until the predicate holds or the time is up; true when it held.
  static bool runUntil(const std::function<bool()>& done, double maxSeconds);
};

// The running scene as an indented text tree: kind, tag, frame or text, position, visible.
std::string dumpScene(const Node* root = nullptr);

// Depth-first search below root (the running scene when null).
Node* findNode(const std::function<bool(Node*)>& match, Node* root = nullptr);
Node* findByTagPath(const std::vector<int>& tags, Node* root = nullptr);
Node* findByName(const std::string& name, Node* root = nullptr);

}  // namespace zge
