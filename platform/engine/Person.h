// A person in front of the screen, for tests and the desktop program's roads: finds what is shown,
// taps and drags it through the touch dispatcher, types into edit boxes and presses Back. It never
// calls a screen's handlers, so a road passes only where a player could pass.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"

namespace zge {

class Node;

// What a person looks for: a node's name, its tag path from the running scene, the frame or file a
// sprite or item shows, or a label's exact text.
struct Look {
  enum class By { Name, Tags, Frame, Text };
  By by = By::Name;
  std::string text;
  std::vector<int> path;

  static Look name(const std::string& n) { return {By::Name, n, {}}; }
  static Look tagPath(const std::vector<int>& p) { return {By::Tags, {}, p}; }
  static Look frame(const std::string& f) { return {By::Frame, f, {}}; }
  static Look label(const std::string& t) { return {By::Text, t, {}}; }
  std::string describe() const;
};

class Person {
 public:
  // `narrate` receives one line per action ("tap zv_login.png"); may be null.
  explicit Person(std::function<void(const std::string&)> narrate = nullptr);

  // The node as it stands in the running scene (shown or not); null when there is none.
  Node* find(const Look& look) const;
  // True when the node is there and it and every parent are visible.
  bool sees(const Look& look) const;

  // Each action lets one frame pass afterwards (under the virtual clock), as a finger would.
  // A tap lands at the node's centre whether or not the node is shown: what is hidden must not
  // answer. False only when nothing of the kind is in the scene.
  bool tap(const Look& look);
  bool tapAt(const Vec2& point);
  bool drag(const Look& look, const Vec2& delta, int steps = 4);
  // Taps the edit box to focus it, types the text through the engine's text input, then return.
  bool type(const Look& look, const std::string& text);
  void back();
  // Lets time pass (frames of the virtual clock; nothing under the real clock).
  void wait(double seconds);
  // Waits until the look is shown or the time is up.
  bool waitFor(const Look& look, double seconds);

 private:
  void say(const std::string& line) const;
  void settle();
  std::function<void(const std::string&)> m_narrate;
};

// True when the node and every parent up to the scene are visible.
bool shownOnScreen(const Node* node);

}  // namespace zge
