/*
 * Posts each lifecycle change to the Director's queue and looks the application up only when the
 * job runs, so without an application the change is dropped.
 */
#include "platform/java/Lifecycle.h"

#include "platform/engine/Director.h"

namespace zjava {

void Lifecycle::enterBackground() {
  zge::Director::getInstance()->javaQueue().post([] {
    if (zge::Application* app = zge::Application::getInstance()) app->applicationDidEnterBackground();
  });
}

void Lifecycle::enterForeground() {
  zge::Director::getInstance()->javaQueue().post([] {
    if (zge::Application* app = zge::Application::getInstance()) app->applicationWillEnterForeground();
  });
}

}  // namespace zjava
