/*
 * Builds a reward task's flip card and runs its show, its touches and its raised state.
 * initWithData lays out both faces, the stamp and a hidden go-complete menu from the task's flag
 * and type, then leaves unfinished tasks face down. The owner drives slideIn and startReveal; the
 * reveal ends by asking the owner to enable touch on the cards. From then on a tap either raises
 * the card and shows the menu, or shakes it with a message. m_canTouch, m_lowering and the menu's
 * visibility together form the state that the touch methods check.
 */
#include "rewards/TaskCard.h"

#include <cmath>
#include <cstdlib>

#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "rewards/NewTaskDialog.h"
#include "zv_myclass/MyMenuItem.h"

using zge::Vec2;

namespace {
const char kFont[] = "HelveticaNeue-Bold";
const zge::Color3B kInk(64, 32, 10);
constexpr float kCardHeight = 350;
// The growing copy in showStep relies on this value: 0.6 times the reveal's 1.7 gives its starting
// scale of 1.02.
constexpr float kFaceScale = 0.6f;
// Allowed distance per axis between touch down and touch up for a tap.
constexpr float kTapSlop = 10;
// tapped() lowers the menu by this much and lower() raises it by the same amount, so both must use
// one value.
constexpr float kMenuDrop = 180;
constexpr int kRevealRaise = 100;

zge::Sprite* frameSprite(const char* name) {
  return zge::Sprite::createWithSpriteFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback(name));
}

const char* typeFrame(int type) {
  switch (type) {
    case 1: return "taa_font_xsrw.png";
    case 2: return "taa_font_dsrw.png";
    case 3: return "taa_font_sjrw.png";
    default: return nullptr;
  }
}

// The system removes itself when it finishes, so callers must not keep the pointer. tapped()
// creates its glow directly instead, because lower() removes that one through m_glowParticle.
zge::ParticleSystemQuad* particle(const char* file, float scale) {
  zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create(file);
  if (!p) return nullptr;
  p->setScale(scale);
  p->setAutoRemoveOnFinish(true);
  return p;
}
}  // namespace

// A separator goes before a digit when the count of digits left is a multiple of three: for 12345
// that is i = 2 with 3 left, giving ":12<345". The i > 0 test keeps 123456 from starting with a
// separator. Negative values show as 0.
std::string TaskCard::numberText(int value) {
  if (value < 0) value = 0;
  const std::string digits = std::to_string(value);
  std::string out = ":";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '<';
    out += digits[i];
  }
  return out;
}

// Returns an autoreleased card, so the caller must add it to a parent or retain it; a failed init
// deletes the card and gives null.
TaskCard* TaskCard::create(const taskCardData& data, NewTaskDialog* owner) {
  auto* card = new TaskCard();
  if (card->initWithData(data, owner)) {
    card->autorelease();
    return card;
  }
  delete card;
  return nullptr;
}

bool TaskCard::initWithData(const taskCardData& data, NewTaskDialog* owner) {
  if (!zge::Layer::init()) return false;
  m_owner = owner;
  m_data = data;
  setContentSize(zge::Size(kSlotWidth, kCardHeight));
  const Vec2 centre(kSlotWidth / 2, kCardHeight / 2);

  m_bg = zge::Scale9Sprite::createWithSpriteFrameName("taa_img_neikuang.png");
  m_content = zge::Node::create();
  m_front = frameSprite("taa_img_rwk.png");
  m_back = frameSprite("taa_img_kb.png");
  if (!m_bg || !m_content || !m_front || !m_back) return false;
  m_bg->setContentSize(zge::Size(210, 350));
  m_bg->setPosition(centre);
  addChild(m_bg, 1);
  // The content node sits at the slot's centre and carries both faces, so scaling, turning and
  // shaking it moves the faces as one while the background and stamp stay put.
  m_content->setPosition(centre);
  addChild(m_content, 2);
  for (zge::Sprite* face : {m_front, m_back}) {
    face->setScale(kFaceScale);
    face->setPosition(0, 25);
  }
  m_content->addChild(m_front, 2);
  m_content->addChild(m_back, 1);

  const zge::Size fs = m_front->getContentSize();
  const Vec2 fc(fs.width / 2, fs.height / 2);
  // A type without a picture leaves m_typePic null, so getTypePicture() can return null.
  if (const char* pic = typeFrame(data.type)) {
    m_typePic = frameSprite(pic);
    m_typePic->setPosition(fc);
    m_front->addChild(m_typePic);
  }
  m_name = zge::LabelTTF::create(data.name, kFont, 22, zge::Size(fs.width, 25), zge::TextHAlignment::Center,
                                 zge::TextVAlignment::Center);
  m_name->setColor(kInk);
  m_name->setPosition(fc.x, fc.y - 60);
  m_front->addChild(m_name);

  m_goldIcon = frameSprite("taa_img_task_coin.png");
  m_couponIcon = frameSprite("taa_img_task_xiaodian.png");
  m_goldNumber = zge::LabelAtlas::create(numberText(data.score), "winnumber.png", 21, 34, '0');
  m_couponNumber = zge::LabelAtlas::create(numberText(data.hfd), "winnumber.png", 21, 34, '0');
  if (!m_goldNumber || !m_couponNumber) return false;
  // With a coupon row at -95 the gold row goes to -138, below it; alone it moves up to -118.
  m_goldIcon->setPositionY(fc.y + (data.hfd >= 1 ? -138 : -118));
  m_couponIcon->setPositionY(fc.y - 95);
  for (zge::Node* n : {static_cast<zge::Node*>(m_goldIcon), static_cast<zge::Node*>(m_couponIcon),
                       static_cast<zge::Node*>(m_goldNumber), static_cast<zge::Node*>(m_couponNumber)})
    m_front->addChild(n);
  // Anchored at the left edge, the number grows away from its icon whatever its length.
  // arrangeFaces() relies on this when it mirrors the number about that edge.
  m_goldNumber->setAnchorPoint(Vec2(0, 0.5f));
  m_couponNumber->setAnchorPoint(Vec2(0, 0.5f));
  m_goldNumber->setPositionY(m_goldIcon->getPositionY());
  m_couponNumber->setPositionY(m_couponIcon->getPositionY());
  if (data.hfd < 1) {
    m_couponIcon->setVisible(false);
    m_couponNumber->setVisible(false);
  }
  // Type 2 replaces the amounts with a banner and a line of text. The four reward nodes are
  // hidden, not left out, because arrangeFaces() positions them without a null check.
  if (data.type == 2) {
    for (zge::Node* n : {static_cast<zge::Node*>(m_goldIcon), static_cast<zge::Node*>(m_couponIcon),
                         static_cast<zge::Node*>(m_goldNumber), static_cast<zge::Node*>(m_couponNumber)})
      n->setVisible(false);
    m_banner = frameSprite("taa_font_cdxdjl.png");
    m_banner->setScale(1.2f);
    m_banner->setPosition(fc.x, fc.y - 110);
    m_front->addChild(m_banner);
    auto* line = zge::LabelTTF::create("等级，岁数越高，礼券越多", kFont, 16);
    line->setColor(kInk);
    line->setPosition(fc.x, fc.y - 110 - 26);
    m_front->addChild(line);
  }

  auto* barBg = frameSprite("taa_task_progress1.png");
  barBg->setPosition(fc.x, fc.y - 180);
  m_front->addChild(barBg);
  m_progress = zge::ProgressTimer::create(frameSprite("taa_task_progress2.png"));
  if (!m_progress) return false;
  m_progress->setType(zge::ProgressTimerType::Bar);
  // A midpoint at the left edge and a change rate along X alone make the bar fill from left to
  // right.
  m_progress->setMidpoint(Vec2(0, 0.5f));
  m_progress->setBarChangeRate(Vec2(1, 0));
  m_progress->setPosition(fc.x, fc.y - 180);
  m_front->addChild(m_progress);

  // The bar shows the state, not a measured amount: 50 in progress, 100 done, 0 not open.
  const char* stamp = "taa_img_jxz.png";
  float percent = 50;
  if (data.flag == TASK_DONE) {
    stamp = "taa_img_ywc.png";
    percent = 100;
  } else if (data.flag == TASK_NOT_OPEN) {
    stamp = "taa_img_wkq.png";
    percent = 0;
  }
  m_progress->setPercentage(percent);
  m_stamp = frameSprite(stamp);
  m_stamp->setPosition(centre.x, centre.y - 130);
  addChild(m_stamp, 4);
  // Order 3 puts the background over the content (2) but under the stamp (4), so cards that are
  // not in progress show behind the panel.
  if (data.flag != TASK_IN_PROGRESS) reorderChild(m_bg, 3);

  m_goItem = MyMenuItem::createMyMenuItem("taa_btn_quwancheng.png", "taa_btn_quwancheng.png", this,
                                          menu_selector(TaskCard::onGoComplete));
  m_goMenu = zge::Menu::create();
  if (!m_goItem || !m_goMenu) return false;
  m_goItem->setName("task_go");
  m_goItem->setScale(0.9f);
  m_goItem->setPosition(0, 0);
  m_goMenu->addChild(m_goItem);
  // One below the card's own priority, so the button is offered a touch first. A raised card
  // claims touches outside its front, which would otherwise include those on the button.
  m_goMenu->setHandlerPriority(kMenuPriority);
  m_goMenu->setPosition(centre);
  m_goMenu->setVisible(false);
  addChild(m_goMenu, 5);

  // Needs the icons, numbers and both faces in place, so it comes after the whole layout.
  arrangeFaces();
  // Done cards stay face up. The others are set face down without a turn, so m_turned stays false
  // and nothing is mirrored yet.
  if (data.flag != TASK_DONE) flipFace(false, false);

  setTouchMode(zge::TouchMode::OneByOne);
  setTouchPriority(kTouchPriority);
  setTouchEnabled(true);
  return true;
}

void TaskCard::onEnter() { zge::Layer::onEnter(); }

void TaskCard::onExit() {
  // Touch is turned on in initWithData and not in onEnter, so leaving the stage switches it off
  // until someone enables it again.
  setTouchEnabled(false);
  zge::Layer::onExit();
}

// A missing owner or frame counts as closing, so a card without a window refuses touches.
bool TaskCard::ownerClosing() const {
  return !m_owner || !m_owner->getFrame() || m_owner->getFrame()->isClosing();
}

// False already while the card is on its way down, although the menu is still visible then.
bool TaskCard::isRaised() const { return m_goMenu && m_goMenu->isVisible() && !m_lowering; }

void TaskCard::arrangeFaces() {
  m_content->reorderChild(m_front, m_faceUp ? 2 : 1);
  m_content->reorderChild(m_back, m_faceUp ? 1 : 2);
  m_back->setVisible(!m_faceUp);
  // Seen from behind after a turn the content would read mirrored: mirror it back, with the
  // icons on the other side.
  const bool mirrored = m_turned;
  const float sign = mirrored ? -1.0f : 1.0f;
  // Taking the absolute value first keeps each child's size, such as the banner's 1.2, and makes
  // repeated calls harmless. Children added later keep their own scale until the next call.
  for (zge::Node* n : m_front->getChildren()) n->setScaleX(std::fabs(n->getScaleX()) * sign);
  const float cx = m_front->getContentSize().width / 2;
  // Unmirrored, the icon is at cx - 80 and the number runs right from cx - 50. Mirrored, they are
  // at cx + 80 and cx + 50 with the number running left, which from behind reads as the first
  // layout again.
  const float iconX = cx + (mirrored ? 80.0f : -80.0f);
  const float numberX = iconX + (mirrored ? -30.0f : 30.0f);
  m_goldIcon->setPositionX(iconX);
  m_couponIcon->setPositionX(iconX);
  m_goldNumber->setPositionX(numberX);
  m_couponNumber->setPositionX(numberX);
}

// Does nothing when the wanted face is already up. An animated turn changes m_faceUp only at its
// midpoint, so until then isFaceUp() reports the old side.
void TaskCard::flipFace(bool faceUp, bool animate) {
  if (m_faceUp == faceUp) return;
  if (!animate) {
    m_faceUp = faceUp;
    arrangeFaces();
    return;
  }
  m_content->runAction(zge::OrbitCamera::create(0.4f, 1, 0, 0, 180, 0, 0));
  // At 0.2 s of the 0.4 s turn the card is at 90 degrees, edge on, so the swap of faces and the
  // mirroring are not seen.
  m_content->runAction(zge::Sequence::create(zge::DelayTime::create(0.2f), zge::CallFunc::create([this, faceUp] {
                                               m_faceUp = faceUp;
                                               m_turned = !m_turned;
                                               arrangeFaces();
                                             })));
}

void TaskCard::playAnimation() { flipFace(true, true); }

void TaskCard::slideIn(int index) {
  setVisible(true);
  // Distance and time grow together, so cards slide at the same speed: index 0 covers 212 in 0.1
  // s, index 2 covers 636 in 0.3 s. The content and stamp move, not the card, so its place in the
  // row is untouched.
  const float d = kSlotWidth * (index + 1);
  const float t = (index + 1) * 0.1f;
  m_content->setPositionX(m_content->getPositionX() - d);
  // The stamp starts 50 higher as well, slides in level with the content and then drops onto the
  // card in 0.2 s.
  m_stamp->setPosition(m_stamp->getPositionX() - d, m_stamp->getPositionY() + 50);
  m_content->runAction(zge::MoveBy::create(t, Vec2(d, 0)));
  m_stamp->runAction(zge::Sequence::create(zge::MoveBy::create(t, Vec2(d, 0)), zge::MoveBy::create(0.2f, Vec2(0, -50))));
}

void TaskCard::startReveal(float delay) {
  // Lifts the card above its neighbours in the row before it grows to 1.7 times its size.
  if (getParent()) getParent()->reorderChild(this, getZOrder() + kRevealRaise);
  auto step = [this] { return zge::CallFunc::create([this] { showStep(); }); };
  // Counted from the end of the delay, showStep runs at 0.2, 0.4, 0.8, 1.0 and 2.1 s. The turn
  // started at 0.4 s is over when the first particles appear at 0.8 s.
  m_content->runAction(zge::Sequence::create(
      {zge::DelayTime::create(delay), zge::ScaleTo::create(0.2f, 1.7f), step(), zge::DelayTime::create(0.2f), step(),
       zge::DelayTime::create(0.4f), step(), zge::DelayTime::create(0.2f), step(), zge::DelayTime::create(1.0f),
       zge::ScaleTo::create(0.1f, 1.0f), step()}));
}

void TaskCard::showStep() {
  // The counter advances even when a step finds nothing to do, so a missing overlay or particle
  // does not shift the later steps.
  const int step = m_showStep++;
  const zge::Size fs = m_front->getContentSize();
  switch (step) {
    case 0: {
      zge::Layer* overlay = m_owner && m_owner->getFrame() ? m_owner->getFrame()->getOverlay() : nullptr;
      zge::Sprite* copy = frameSprite("taa_img_kb.png");
      if (!overlay || !copy) break;
      // The copy lives in the overlay, so the front's centre is converted through world space to
      // land over the card.
      const Vec2 world = m_front->convertToWorldSpace(Vec2(fs.width / 2, fs.height / 2));
      copy->setPosition(overlay->convertToNodeSpace(world) - Vec2(0, 10));
      copy->setScale(1.02f);
      copy->setOpacity(90);
      overlay->addChild(copy);
      // Grows by 1.3, from 1.02 to 1.326, while fading, then removes itself from the overlay.
      copy->runAction(zge::Sequence::create(
          zge::Spawn::create(zge::ScaleTo::create(0.4f, 1.326f), zge::FadeOut::create(0.4f)), zge::RemoveSelf::create()));
      break;
    }
    case 1:
      ZV_Music::playEffect("kapaifankai0.mp3", false);
      flipFace(true, true);
      break;
    case 2:
    case 3:
      if (auto* p = particle(step == 2 ? "chuxianguang.plist" : "kachuxian.plist", 1.7f)) {
        p->setPosition(fs.width / 2, fs.height / 2);
        m_front->addChild(p);
      }
      break;
    case 4: {
      ZV_Music::playEffect("kapailouxia.mp3", false);
      if (auto* p = particle("luodi2.plist", 1.3f)) {
        p->setPosition(m_content->getPosition());
        addChild(p, 6);
      }
      zge::Node* frame = m_owner ? m_owner->getFrame() : nullptr;
      if (!frame) break;
      // Shakes the whole window and returns it to its place. Touch is enabled at the end of this
      // 0.2 s, so without a frame this path does not enable it.
      frame->runAction(zge::Sequence::create(zge::MoveBy::create(0.1f, Vec2(-10, 10)),
                                             zge::MoveBy::create(0.1f, Vec2(10, -10)),
                                             zge::CallFunc::create([this] { enableTouch(); })));
      break;
    }
    default:
      break;
  }
}

void TaskCard::enableTouch() {
  // A value past the last case, so a further showStep would do nothing.
  m_showStep = 6;
  if (m_owner) m_owner->enableAllTouch();
}

bool TaskCard::insideFront(zge::Touch* touch) const {
  const Vec2 p = m_front->convertToNodeSpace(touch->getLocation());
  const zge::Size s = m_front->getContentSize();
  return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

bool TaskCard::ccTouchBegan(zge::Touch* touch, zge::Event* event) {
  m_passedToScroll = false;
  if (!isVisible() || ownerClosing()) return false;
  const bool inside = insideFront(touch);
  // Claims a touch outside a raised card so that its end reaches ccTouchEnded, which lowers the
  // card.
  if (m_goMenu->isVisible() && !inside) return true;
  if (!m_canTouch || !inside) return false;
  zge::ScrollView* scroll = m_owner ? m_owner->getScrollView() : nullptr;
  // The card claims the touch, so the scroll view is fed by hand here and in the later handlers;
  // this lets a drag that starts on a card move the row.
  if (scroll) m_passedToScroll = scroll->ccTouchBegan(touch, event);
  m_touchBegan = touch->getLocation();
  if (TaskCard* raised = m_owner ? m_owner->raisedCard() : nullptr) raised->lower();
  return true;
}

void TaskCard::ccTouchMoved(zge::Touch* touch, zge::Event* event) {
  if (m_passedToScroll && m_owner && m_owner->getScrollView()) m_owner->getScrollView()->ccTouchMoved(touch, event);
}

void TaskCard::ccTouchEnded(zge::Touch* touch, zge::Event* event) {
  if (m_goMenu->isVisible()) {
    if (!insideFront(touch)) lower();
    return;
  }
  if (m_passedToScroll && m_owner && m_owner->getScrollView()) m_owner->getScrollView()->ccTouchEnded(touch, event);
  m_passedToScroll = false;
  const Vec2 end = touch->getLocation();
  // Just the two end points are compared: a touch from (100, 200) to (108, 205) is a tap, one
  // ending at (111, 200) is not.
  if (std::fabs(end.x - m_touchBegan.x) <= kTapSlop && std::fabs(end.y - m_touchBegan.y) <= kTapSlop) tapped();
}

void TaskCard::ccTouchCancelled(zge::Touch* touch, zge::Event* event) {
  if (m_passedToScroll && m_owner && m_owner->getScrollView())
    m_owner->getScrollView()->ccTouchCancelled(touch, event);
  m_passedToScroll = false;
}

void TaskCard::tapped() {
  if (ownerClosing() || !m_canTouch) return;
  // Blocks further taps until afterLower() or the end of the refusal message allows them again.
  m_canTouch = false;
  m_content->stopAllActions();
  if (m_data.flag == TASK_IN_PROGRESS) {
    m_content->runAction(zge::Sequence::create(
        zge::ScaleTo::create(0.2f, 1.4f), zge::CallFunc::create([this] {
          m_goMenu->setVisible(true);
          // MoveTo has a fixed target, so the menu drops to the right place even if an interrupted
          // drop left it off centre.
          m_goMenu->runAction(zge::MoveTo::create(0.2f, m_content->getPosition() - Vec2(0, kMenuDrop)));
        })));
    if (!m_glowParticle) {
      m_glowParticle = zge::ParticleSystemQuad::create("xiaoguangdian.plist");
      if (m_glowParticle) {
        m_glowParticle->setPosition(m_content->getPosition());
        addChild(m_glowParticle, m_content->getZOrder() + 2);
      }
    }
    if (!m_glow) {
      m_glow = frameSprite("taa_img_fg_bg.png");
      m_glow->setScale(1.9f);
      const zge::Size fs = m_front->getContentSize();
      m_glow->setPosition(fs.width / 2, fs.height / 2);
      // Order -1 draws the glow behind the front's own picture.
      m_front->addChild(m_glow, -1);
    }
    ZV_Music::playEffect("kapaifankai0.mp3", false);
  } else if (m_data.flag == TASK_NOT_OPEN) {
    refuseTap("任务暂未开启", true);
  } else {
    refuseTap("任务已完成", false);
  }
}

void TaskCard::refuseTap(const char* text, bool sound) {
  const Vec2 a(-5, 5), b(5, -5);
  // Three moves each of a and b cancel out, so the card ends where it began. The shake takes 0.6 s
  // and taps return after 1.5 s, so the next tap's stopAllActions cannot freeze it off centre.
  m_content->runAction(zge::Sequence::create(
      {zge::MoveBy::create(0.1f, a), zge::MoveBy::create(0.1f, b), zge::MoveBy::create(0.1f, b),
       zge::MoveBy::create(0.1f, a), zge::MoveBy::create(0.1f, a), zge::MoveBy::create(0.1f, b)}));
  auto* label = zge::LabelTTF::create(text, kFont, 24);
  label->setColor(zge::Color3B(255, 248, 220));
  label->setPosition(m_content->getPosition() + Vec2(0, 160));
  addChild(label, 10);
  label->runAction(zge::Sequence::create(zge::DelayTime::create(1.0f), zge::FadeOut::create(0.5f),
                                         zge::CallFunc::create([this] { m_canTouch = true; }),
                                         zge::RemoveSelf::create()));
  if (sound) ZV_Music::playEffect("effect_click_taskcard.mp3", false);
}

void TaskCard::lower() {
  // A second call during the way down is ignored; it would restart the menu's relative move from a
  // halfway position.
  if (m_lowering || !m_goMenu->isVisible()) return;
  m_lowering = true;
  m_content->stopAllActions();
  m_content->runAction(zge::ScaleTo::create(0.2f, 1.0f));
  m_goMenu->stopAllActions();
  // The menu is hidden before afterLower() allows taps, since a visible menu makes ccTouchEnded
  // return before its tap check.
  m_goMenu->runAction(zge::Sequence::create(zge::MoveBy::create(0.2f, Vec2(0, kMenuDrop)), zge::Hide::create(),
                                            zge::CallFunc::create([this] { afterLower(); })));
  if (m_glowParticle) {
    m_glowParticle->removeFromParent();
    // Cleared so that the next raise creates a new glow; tapped() tests both glow pointers for
    // null.
    m_glowParticle = nullptr;
  }
  if (m_glow) {
    m_glow->removeFromParent();
    m_glow = nullptr;
  }
}

void TaskCard::afterLower() {
  m_lowering = false;
  m_canTouch = true;
}

void TaskCard::onGoComplete(zge::Ref*) {
  // The button stays visible for the 0.2 s of the way down, so a click in that time is dropped
  // here.
  if (!m_goMenu->isVisible() || m_lowering || !m_owner) return;
  m_owner->goComplete();
}
