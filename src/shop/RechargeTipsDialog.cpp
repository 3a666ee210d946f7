/*
 * Builds a message box with two columns of text and registers its factory and its open-or-not test
 * with DialogRegistry. The factory calls create() for the node tree and then show(), which places
 * this layer inside a ModelDialog host. The panel stays hidden until the enter transition has
 * finished, then pops up. Both buttons lead to dismiss(), which shrinks the panel and only
 * afterwards tells the host to close.
 */
#include "shop/RechargeTipsDialog.h"

#include "core/DialogRegistry.h"
#include "core/GlobalMath.h"
#include "core/ZV_Music.h"
#include "shop/ShopDialogKit.h"
#include "zv_dialog/ModelDialog.h"
#include "zv_myclass/MyMenuItem.h"

bool RechargeTipsDialog::isShowed = false;

namespace {
const char* const kBold = "HelveticaNeue-Bold";
using shopdlg::frame;

struct Registration {
  Registration() {
    DialogRegistry::set(
        "RechargeTipsDialog",
        [](const DialogArgs& a) -> zge::Node* {
          RechargeTipsDialog* d = RechargeTipsDialog::create(a.text1, a.text2);
          if (d) d->show();
          return d;
        },
        [] { return RechargeTipsDialog::isShowed; });
  }
} g_registration;
}  // namespace

RechargeTipsDialog::RechargeTipsDialog() { isShowed = true; }
RechargeTipsDialog::~RechargeTipsDialog() { isShowed = false; }

RechargeTipsDialog* RechargeTipsDialog::create(const std::string& text1, const std::string& text2) {
  auto* d = new RechargeTipsDialog();
  // The object is not in the autorelease pool yet, so a failed init must be deleted by hand; the
  // destructor then also resets isShowed.
  if (!d->initWithTexts(text1, text2)) {
    delete d;
    return nullptr;
  }
  d->autorelease();
  return d;
}

bool RechargeTipsDialog::initWithTexts(const std::string& text1, const std::string& text2) {
  if (!zge::Layer::init()) return false;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  addChild(zge::LayerColor::create({0, 0, 0, 190}, win.width, win.height), -1);
  auto* panel = zge::Scale9Sprite::createWithSpriteFrame(spriteFrame("UIMessageBox_9_bg.png"));
  panel->setContentSize({480, 330});
  panel->setPosition(win.width / 2, win.height / 2);
  panel->setScale(0.5f);
  // Hidden and at half size, so that onEnterTransitionDidFinish() can grow it from 0.5 to 1.2 and
  // settle at 1.0.
  panel->setVisible(false);
  addChild(panel, 1);
  m_panel = panel;
  zge::Sprite* hai = frame("UIMessageBox_hai.png");
  hai->setAnchorPoint({0, 1});
  hai->setPosition(10, 325);
  panel->addChild(hai);
  zge::Sprite* kefu = frame("UIMessageBox_kefu_icon.png");
  kefu->setScale(0.9f);
  kefu->setAnchorPoint({0, 0});
  kefu->setPosition(-65, 5);
  panel->addChild(kefu);
  zge::Sprite* line = frame("rec_img_line.png");
  line->setPosition(240, 165);
  panel->addChild(line);
  zge::Sprite* first = frame("rec_img_scyh.png");
  first->setPosition(140, 240);
  panel->addChild(first);
  zge::Sprite* second = frame("rec_img_lyhyh.png");
  second->setPosition(330, 240);
  panel->addChild(second);
  auto* t1 = zge::LabelTTF::create(text1, kBold, 18, {170, 0}, zge::TextHAlignment::Left);
  // The anchor is the top left corner, so the text starts at y 220 however many lines it takes; t2
  // is placed the same way.
  t1->setAnchorPoint({0, 1});
  t1->setPosition(65, 220);
  t1->setColor({136, 36, 1});
  panel->addChild(t1);
  auto* t2 = zge::LabelTTF::create(text2, kBold, 18, {200, 0}, zge::TextHAlignment::Left);
  t2->setAnchorPoint({0, 1});
  t2->setPosition(265, 220);
  t2->setColor({136, 36, 1});
  panel->addChild(t2);
  zge::Menu* know = zge::Menu::createWithItem(MyMenuItem::createMyMenuItem(
      "UIMessageBox_btn_know.png", "UIMessageBox_btn_know.png", this, menu_selector(RechargeTipsDialog::onMenuOkClicked)));
  know->setPosition(240, 39);
  panel->addChild(know, 2);
  zge::Menu* close = zge::Menu::createWithItem(MyMenuItem::createMyMenuItem(
      "UIMessageBox_btn_x.png", "UIMessageBox_btn_x.png", this, menu_selector(RechargeTipsDialog::onMenuCloseClicked)));
  close->setPosition(470, 320);
  panel->addChild(close, 2);
  return true;
}

void RechargeTipsDialog::onEnterTransitionDidFinish() {
  zge::Layer::onEnterTransitionDidFinish();
  m_panel->setVisible(true);
  m_panel->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.2f), zge::ScaleTo::create(0.2f, 1.0f)));
}

void RechargeTipsDialog::show() {
  // m_host also marks that the box was shown; a second call would otherwise add this layer to
  // another host while it still has a parent.
  if (m_host) return;
  m_host = ModelDialog::create(-1024);
  m_host->addChild(this);
  m_host->setTouchNode(m_panel);
  m_host->show(99999);
}

void RechargeTipsDialog::dismiss() {
  unscheduleAllSelectors();
  if (!m_host) return;
  // The callback captures this local pointer and not the dialog. The host closes last, after 0.25
  // s of growing and 0.2 s of shrinking, because closing it earlier would cut the animation short.
  ModelDialog* host = m_host;
  m_panel->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.2f), zge::ScaleTo::create(0.2f, 0),
                                           zge::Hide::create(), zge::CallFunc::create([host] { host->dismiss(); })));
}

void RechargeTipsDialog::onMenuOkClicked(zge::Ref*) {
  ZV_Music::playButtonSound();
  dismiss();
}

void RechargeTipsDialog::onMenuCloseClicked(zge::Ref*) {
  ZV_Music::playButtonSound();
  dismiss();
}

// Nothing schedules it: as in the system, the box stays until a button closes it.
void RechargeTipsDialog::step(float dt) {
  m_seconds += dt;
  if (m_seconds > 5) dismiss();
}
