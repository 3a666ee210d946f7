/*
 * Builds a spinning ring around a still picture and blocks touches while the layer is on stage.
 * Both classes share buildSpinner and differ only in the dimming layer. Touch registration follows
 * onEnter and onExit, with m_registered keeping the two paired, and dissmiss ends it all by
 * removing the layer.
 */
#include "zv_dialog/DoLoginWaitting.h"

#include <climits>

#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"

using zge::Director;

namespace {
zge::Sprite* frameSprite(const char* name) {
  return zge::Sprite::createWithSpriteFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback(name));
}
}  // namespace

DoLoginWaitting* DoLoginWaitting::DoLoginWaittingWith() { return zge::createAndInit<DoLoginWaitting>(); }
WaittingDlg* WaittingDlg::DlgWith() { return zge::createAndInit<WaittingDlg>(); }

bool DoLoginWaitting::init() { return buildSpinner(false); }
bool WaittingDlg::init() { return buildSpinner(true); }

bool DoLoginWaitting::buildSpinner(bool dimmed) {
  zge::Size win = Director::getInstance()->getWinSize();
  zge::Vec2 centre(win.width / 2, win.height / 2);
  // Added before the ring and the face, so the dimming lies beneath them.
  if (dimmed) {
    zge::LayerColor* dim = zge::LayerColor::create(zge::Color4B(0, 0, 0, 155), win.width, win.height);
    if (!dim) return false;
    addChild(dim);
  }
  m_ring = frameSprite("zv_loadingquan.png");
  zge::Sprite* face = frameSprite("zv_loading_lian.png");
  if (!m_ring || !face) return false;
  m_ring->setPosition(centre);
  face->setPosition(centre);
  addChild(m_ring);
  addChild(face);
  // Turns 15 degrees per 0.01 s step, so 24 steps make a full circle.
  m_ring->runAction(zge::RepeatForever::create(zge::RotateBy::create(0.01f, -15)));
  return true;
}

void DoLoginWaitting::onEnter() {
  zge::Layer::onEnter();
  if (!m_registered) {
    // INT_MIN is the lowest priority number possible; ccTouchBegan then claims each touch it is
    // given.
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, INT_MIN, true);
    m_registered = true;
  }
}

void DoLoginWaitting::onExit() {
  if (m_registered) {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    m_registered = false;
  }
  zge::Layer::onExit();
}

bool DoLoginWaitting::ccTouchBegan(zge::Touch*, zge::Event*) { return true; }

void DoLoginWaitting::dissmiss() {
  if (m_ring) m_ring->stopAllActions();
  // The parent may hold the last reference, so this one keeps the layer alive through its own
  // removal; autorelease gives it up later.
  retain();
  removeFromParentAndCleanup(true);
  autorelease();
}
