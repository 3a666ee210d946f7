/*
 * Holds the screen for a pop-up: it swallows every touch and passes it by hand to the registered
 * targets. A target that accepts a touch at its start gets the later phases; the others hear no
 * more of it. Entering takes the shown flag, the touch registration and the Back key, and leaving
 * gives them back. The staging pieces are built hidden and in order, since the bubble hangs on the
 * face and the face on the chair, and runStageEntrance then reveals whichever of them exist.
 */
#include "shop/ModalOfferLayer.h"

#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Touch.h"
#include "zv_myclass/GraySprite.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"

namespace {
const char* const kFont = "HelveticaNeue-Bold";
}

bool ModalOfferLayer::reconnectLogin() {
  if (!EntityMgr::exists()) return false;
  MsgDispatch* d = EntityMgr::instance()->getDispatch();
  if (!d) return false;
  // The old socket is closed and the room frame reset before the login connection opens, so the
  // new connection does not start on the old room's state. A missing actor or room frame only
  // skips the reset.
  d->closeCurrentSocket();
  if (Actor* a = EntityMgr::instance()->getActor())
    if (a->getRoomFrame()) a->getRoomFrame()->reset();
  return d->connectLoginServer();
}

uint32_t ModalOfferLayer::ownUserId() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u ? u->dwUserID : 0;
}
int ModalOfferLayer::ownGender() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u ? u->cbGender : 1;
}
int ModalOfferLayer::ownGold() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u ? u->lGold : 0;
}
int ModalOfferLayer::ownCoupons() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u ? u->lCoupons : 0;
}
// The level is worked out from the gold on each call, so with nobody signed in it is the level of
// 0 gold.
int ModalOfferLayer::ownLevel() { return levelByScore(g_GlobalUnits.levelThresholds(), ownGold()); }

ModalOfferLayer::~ModalOfferLayer() {
  // Covers a dialog that took the flag early but never left through onExit. The stored pointer is
  // used because the derived part, and with it shownFlag(), is already gone in this destructor.
  if (m_taken) m_taken->down();
}

void ModalOfferLayer::takeShownFlagNow() {
  // An early call and the one in onEnter may both come; the count must rise only once, as it is
  // lowered only once.
  if (m_taken) return;
  m_taken = &shownFlag();
  m_taken->up();
}

void ModalOfferLayer::onEnter() {
  zge::Layer::onEnter();
  takeShownFlagNow();
  if (zge::TouchDispatcher* td = zge::Director::getInstance()->getTouchDispatcher())
    td->addTargetedDelegate(this, kTouchPriority, true);
  setKeypadEnabled(true);
}

void ModalOfferLayer::onExit() {
  if (m_taken) m_taken->down();
  // Cleared so that the destructor does not lower the count a second time, and so that entering
  // again takes the flag afresh.
  m_taken = nullptr;
  if (zge::TouchDispatcher* td = zge::Director::getInstance()->getTouchDispatcher()) td->removeDelegate(this);
  setKeypadEnabled(false);
  zge::Layer::onExit();
}

bool ModalOfferLayer::outsideCentre(const zge::Vec2& p) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  // In a 1280 x 720 window this spans x 400 to 880 and y 190 to 530.
  const zge::Rect inside(win.width / 2 - 240, win.height / 2 - 170, 480, 340);
  return !inside.containsPoint(p);
}

void ModalOfferLayer::addTouchTarget(zge::Layer* target) {
  if (target) m_targets.push_back({target, false});
}

bool ModalOfferLayer::ccTouchBegan(zge::Touch* touch, zge::Event* event) {
  for (auto& t : m_targets) {
    // The mark is cleared before the test, so a target that is now hidden or disabled does not
    // keep the mark of an earlier touch. The loop goes on after a target accepts, so several can
    // hold the same touch.
    t.second = false;
    if (t.first->isTouchEnabled() && zge::isVisibleInTree(t.first)) t.second = t.first->ccTouchBegan(touch, event);
  }
  return true;  // nothing below is reachable
}

void ModalOfferLayer::ccTouchMoved(zge::Touch* touch, zge::Event* event) {
  for (auto& t : m_targets)
    if (t.second) t.first->ccTouchMoved(touch, event);
}

void ModalOfferLayer::ccTouchEnded(zge::Touch* touch, zge::Event* event) {
  bool taken = false;
  // A handler may close the dialog: keep it alive to the end of the loop.
  zge::RefPtr<zge::Node> self(this);
  // The loop runs on a copy, because a handler that adds a target could reallocate the vector. The
  // members' marks are cleared before the first handler runs, so the touch counts as finished even
  // if a handler starts something new.
  const auto targets = m_targets;
  for (auto& t : m_targets) t.second = false;
  for (const auto& t : targets)
    if (t.second) {
      taken = true;
      t.first->ccTouchEnded(touch, event);
    }
  // A touch that began on a button and is released outside still belongs to that button, so it
  // does not count as an outside tap.
  if (!taken && outsideCentre(touch->getLocation())) onOutsideTap();
}

void ModalOfferLayer::ccTouchCancelled(zge::Touch* touch, zge::Event* event) {
  const auto targets = m_targets;
  for (auto& t : m_targets) t.second = false;
  for (const auto& t : targets)
    if (t.second) t.first->ccTouchCancelled(touch, event);
}

zge::LayerColor* ModalOfferLayer::makeShade() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  // The alpha of 190 does not survive the shared entrance, which sets the opacity to 0 and fades
  // it to 155.
  m_shade = zge::LayerColor::create(zge::Color4B(0, 0, 0, 190), win.width, win.height);
  if (m_shade) {
    m_shade->setVisible(false);
    addChild(m_shade, -1);
  }
  return m_shade;
}

void ModalOfferLayer::makeChairAndFace(zge::Node* parent, zge::Node* title, bool grayChair) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  if (grayChair) {
    GraySprite* chair = GraySprite::createWithSpriteFrame(spriteFrame("lm_chair.png"));
    if (chair) chair->setGray(1);
    m_chair = chair;
  } else {
    m_chair = zge::Sprite::createWithSpriteFrame(spriteFrame("lm_chair.png"));
  }
  if (!m_chair) return;
  const float titleY = title ? title->getPositionY() : win.height * 400 / 640;
  // The chair's lower edge rests 27 above the title's centre: with the title at 400 and a chair
  // 200 high, the centre is at 527. The point is kept because the entrance drops the chair onto
  // it.
  m_chairRest = zge::Vec2(win.width / 2, titleY + 27 + m_chair->getContentSize().height / 2);
  m_chair->setPosition(m_chairRest);
  m_chair->setVisible(false);
  parent->addChild(m_chair, 2);
  const std::string face = CGlobalMath::getUserFace(u ? u->wFaceID : 1, u ? u->cbGender : 1);
  m_face = zge::Sprite::createWithSpriteFrame(spriteFrame(face.c_str()));
  if (!m_face) return;
  const zge::Size cs = m_chair->getContentSize();
  // The face's lower edge sits slightly above the chair's: a face 100 high has its centre at 55.6
  // and its lower edge at 5.6.
  m_face->setPosition(cs.width / 2, 0.556f * m_face->getContentSize().height);
  m_face->setOpacity(0);
  m_chair->addChild(m_face, 1);
}

void ModalOfferLayer::makeBubble(const zge::Color3B& color, bool grayBackground, float labelX, float labelWidth) {
  // Without a face there is nothing to hang the bubble on; m_bubble then stays null and the
  // entrance skips it.
  if (!m_face) return;
  m_bubble = zge::Node::create();
  m_bubble->setContentSize(zge::Size(300, 200));
  m_bubble->setAnchorPoint(zge::Vec2(0, 0.5f));
  m_bubble->ignoreAnchorPointForPosition(false);
  const zge::Size fs = m_face->getContentSize();
  // The anchor is the middle of the left edge, so the bubble grows away from the face as it scales
  // up, its near edge staying 30 to the right.
  m_bubble->setPosition(fs.width + 30, fs.height / 2);
  m_bubble->setScale(0.1f);
  m_bubble->setVisible(false);
  m_face->addChild(m_bubble, 5);
  GraySprite* bg = GraySprite::createWithSpriteFrame(spriteFrame("UILevelDlg_tucao_bg.png"));
  if (bg) {
    if (grayBackground) bg->setGray(1);
    bg->setPosition(150, 100);
    m_bubble->addChild(bg);
  }
  m_bubbleLabel = zge::LabelTTF::create("", kFont, 15, zge::Size(labelWidth, 0), zge::TextHAlignment::Left,
                                        zge::TextVAlignment::Center);
  if (m_bubbleLabel) {
    m_bubbleLabel->setName("bubble-text");
    m_bubbleLabel->setColor(color);
    m_bubbleLabel->setAnchorPoint(zge::Vec2(0, 0.5f));
    // The two 40s cancel out, leaving 100, the middle of the 200-high bubble.
    m_bubbleLabel->setPosition(labelX, 100 - 40 + 40);
    m_bubble->addChild(m_bubbleLabel, 1);
  }
}

// All actions start together and are timed by their delays: the chair lands at 0.4 s, the face
// fades in from 0.4 to 0.65 s, and the panel unrolls from 0.3 to 0.55 s. The bubble takes m_text
// here, so the text must be set before this call.
void ModalOfferLayer::runStageEntrance() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  if (m_mainLayer) m_mainLayer->setVisible(true);
  if (m_bubble) {
    m_bubble->setVisible(true);
    if (m_bubbleLabel) m_bubbleLabel->setString(m_text);
    m_bubble->runAction(zge::ScaleTo::create(0.5f, 1.0f));
  }
  if (m_shade) {
    m_shade->setVisible(true);
    m_shade->setOpacity(0);
    m_shade->runAction(zge::FadeTo::create(0.8f, 155));
  }
  if (m_title) {
    m_title->setVisible(true);
    m_title->setScale(0);
    m_title->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.0f), zge::ScaleTo::create(0.15f, 0.85f, 1.0f),
                                             zge::ScaleTo::create(0.1f, 1.0f)));
  }
  if (m_panel) {
    zge::Node* panel = m_panel;
    m_panel->setVisible(false);
    // The panel is flattened just before it is shown, so it never flashes at full size. The raw
    // pointer holds because the action runs on the panel itself.
    m_panel->runAction(zge::Sequence::create(zge::DelayTime::create(0.3f), zge::CallFunc::create([panel] {
                                               panel->setScale(1.0f, 0.0f);
                                               panel->setVisible(true);
                                             }),
                                             zge::ScaleTo::create(0.25f, 1.0f)));
  }
  if (m_chair) {
    m_chair->setVisible(true);
    // The start point puts the whole chair above the window's top edge, half its height clear of
    // it.
    m_chair->setPosition(win.width / 2, win.height + m_chair->getContentSize().height);
    m_chair->runAction(zge::EaseBounceOut::create(zge::MoveTo::create(0.4f, m_chairRest)));
  }
  if (m_face)
    m_face->runAction(zge::Sequence::create(zge::DelayTime::create(0.4f), zge::FadeTo::create(0.25f, 255)));
}
