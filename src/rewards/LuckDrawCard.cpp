/*
 * Shows one draw card with a back, a front and an optional cover, and handles its touches, its
 * turning and the flight of its reward. buildFace makes the pictures from m_data and m_faceUp, and
 * setData repeats that for new data while keeping the visible side. A face-down card accepts a
 * press when its owner allows it; lifting the finger inside hands the card to the owner's
 * cardTapped. The cards share s_otherCardCanTouch, which lets one be pressed at a time, so each
 * way out of a press goes through release.
 */
#include "rewards/LuckDrawCard.h"

#include "core/GlobalMath.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Touch.h"
#include "rewards/DrawCardKit.h"
#include "rewards/LuckDrawDialog.h"
#include "rewards/TaskAndActivityDialogBase.h"
#include "zv_dialog/UIMessageBox.h"

using zge::Vec2;

// True while no card is pressed. ccTouchBegan clears it and release sets it again.
bool LuckDrawCard::s_otherCardCanTouch = true;

using drawkit::pic;

LuckDrawCard* LuckDrawCard::create(const luckDrawCardData& data, LuckDrawDialog* owner) {
  auto* c = new LuckDrawCard();
  if (c->initWithData(data, owner)) {
    c->autorelease();
    return c;
  }
  delete c;
  return nullptr;
}

// A card destroyed while pressed must give the shared flag back, or no other card could be
// touched.
LuckDrawCard::~LuckDrawCard() { release(); }

const char* LuckDrawCard::goldIconFor(int amount) { return drawkit::goldIconFor(amount); }

std::string LuckDrawCard::amountText(int amount, bool gold, bool* tenThousands) {
  return drawkit::amountText(amount, gold, tenThousands);
}

bool LuckDrawCard::initWithData(const luckDrawCardData& data, LuckDrawDialog* owner) {
  if (!zge::Layer::init()) return false;
  m_data = data;
  m_owner = owner;
  setContentSize({kWidth, kHeight});
  m_content = zge::Node::create();
  m_content->setAnchorPoint({0.5f, 0.5f});
  // m_content must exist before buildFace, which fills and scales it.
  addChild(m_content, 2);
  buildFace();
  return true;
}

void LuckDrawCard::setData(const luckDrawCardData& data) {
  m_data = data;
  const bool up = m_faceUp;
  // Read before buildFace, which replaces the cover with a new, hidden one.
  const bool cover = isCoverShown();
  buildFace();
  // Pretends the card lies the other way, because flipFace returns early when the side is
  // unchanged; this way it sets the new pictures and restores m_faceUp.
  m_faceUp = !up;
  flipFace(up, false);
  showCover(cover);
}

// Discards the old pictures and rebuilds them, so m_face, m_back and m_cover point to new nodes
// afterwards. Prize and amount are children of the front and are hidden along with it.
void LuckDrawCard::buildFace() {
  m_content->removeAllChildren();
  const bool gold = m_data.type == 1;
  m_face = pic(gold ? "taa_img_jbk.png" : "taa_img_xdk.png");
  m_back = pic("taa_img_kb.png");
  const zge::Size fs = m_face->getContentSize();
  m_content->setContentSize(fs);
  m_face->setPosition(fs.width / 2, fs.height / 2);
  m_back->setPosition(fs.width / 2, fs.height / 2);
  m_content->addChild(m_back, 1);
  m_content->addChild(m_face, 2);
  m_back->setVisible(!m_faceUp);
  m_face->setVisible(m_faceUp);
  m_cover = zge::Scale9Sprite::createWithSpriteFrameName("taa_img_neikuang.png");
  if (m_cover) {
    m_cover->setContentSize({286, 402});
    m_cover->setPosition(fs.width / 2, fs.height / 2);
    m_cover->setVisible(false);
    m_content->addChild(m_cover, 3);
  }
  // Type 1 picks a gold icon by amount; any other type has two pictures, split at 100: 99 gets the
  // first and 100 the second.
  zge::Sprite* prize = pic(gold ? goldIconFor(m_data.value) : (m_data.value < 100 ? "taa_img_xd1.png" : "taa_img_xd2.png"));
  prize->setScale(gold ? 1.5f : 1.0f);
  prize->setPosition(fs.width / 2, fs.height * 0.7f);
  m_face->addChild(prize);
  bool wan = false;
  auto* amount = zge::Node::create();
  amount->setScale(2.0f);
  amount->setPosition(fs.width / 2, fs.height / 2 - 38);
  auto* digits = zge::LabelAtlas::create(amountText(m_data.value, gold, &wan), "box_number.png", 26, 33, '0');
  digits->setAnchorPoint({0.5f, 0.5f});
  amount->addChild(digits);
  if (wan) {
    zge::Sprite* w = pic("UIRecharge_w1.png");
    // The parent is scaled by 2, so 0.75 here gives 1.5 on the front.
    w->setScale(1.5f / 2.0f);
    w->setPosition(digits->getContentSize().width / 2 + 14, 0);
    amount->addChild(w);
  }
  m_face->addChild(amount);
  // Fits the picture's width to kWidth; a picture twice as wide gets 0.5. A width of 0 falls back
  // to a scale of 1 rather than dividing by zero.
  m_content->setScale(kWidth / (fs.width > 0 ? fs.width : kWidth));
  m_content->setPosition(kWidth / 2, kHeight / 2);
}

void LuckDrawCard::swapFace() {
  m_face->setVisible(m_faceUp);
  m_back->setVisible(!m_faceUp);
}

void LuckDrawCard::flipFace(bool faceUp, bool animate) {
  if (faceUp == m_faceUp) return;
  // The state changes at once, though the pictures swap 0.2 s into the animated turn of 0.4 s, so
  // touch checks already see the new side.
  m_faceUp = faceUp;
  if (!animate) {
    swapFace();
    return;
  }
  // A turn that ends unmirrored: narrow to the edge, change sides, widen again.
  const float sx = m_content->getScaleX(), sy = m_content->getScaleY();
  m_content->runAction(zge::Sequence::create(zge::ScaleTo::create(0.2f, 0.0f, sy), zge::CallFunc::create([this] { swapFace(); }),
                                             zge::ScaleTo::create(0.2f, sx, sy)));
}

void LuckDrawCard::showCover(bool on) {
  if (m_cover) m_cover->setVisible(on);
}

bool LuckDrawCard::isCoverShown() const { return m_cover && m_cover->isVisible(); }

void LuckDrawCard::setTouchable(bool on) {
  // Once touches are off no end event can be counted on, so a press in progress is released first.
  if (!on) release();
  setTouchEnabled(on);
}

void LuckDrawCard::registerWithTouchDispatcher() {
  // The last argument makes the card swallow a touch it has claimed, so delegates behind it do not
  // receive it.
  zge::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

bool LuckDrawCard::inside(zge::Touch* touch) const {
  // Converted into the content's own space, so the card's scale and position are already accounted
  // for; the edges count as inside.
  const Vec2 p = m_content->convertToNodeSpace(touch->getLocation());
  const zge::Size s = m_content->getContentSize();
  return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

void LuckDrawCard::release() {
  // Without this check a card that is not pressed would free the flag held by another card.
  if (!m_pressed) return;
  m_pressed = false;
  s_otherCardCanTouch = true;
  if (zge::Node* copy = getChildByTag(kPressCopyTag)) copy->removeFromParentAndCleanup(true);
}

bool LuckDrawCard::ccTouchBegan(zge::Touch* touch, zge::Event*) {
  // Refuses a card that is face up or has no owner, and any press while the owner, a message box
  // or another pressed card forbids it, or when getCiShu is below 1. Returning false leaves the
  // touch to others.
  if (m_faceUp || !m_owner || !m_owner->getAllowClick() || UIMessageBox::isShowed || !s_otherCardCanTouch ||
      !inside(touch) || m_owner->getCiShu() < 1)
    return false;
  m_pressed = true;
  s_otherCardCanTouch = false;
  zge::Sprite* copy = pic("taa_img_kb.png");
  copy->setFlipX(true);
  copy->setScale(m_content->getScale() * 1.1f);
  copy->setColor(zge::Color3B(255, 255, 230));
  copy->setPosition(kWidth / 2, kHeight / 2);
  addChild(copy, 100000, kPressCopyTag);
  return true;
}

void LuckDrawCard::ccTouchMoved(zge::Touch* touch, zge::Event*) {
  // Leaving the card removes the enlarged copy but not the press: a finger that returns before
  // lifting still takes the card, without the copy.
  if (!inside(touch))
    if (zge::Node* copy = getChildByTag(kPressCopyTag)) copy->removeFromParentAndCleanup(true);
}

void LuckDrawCard::ccTouchCancelled(zge::Touch*, zge::Event*) { release(); }

void LuckDrawCard::ccTouchEnded(zge::Touch* touch, zge::Event*) {
  if (zge::Node* copy = getChildByTag(kPressCopyTag)) copy->removeFromParentAndCleanup(true);
  // Worked out before release, which clears m_pressed. The owner is called last, when the shared
  // flag is free again.
  const bool take = m_owner && m_owner->getAllowClick() && m_pressed && inside(touch);
  release();
  if (take) m_owner->cardTapped(this);
}

// Flies the reward once: a null frame or a second call returns without running done. The card
// shrinks from 0.5 to 0.7 s and its front fades until 0.9 s, while the gain text appears at 0.5 s,
// rises by 100 and is gone at 1.2 s.
void LuckDrawCard::fadeOutAddWealth(TaskAndActivityDialogBase* frame, std::function<void()> done) {
  if (!frame || rewardsFlown) return;
  rewardsFlown = true;
  rewardsPending = false;
  const bool gold = m_data.type == 1;
  ZV_Music::playEffect("shoujinbi.mp3", false);
  runAction(zge::Sequence::create(zge::DelayTime::create(0.5f), zge::ScaleTo::create(0.2f, getScale() * 0.5f)));
  m_face->runAction(zge::Sequence::create(zge::DelayTime::create(0.7f), zge::FadeOut::create(0.2f)));
  auto* gain = zge::Node::create();
  zge::Sprite* huode = pic("taa_font_huode.png");
  huode->setScale(2.0f);
  gain->addChild(huode);
  bool wan = false;
  auto* figure = zge::LabelAtlas::create(amountText(m_data.value, gold, &wan), "UILevelDlg_num_01.png", 20, 25, '0');
  figure->setScale(2.5f);
  figure->setPosition(huode->getContentSize().width + 10, -30);
  gain->addChild(figure);
  zge::Sprite* unit = pic(gold ? "UIRecharge_lab_gold1.png" : "UIRecharge_xiaodian.png");
  unit->setScale(2.7f);
  unit->setPosition(-huode->getContentSize().width - 20, 0);
  gain->addChild(unit);
  gain->setPosition(kWidth / 2, kHeight / 2);
  gain->setVisible(false);
  addChild(gain, 10);
  gain->runAction(zge::Sequence::create(zge::DelayTime::create(0.5f), zge::Show::create(),
                                        zge::MoveBy::create(0.2f, Vec2(0, 100)), zge::FadeOut::create(0.5f)));
  // The centre of the card in world coordinates, taken now, before the delayed shrinking begins;
  // the flight starts from there and receives done.
  const Vec2 start = m_content->convertToWorldSpace(
      Vec2(m_content->getContentSize().width / 2, m_content->getContentSize().height / 2));
  m_flight.launch(frame, start, gold, m_data.value, std::move(done));
}
