/*
 * Builds and runs a pop-up for one recharge offer and starts the payment when the buy button is
 * pressed. The registered opener gets the dialog from SoonRechageDlgWith, whose init step refuses
 * a bad or too cheap record before any child is built, and then calls showDlg for the entrance.
 * The texts, figures and the payment are all read from m_offer, the copy made at init, with
 * m_inFen telling the unit of its price. Buttons, back key and outside tap all end in dissmiss,
 * where m_dismissed lets the closing run once.
 */
#include "shop/UISoonRechageDlg.h"

#include <cstdio>

#include "core/DialogRegistry.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "platform/java/JavaPart.h"
#include "shop/LevelDialogKit.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_net/NotifyRecords.h"

ShownCount UISoonRechageDlg::isShowed;

namespace {
struct Registration {
  // Runs during static initialisation and registers two functions under the dialog's name: one
  // that opens it and one that tells whether it is showing.
  Registration() {
    DialogRegistry::set(
        "UISoonRechageDlg",
        [](const DialogArgs& a) -> zge::Node* {
          // kind 1: the price is in fen (the small gift pack's record).
          UISoonRechageDlg* d =
              UISoonRechageDlg::SoonRechageDlgWith(dynamic_cast<tagGetCZinfoResultObj*>(a.record), a.kind == 1);
          // Null comes back for a record of another type as well, since the dynamic_cast then
          // yields null and the init refuses it; the caller gets that null.
          if (d) d->showDlg();
          return d;
        },
        [] { return static_cast<bool>(UISoonRechageDlg::isShowed); });
  }
} g_registration;

using leveldlg::frameSprite;

// Pictures and numbers in one row, left to right from x, at height y; the row's right end.
float row(zge::Node* parent, float x, float y, std::initializer_list<zge::Node*> parts) {
  // A null part is skipped and x stays put, so a picture that failed to load closes up the row
  // instead of leaving a gap.
  for (zge::Node* p : parts) {
    if (!p) continue;
    p->setAnchorPoint(zge::Vec2(0, 0));
    p->setPosition(x, y);
    parent->addChild(p);
    // The next part starts at the scaled width: a picture 40 wide at scale 0.5 moves x on by 20.
    x += p->getContentSize().width * p->getScaleX();
  }
  return x;
}
}  // namespace

std::string UISoonRechageDlg::priceText(int32_t price, bool inFen) {
  if (!inFen) return std::to_string(price);
  if (price <= 0) return "";
  // In fen, 1250 splits into 12 and 50 and gives "12=5"; 1205 splits into 12 and 5 and gives
  // "12=05", where %02d keeps the zero that tells it from "12=5". The '=' works as a glyph because
  // the number strip starts at '0' and '=' lies 13 characters further on.
  const int32_t whole = price / 100, cents = price % 100;
  if (cents == 0) return whole > 0 ? std::to_string(whole) : "";
  char text[32];
  if (cents % 10 == 0)
    std::snprintf(text, sizeof text, "%d=%d", static_cast<int>(whole), static_cast<int>(cents / 10));
  else
    std::snprintf(text, sizeof text, "%d=%02d", static_cast<int>(whole), static_cast<int>(cents));
  return text;
}

// The division is done in double and then narrowed, so 1250 fen becomes 12.5.
float UISoonRechageDlg::priceYuan(int32_t price, bool inFen) {
  return inFen ? static_cast<float>(price / 100.0) : static_cast<float>(price);
}

// Called twice for each sale: at init, so that an offer it refuses is never shown, and again just
// before the payment. The limit is the same in both units, 100 fen or 1 yuan.
bool UISoonRechageDlg::payable(int32_t price, bool inFen) {
  // The bridge charges at least 1 yuan: an offer under that would be charged more than it says.
  if (inFen ? price >= 100 : price >= 1) return true;
  zge::log("UISoonRechageDlg: price %d %s is below 1 yuan, not offered", static_cast<int>(price), inFen ? "fen" : "yuan");
  return false;
}

UISoonRechageDlg* UISoonRechageDlg::SoonRechageDlgWith(tagGetCZinfoResultObj* record, bool inFen) {
  auto* d = new UISoonRechageDlg();
  // A failed init is deleted directly, because the object is not in the autorelease pool yet; the
  // destructor gives back the record if it was already retained.
  if (!d->initSoonRechageDlg(record, inFen)) {
    delete d;
    return nullptr;
  }
  d->autorelease();
  return d;
}

UISoonRechageDlg::~UISoonRechageDlg() {
  // Balances the retain made at init; m_record is still null when init stopped at the record or
  // price check.
  if (m_record) m_record->release();
}

// Returns false for a refused record, but also when the background or one of the two buttons
// cannot be made, so a half-built dialog never reaches the screen.
bool UISoonRechageDlg::initSoonRechageDlg(tagGetCZinfoResultObj* record, bool inFen) {
  if (!zge::Layer::init()) return false;
  if (!record || record->valid != 1) {
    zge::log("UISoonRechageDlg: no valid offer, nothing shown");
    return false;
  }
  if (!payable(record->price, inFen)) return false;
  m_inFen = inFen;
  m_record = record;
  m_record->retain();
  // From here on the dialog reads price, texts and figures from this copy and not from the record.
  m_offer = OfferCopy::of(*record);
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  if (zge::LayerColor* black = zge::LayerColor::create(zge::Color4B(0, 0, 0, 180), win.width, win.height))
    addChild(black, -1);
  m_backParticles = zge::ParticleSystemQuad::create("xiaobeijingguang.plist");
  if (m_backParticles) {
    m_backParticles->setPosition(win.width / 2, win.height * 445 / 640);
    // Both particle systems stay hidden until the title has finished growing in showDlg.
    m_backParticles->setVisible(false);
    addChild(m_backParticles, 0);
  }
  zge::Sprite* bg = frameSprite("UIRecharge_gift_bg.png");
  if (!bg) return false;
  m_panel = zge::Node::create();
  m_panel->setContentSize(bg->getContentSize());
  // The anchor is the middle of the top edge, so the vertical scale from 0.2 to 1 unfolds the
  // panel downwards. The position is therefore that of the top edge: in a window 640 high with a
  // background 300 high it is 320 - 40 + 150 = 430, which puts the open panel's centre 40 below
  // the middle.
  m_panel->setAnchorPoint(zge::Vec2(0.5f, 1));
  m_panel->ignoreAnchorPointForPosition(false);
  m_panel->setPosition(win.width / 2, win.height / 2 - 40 + bg->getContentSize().height / 2);
  m_panel->setScale(1.0f, 0.2f);
  bg->setPosition(bg->getContentSize().width / 2, bg->getContentSize().height / 2);
  m_panel->addChild(bg);
  addChild(m_panel, 1);
  // Needs the panel's content size, which is set above.
  updateRechargeData(m_panel);
  const zge::Size ps = m_panel->getContentSize();
  // The title hangs on the dialog and not on the panel, so the panel's squashed start does not
  // distort it and it can grow by its own action.
  m_titleNode = zge::Node::create();
  m_titleNode->setAnchorPoint(zge::Vec2(0.5f, 0));
  m_titleNode->ignoreAnchorPointForPosition(false);
  zge::Sprite* pic = frameSprite(inFen ? "taa_img_xhb.png" : "UIGiftDlg_gift.png");
  zge::Sprite* words = frameSprite(inFen ? "taa_font_cjdhb.png" : "taa_font_kssj.png");
  // If either picture is missing the title node stays empty and m_titleParticles stays null, which
  // showDlg allows for.
  if (pic && words) {
    if (!inFen) pic->setScale(0.6f);
    const zge::Size s = pic->getContentSize();
    m_titleNode->setContentSize(s);
    pic->setPosition(s.width / 2, s.height / 2 + (inFen ? 35 : -20));
    m_titleNode->addChild(pic);
    if (!inFen) words->setScale(1.5f);
    words->setPosition(s.width / 2, inFen ? -10 : -20);
    m_titleNode->addChild(words);
    m_titleParticles = zge::ParticleSystemQuad::create("xiaoshanguang.plist");
    if (m_titleParticles) {
      m_titleParticles->setPosition(pic->getPosition());
      m_titleParticles->setVisible(false);
      m_titleNode->addChild(m_titleParticles);
    }
  }
  // The panel's y is its top edge and the title is anchored at its bottom, so the title node
  // starts 95 below the top of the panel.
  m_titleNode->setPosition(win.width / 2, m_panel->getPositionY() - 95);
  m_titleNode->setScale(0.2f);
  addChild(m_titleNode, 2);
  m_cancel = MyMenuItem::createMyMenuItem("UIRecharge_btn_Cancel.png", "UIRecharge_btn_Cancel.png", this,
                                          menu_selector(UISoonRechageDlg::onMenuCancelClicked));
  m_sure = MyMenuItem::createMyMenuItem("UIRecharge_btn_sure.png", "UIRecharge_btn_sure.png", this,
                                        menu_selector(UISoonRechageDlg::onMenuSureClicked));
  if (!m_cancel || !m_sure) return false;
  m_cancel->setName("cancel");
  m_sure->setName("sure");
  m_menu = zge::Menu::create(m_cancel, m_sure);
  m_menu->setContentSize(ps);
  m_menu->setPosition(0, 0);
  // The buttons sit flush with the panel's left and right sides, with their lower edges 20 below
  // its bottom.
  m_cancel->setPosition(m_cancel->getContentSize().width / 2, -20 + m_cancel->getContentSize().height / 2);
  m_sure->setPosition(ps.width - m_sure->getContentSize().width / 2, -20 + m_sure->getContentSize().height / 2);
  m_panel->addChild(m_menu, 5);
  addTouchTarget(m_menu);
  ZV_Music::playLiBaoSound();
  return true;
}

// Fills a box 342 wide with a paid column on the left, the "give" picture in the middle and a
// bonus column on the right; the line and the second text go straight on the panel below it.
void UISoonRechageDlg::updateRechargeData(zge::Node* panel) {
  const zge::Size ps = panel->getContentSize();
  zge::Node* box = zge::Node::create();
  box->setContentSize(zge::Size(342, 100));
  box->setPosition(ps.width / 2 - 171, 93);
  panel->addChild(box, 2);
  if (zge::LabelTTF* first = zge::LabelTTF::create(m_offer.firstText, "Helvetica", 16)) {
    first->setName("first-text");
    first->setColor(zge::Color3B(255, 210, 31));
    first->setAnchorPoint(zge::Vec2(0.5f, 1));
    first->setPosition(171, 100);
    box->addChild(first);
  }
  zge::Sprite* give = frameSprite("UIRecharge_give.png");
  float giveWidth = 0;
  if (give) {
    give->setPosition(171, 40);
    giveWidth = give->getContentSize().width;
    box->addChild(give);
  }
  // The two columns share what the middle picture leaves: with a picture 42 wide each gets 150,
  // and the right one starts at 192.
  const float column = (342 - giveWidth) / 2;
  // A nonzero iLevelNonGive means no bonus is shown: the left column moves to the middle, at 171 -
  // 75 = 96 for a column of 150, and the picture and right column are hidden further down.
  const bool noGive = iLevelNonGive != 0;
  zge::Node* left = zge::Node::create();
  left->setPosition(noGive ? 171 - column / 2 : 0, 0);
  box->addChild(left);
  zge::LabelAtlas* price = zge::LabelAtlas::create(priceText(m_offer.price, m_inFen), "num_pochan.png", 20, 23, '0');
  if (price) price->setName("price");
  row(left, 5, 42, {price, frameSprite("UIRecharge_yuan1.png")});
  // Gold is drawn in units of 10000 by integer division, so 58000 shows as 5.
  row(left, 5, 8,
      {zge::LabelAtlas::create(std::to_string(m_offer.gold / 10000), "num_pochan.png", 20, 23, '0'),
       frameSprite("UIRecharge_w2.png"), frameSprite("UIRecharge_lab_gold2.png")});
  zge::Node* right = zge::Node::create();
  right->setPosition(column + giveWidth, 0);
  box->addChild(right);
  // The leading ':' follows '9' in the character order, so it draws the glyph right after the ten
  // digits in the strip.
  zge::LabelAtlas* bonus =
      zge::LabelAtlas::create(":" + std::to_string(m_offer.bonusGold / 10000), "UILevelDlg_num_01.png", 20, 25, '0');
  // With coupons there are two rows, at 42 and 8; without them the single bonus row drops to 32.
  row(right, 5, m_offer.coupons > 0 ? 42 : 32, {bonus, frameSprite("UIRecharge_w1.png"), frameSprite("UIRecharge_lab_gold1.png")});
  if (m_offer.coupons > 0)
    row(right, 5, 8,
        {zge::LabelAtlas::create(":" + std::to_string(m_offer.coupons), "UILevelDlg_num_01.png", 20, 25, '0'),
         frameSprite("UIRecharge_xiaodian.png")});
  if (noGive) {
    if (give) give->setVisible(false);
    right->setVisible(false);
  }
  if (zge::Sprite* line = frameSprite("UIRecharge_line.png")) {
    line->setPosition(ps.width / 2, 92);
    panel->addChild(line, 2);
  }
  std::string second = m_offer.secondText;
  // For this one SDK the offer's own second text gives way to a fixed notice on SMS billing that
  // ends with the service phone number.
  if (sSDKName == "lenovo") second = "快速升级使用10元短信计费, 不成功不扣费, 如您有任何疑问, 请拨打客服电话 " + servicePhone();
  if (zge::LabelTTF* text = zge::LabelTTF::create(second, "Helvetica", 14, zge::Size(ps.width - 40, 40),
                                                  zge::TextHAlignment::Center, zge::TextVAlignment::Center)) {
    text->setName("second-text");
    text->setColor(zge::Color3B(151, 68, 60));
    text->setPosition(ps.width / 2, 53);
    panel->addChild(text, 2);
  }
}

void UISoonRechageDlg::showDlg() {
  // The title grows for 0.2 s and then the particles appear; the panel waits out those 0.2 s and
  // unfolds in the next 0.2. The callback holds plain pointers, either of which may be null.
  zge::ParticleSystemQuad* a = m_backParticles;
  zge::ParticleSystemQuad* b = m_titleParticles;
  if (m_titleNode)
    m_titleNode->runAction(zge::Sequence::create(zge::ScaleTo::create(0.2f, 1.0f), zge::CallFunc::create([a, b] {
                                                   if (a) a->setVisible(true);
                                                   if (b) b->setVisible(true);
                                                 })));
  if (m_panel) m_panel->runAction(zge::Sequence::create(zge::DelayTime::create(0.2f), zge::ScaleTo::create(0.2f, 1.0f)));
}

void UISoonRechageDlg::onMenuSureClicked(zge::Ref*) {
  // m_bought is set before anything else, so a second press cannot start a second payment.
  if (m_bought || m_dismissed) return;
  m_bought = true;
  ZV_Music::playButtonSound();
  // The scene stays locked while the payment is started; dissmiss at the end of this method
  // unlocks it.
  LockSceneLayer::instance()->LockScene(1);
  zge::log("马上领取，按钮！");
  // The unit conversion happens here, so the bridge is given yuan whichever unit the record used.
  if (payable(m_offer.price, m_inFen))
    zjava::recharge(1, 370, static_cast<int>(ownUserId()), priceYuan(m_offer.price, m_inFen), m_offer.productText().c_str());
  dissmiss();
}

void UISoonRechageDlg::onMenuCancelClicked(zge::Ref*) {
  // Checked here as well as in dissmiss, so that a late press makes no sound.
  if (m_dismissed) return;
  ZV_Music::playButtonSound();
  dissmiss();
}

// Closes without the button sound; repeated presses are stopped inside dissmiss.
void UISoonRechageDlg::keyBackClicked() { dissmiss(); }

void UISoonRechageDlg::onOutsideTap() {
  if (m_dismissed) return;
  ZV_Music::playButtonSound();
  dissmiss();
}

void UISoonRechageDlg::dissmiss() {
  if (m_dismissed) return;
  m_dismissed = true;
  LockSceneLayer::instance()->UnLockScene();
  setKeypadEnabled(false);
  // Removal from the parent may drop the last reference, so this one keeps the object alive until
  // the method has returned.
  zge::RefPtr<zge::Node> self(this);
  removeFromParentAndCleanup(true);
}
