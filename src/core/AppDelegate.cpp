/*
 * Starts the engine, leads it to the first scene and reacts when the app leaves or returns to the
 * screen. Launching sets the design size and frame rate, creates the actor and runs the opening
 * scene. Later a "GOTO_GAME" notification makes the bridge, which AppDelegate owns, switch to the
 * table.
 */
#include "core/AppDelegate.h"

#include "core/EntityMgr.h"
#include "core/ScreenRegistry.h"
#include "core/ZV_Music.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Node.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/java/JavaPart.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"

GameBridge::GameBridge() {
  zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(GameBridge::enterGame), "GOTO_GAME");
}

// Unregisters first, so the centre keeps no pointer to a destroyed bridge.
GameBridge::~GameBridge() { zge::NotificationCenter::getInstance()->removeAllObservers(this); }

void GameBridge::enterGame(zge::Ref*) {
  // The table's factory sets SceneControl::isRoomToTable before it builds the scene.
  zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::TableScene));
}

AppDelegate::AppDelegate() : m_bridge(new GameBridge()) {}

// Gives up the reference that came with new in the constructor.
AppDelegate::~AppDelegate() { m_bridge->release(); }

bool AppDelegate::applicationDidFinishLaunching() {
  zge::Director* director = zge::Director::getInstance();
  zge::GLView* view = director->getOpenGLView();
  if (zjava::JavaPart::get()->isIpad())
    view->setDesignResolutionSize(1024, 768, zge::ResolutionPolicy::ExactFit);
  else
    view->setDesignResolutionSize(1136, 640, zge::ResolutionPolicy::ExactFit);
  director->setAnimationInterval(1.0 / 35);
  ans::Singleton<EntityMgr, BaseObject>::instance()->createActor();
  director->runWithScene(ScreenRegistry::create(ScreenRegistry::OpeningScene));
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  zge::Director* director = zge::Director::getInstance();
  director->stopAnimation();
  if (EntityMgr::m_gameTableRun) {
    // Cleared at once, so a second background event does not leave the table again.
    EntityMgr::m_gameTableRun = 0;
    EntityMgr* mgr = ans::Singleton<EntityMgr, BaseObject>::instance();
    mgr->dispatch->closeCurrentSocket();
    // Without an actor there is no room frame to reset, but the lobby still replaces the table.
    if (Actor* actor = mgr->getActor()) actor->m_roomFrame->reset();
    director->replaceScene(ScreenRegistry::create(ScreenRegistry::LobbyScene));
  }
  ZV_Music::pauseBGM();
  ZV_Music::stopAllSound();
}

void AppDelegate::applicationWillEnterForeground() {
  zge::Director::getInstance()->startAnimation();
  // Music resumes only if it may play, m_gameRun is zero and m_RommRun is set.
  if (ZV_Music::getCanPlay() && !EntityMgr::m_gameRun && EntityMgr::m_RommRun)
    zge::AudioEngine::getInstance()->resumeBackgroundMusic();
}
