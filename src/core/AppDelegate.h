// The application object and the bridge that takes any screen to the card table.
#pragma once
#include "platform/engine/Director.h"
#include "platform/engine/Ref.h"

class GameBridge : public zge::Ref {
 public:
  GameBridge();
  ~GameBridge() override;
  // "GOTO_GAME": replaces the running scene with a new table scene.
  void enterGame(zge::Ref* object);
};

class AppDelegate : public zge::Application {
 public:
  AppDelegate();
  ~AppDelegate() override;
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

 private:
  GameBridge* m_bridge;
};
