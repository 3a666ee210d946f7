// App lifecycle events, handed to the engine thread and delivered at the start of the next frame.
#pragma once

namespace zjava {

struct Lifecycle {
  static void enterBackground();
  static void enterForeground();
};

}  // namespace zjava
