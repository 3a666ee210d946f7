// Where later subsystems hand the lobby and the table the dialogs they open: a name (the dialog
// class's name, "LuckDrawDialog") with a factory and the class's shown flag.
//
// An empty slot answers "not shown" and creates nothing (a log line says so), so the lobby's
// Back-key test and its pop-up chain run the same before and after the dialog exists: the opener
// sees null and goes on as it does when a dialog refuses to open.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>

namespace zge {
class Node;
class Ref;
}  // namespace zge

// What an opener hands a dialog's factory; each dialog reads the fields its own create takes.
struct DialogArgs {
  int kind = 0;           // mode, kind or type (the draws' CHOUJIANG, the gift dialog's mode)
  std::string url;        // the request whose cached reply the dialog reads
  std::string text1, text2;
  zge::Ref* record = nullptr;  // a notification record; the factory copies what it keeps
  // The opener's answer hook (the rounds-draw prompt: 1 go to the draw, 0 wait); empty for the
  // dialog's own default. Called while the opener is still there.
  std::function<void(int)> callback;
};

class DialogRegistry {
 public:
  // Returns the autoreleased dialog, or null when it cannot be built.
  using Factory = std::function<zge::Node*(const DialogArgs&)>;
  using ShownFlag = std::function<bool()>;

  // Fills (or, with empty functions, empties) the slot of a name.
  static void set(const std::string& name, Factory factory, ShownFlag isShowed);
  static void clear(const std::string& name);
  static bool has(const std::string& name);

  // The dialog, or null (nothing created) when the slot is empty or its factory fails.
  static zge::Node* create(const std::string& name, const DialogArgs& args = DialogArgs());
  // The class's shown flag; false for an empty slot.
  static bool isShowed(const std::string& name);
  // Whether any of the named dialogs is shown.
  static bool anyShowed(std::initializer_list<const char*> names);
};
