/*
 * Shows a value pack offer inside a UIMessageBox and starts its payment. The dialog draws nothing
 * on its own layer: show makes the box, adds the dialog to it as a child and passes content as the
 * callback that fills the box's layer. What create and setGray stored is read by content, so both
 * must come before show. The buy and close buttons both dismiss the box, and onEnter and onExit
 * keep the isShowed count in step with the dialog's time on stage.
 */
#include "shop/ValuePackageDialog.h"

#include <cstdlib>

#include "core/DialogRegistry.h"
#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/java/JavaPart.h"
#include "shop/GoodsItem.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/ImageButton.h"

ShownCount ValuePackageDialog::isShowed;

namespace {
const char* const kFont = "Helvetica";

struct Registration {
  Registration() {
    DialogRegistry::set(
        "ValuePackageDialog",
        [](const DialogArgs& a) -> zge::Node* {
          // A missing record or one of another type gives null here, and no dialog is opened.
          auto* v = dynamic_cast<ValuePackageArgs*>(a.record);
          if (!v) return nullptr;
          ValuePackageDialog* d = ValuePackageDialog::create(v->body, v->titleImage, v->buttonImage, v->gold, v->coupons);
          if (!d) return nullptr;
          d->setGray(v->gray);
          // Pay type and product are stored before show, so they are in place by the time the buy
          // button exists.
          d->setRechargeMsg(1, v->product);
          d->show();
          return d;
        },
        [] { return static_cast<bool>(ValuePackageDialog::isShowed); });
  }
} g_registration;
}  // namespace

ValuePackageDialog* ValuePackageDialog::create(const std::string& body, const std::string& titleImage,
                                               const std::string& buttonImage, int gold, int coupons) {
  auto* d = new ValuePackageDialog();
  // On failure the object is deleted directly, since it has not been given to the autorelease pool
  // yet.
  if (!d->zge::Layer::init()) {
    delete d;
    return nullptr;
  }
  d->m_body = body;
  d->m_titleImage = titleImage;
  d->m_buttonImage = buttonImage;
  d->m_gold = gold;
  d->m_coupons = coupons;
  d->autorelease();
  return d;
}

void ValuePackageDialog::setRechargeMsg(int payType, const std::string& product) {
  m_payType = payType;
  // Keeps at most 255 bytes; a shorter text passes whole.
  m_product = product.substr(0, 255);
}

void ValuePackageDialog::onEnter() {
  zge::Layer::onEnter();
  // m_counted pairs each up with one down, so a repeated onEnter or onExit cannot shift the count.
  if (!m_counted) isShowed.up();
  m_counted = true;
}

void ValuePackageDialog::onExit() {
  if (m_counted) isShowed.down();
  m_counted = false;
  zge::Layer::onExit();
}

void ValuePackageDialog::show() {
  // m_box is never reset, so a dialog can be shown only once and later calls do nothing.
  if (m_box) return;
  m_box = UIMessageBox::create(true, zge::Size(430, 267));
  if (!m_box) return;
  // The box's own close item goes, because content adds a close button of its own.
  if (zge::MenuItemSprite* x = m_box->getCloseItem()) x->removeFromParent();
  // The corner pictures are collected first and removed in a second loop, since removing a child
  // while walking getChildren would change the list under the loop.
  std::vector<zge::Node*> corner;
  for (zge::Node* child : m_box->getPanel()->getChildren())
    if (auto* s = dynamic_cast<zge::Sprite*>(child); s && s->describe() == "UIMessageBox_hai.png") corner.push_back(s);
  for (zge::Node* c : corner) c->removeFromParent();
  // As a child of the box the dialog is kept alive by it once the autorelease pool lets go, and it
  // is there before the box is given it as callback target.
  m_box->addChild(this);
  m_box->show(this, callfuncN_selector(ValuePackageDialog::content));
  m_box->setOtherArrayCantDismiss(true);
}

void ValuePackageDialog::showPartical(zge::Node* picture) {
  // Runs from the picture's own action: touches nothing but the picture.
  zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("tubiaoxiaoshanguang.plist");
  if (!p) return;
  // A new system is added on every round of the picture's action, so finished ones must remove
  // themselves or they would pile up.
  p->setAutoRemoveOnFinish(true);
  // The tag set in addGoods picks the offset: 15 for the gold picture (tag 1), 10 for the coupon
  // picture (tag 2).
  const float dx = picture->getTag() == 1 ? 15.0f : 10.0f;
  const zge::Size s = picture->getContentSize();
  p->setPosition(dx, 25);
  (void)s;
  picture->addChild(p, 5);
}

// Draws one item, dx to the side of the layer's middle: a frame holding picture, caption and
// figure. If one of the three sprites is missing the item is left out whole.
void ValuePackageDialog::addGoods(zge::Node* layer, float dx, const char* picture, const char* caption, int value,
                                  int tag) {
  const zge::Size s = layer->getContentSize();
  zge::Sprite* frame = zge::Sprite::createWithSpriteFrame(spriteFrame("vp_img_wpd.png"));
  zge::Sprite* goods = zge::Sprite::createWithSpriteFrame(spriteFrame(picture));
  zge::Sprite* cap = zge::Sprite::createWithSpriteFrame(spriteFrame(caption));
  if (!frame || !goods || !cap) return;
  frame->setPosition(s.width / 2 + dx, s.height / 2 - 5);
  layer->addChild(frame, 5);
  const zge::Size fs = frame->getContentSize();
  goods->setTag(tag);
  goods->setPosition(fs.width / 2, fs.height / 2);
  frame->addChild(goods);
  cap->setPosition(fs.width / 2, -5);
  frame->addChild(cap);
  bool wan = false;
  // The flag decides whether the unit picture is drawn behind the digits.
  const std::string text = GoodsItem::numberText(value, &wan);
  zge::Node* row = zge::Node::create();
  float w = 0;
  if (zge::LabelAtlas* digits = zge::LabelAtlas::create(text, "share_number.png", 41, 49, '0')) {
    digits->setAnchorPoint(zge::Vec2(0, 0.5f));
    digits->setScale(0.65f);
    row->addChild(digits);
    // w collects the scaled widths, so the next part starts where the visible digits end: 100 wide
    // at 0.65 takes 65.
    w = digits->getContentSize().width * 0.65f;
  }
  if (wan) {
    if (zge::Sprite* pic = zge::Sprite::createWithSpriteFrame(spriteFrame("vp_font_wan.png"))) {
      pic->setScale(0.9f);
      pic->setAnchorPoint(zge::Vec2(0, 0.5f));
      pic->setPosition(w, 0);
      row->addChild(pic);
      w += pic->getContentSize().width * 0.9f;
    }
  }
  // Centres the finished row under the picture: in a frame 120 wide, a row of 100 starts at 60 -
  // 50 = 10.
  row->setPosition(fs.width / 2 - w / 2, -20);
  frame->addChild(row);
  // A whole number of seconds from 2 to 6, drawn once per picture and then kept for all its
  // rounds.
  const float wait = static_cast<float>(lrand48() % 5 + 2);
  // Each round sparkles first and waits afterwards. The action runs on goods itself, so the
  // captured pointer is valid whenever the callback fires.
  goods->runAction(zge::RepeatForever::create(zge::Sequence::create(
      zge::CallFunc::create([goods] { showPartical(goods); }), zge::DelayTime::create(wait))));
}

// Called by the box with the layer to fill, which is emptied first. Nearly everything is placed by
// the background's size, so without that picture nothing is drawn.
void ValuePackageDialog::content(zge::Node* layer) {
  layer->removeAllChildren();
  const zge::Size s = layer->getContentSize();
  GraySprite* bg = GraySprite::createWithSpriteFrame(spriteFrame("vp_img_bg.png"));
  if (!bg) return;
  bg->setPosition(s.width / 2, s.height / 2);
  layer->addChild(bg);
  const zge::Size bs = bg->getContentSize();
  GraySprite* fg = GraySprite::createWithSpriteFrame(spriteFrame("vp_img_fg.png"));
  GraySprite* sd = GraySprite::createWithSpriteFrame(spriteFrame("vp_img_sd.png"));
  GraySprite* title = GraySprite::createWithSpriteFrame(spriteFrame(m_titleImage.c_str()));
  if (fg) {
    // The lower edge of this picture overlaps the background's top by 20, while the next one
    // stands exactly on that top edge and carries the title.
    fg->setPosition(bs.width / 2, bs.height + fg->getContentSize().height / 2 - 20);
    bg->addChild(fg);
  }
  if (sd) {
    sd->setPosition(bs.width / 2, bs.height + sd->getContentSize().height / 2);
    bg->addChild(sd, 2);
    if (title) {
      title->setPosition(sd->getContentSize().width / 2, sd->getContentSize().height / 2);
      sd->addChild(title);
    }
  }
  if (zge::Sprite* mark = zge::Sprite::createWithSpriteFrame(spriteFrame("share_img_scfb.png"))) {
    const zge::Size m = mark->getContentSize();
    // The half sizes cancel out: the centre lies 20 in from the background's right side and 20
    // above its bottom.
    mark->setPosition(bs.width + m.width / 2 - 20 - m.width / 2, 20 - m.height / 2 + m.height / 2);
    bg->addChild(mark, 3);
  }
  zge::LabelTTF* body = zge::LabelTTF::create(m_body, kFont, 14, zge::Size(380, 50), zge::TextHAlignment::Center,
                                              zge::TextVAlignment::Center);
  if (body) {
    body->setName("body");
    body->setPosition(s.width / 2, s.height / 2 + 95);
    layer->addChild(body, 5);
  }
  // Grey changes only the four sprites, the text colour and the title's particles; the buy button
  // and both goods are added either way.
  if (m_gray) {
    for (GraySprite* g : {bg, fg, sd, title})
      if (g) g->setGray(1);
    if (body) body->setColor(zge::Color3B(153, 153, 153));
  } else {
    if (body) body->setColor(zge::Color3B(219, 100, 34));
    if (title)
      if (zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("yuanguangdian.plist")) {
        p->setPosition(title->getContentSize().width / 2, title->getContentSize().height / 2);
        title->addChild(p);
      }
  }
  if (ImageButton* buy = ImageButton::create(m_buttonImage, m_buttonImage, this,
                                             menu_selector(ValuePackageDialog::onLinQu), -2)) {
    buy->setName("buy");
    // Puts the button's lower edge 50 below the background's bottom edge.
    buy->setPosition(s.width / 2, s.height / 2 - bs.height / 2 - 50 + buy->getContentSize().height / 2);
    layer->addChild(buy, 10);
  }
  if (ImageButton* close = ImageButton::create("taa_btn_close.png", "taa_btn_close.png", this,
                                               menu_selector(ValuePackageDialog::dismiss), -2)) {
    close->setName("close");
    close->setScale(0.8f);
    const zge::Size c = close->getContentSize();
    // The 0.4 terms cancel out, leaving the centre 30 in from the background's top right corner.
    close->setPosition(s.width / 2 + bs.width / 2 + 0.4f * c.width - 30 - c.width * 0.4f,
                       s.height / 2 + bs.height / 2 + 0.4f * c.height - 30 - c.height * 0.4f);
    layer->addChild(close, 10);
  }
  // The last arguments are the tags by which showPartical tells the two pictures apart.
  addGoods(layer, -90, "rec_gold_50.png", "vp_font_jb.png", m_gold, 1);
  addGoods(layer, 90, "vp_img_lqimg.png", "vp_font_lq.png", m_coupons, 2);
}

void ValuePackageDialog::onLinQu(zge::Ref*) {
  if (m_bought) return;  // the box is still closing: one purchase only
  m_bought = true;
  if (m_box) m_box->dismiss();
  // Without user data the payment is asked for with user id 0. The amount is the fixed kPrice,
  // whatever gold and coupons were shown.
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  zjava::recharge(m_payType, 370, u ? static_cast<int>(u->dwUserID) : 0, kPrice, m_product.c_str());
}

void ValuePackageDialog::dismiss(zge::Ref*) {
  // Closing goes through the box, which holds this dialog as a child; before show there is no box
  // and nothing happens.
  if (m_box) m_box->dismiss();
}
