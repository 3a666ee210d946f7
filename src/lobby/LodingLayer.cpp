/*
 * A timer raises the shown percentage by kStep on each tick, and that climb paces the start of the
 * login connection. Building the layer loads the sprite sheets and copies the packaged settings
 * into globals; the tick that reaches kConnectAt connects and asks for the configuration. The
 * notice of its arrival starts a second timer, which waits for the Java side to end its icon
 * update and then opens the login screen. Reaching 100 only stops the first timer and changes no
 * screen. A refused or dropped connection stops the climb and shows one prompt.
 */
#include "lobby/LodingLayer.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/ScreenRegistry.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/java/JavaPart.h"
#include "zv_dialog/PromptBox.h"
#include "zv_net/MsgDispatch.h"

namespace {
const zge::Color4B kPaper{217, 215, 214, 255};
const char* const kConfigFinish = "MSG_UI_ANS_GETCONFIGFINISH";
const char* const kNetworkShut = "MSG_UI_ANS_NETWORKSHUT";
const char* const kSheets[] = {"image_1.plist", "image_2.plist", "image_3.plist", "image_4.plist", "image_5.plist"};

std::string percentText(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d%s", value, "%");
  return text;
}
}  // namespace

zge::Scene* LodingLayer::scene() {
  LodingLayer* layer = create();
  if (!layer) return nullptr;
  zge::Scene* s = zge::Scene::create();
  s->setName("loading");
  s->addChild(layer);
  return s;
}

LodingLayer* LodingLayer::create() { return zge::createAndInit<LodingLayer>(); }

LodingLayer::LodingLayer() {
  zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(LodingLayer::getconfigFinish),
                                                      kConfigFinish);
  zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(LodingLayer::onNetworkShut),
                                                      kNetworkShut);
}

// Matches the two addObserver calls of the constructor, so that no notice is delivered to a
// destroyed layer.
LodingLayer::~LodingLayer() { zge::NotificationCenter::getInstance()->removeAllObservers(this); }

bool LodingLayer::init() {
  if (!zge::Layer::init()) return false;
  setName("LodingLayer");
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  addChild(zge::LayerColor::create(kPaper));
  m_percent = 0;
  m_label = zge::LabelTTF::create(percentText(0), "HelveticaNeue-Bold", 24);
  m_label->setName("loading-percent");
  m_label->setColor(zge::Color3B{64, 23, 6});
  m_label->setPosition(zge::Vec2(win.width / 2, m_label->getContentSize().height));
  addChild(m_label);
  if (zge::Sprite* logo = zge::Sprite::create("kvl14.png")) {
    logo->setPosition(zge::Vec2(win.width / 2, win.height / 2));
    addChild(logo);
  }
  // Seeds the process-wide generator behind lrand48, which LoginLayer draws on for its online
  // count.
  srand48(static_cast<long>(std::time(nullptr)));
  for (const char* sheet : kSheets) zge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
  schedule(schedule_selector(LodingLayer::onTick), kTickSeconds);
  readPackagedConfig();
  return true;
}

// LoginLayer chooses its layout from iAccountsType and sSDKName, so these globals must be filled
// before the login scene is built. Without a Java side they keep the values they had.
void LodingLayer::readPackagedConfig() {
  zjava::IJavaPart* java = zjava::JavaPart::get();
  if (!java) return;
  iSDKConfigType = java->getIntConfig("sdk_config_type");
  sSDKName = zjava::getConstCharConfig("sdk_name");
  sSDKPayName = zjava::getConstCharConfig("sdk_pay_name");
  iAccountsType = java->getIntConfig("sdk_accounts_type");
  iLevelNonGive = java->getIntConfig("level_non_give");
  iWeiXinConfigType = java->getIntConfig("weixin_config_type");
  sActivityVersionName = zjava::getConstCharConfig("activity_version_name");
}

void LodingLayer::onTick(float) {
  if (m_percent > 99) {
    unschedule(schedule_selector(LodingLayer::onTick));
    return;
  }
  m_percent += kStep;
  // The test is for equality, so kStep must divide kConnectAt: 5, 10 and so on reach 50 on the
  // tenth tick, about one second in, and the request goes out once.
  if (m_percent == kConnectAt) {
    MsgDispatch* dispatch = EntityMgr::instance()->getDispatch();
    if (dispatch && dispatch->connectLoginServer()) {
      m_connected = true;
      dispatch->sendGetConfigPacket();
    } else {
      // The climb ends here, but the label is still updated below, so the screen stays at 50%
      // behind the prompt.
      unschedule(schedule_selector(LodingLayer::onTick));
      showNetFail();
    }
  }
  if (m_percent > 100) m_percent = 100;
  m_label->setString(percentText(m_percent));
}

void LodingLayer::showNetFail() {
  if (m_promptShown) return;
  m_promptShown = true;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  if (PromptBox* box = PromptBox::PromptBoxWith(zge::Vec2(win.width / 2, win.height / 2), 2)) addChild(box, 100);
}

void LodingLayer::onNetworkShut(zge::Ref*) {
  // Only for the connection of this screen, before the configuration is complete (the poll of
  // a socket that never opened reports a shut every frame).
  if (!m_connected || m_polling || m_promptShown) return;
  zge::log("login connection lost while loading");
  unschedule(schedule_selector(LodingLayer::onTick));
  showNetFail();
}

// m_polling lets a repeated notice pass without a second poll timer, and it also makes
// onNetworkShut ignore a connection that closes from now on.
void LodingLayer::getconfigFinish(zge::Ref*) {
  if (m_polling) return;
  m_polling = true;
  schedule(schedule_selector(LodingLayer::updateIcon), kIconPollSeconds);
}

void LodingLayer::updateIcon(float) {
  zjava::IJavaPart* java = zjava::JavaPart::get();
  if (!java || java->isEndUpdateIcon() == 0) return;
  // Stopped before the scene change so that a further poll cannot ask for the login scene again.
  unschedule(schedule_selector(LodingLayer::updateIcon));
  zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::LoginScene));
}
