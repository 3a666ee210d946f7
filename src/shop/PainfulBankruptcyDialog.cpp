/*
 * Shows a recharge offer in a message box, with one button to carry on and one to buy. create
 * refuses a record that is missing, not valid or priced too low; show then builds the box, puts
 * this layer inside it and hands it content as the callback that fills it. Both buttons end by
 * dismissing the box, and only the buy button calls the payment bridge first. What remains is
 * settled in the destructor: the notification when nothing was bought, and the release of the
 * record.
 */
#include "shop/PainfulBankruptcyDialog.h"

#include "core/DialogRegistry.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Sprite.h"
#include "platform/java/JavaPart.h"
#include "shop/GoodsItem.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/ImageButton.h"
#include "zv_net/NotifyRecords.h"

ShownCount PainfulBankruptcyDialog::isShowed;

namespace {
const char* const kFont = "Helvetica";

uint32_t ownUserId() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u ? u->dwUserID : 0;
}

struct Registration {
  Registration() {
    // Registered while static objects are built. A record of another type becomes null in the
    // cast, and create refuses null, so the opener then returns null.
    DialogRegistry::set(
        "PainfulBankruptcyDialog",
        [](const DialogArgs& a) -> zge::Node* {
          // The box hosts itself on the running scene; an opener's addChild then leaves it there.
          PainfulBankruptcyDialog* d = PainfulBankruptcyDialog::create(dynamic_cast<tagGetCZinfoResultObj*>(a.record));
          if (d) d->show();
          return d;
        },
        [] { return static_cast<bool>(PainfulBankruptcyDialog::isShowed); });
  }
} g_registration;
}  // namespace

PainfulBankruptcyDialog::PainfulBankruptcyDialog() = default;

PainfulBankruptcyDialog::~PainfulBankruptcyDialog() {
  // The flag is cleared by the buy button and by a failed create; in other cases the end of the
  // dialog is what sends this message, however it was closed.
  if (m_noPurchase) zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_GONGGAO_RECHARGE");
  // The poster released its reference after posting; ours is the last one.
  if (m_record) m_record->release();
}

PainfulBankruptcyDialog* PainfulBankruptcyDialog::create(tagGetCZinfoResultObj* record) {
  auto* d = new PainfulBankruptcyDialog();
  if (!d->initWithRecord(record, "PainfulBankruptcyDialog")) {
    d->m_noPurchase = false;  // never shown: nothing to tell the lobby
    // A plain delete is right here because the object has not yet been handed to the autorelease
    // pool.
    delete d;
    return nullptr;
  }
  d->autorelease();
  return d;
}

bool PainfulBankruptcyDialog::initWithRecord(tagGetCZinfoResultObj* record, const char* who) {
  if (!zge::Layer::init()) return false;
  if (!record || record->valid != 1) {
    zge::log("%s: no valid offer, nothing shown", who);
    return false;
  }
  if (!OfferCopy::payableYuan(record->price, who)) return false;
  m_offer = OfferCopy::of(*record);
  // Stored and retained only after every check has passed, so a refused record keeps its reference
  // count.
  m_record = record;
  m_record->retain();
  return true;
}

void PainfulBankruptcyDialog::onEnter() {
  zge::Layer::onEnter();
  // The mark pairs each up with one down, so entering or leaving twice in a row cannot skew the
  // shared count.
  if (!m_counted) {
    shownCount().up();
    m_counted = true;
  }
}

void PainfulBankruptcyDialog::onExit() {
  if (m_counted) {
    shownCount().down();
    m_counted = false;
  }
  zge::Layer::onExit();
}

void PainfulBankruptcyDialog::showIn(const zge::Size& size) {
  // A second call leaves the existing box alone.
  if (m_box) return;
  m_box = UIMessageBox::create(true, size);
  if (!m_box) return;
  zge::Node* panel = m_box->getPanel();
  // The offer has its own buttons: no corner picture, no close cross.
  if (zge::MenuItemSprite* x = m_box->getCloseItem()) x->removeFromParent();
  // The pictures are collected first and removed afterwards, because removing a child while
  // walking the panel's child list would disturb the loop.
  std::vector<zge::Node*> corner;
  for (zge::Node* child : panel->getChildren())
    if (auto* s = dynamic_cast<zge::Sprite*>(child); s && s->describe() == "UIMessageBox_hai.png") corner.push_back(s);
  for (zge::Node* c : corner) c->removeFromParent();
  // The box becomes this layer's parent before it is shown, so the layer that receives the
  // callback and the button taps lives as long as it stays in the box.
  m_box->addChild(this);
  m_box->show(this, callfuncN_selector(PainfulBankruptcyDialog::content));
  m_box->setOtherArrayCantDismiss(true);
}

void PainfulBankruptcyDialog::show() {
  scheduleOnce([](float) { ZV_Music::playPochanSound(); }, 1.0f, "playerPoChan");
  showIn(zge::Size(543, 350));
}

void PainfulBankruptcyDialog::addGoods(zge::Node* layer, float middleDown) {
  const zge::Size s = layer->getContentSize();
  GoodsItem* middle = GoodsItem::create();
  GoodsItem* left = GoodsItem::create();
  GoodsItem* right = GoodsItem::create();
  // The row appears whole or not at all; nothing has been added to the layer yet.
  if (!middle || !left || !right) return;
  const zge::Vec2 c(s.width / 2, s.height / 2 - middleDown);
  middle->setName("goods-bonus");
  middle->setPosition(c);
  middle->setValue(m_offer.bonusGold);
  layer->addChild(middle, 20);
  // The middle item's width spaces both neighbours, with gaps of 20. For items 140 wide around x =
  // 250, the left one is at 90 and the right one at 410.
  const float w = middle->getContentSize().width;
  left->setName("goods-gold");
  left->setPosition(c.x - w - 20, c.y);
  // The side items hide their tag, so only the bonus item in the middle shows one.
  left->getTag()->setVisible(false);
  left->setGoodsFrame("rec_gold_500.png");
  left->setValue(m_offer.gold);
  layer->addChild(left, 20);
  right->setName("goods-coupons");
  right->setPosition(c.x + w + 20, c.y);
  right->getTag()->setVisible(false);
  right->setCaptionFrame("vp_font_lq.png");
  right->setGoodsFrame("vp_img_lqimg.png");
  right->setValue(m_offer.coupons);
  layer->addChild(right, 20);
}

void PainfulBankruptcyDialog::addBackdrop(zge::Node* layer) {
  const zge::Size s = layer->getContentSize();
  if (GraySprite* bg = GraySprite::createWithSpriteFrame(spriteFrame("vp_img_bg.png"))) {
    bg->setGray(1);
    bg->setScale(1.3f);
    bg->setPosition(s.width / 2, s.height / 2);
    layer->addChild(bg);
  }
}

void PainfulBankruptcyDialog::addOfferText(zge::Node* layer, const std::string& text, int fontSize, float height,
                                           float y) {
  const zge::Size s = layer->getContentSize();
  // The label is a child of the box, so without the box picture the text is not shown either. `y`
  // is the box's centre, not its top.
  if (zge::Scale9Sprite* box = zge::Scale9Sprite::createWithSpriteFrameName("ctpc_img_wzd.png")) {
    box->setContentSize(zge::Size(480, height));
    box->setColor(zge::Color3B(100, 100, 100));
    box->setPosition(s.width / 2, y);
    layer->addChild(box, 10);
    if (zge::LabelTTF* label = zge::LabelTTF::create(text, kFont, fontSize, zge::Size(480, height),
                                                      zge::TextHAlignment::Left, zge::TextVAlignment::Center)) {
      label->setName("offer-text");
      label->setColor(zge::Color3B(76, 76, 76));
      label->setPosition(240, height / 2);
      box->addChild(label, 100);
    }
  }
}

void PainfulBankruptcyDialog::addButtons(zge::Node* layer, const char* continueFrame, const char* buyFrame) {
  const zge::Size s = layer->getContentSize();
  if (ImageButton* go = ImageButton::create(continueFrame, continueFrame, this,
                                            menu_selector(PainfulBankruptcyDialog::dismiss), -2)) {
    go->setName("continue");
    // A negative y puts both buttons below the layer's lower edge, 280 apart around its middle.
    go->setPosition(s.width / 2 - 140, -60);
    layer->addChild(go, 30);
  }
  if (ImageButton* buy = ImageButton::create(buyFrame, buyFrame, this,
                                             menu_selector(PainfulBankruptcyDialog::onManXueFuHuo), -2)) {
    buy->setName("buy");
    buy->setPosition(s.width / 2 + 140, -60);
    layer->addChild(buy, 30);
  }
}

void PainfulBankruptcyDialog::content(zge::Node* layer) {
  // Emptying the layer first lets the callback run again without stacking a second set of
  // pictures.
  layer->removeAllChildren();
  const zge::Size s = layer->getContentSize();
  addBackdrop(layer);
  if (GraySprite* sd = GraySprite::createWithSpriteFrame(spriteFrame("vp_img_sd.png"))) {
    sd->setGray(1);
    sd->setScale(1.2f);
    sd->setPosition(s.width / 2, s.height - 50);
    layer->addChild(sd, 10);
  }
  // Stands in for the title's lower edge when its picture is missing, so the text still has a
  // place.
  float titleBottom = s.height - 80;
  if (GraySprite* title = GraySprite::createWithSpriteFrame(spriteFrame("ctpc_img_ctpc.png"))) {
    title->setGray(1);
    title->setPosition(s.width / 2, s.height - 80);
    layer->addChild(title, 10);
    titleBottom = s.height - 80 - title->getContentSize().height / 2;
  }
  // 5 is the gap under the title and 25 half the box's height. With a layer 350 high and a title
  // 60 high, the title ends at 240, the box is centred at 210 and spans 185 to 235.
  addOfferText(layer, m_offer.firstText + m_offer.secondText, 16, 50, titleBottom - 5 - 25);
  addButtons(layer, "ctpc_btn_jxpc.png", "ctpc_btn_mxfh.png");
  addGoods(layer, 20);
}

void PainfulBankruptcyDialog::onManXueFuHuo(zge::Ref*) {
  // A second tap lands while the box is still shrinking: it must not pay again.
  if (m_bought) return;
  m_bought = true;
  if (buttonSound()) ZV_Music::playButtonSound();
  // Cleared before the box is dismissed, since the destructor reads it once the box lets this
  // layer go.
  m_noPurchase = false;
  // The price is passed on in whole yuan. The product text is a temporary, so its pointer is good
  // only for the length of the call.
  if (OfferCopy::payableYuan(m_offer.price, kind()))
    zjava::recharge(1, 370, static_cast<int>(ownUserId()), static_cast<float>(m_offer.price),
                    m_offer.productText().c_str());
  if (m_box) m_box->dismiss();
}

void PainfulBankruptcyDialog::dismiss(zge::Ref*) {
  // Leaves m_noPurchase as it is, so carrying on without buying still leads to the notification.
  if (m_box) m_box->dismiss();
}
