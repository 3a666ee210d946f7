/*
 * Acts on the running scene as a player would: find() turns a Look into a node, and an action
 * narrates itself, goes through the touch, text or Back helpers and then lets one frame pass. An
 * action on a node reports failure when find() gives nothing. The waiting methods depend on the
 * virtual clock, which is the only time they can move.
 */
#include "platform/engine/Person.h"

#include <cstdio>

#include "platform/engine/EditBox.h"
#include "platform/engine/Node.h"
#include "platform/engine/TestKit.h"

namespace zge {

std::string Look::describe() const {
  switch (by) {
    case By::Name: return "'" + text + "'";
    case By::Frame: return text;
    case By::Text: return "\"" + text + "\"";
    case By::Tags: {
      std::string s = "tags";
      for (int t : path) s += " " + std::to_string(t);
      return s;
    }
  }
  return text;
}

Person::Person(std::function<void(const std::string&)> narrate) : m_narrate(std::move(narrate)) {}

void Person::say(const std::string& line) const {
  if (m_narrate) m_narrate(line);
}

void Person::settle() {
  if (VirtualTime::installed()) VirtualTime::stepFrame();
}

Node* Person::find(const Look& look) const {
  switch (look.by) {
    case Look::By::Name: return findByName(look.text);
    case Look::By::Tags: return findByTagPath(look.path);
    case Look::By::Frame: return findByFrame(look.text);
    case Look::By::Text: return findByText(look.text);
  }
  return nullptr;
}

bool shownOnScreen(const Node* node) {
  for (const Node* n = node; n; n = n->getParent())
    if (!n->isVisible()) return false;
  // The loop also ends quietly for a null node, so null is ruled out here.
  return node != nullptr;
}

bool Person::sees(const Look& look) const { return shownOnScreen(find(look)); }

bool Person::tap(const Look& look) {
  Node* node = find(look);
  if (!node) {
    say("looked for " + look.describe() + ": not on the screen");
    return false;
  }
  say("tap " + look.describe());
  tapNode(node);
  settle();
  return true;
}

bool Person::tapAt(const Vec2& point) {
  char line[64];
  std::snprintf(line, sizeof line, "tap at (%.0f, %.0f)", point.x, point.y);
  say(line);
  // The qualifier is needed: a plain tapAt would find this member and recurse without end.
  zge::tapAt(point);
  settle();
  return true;
}

bool Person::drag(const Look& look, const Vec2& delta, int steps) {
  Node* node = find(look);
  if (!node) {
    say("looked for " + look.describe() + ": not on the screen");
    return false;
  }
  char line[96];
  std::snprintf(line, sizeof line, " by (%.0f, %.0f)", delta.x, delta.y);
  say("drag " + look.describe() + line);
  dragNode(node, delta, steps);
  settle();
  return true;
}

bool Person::type(const Look& look, const std::string& text) {
  // The cast gives null for a missing node and for a node that is not an edit box, so both are
  // reported alike.
  auto* box = dynamic_cast<EditBox*>(find(look));
  if (!box) {
    say("looked for the field " + look.describe() + ": not on the screen");
    return false;
  }
  say("type into " + look.describe());  // the text itself may be a password
  const bool ok = typeInto(box, text);
  settle();
  return ok;
}

void Person::back() {
  say("press Back");
  pressBack();
  settle();
}

void Person::wait(double seconds) {
  if (VirtualTime::installed()) VirtualTime::advance(seconds);
}

bool Person::waitFor(const Look& look, double seconds) {
  // Without the virtual clock no time can pass here, so the answer is simply what is shown now.
  if (!VirtualTime::installed()) return sees(look);
  return VirtualTime::runUntil([&] { return sees(look); }, seconds);
}

}  // namespace zge
