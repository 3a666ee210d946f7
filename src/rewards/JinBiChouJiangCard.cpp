/*
 * Builds a prize card from its type and amount, and plays the reward when that card has won. The
 * pictures sit in a container laid out at the front picture's own size and scaled as a whole to
 * the card's size. fadeOutAddWealth runs the card's fade and a gain text, locks the frame and the
 * owner's keypad, and starts the icon flight. The flight's callback undoes the locks and then
 * reports to the owner.
 */
#include "rewards/JinBiChouJiangCard.h"

#include <cstdlib>
#include <ctime>

#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/GlobalUserData.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "rewards/CoinXiaoDianBar.h"
#include "rewards/DrawCardKit.h"
#include "rewards/JinBiChouJiangDialog.h"
#include "rewards/TaskAndActivityDialogBase.h"

using zge::Vec2;

using drawkit::pic;

JinBiChouJiangCard* JinBiChouJiangCard::create(const JinBiChouJiangCardData& data, JinBiChouJiangDialog* owner) {
  auto* c = new JinBiChouJiangCard();
  if (c->initWithData(data, owner)) {
    c->autorelease();
    return c;
  }
  delete c;
  return nullptr;
}

const char* JinBiChouJiangCard::goldIconFor(int amount) { return drawkit::goldIconFor(amount); }

std::string JinBiChouJiangCard::amountText(int amount, bool gold, bool* tenThousands) {
  return drawkit::amountText(amount, gold, tenThousands);
}

bool JinBiChouJiangCard::initWithData(const JinBiChouJiangCardData& data, JinBiChouJiangDialog* owner) {
  if (!zge::Layer::init()) return false;
  m_data = data;
  m_owner = owner;
  setContentSize({kWidth, kHeight});
  m_container = zge::Node::create();
  m_container->setAnchorPoint({0.5f, 0.5f});
  addChild(m_container, 2);
  buildFace();
  return true;
}

void JinBiChouJiangCard::buildFace() {
  const bool gold = m_data.type == 1;
  m_back = pic("taa_img_kb.png");
  m_front = pic(gold ? "taa_img_jbk.png" : "taa_img_xdk.png");
  // Without both pictures the card stays empty although initWithData still succeeds, which is why
  // fadeOutAddWealth tests m_front and m_back.
  if (!m_front || !m_back) return;
  const zge::Size fs = m_front->getContentSize();
  m_container->setContentSize(fs);
  m_back->setPosition(fs.width / 2, fs.height / 2);
  m_front->setPosition(fs.width / 2, fs.height / 2);
  m_container->addChild(m_back, 1);
  m_container->addChild(m_front, 2);
  auto* inner = zge::Scale9Sprite::createWithSpriteFrameName("taa_img_neikuang.png");
  if (inner) {
    inner->setContentSize({286, 402});
    inner->setPosition(fs.width / 2, fs.height / 2);
    inner->setVisible(false);
    m_container->addChild(inner, 3);
  }
  // Gold picks its icon by size, so 250000 gets rec_gold_50.png; coupons change picture at 100.
  zge::Sprite* icon = pic(gold ? goldIconFor(m_data.value) : (m_data.value < 100 ? "taa_img_xd1.png" : "taa_img_xd2.png"));
  icon->setPosition(fs.width / 2, fs.height / 2 + 40);
  icon->setScale(gold ? 1.5f : 1.0f);
  m_front->addChild(icon);
  bool wan = false;
  // 250000 gold gives "25" and sets wan, while the same amount in coupons is written out in full.
  const std::string text = amountText(m_data.value, gold, &wan);
  m_number = zge::LabelAtlas::create(text, "box_number.png", 26, 33, '0');
  m_number->setAnchorPoint({0.5f, 0.5f});
  m_number->setScale(2.0f);
  m_number->setPosition(fs.width / 2, fs.height / 2 - 38);
  m_front->addChild(m_number);
  if (wan) {
    m_wan = pic("UIRecharge_w1.png");
    m_wan->setScale(1.5f);
    // The number is drawn at scale 2 around its centre, so its right edge lies one unscaled width
    // from the middle. Two digits of 26 make 52, which puts the sign's centre 62 to the right.
    m_wan->setPosition(fs.width / 2 + m_number->getContentSize().width + 10, fs.height / 2 - 38);
    m_front->addChild(m_wan);
  }
  // A front picture 248.64 wide would give a scale of 0.5; a width of 0 falls back to 1 instead of
  // dividing by it.
  m_container->setScale(kWidth / (fs.width > 0 ? fs.width : kWidth));
  m_container->setPosition(kWidth / 2, kHeight / 2);
}

void JinBiChouJiangCard::fadeOutAddWealth(TaskAndActivityDialogBase* frame) {
  // These are the same conditions under which launch refuses. Testing them before anything is
  // locked ensures that the callback which unlocks will be set up.
  if (!frame || *m_flight.inFlight > 0) return;
  m_frame = frame;
  const bool gold = m_data.type == 1;
  ZV_Music::playEffect("shoujinbi.mp3", false);
  // The back lies behind the front in the container and would show through as the front fades.
  if (m_back) m_back->setVisible(false);
  // The shrink is relative to the current scale, so a card shown at 1.2 ends at 0.6. It runs from
  // 0.5 to 0.7 s, and the front's fade starts as it ends.
  runAction(zge::Sequence::create(zge::DelayTime::create(0.5f), zge::ScaleTo::create(0.2f, getScale() * 0.5f)));
  if (m_front)
    m_front->runAction(zge::Sequence::create(zge::DelayTime::create(0.7f), zge::FadeOut::create(0.2f)));
  // The gain text.
  auto* gain = zge::Node::create();
  zge::Sprite* huode = pic("taa_font_huode.png");
  huode->setScale(2.0f);
  gain->addChild(huode);
  zge::Sprite* unit = pic(gold ? "UIRecharge_lab_gold1.png" : "UIRecharge_xiaodian.png");
  unit->setPosition(huode->getContentSize().width + 20, 0);
  gain->addChild(unit);
  bool wan = false;
  auto* figure = zge::LabelAtlas::create(amountText(m_data.value, gold, &wan), "UILevelDlg_num_01.png", 20, 25, '0');
  figure->setAnchorPoint({0, 0.5f});
  figure->setPosition(huode->getContentSize().width + 40, 0);
  gain->addChild(figure);
  gain->setPosition(kWidth / 2, kHeight / 2);
  // Hidden until the Show action at 0.5 s, when the shrink begins and the first icons appear.
  gain->setVisible(false);
  addChild(gain, 10);
  gain->runAction(zge::Sequence::create(zge::DelayTime::create(0.5f), zge::Show::create(),
                                        zge::MoveBy::create(0.2f, Vec2(0, 100)), zge::FadeOut::create(0.5f)));

  // From here until the last icon lands the frame must stay open, because the flight's callbacks
  // use it through a bare pointer.
  m_frame->canDismiss(false);
  if (m_frame->getCloseItem()) m_frame->getCloseItem()->setEnabled(false);
  if (m_owner) m_owner->setKeypadEnabled(false);
  // Taken now, while the card still has its full size; the shrink queued above has not moved
  // anything yet.
  const zge::Vec2 start = m_container->convertToWorldSpace(
      Vec2(m_container->getContentSize().width / 2, m_container->getContentSize().height / 2));
  TaskAndActivityDialogBase* f = m_frame;
  JinBiChouJiangDialog* owner = m_owner;
  // The callback captures the frame and the owner rather than this, so it does not reach through
  // the card. The locks are released before rewardDone, so whatever the owner does there starts
  // from an unlocked frame.
  m_flight.launch(m_frame, start, gold, m_data.value, [f, owner] {
    f->canDismiss(true);
    if (f->getCloseItem()) f->getCloseItem()->setEnabled(true);
    if (owner) {
      owner->setKeypadEnabled(true);
      owner->rewardDone();
    }
  });
}
