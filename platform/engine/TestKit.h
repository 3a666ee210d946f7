// What a test or the desktop program needs to drive the engine as a player would.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"

namespace zge {

class Node;
class ManualClock;
class EditBox;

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
// First sprite, nine-slice sprite, menu item or progress timer showing the frame or file.
Node* findByFrame(const std::string& frameName, Node* root = nullptr);
// First label (TTF or atlas) whose text is exactly the given one.
Node* findByText(const std::string& text, Node* root = nullptr);
// The centre of a node's box in world (design) space.
Vec2 worldCenter(const Node* node);

// Touches as a finger would give them, straight into the touch dispatcher (engine thread).
void touchDown(const Vec2& designPoint, int id = 0);
void touchMove(const Vec2& designPoint, int id = 0);
void touchUp(const Vec2& designPoint, int id = 0);
// Began and ended at one point.
void tapAt(const Vec2& designPoint);
// Taps the centre of the node; false when the node is null.
bool tapNode(const Node* node);
// Began at the start, moves in equal steps, ended at start + delta.
void dragFrom(const Vec2& start, const Vec2& delta, int steps = 4);
bool dragNode(const Node* node, const Vec2& delta, int steps = 4);
void pressBack();
void pressMenu();
// Focuses the edit box, types the text (as the box's rules allow), then return and end.
bool typeInto(EditBox* box, const std::string& text);

}  // namespace zge
