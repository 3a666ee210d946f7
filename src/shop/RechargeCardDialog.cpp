/*
 * Builds a card form from labelled input bars, and a small pick list that writes the tapped row's
 * text into one of those bars. The create call lays out a hidden panel, show() puts the form into
 * a ModelDialog host, and the end of the enter transition reveals the panel with a bounce. Both
 * form buttons lead to dismiss(), which shrinks the panel first and closes the host afterwards.
 * The list sits on top of the form with an earlier touch priority and removes itself after a pick
 * or a tap elsewhere. A static object registers the form by name, so a caller needs only the kind
 * number.
 */
#include "shop/RechargeCardDialog.h"

#include "core/DialogRegistry.h"
#include "core/GlobalMath.h"
#include "core/ZV_Music.h"
#include "zv_dialog/ModelDialog.h"
#include "zv_myclass/MyMenuItem.h"

namespace {
const char* const kBold = "HelveticaNeue-Bold";
const char* const kZeVanCard = "泽万金币卡";

// The constructor of the global instance does the registering, so it runs during static
// initialization and needs no call. The second function is a constant false because this class
// keeps no shown flag.
struct Registration {
  Registration() {
    DialogRegistry::set(
        "RechargeCardDialog",
        [](const DialogArgs& a) -> zge::Node* {
          // The range test comes before the cast: 1 to 3 are the values of RCDT_TYPE, while 0 or 4
          // would become an enum value that the layout branches do not expect.
          if (a.kind < 1 || a.kind > 3) return nullptr;
          RechargeCardDialog* d = RechargeCardDialog::create(static_cast<RCDT_TYPE>(a.kind));
          // The form attaches itself to its own host here, so the node returned already has a
          // parent.
          if (d) d->show();
          return d;
        },
        [] { return false; });
  }
} g_registration;
}  // namespace

// ---------------------------------------------------------------- input bar

RechargeCardInputBar* RechargeCardInputBar::create(const std::string& label, int maxLength,
                                                   const std::string& placeholder, INPUT_BAR_TYPE type,
                                                   zge::EditBoxInputFlag flag) {
  // A bar that fails to initialize is deleted directly because it is not yet in the autorelease
  // pool. A good one is autoreleased, so the caller has to add or retain it before the pool
  // drains.
  auto* b = new RechargeCardInputBar();
  if (!b->initBar(label, maxLength, placeholder, type, flag)) {
    delete b;
    return nullptr;
  }
  b->autorelease();
  return b;
}

// The bar's origin is the gap between label and box: the label ends at x = 0 and the box starts at
// x = 10. Placing the bar at x = 60 therefore puts the 60-wide label at 0 to 60 and the box at 70
// to 290.
bool RechargeCardInputBar::initBar(const std::string& label, int maxLength, const std::string& placeholder,
                                   INPUT_BAR_TYPE type, zge::EditBoxInputFlag flag) {
  auto* l = zge::LabelTTF::create(label, kBold, 18, {60, 0}, zge::TextHAlignment::Right);
  l->setColor({136, 36, 1});
  l->setAnchorPoint({1, 0.5f});
  addChild(l);
  m_box = zge::EditBox::create({220, 40}, zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("dialog_img_edit_bg.png")));
  m_box->setAnchorPoint({0, 0.5f});
  m_box->setPosition(10, 0);
  m_box->setPlaceholderFontColor({196, 158, 114});
  m_box->setFontColor({255, 0, 0});
  m_box->setMaxLength(maxLength);
  m_box->setPlaceHolder(placeholder);
  m_box->setInputFlag(flag);
  m_box->setDelegate(this);
  addChild(m_box);
  // A choosing bar takes its text from setText() alone. The edit box is disabled so that a tap
  // does not start typing, and an invisible menu item of the same size and place receives the tap
  // instead. It does nothing until setDelegate() gives it a target.
  if (type == IBT_CHOOSE) {
    m_box->setEnabled(false);
    m_item = zge::MenuItem::create();
    m_item->setContentSize({220, 40});
    m_item->setAnchorPoint({0, 0.5f});
    m_item->setPosition(10, 0);
    zge::Menu* menu = zge::Menu::createWithItem(m_item);
    menu->setPosition(0, 0);
    addChild(menu, 1);
  }
  return true;
}

void RechargeCardInputBar::setText(const std::string& text) { m_box->setText(text); }
std::string RechargeCardInputBar::getText() const { return m_box->getText(); }

// Has no effect on an IBT_INPUT bar, which has no menu item.
void RechargeCardInputBar::setDelegate(zge::Ref* target, zge::SEL_MenuHandler selector) {
  if (m_item) m_item->setTarget(target, selector);
}

void RechargeCardInputBar::selectedCallBack(zge::Ref*) {
  zge::log("选择输入框点击回调");
  setText("10元");
}

// ---------------------------------------------------------------- pick list

InputChooseLayer* InputChooseLayer::create(const std::vector<std::string>& items, RechargeCardInputBar* bar) {
  auto* l = new InputChooseLayer();
  if (!l->initList(items, bar)) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

// A null bar or an empty list fails before anything is built, so create() returns null and the
// callers test for that. The strip grows by 35 per row: four rows make it 140 high, from 50 below
// the window's centre to 90 above it.
bool InputChooseLayer::initList(const std::vector<std::string>& items, RechargeCardInputBar* bar) {
  if (!bar || items.empty() || !zge::Layer::init()) return false;
  // The counted reference keeps the bar alive for as long as the list may still write to it.
  m_bar.reset(bar);
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const float h = 35.0f * items.size();
  auto* pale = zge::LayerColor::create({200, 255, 255, 100}, 200, h);
  pale->setPosition(win.width / 2 - 100, win.height / 2 - 50);
  addChild(pale);
  std::vector<zge::MenuItem*> rows;
  for (const std::string& t : items) {
    auto* label = zge::LabelTTF::create(t, kBold, 18);
    label->setColor({255, 255, 0});
    zge::MenuItemLabel* item = zge::MenuItemLabel::create(label, this, menu_selector(InputChooseLayer::picked));
    // The name carries the row's text to picked(), which reads the name and not the label, so the
    // two must stay equal.
    item->setName(t);
    rows.push_back(item);
  }
  m_menu = zge::Menu::createWithArray(rows);
  m_menu->alignItemsVerticallyWithPadding(10);
  // The same priority as the layer's own handler in onEnter(), and ahead of the form's host at
  // -1024. As the number does not decide between menu and layer, ccTouchBegan() declines touches
  // on a row.
  m_menu->setHandlerPriority(-2048);
  m_menu->setPosition(100, h / 2);
  pale->addChild(m_menu);
  return true;
}

// The text is written before the removal, which may destroy this layer. A sender that is not a
// node closes the list and leaves the bar as it was.
void InputChooseLayer::picked(zge::Ref* sender) {
  auto* item = dynamic_cast<zge::Node*>(sender);
  if (item && m_bar) m_bar->setText(item->getName());
  removeFromParentAndCleanup(true);
}

void InputChooseLayer::onEnter() {
  zge::Layer::onEnter();
  // Swallowing is on, so a touch this layer claims goes no further down. onExit() takes the
  // handler away again, or the dispatcher would keep calling a layer that has left the scene.
  zge::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, -2048, true);
}

void InputChooseLayer::onExit() {
  zge::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
  zge::Layer::onExit();
}

bool InputChooseLayer::ccTouchBegan(zge::Touch* touch, zge::Event*) {
  // A touch on an item is the list's menu's; any other closes the list.
  const zge::Vec2 p = m_menu->convertToNodeSpace(touch->getLocation());
  for (zge::Node* n : m_menu->getChildren())
    if (auto* item = dynamic_cast<zge::MenuItem*>(n); item && item->rect().containsPoint(p)) return false;
  // The removal waits for the scheduler's next tick, so the layer is not destroyed while the
  // dispatcher is still inside its callback.
  scheduleOnce([this](float) { removeFromParentAndCleanup(true); }, 0, "close-list");
  return true;
}

// ---------------------------------------------------------------- form

RechargeCardDialog* RechargeCardDialog::create(RCDT_TYPE type) {
  auto* d = new RechargeCardDialog();
  if (!d->initForm(type)) {
    delete d;
    return nullptr;
  }
  d->autorelease();
  return d;
}

// The layout is measured from the panel size: 480 by 300 with two bars for RCDT_ZEVAN, 485 by 340
// with four for the others. The panel stays hidden at half scale until the transition ends, so it
// is not seen standing still before its bounce.
bool RechargeCardDialog::initForm(RCDT_TYPE type) {
  if (!zge::Layer::init()) return false;
  m_type = type;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  addChild(zge::LayerColor::create({0, 0, 0, 190}, win.width, win.height), -1);
  m_panel = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("UIMessageBox_9_bg.png"));
  const zge::Size size = type == RCDT_ZEVAN ? zge::Size(480, 300) : zge::Size(485, 340);
  m_panel->setContentSize(size);
  m_panel->setPosition(win.width / 2, win.height / 2);
  m_panel->setScale(0.5f);
  m_panel->setVisible(false);
  addChild(m_panel, 1);
  zge::Sprite* hai = zge::Sprite::createWithSpriteFrame(spriteFrame("UIMessageBox_hai.png"));
  hai->setAnchorPoint({0, 1});
  hai->setPosition(10, size.height - 5);
  m_panel->addChild(hai);
  zge::Menu* close = zge::Menu::createWithItem(MyMenuItem::createMyMenuItem(
      "UIMessageBox_btn_x.png", "UIMessageBox_btn_x.png", this, menu_selector(RechargeCardDialog::onMenuCloseClicked)));
  close->setPosition(size.width - 10, size.height - 10);
  m_panel->addChild(close, 3);
  zge::Sprite* warning = zge::Sprite::createWithSpriteFrame(spriteFrame("dialog_img_warning.png"));
  warning->setPosition(size.width - 100, size.height - 90);
  m_panel->addChild(warning);
  auto* note = zge::LabelTTF::create("请仔细核对卡号信息\n信息错误将无法充值", kBold, 18, {170, 0}, zge::TextHAlignment::Left);
  note->setColor({237, 123, 0});
  note->setPosition(size.width - 100, size.height - 150);
  m_panel->addChild(note);
  const std::string titleText = type == RCDT_PHONE ? "电话卡充值" : type == RCDT_GAME ? "游戏卡充值" : std::string(kZeVanCard) + "充值";
  auto* title = zge::LabelTTF::create(titleText, kBold, 18, {170, 0}, zge::TextHAlignment::Center);
  title->setColor(type == RCDT_PHONE ? zge::Color3B{255, 0, 0} : zge::Color3B{255, 238, 144});
  title->setPosition(size.width / 2, size.height - 25);
  // The plate goes in at z 1 and the title at z 2; at a higher z the plate would cover the words.
  if (type != RCDT_PHONE) {
    zge::Sprite* bg = zge::Sprite::createWithSpriteFrame(spriteFrame("dialog_img_title_bg.png"));
    bg->setPosition(size.width / 2, size.height - 25);
    m_panel->addChild(bg, 1);
  }
  m_panel->addChild(title, 2);
  // Keeps the plain pointer in m_bars and gives the bar to the panel, which owns it from then on.
  auto bar = [&](int i, const char* label, int max, const char* placeholder, INPUT_BAR_TYPE kind, float y,
                 zge::EditBoxInputFlag flag = zge::EditBoxInputFlag::InitialCapsAllCharacters) {
    m_bars[i] = RechargeCardInputBar::create(label, max, placeholder, kind, flag);
    m_bars[i]->setPosition(60, y);
    m_panel->addChild(m_bars[i], 2);
  };
  if (type == RCDT_ZEVAN) {
    bar(0, "卡 号", 20, "请输入您的卡号", IBT_INPUT, 190);
    bar(1, "密 码", 20, "请输入您的密码", IBT_INPUT, 120, zge::EditBoxInputFlag::Password);
  } else {
    bar(0, "卡 号", 20, "请输入您的卡号", IBT_INPUT, 225);
    bar(1, "密 码", 20, "请输入您的密码", IBT_INPUT, 175, zge::EditBoxInputFlag::Password);
    bar(2, "面 额", 20, "请点击选择面额", IBT_CHOOSE, 125);
    bar(3, type == RCDT_PHONE ? "运营商" : "卡 种", 20, type == RCDT_PHONE ? "请点击选择运营商" : "请点击选择卡种", IBT_CHOOSE, 75);
    // The two callbacks write to bars 2 and 3, so they are connected only after those bars exist.
    if (type == RCDT_PHONE) {
      m_bars[2]->setDelegate(this, menu_selector(RechargeCardDialog::choseMianEClickCallBack));
      m_bars[3]->setDelegate(this, menu_selector(RechargeCardDialog::choseYunYingShangCallBack));
    }
  }
  zge::Menu* ok = zge::Menu::createWithItem(MyMenuItem::createMyMenuItem(
      "dialog_btn_sure.png", "dialog_btn_sure.png", this, menu_selector(RechargeCardDialog::onMenuOkClicked)));
  ok->setPosition(type == RCDT_ZEVAN ? zge::Vec2(size.width / 2, 45) : zge::Vec2(size.width - 85, 35));
  m_panel->addChild(ok, 3);
  return true;
}

// The scale runs from 0.5 to 1.2 in 0.25 s and settles at 1.0 after another 0.2 s.
void RechargeCardDialog::onEnterTransitionDidFinish() {
  zge::Layer::onEnterTransitionDidFinish();
  m_panel->setVisible(true);
  m_panel->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.2f), zge::ScaleTo::create(0.2f, 1.0f)));
}

// A set m_host means the form already has a parent, so a second call returns at once. The form is
// added and its panel named as the touch node before the host is shown.
void RechargeCardDialog::show() {
  if (m_host) return;
  m_host = ModelDialog::create(-1024);
  m_host->addChild(this);
  m_host->setTouchNode(m_panel);
  m_host->show(99999);
}

void RechargeCardDialog::dismiss() {
  if (!m_host) return;
  ModelDialog* host = m_host;
  // The host goes last, after 0.45 s of shrinking; dismissing it at once would cut the animation
  // short. The closure holds the host pointer and does not touch the form.
  m_panel->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.2f), zge::ScaleTo::create(0.2f, 0),
                                           zge::Hide::create(), zge::CallFunc::create([host] { host->dismiss(); })));
}

void RechargeCardDialog::onMenuOkClicked(zge::Ref*) {
  ZV_Music::playButtonSound();
  dismiss();
}

void RechargeCardDialog::onMenuCloseClicked(zge::Ref*) {
  ZV_Music::playButtonSound();
  dismiss();
}

// The list is the form's child at z 10, above the panel at z 1. On a form without bar 2 the
// pointer is null, create() fails and nothing opens.
void RechargeCardDialog::choseMianEClickCallBack(zge::Ref*) {
  InputChooseLayer* list = InputChooseLayer::create({"10元", "30元", "50元", "100元"}, m_bars[2]);
  if (list) addChild(list, 10);
}

void RechargeCardDialog::choseYunYingShangCallBack(zge::Ref*) {
  InputChooseLayer* list = InputChooseLayer::create({"中国移动", "中国联通", "中国电信"}, m_bars[3]);
  if (list) addChild(list, 10);
}
