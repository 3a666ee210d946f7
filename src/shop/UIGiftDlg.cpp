/*
 * Shows one paid gift pack with a buy button, plus a continue or a relief button depending on the
 * mode. create() builds the shade, the light and the top picture. showDlg() then checks and
 * retains the record, copies the offer, has initGiftLayer() build the rest hidden or squashed, and
 * starts the timed entrance. The button handlers leave through dissmiss(), except that relief
 * keeps the dialog open when the login server cannot be reached. m_dismissed makes later clicks
 * and a second dismissal do nothing.
 */
#include "shop/UIGiftDlg.h"

#include "core/DialogRegistry.h"
#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/java/JavaPart.h"
#include "shop/LevelDialogKit.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/ModelDialog.h"
#include "zv_myclass/ImageButton.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NotifyRecords.h"

ShownCount UIGiftDlg::isShowed;

namespace {
struct Registration {
  Registration() {
    DialogRegistry::set(
        "UIGiftDlg",
        [](const DialogArgs& a) -> zge::Node* {
          // A kind other than 101 opens the gift variant, so 0 becomes 100.
          UIGiftDlg* d = UIGiftDlg::create(a.kind == UIGiftDlg::kModeRelief ? UIGiftDlg::kModeRelief : UIGiftDlg::kModeGift);
          // create() has already autoreleased the layer, so returning null for a refused record
          // needs no delete here.
          if (!d || !d->showDlg(dynamic_cast<tagGetCZinfoResultObj*>(a.record))) return nullptr;
          return d;
        },
        [] { return static_cast<bool>(UIGiftDlg::isShowed); });
  }
} g_registration;

using leveldlg::frameSprite;
}  // namespace

// Paired with dialogDestroyed() in the destructor, so the two calls stay balanced even when
// create() deletes a layer that failed to initialise.
UIGiftDlg::UIGiftDlg() { ModelDialog::dialogCreated(); }

UIGiftDlg::~UIGiftDlg() {
  if (m_record) m_record->release();
  ModelDialog::dialogDestroyed();
}

UIGiftDlg* UIGiftDlg::create(int mode) {
  auto* d = new UIGiftDlg();
  if (!d->initWithMode(mode)) {
    delete d;
    return nullptr;
  }
  d->autorelease();
  return d;
}

bool UIGiftDlg::initWithMode(int mode) {
  if (!zge::Layer::init()) return false;
  m_mode = mode;
  initGiftView();
  return m_shade && m_top;
}

void UIGiftDlg::initGiftView() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  makeShade();
  m_light = frameSprite("UIGiftDlg_light.png");
  m_top = frameSprite("UIGiftDlg_bg_01.png");
  if (!m_light || !m_top) return;
  m_light->setVisible(false);
  m_top->setAnchorPoint(zge::Vec2(0, 0));
  const zge::Size ts = m_top->getContentSize();
  // Anchored at its lower left corner, so half the width is subtracted to centre it: in an 800
  // wide window a 400 wide picture starts at x 200. initGiftLayer() hangs the strips from its
  // lower edge, 50 above the middle of the window.
  m_top->setPosition(win.width / 2 - ts.width / 2, win.height / 2 + 50);
  addChild(m_top, 2);
  m_light->setAnchorPoint(zge::Vec2(0.5f, 0));
  m_light->setPosition(win.width / 2 - 15, win.height / 2 + 50 + ts.height - 150);
  addChild(m_light, 1);
}

bool UIGiftDlg::showDlg(tagGetCZinfoResultObj* record) {
  if (!record || record->valid != 1) {
    zge::log("UIGiftDlg: no valid offer, nothing shown");
    return false;
  }
  if (!OfferCopy::payableYuan(record->price, "UIGiftDlg")) return false;
  // A second call is refused; it would retain another record and build the contents again.
  if (m_record) return false;
  m_record = record;
  m_record->retain();
  m_offer = OfferCopy::of(*record);
  takeShownFlagNow();
  ZV_Music::playShengjiSound();
  initGiftLayer();
  // Entrance.
  m_shade->setVisible(true);
  m_shade->setOpacity(0);
  m_shade->runAction(zge::FadeTo::create(0.8f, 155));
  // The endless turn is started from a callback because a RepeatForever has no end and cannot be a
  // step of a Sequence. The light appears after 0.4 seconds and then takes 15 seconds a turn.
  m_light->runAction(zge::Sequence::create(
      zge::DelayTime::create(0.4f), zge::Show::create(),
      zge::CallFunc::create([l = m_light] { l->runAction(zge::RepeatForever::create(zge::RotateBy::create(15, 360))); })));
  if (m_ball)
    m_ball->runAction(zge::Sequence::create(
        zge::DelayTime::create(0.4f), zge::Show::create(), zge::CallFunc::create([b = m_ball] {
          b->runAction(zge::RepeatForever::create(
              zge::Sequence::create(zge::MoveBy::create(1, zge::Vec2(0, 10)), zge::MoveBy::create(1, zge::Vec2(0, -10)))));
        })));
  if (m_middle) m_middle->runAction(zge::ScaleTo::create(0.1f, 1.0f));
  if (m_bottom) {
    zge::Node* items = m_items;
    zge::Node* first = m_first;
    zge::Node* second = m_second;
    // The items and the first text appear once the strip has unfolded at 0.12 seconds, the second
    // text 0.05 later.
    m_bottom->runAction(zge::Sequence::create(zge::ScaleTo::create(0.12f, 1.0f), zge::CallFunc::create([items, first] {
                                                if (items) items->setVisible(true);
                                                if (first) first->setVisible(true);
                                              }),
                                              zge::DelayTime::create(0.05f), zge::CallFunc::create([second] {
                                                if (second) second->setVisible(true);
                                              })));
  }
  runMoveAction(0, m_gift, 40, true);
  runMoveAction(0.5f, m_titleSprite, 40, true);
  if (m_mode == kModeGift) {
    runMoveAction(0.7f, m_continue, 40, false);
  } else {
    runMoveAction(0.7f, m_relief, 40, false);
  }
  runMoveAction(0.7f, m_buy, 40, false);
  return true;
}

// Builds an icon above a row of digits and caption, as wide as the wider of the two. With layout 2
// both are centred: a 60 wide icon over a 90 wide row gives a 90 wide node, with the row at x 0
// and the icon centred on 45. Other layouts align both to the left. An empty number leaves out the
// whole row, caption included.
zge::Node* UIGiftDlg::getItemNode(const char* icon, const std::string& number, const char* caption, int layout) {
  zge::Node* node = zge::Node::create();
  zge::Sprite* pic = frameSprite(icon);
  zge::Node* row = nullptr;
  float rowWidth = 0;
  if (!number.empty()) {
    row = zge::Node::create();
    zge::LabelAtlas* digits = zge::LabelAtlas::create(number, "UIGiftDlg_num.png", 18, 28, '0');
    if (digits) {
      digits->setAnchorPoint(zge::Vec2(0, 0));
      row->addChild(digits);
      rowWidth = digits->getContentSize().width;
    }
    if (zge::Sprite* cap = frameSprite(caption)) {
      cap->setAnchorPoint(zge::Vec2(0, 0));
      cap->setPosition(rowWidth, 0);
      row->addChild(cap);
      rowWidth += cap->getContentSize().width;
    }
    node->addChild(row);
  }
  const float iconWidth = pic ? pic->getContentSize().width : 0;
  const float w = std::max(iconWidth, rowWidth);
  node->setContentSize(zge::Size(w, 130));
  if (row) row->setPosition(layout == 2 ? (w - rowWidth) / 2 : 0, 0);
  if (pic) {
    pic->setAnchorPoint(zge::Vec2(layout == 2 ? 0.5f : 0, 0));
    // Above a row the icon starts at 40, the digit height of 28 plus a gap of 12; without a row it
    // sits at 0.
    pic->setPosition(layout == 2 ? w / 2 : 0, row ? 12 + 28 : 0);
    node->addChild(pic);
  }
  return node;
}

void UIGiftDlg::initGiftLayer() {
  const zge::Size ts = m_top->getContentSize();
  m_gift = frameSprite(m_mode == kModeGift ? "UIGiftDlg_gift.png" : "UIGiftDlg_gift2.png");
  m_titleSprite = frameSprite(m_mode == kModeGift ? "UIGiftDlg_title_02.png" : "UIGiftDlg_title_01.png");
  m_ball = frameSprite("UIGiftDlg_ball.png");
  if (m_gift) {
    m_gift->setPosition(ts.width / 2 - 20, 80);
    m_gift->setVisible(false);
    m_top->addChild(m_gift, 2);
  }
  if (m_titleSprite) {
    m_titleSprite->setPosition(ts.width / 2 - 10, 20);
    m_titleSprite->setVisible(false);
    m_top->addChild(m_titleSprite, 3);
  }
  if (m_ball) {
    m_ball->setPosition(ts.width / 2, 95);
    m_ball->setVisible(false);
    m_top->addChild(m_ball, 1);
  }
  m_first = zge::LabelTTF::create(m_offer.firstText, "Helvetica", 18);
  if (m_first) {
    m_first->setName("first-text");
    m_first->setColor(zge::Color3B(255, 210, 31));
    m_first->setAnchorPoint(zge::Vec2(0.5f, 0));
    m_first->setPosition(ts.width / 2, 10);
    m_first->setVisible(false);
    m_top->addChild(m_first, 4);
  }
  m_middle = frameSprite("UIGiftDlg_bg_02.png");
  m_bottom = frameSprite("UIGiftDlg_bg_03.png");
  // When a strip is missing, the items, the second text and the buttons stay null, which is why
  // showDlg() and runMoveAction() test for that.
  if (!m_middle || !m_bottom) return;
  // The middle of the top picture's lower edge. Both strips are anchored by their top there, so
  // growing from a vertical scale of 0.2 to 1 unfolds them downwards.
  const zge::Vec2 hang(m_top->getPositionX() + ts.width / 2, m_top->getPositionY());
  m_middle->setAnchorPoint(zge::Vec2(0.5f, 1));
  m_middle->setPosition(hang.x, hang.y + 1);
  m_middle->setScale(1.0f, 0.2f);
  addChild(m_middle, 1);
  m_bottom->setAnchorPoint(zge::Vec2(0.5f, 1));
  m_bottom->setPosition(hang);
  m_bottom->setScale(1.0f, 0.2f);
  addChild(m_bottom, 2);
  const zge::Size bs = m_bottom->getContentSize();
  m_items = zge::Node::create();
  m_items->setPosition(0, 20);
  m_items->setVisible(false);
  m_bottom->addChild(m_items);
  zge::Node* items[4] = {
      getItemNode("UIGiftDlg_icon_gold.png", std::to_string(m_offer.gold / 10000), "UIGiftDlg_lab_gold.png", 2),
      getItemNode("UIGiftDlg_icon_gold01.png", std::to_string(m_offer.bonusGold / 10000), "UIGiftDlg_lab_gold.png", 2),
      getItemNode("UIGiftDlg_icon_level.png", "", "", 2),
      getItemNode("UIGiftDlg_icon_xiaodian.png", std::to_string(m_offer.coupons), "UIGiftDlg_lab_xiaodian.png", 2)};
  const char* names[4] = {"item-gold", "item-bonus", "item-level", "item-coupons"};
  float x = 70;
  for (int i = 0; i < 4; ++i) {
    items[i]->setName(names[i]);
    items[i]->setPosition(x, 0);
    m_items->addChild(items[i]);
    // Leaves a gap of 10 between items: with a first width of 90 the second starts at 70 + 90 + 10
    // = 170.
    x += items[i]->getContentSize().width + 10;
  }
  // Leaves the gold and the level item and spaces them afresh: with gold 90 wide, level lands at
  // 150 + 90 + 60 = 300.
  if (iLevelNonGive) {
    items[1]->setVisible(false);
    items[3]->setVisible(false);
    items[0]->setPositionX(150);
    items[2]->setPositionX(150 + items[0]->getContentSize().width + 60);
  }
  const zge::Size ms = m_middle->getContentSize();
  std::string second = m_offer.secondText;
  // For this one SDK name a fixed billing notice with the service phone replaces the offer's own
  // second text.
  if (sSDKName == "lenovo")
    second = "充值礼包使用10元短信计费, 不成功不扣费, 如您有任何疑问, 请拨打客服电话 " + servicePhone();
  m_second = zge::LabelTTF::create(second, "Helvetica", 15, zge::Size(ms.width - 40, 0), zge::TextHAlignment::Center);
  if (m_second) {
    m_second->setName("second-text");
    m_second->setColor(zge::Color3B(164, 108, 102));
    m_second->setAnchorPoint(zge::Vec2(0.5f, 0));
    m_second->setPosition(ms.width / 2, 20);
    m_second->setVisible(false);
    m_middle->addChild(m_second);
  }
  (void)bs;
  // The buttons hang on the middle strip's centre; the dialog hands them their touches.
  const zge::Vec2 centre(hang.x, hang.y - ms.height / 2);
  m_continue = ImageButton::create("UIGiftDlg_btn_relief.png", "UIGiftDlg_btn_relief.png", this,
                                   menu_selector(UIGiftDlg::onMenuContinueGameClicked));
  m_relief = ImageButton::create("UIGiftDlg_btn_relief.png", "UIGiftDlg_btn_relief.png", this,
                                 menu_selector(UIGiftDlg::onMenuReliefClicked), -130);
  m_buy = ImageButton::create("UIGiftDlg_btn_buy.png", "UIGiftDlg_btn_buy.png", this,
                              menu_selector(UIGiftDlg::onMenuBuyClicked), -130);
  const float half = ms.width / 2;
  // left is the distance from the strip's left edge to the button's left edge, turned into a
  // centre position. For a 600 wide strip and a 200 wide button, 55 gives centre.x - 300 + 55 +
  // 100, which is 145 left of the centre.
  auto place = [&](ImageButton* b, const char* name, float left) {
    if (!b) return;
    b->setName(name);
    b->setPosition(centre.x - half + left + b->getContentSize().width / 2, centre.y - 35);
    b->setVisible(false);
    addChild(b, 5);
    addTouchTarget(b);
  };
  place(m_continue, "continue", 55);
  place(m_relief, "relief", 55);
  place(m_buy, "buy", 355);
  // Continue and relief share the same spot, so the one not used in this mode has its touches
  // switched off as well as staying hidden.
  if (m_mode == kModeGift) {
    if (m_relief) m_relief->setTouchEnabled(false);
  } else {
    if (m_continue) m_continue->setTouchEnabled(false);
  }
}

// Drops a hidden node into place after delay: it jumps up by lift, appears, falls, then bounces by
// 25 and by 10. The moves add up to zero, so the node ends where it was placed, 0.4 seconds after
// the delay. A null node is skipped.
void UIGiftDlg::runMoveAction(float delay, zge::Node* node, float lift, bool squash) {
  if (!node) return;
  node->runAction(zge::Sequence::create(
      zge::DelayTime::create(delay), zge::MoveBy::create(0, zge::Vec2(0, lift)), zge::Show::create(),
      zge::MoveBy::create(0.05f, zge::Vec2(0, -lift)), zge::MoveBy::create(0.15f, zge::Vec2(0, 25)),
      zge::MoveBy::create(0.1f, zge::Vec2(0, -25)), zge::MoveBy::create(0.05f, zge::Vec2(0, 10)),
      zge::MoveBy::create(0.05f, zge::Vec2(0, -10))));
  // Runs beside the moves and ends back at scale 1, 0.55 seconds after the delay.
  if (squash)
    node->runAction(zge::Sequence::create(zge::DelayTime::create(delay), zge::ScaleTo::create(0.05f, 1, 0.89f),
                                          zge::ScaleTo::create(0.15f, 1, 1), zge::ScaleTo::create(0.1f, 1, 0.85f),
                                          zge::ScaleTo::create(0.1f, 1, 1.1f), zge::ScaleTo::create(0.15f, 1, 1)));
}

void UIGiftDlg::onMenuContinueGameClicked(zge::Ref*) {
  if (m_dismissed) return;
  ZV_Music::playButtonSound();
  dissmiss();
}

void UIGiftDlg::onMenuBuyClicked(zge::Ref*) {
  // One purchase per dialog.
  if (m_bought || m_dismissed) return;
  // Set before the recharge call, so a repeated click meets the guard above.
  m_bought = true;
  LockSceneLayer::instance()->LockScene(1);
  ZV_Music::playButtonSound();
  zjava::recharge(1, 370, static_cast<int>(ownUserId()), static_cast<float>(m_offer.price), m_offer.productText().c_str());
  dissmiss();
}

void UIGiftDlg::onMenuReliefClicked(zge::Ref*) {
  if (m_dismissed) return;
  ZV_Music::playButtonSound();
  LockSceneLayer::instance()->LockScene(10);
  // On failure the dialog stays open, so relief can be asked for again.
  if (!reconnectLogin()) {
    zge::log("UIGiftDlg: login server unreachable, relief not asked");
    return;
  }
  g_GlobalUnits.m_nOfferOrigin = 4;
  EntityMgr::instance()->getDispatch()->sendGetCZConfigPacket(4);
  zge::log("============告诉服务器我要领取救济");
  dissmiss();
}

void UIGiftDlg::keyBackClicked() {
  if (m_dismissed) return;
  // If the login server cannot be reached here, the dialog is still open and the dissmiss() below
  // closes it, so Back does not depend on the connection.
  if (m_mode == kModeRelief) onMenuReliefClicked(nullptr);
  dissmiss();
}

void UIGiftDlg::dissmiss() {
  // The relief action may already have closed the dialog (Back in mode 101).
  if (m_dismissed) return;
  m_dismissed = true;
  LockSceneLayer::instance()->UnLockScene();
  // Removal can drop the last outside reference; self holds the object until the function returns.
  zge::RefPtr<zge::Node> self(this);
  removeFromParentAndCleanup(true);
}
