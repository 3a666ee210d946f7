/*
 * Shows tutorial pictures one at a time in a panel at the middle of the window. The button and a
 * released touch both end in onOk, which moves to the next page or, past the last one, calls back
 * and removes the view. m_shown is the number of pages shown so far and so also the index of the
 * next. A callback has to be set through setTarget before that last OK.
 */
#include "zv_dialog/UIGuideView.h"

#include "core/ZV_Music.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "zv_dialog/LayoutUtil.h"

using zge::Size;
using zge::Vec2;

UIGuideView* UIGuideView::createGuideDlg(const std::vector<GuideInfo>& pages) {
  auto* v = new UIGuideView();
  if (v->initWithPages(pages)) {
    v->autorelease();
    return v;
  }
  delete v;
  return nullptr;
}

bool UIGuideView::initWithPages(const std::vector<GuideInfo>& pages) {
  m_pages = pages;
  Size win = zge::Director::getInstance()->getWinSize();
  auto* cache = zge::SpriteFrameCache::getInstance();
  m_panel = zge::Scale9Sprite::createWithSpriteFrameName("UIGuide_bg.png");
  if (!m_panel) return false;
  m_panel->setContentSize(Size(630, 240));
  m_panel->setAnchorPoint(Vec2(0, 0));
  // The panel is anchored at its lower-left corner: a 960 x 640 window puts that corner at (165,
  // 200), and the panel grows out of it.
  m_panel->setPosition((win.width - 630) / 2, (win.height - 240) / 2);
  m_panel->setScale(0);
  addChild(m_panel);
  if (zge::SpriteFrame* girl = cache->spriteFrameByName("UIGuide_girl.png")) {
    zge::Sprite* s = zge::Sprite::createWithSpriteFrame(girl);
    s->setPosition(-20, -5);
    m_panel->addChild(s);
  }
  // An empty list leaves m_shown at 0, so the panel comes up without a picture and the first OK
  // closes it.
  if (!m_pages.empty()) {
    showPage(m_pages[0]);
    m_shown = 1;
  }

  zge::Menu* menu = zge::Menu::create();
  menu->ignoreAnchorPointForPosition(false);
  menu->setAnchorPoint(Vec2(0, 0));
  menu->setContentSize(m_panel->getContentSize());
  menu->setPosition(0, 0);
  auto* item = zge::MenuItemSprite::create(
      zge::Sprite::createWithSpriteFrame(cache->frameWithFallback("UIGuide_btn.png")),
      zge::Sprite::createWithSpriteFrame(cache->frameWithFallback("UIGuide_btn.png")), this,
      menu_selector(UIGuideView::onOk));
  menu->addChild(item);
  LayoutUtil::layoutParentBottomRight(item, Vec2(-25, 20));
  m_panel->addChild(menu);

  m_panel->runAction(zge::Sequence::create(zge::DelayTime::create(0.2f), zge::ScaleTo::create(0.2f, 1.2f),
                                           zge::ScaleTo::create(0.1f, 1.0f)));
  setTouchEnabled(true);
  return true;
}

// Keeps a single picture sprite, found by its tag: the first page creates it and later ones swap
// its frame. The position is set again each time because x and y belong to the page.
void UIGuideView::showPage(const GuideInfo& page) {
  auto* sprite = dynamic_cast<zge::Sprite*>(m_panel->getChildByTag(kPageTag));
  if (sprite) {
    sprite->setDisplayFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback(page.picture));
  } else {
    sprite = zge::Sprite::createWithSpriteFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback(page.picture));
    m_panel->addChild(sprite, kPageTag, kPageTag);
  }
  LayoutUtil::layoutParentLeft(sprite, Vec2(page.x, page.y));
}

void UIGuideView::registerWithTouchDispatcher() {
  zge::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, -1, false);
}

bool UIGuideView::ccTouchBegan(zge::Touch*, zge::Event*) { return true; }
void UIGuideView::ccTouchEnded(zge::Touch*, zge::Event*) { onOk(nullptr); }

void UIGuideView::onOk(zge::Ref*) {
  if (m_closed) return;
  ZV_Music::playButtonSound();
  // With three pages the first OK finds m_shown at 1 and shows m_pages[1], the second shows
  // m_pages[2], and the third falls through to closing.
  if (m_shown < static_cast<int>(m_pages.size())) {
    showPage(m_pages[m_shown]);
    m_panel->stopAllActions();
    m_panel->runAction(zge::Sequence::create(zge::ScaleTo::create(0, 0), zge::ScaleTo::create(0.2f, 1.2f),
                                             zge::ScaleTo::create(0.1f, 1.0f)));
    ++m_shown;
    return;
  }
  // Set before the callback, so an OK arriving from within it is ignored. The retain keeps the
  // view alive even if the callback removes it.
  m_closed = true;
  retain();
  // Without a callback the view still closes.
  if (m_target && m_callback) (m_target->*m_callback)(this);
  removeFromParentAndCleanup(true);
  autorelease();
}
