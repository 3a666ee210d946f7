/*
 * Builds one card from a table row chosen by kind and reports taps to the hall. The row supplies
 * both the pictures and the notification, so look and effect stay paired. The card does not post
 * anything itself: clickCallBack() passes the name to the hall's choose(), which decides whether
 * the tap counts.
 */
#include "rewards/RecreationHallItem.h"

#include "core/GlobalMath.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "rewards/RecreationHallDialog.h"
#include "zv_myclass/ImageButton.h"

namespace {
struct Look {
  const char* button;
  const char* plate;
  const char* caption;
  const char* picture;
  const char* text;
  const char* posts;
};
// Indexed by recreationHallItemType, so the rows must keep the enum's order: 0 gold, 1 login, 2
// rounds.
const Look kLooks[] = {
    {"entry_img_jbcj.png", "entry_img_titlebg_mrs.png", "entry_font_jbcj.png", "entry_img_hjbchf.png",
     "消耗金币拼手气\n运气爆棚抽大奖", "MSG_UI_LUCKDRAWDIALOG_JBCJ"},
    {"entry_img_dlcj.png", "entry_img_titlebg_djs.png", "entry_font_dlcj.png", "entry_img_qdlcfl.png",
     "每日登陆有福利\n等级越高福利好", "MSG_UI_LUCKDRAWDIALOG_MEFL"},
    {"entry_img_djcj.png", "entry_img_titlebg_hks.png", "entry_font_djcj.png", "entry_img_dyxcjb.png",
     "火拼游戏能抽奖\n从此不再愁金币", "MSG_UI_LUCKDRAWDIALOG_DJCJ"},
};
zge::Sprite* frameSprite(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }
}  // namespace

RecreationHallItem* RecreationHallItem::create(int kind, RecreationHallDialog* hall) {
  return zge::createAndInit<RecreationHallItem>(kind, hall);
}

// The range check guards the table access; choose() ignores the null that an unknown kind gives.
const char* RecreationHallItem::notificationOf(int kind) { return kind >= 0 && kind <= 2 ? kLooks[kind].posts : nullptr; }

bool RecreationHallItem::init(int kind, RecreationHallDialog* hall) {
  if (!zge::Layer::init()) return false;
  m_kind = kind;
  m_hall = hall;
  // A fixed size, since the hall reads it to place both cards; (150, 200) below is its centre.
  setContentSize(zge::Size(300, 400));
  zge::Sprite* bg = frameSprite("entry_img_xxtbg.png");
  bg->setPosition({150, 200});
  addChild(bg);
  const zge::Size bs = bg->getContentSize();
  zge::Sprite* textPlate = frameSprite("entry_img_xxtfontbg.png");
  textPlate->setAnchorPoint({0.5f, 0});
  textPlate->setPosition({150 - 3, 200 - bs.height / 2 + 20});
  addChild(textPlate, 2);
  // An unknown kind still succeeds, as a bare background with no button, so m_button may be null.
  if (kind < 0 || kind > 2) return true;
  const Look& look = kLooks[kind];
  m_button = ImageButton::create(look.button, look.button, this, menu_selector(RecreationHallItem::clickCallBack), -2);
  m_button->setName(kind == RH_LOGIN_DRAW ? "hall-login-draw" : kind == RH_ROUNDS_DRAW ? "hall-rounds-draw" : "hall-gold-card");
  m_button->setPosition({150, 200 - 20});
  // Stretches the touch area over most of the card. A 280 by 380 background would give a rect from
  // (-140, -150), 260 wide and 320 high.
  m_button->setTouchRect(zge::Rect(-bs.width / 2, -bs.height / 2 + 40, bs.width - 20, bs.height - 60));
  addChild(m_button, 1);
  zge::Sprite* plate = frameSprite(look.plate);
  plate->setPosition({150 - 5, 200 + bs.height / 2 - plate->getContentSize().height});
  addChild(plate, 3);
  zge::Sprite* caption = frameSprite(look.caption);
  caption->setPosition({plate->getContentSize().width / 2, plate->getContentSize().height / 2 + 5});
  plate->addChild(caption);
  const zge::Size ts = textPlate->getContentSize();
  zge::Sprite* picture = frameSprite(look.picture);
  picture->setPosition({ts.width / 2, ts.height / 2 + 20});
  textPlate->addChild(picture);
  zge::LabelTTF* text = zge::LabelTTF::create(look.text, "Arial", 18, zge::Size(0, 0), zge::TextHAlignment::Center);
  text->setColor({106, 24, 5});
  text->setPosition({ts.width / 2 - 5, ts.height / 2 + 20 - picture->getContentSize().height / 2 - 25});
  textPlate->addChild(text);
  return true;
}

void RecreationHallItem::clickCallBack(zge::Ref*) {
  if (m_hall) m_hall->choose(notificationOf(m_kind));
}
