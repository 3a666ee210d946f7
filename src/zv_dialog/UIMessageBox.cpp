/*
 * Builds a framed box over a dark mask, with the texts or the caller's nodes on a content layer
 * inside the panel. show wraps the box in a new ModelDialog, and the panel pops in once the layer
 * has entered the stage. The close button, the OK button and the back key all end in dismiss,
 * which shrinks the panel and then has the host close. The host is found through getParent, so
 * calls that need it do nothing until show has run.
 */
#include "zv_dialog/UIMessageBox.h"

#include "core/ZV_Music.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "zv_dialog/LayoutUtil.h"
#include "zv_dialog/ModelDialog.h"

using zge::Director;
using zge::LabelTTF;
using zge::Size;
using zge::Vec2;

ShownCount UIMessageBox::isShowed;

namespace {
const char kFont[] = "HelveticaNeue-Bold";
const zge::Color3B kTextColor(140, 121, 90);

zge::Sprite* frameSprite(const char* name) {
  return zge::Sprite::createWithSpriteFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback(name));
}

// A menu laid over its parent: anchor (0, 0), the given size, at the parent's origin.
zge::Menu* coveringMenu(const Size& size) {
  zge::Menu* menu = zge::Menu::create();
  menu->ignoreAnchorPointForPosition(false);
  menu->setAnchorPoint(Vec2(0, 0));
  menu->setContentSize(size);
  menu->setPosition(Vec2(0, 0));
  return menu;
}
}  // namespace

// Counted from construction, before init, so a box whose init fails is also counted until create
// deletes it; the destructor keeps the two sides even.
UIMessageBox::UIMessageBox() { isShowed.up(); }
UIMessageBox::~UIMessageBox() { isShowed.down(); }

UIMessageBox* UIMessageBox::create(const std::string& first, const std::string& second, bool oneLine) {
  auto* box = new UIMessageBox();
  if (box->initWithString(first, second, oneLine)) {
    box->autorelease();
    return box;
  }
  delete box;
  return nullptr;
}

UIMessageBox* UIMessageBox::create(bool noServiceIcon, const Size& size) {
  auto* box = new UIMessageBox();
  if (box->initEmpty(noServiceIcon, size)) {
    box->autorelease();
    return box;
  }
  delete box;
  return nullptr;
}

// Makes the parts both forms share. Nothing is attached until the mask, the panel and the content
// exist, and a missing one makes create return null. m_serviceIcon stays null when it is not
// wanted.
bool UIMessageBox::buildCommon(const Size& size, bool serviceIcon) {
  Size win = Director::getInstance()->getWinSize();
  m_mask = zge::LayerColor::create(zge::Color4B(0, 0, 0, 190), win.width, win.height);
  m_panel = zge::Scale9Sprite::createWithSpriteFrameName("UIMessageBox_9_bg.png");
  m_content = zge::Layer::create();
  if (!m_mask || !m_panel || !m_content) return false;
  addChild(m_mask);

  m_panel->setContentSize(size);
  // Hidden at half size until onEnterTransitionDidFinish shows it and starts the growth.
  m_panel->setScale(0.5f);
  m_panel->setPosition(win.width / 2, win.height / 2);
  m_panel->setVisible(false);
  addChild(m_panel);

  m_content->setContentSize(size);
  m_content->setPosition(0, 0);
  m_panel->addChild(m_content);

  m_corner = frameSprite("UIMessageBox_hai.png");
  m_corner->setPosition(10, size.height + 5);
  m_panel->addChild(m_corner);

  if (serviceIcon) {
    m_serviceIcon = frameSprite("UIMessageBox_kefu_icon.png");
    m_serviceIcon->setPosition(-60, -5);
    m_panel->addChild(m_serviceIcon);
  }

  m_closeMenu = coveringMenu(size);
  auto* cache = zge::SpriteFrameCache::getInstance();
  m_closeItem = zge::MenuItemSprite::create(
      zge::Sprite::createWithSpriteFrame(cache->frameWithFallback("UIMessageBox_btn_x.png")),
      zge::Sprite::createWithSpriteFrame(cache->frameWithFallback("UIMessageBox_btn_x.png")), this,
      menu_selector(UIMessageBox::onButton));
  // The menu covers the panel from its lower-left corner, so this is the panel's upper-right
  // corner: (465, 290) for the text form.
  m_closeItem->setPosition(size.width, size.height);
  m_closeMenu->addChild(m_closeItem);
  m_panel->addChild(m_closeMenu);
  return true;
}

// Leaves both labels, the divider and the OK button null; setString and setColor test for that.
bool UIMessageBox::initEmpty(bool noServiceIcon, const Size& size) { return buildCommon(size, !noServiceIcon); }

bool UIMessageBox::initWithString(const std::string& first, const std::string& second, bool oneLine) {
  if (!buildCommon(Size(465, 290), true)) return false;
  const Size cs = m_content->getContentSize();

  m_divider = frameSprite("UIMessageBox_line.png");
  m_content->addChild(m_divider);
  LayoutUtil::layoutParentRight(m_divider, Vec2(-15, 25));

  if (oneLine) {
    // Hangs on the content, not on the divider, because the divider is hidden below for this form
    // and would take the label with it. The second text is not used.
    m_firstLabel = LabelTTF::create(first, kFont, 22, Size(cs.width - 40, 0), zge::TextHAlignment::Center,
                                    zge::TextVAlignment::Center);
    m_firstLabel->setColor(kTextColor);
    m_content->addChild(m_firstLabel);
    LayoutUtil::layoutParentCenter(m_firstLabel, Vec2(0, -20));
  } else {
    // Both labels belong to the divider, so moving it moves them. They are 20 narrower than it and
    // start 10 in, which leaves 10 free on the right.
    const float w = m_divider->getContentSize().width - 20;
    m_firstLabel = LabelTTF::create(first, kFont, 18, Size(w, 0), zge::TextHAlignment::Left,
                                    zge::TextVAlignment::Bottom);
    m_firstLabel->setColor(kTextColor);
    m_divider->addChild(m_firstLabel);
    LayoutUtil::layoutParentBottomLeft(m_firstLabel, Vec2(10, 5));
    // Without a second text the first one takes the place under the divider.
    if (second.empty()) m_firstLabel->setPositionY(-20);
    // Made even for an empty text, so that setString has a label to fill later.
    m_secondLabel = LabelTTF::create(second, kFont, 18, Size(w, 0), zge::TextHAlignment::Left,
                                     zge::TextVAlignment::Top);
    m_secondLabel->setColor(kTextColor);
    m_divider->addChild(m_secondLabel);
    LayoutUtil::layoutParentTopLeft(m_secondLabel, Vec2(10, -5));
  }

  zge::Menu* okMenu = coveringMenu(cs);
  auto* cache = zge::SpriteFrameCache::getInstance();
  m_okItem = zge::MenuItemSprite::create(
      zge::Sprite::createWithSpriteFrame(cache->frameWithFallback("UIMessageBox_btn_know.png")),
      zge::Sprite::createWithSpriteFrame(cache->frameWithFallback("UIMessageBox_btn_know.png")), this,
      menu_selector(UIMessageBox::onButton));
  okMenu->addChild(m_okItem);
  LayoutUtil::layoutParentBottom(m_okItem, Vec2(0, 7));
  m_content->addChild(okMenu);

  // The one-line form keeps these parts built but out of sight, so their getters still return
  // nodes.
  if (oneLine) {
    m_divider->setVisible(false);
    m_okItem->setVisible(false);
    if (m_serviceIcon) m_serviceIcon->setVisible(false);
  }
  return true;
}

ModelDialog* UIMessageBox::getHost() const { return dynamic_cast<ModelDialog*>(getParent()); }

void UIMessageBox::show() { show(nullptr, nullptr); }

// A box that already has a parent is left alone, so a second call neither refills the content nor
// makes another host. fill runs before the box joins the host, so the content is complete when the
// box comes on stage.
void UIMessageBox::show(zge::Ref* target, zge::SEL_CallFuncN fill) {
  if (getParent()) return;
  ModelDialog* host = ModelDialog::create(-1024);
  if (!host) return;
  if (target && fill) (target->*fill)(m_content);
  host->addChild(this);
  host->setTouchNode(m_panel);
  host->show(99999);
}

void UIMessageBox::setOtherArrayCantDismiss(bool flag) {
  if (ModelDialog* host = getHost()) host->setOtherArrayCantDismiss(flag);
}

// Without a host the callback is dropped, not stored for later.
void UIMessageBox::setCloseCallBack(zge::Ref* target, zge::SEL_CallFunc callback) {
  if (ModelDialog* host = getHost()) host->setCloseCallBack(target, callback);
}

void UIMessageBox::dismiss() {
  ModelDialog* host = getHost();
  // A host that may not close keeps the box as it is, rather than hiding it and staying modal.
  if (!host || !host->isCanDismiss() || m_dismissing || host->isClosing()) return;
  m_dismissing = true;
  // The host's own close (an outside tap) would replay the sound and the shrink over this one.
  host->markClosing();
  // Keeps the back key from sounding again during the 0.45 s of shrinking.
  setKeypadEnabled(false);
  // The host's dismissal is the last step, so these actions have to run to their end; stopping
  // them early would leave the host up and marked as closing.
  m_panel->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.2f), zge::ScaleTo::create(0.2f, 0.0f),
                                           zge::Hide::create(),
                                           zge::CallFunc::create(host, callfunc_selector(ModelDialog::dismiss))));
}

void UIMessageBox::onButton(zge::Ref*) {
  // The sound comes before the tests in dismiss, so it is heard even when the host refuses to
  // close.
  ZV_Music::playButtonSound();
  dismiss();
}

void UIMessageBox::keyBackClicked() {
  ZV_Music::playButtonSound();
  dismiss();
}

void UIMessageBox::onEnterTransitionDidFinish() {
  zge::Layer::onEnterTransitionDidFinish();
  setKeypadEnabled(true);
  // Entering again restarts the pop-in instead of running two at once.
  m_panel->stopAllActions();
  m_panel->runAction(
      zge::Sequence::create(zge::Show::create(), zge::ScaleTo::create(0.25f, 1.2f), zge::ScaleTo::create(0.2f, 1.0f)));
}

// A missing label is skipped: the one-line form drops the second text, the empty form both.
void UIMessageBox::setString(const std::string& first, const std::string& second) {
  if (m_firstLabel) m_firstLabel->setString(first);
  if (m_secondLabel) m_secondLabel->setString(second);
}

void UIMessageBox::setColor(const zge::Color3B& color) {
  if (m_firstLabel) m_firstLabel->setColor(color);
}

zge::Node* UIMessageBox::createStringNode(const std::string&, const std::string&) { return zge::Node::create(); }
