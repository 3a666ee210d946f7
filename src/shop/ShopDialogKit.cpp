/*
 * Gives shop layers their common behaviour as free functions on plain engine nodes, so a layer
 * needs no shared base class for it. A layer calls enterTakingTouches() and exitTakingTouches()
 * from its own onEnter() and onExit(), and popIn() and popOut() around its time on screen. The
 * functions keep no state of their own between calls.
 */
#include "shop/ShopDialogKit.h"

#include <climits>

#include "core/EntityMgr.h"
#include "core/GlobalMath.h"
#include "zv_dialog/PromptBox.h"
#include "zv_net/MsgDispatch.h"

namespace shopdlg {

zge::Sprite* frame(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }

zge::Node* digits(const std::string& text, const char* file, unsigned w, unsigned h) {
  // '0' is the character of the first cell, so '7' draws the eighth. The plain label takes the
  // cell height as its font size, to stay close to the atlas in height.
  if (zge::LabelAtlas* a = zge::LabelAtlas::create(text, file, w, h, '0')) return a;
  return zge::LabelTTF::create(text, "HelveticaNeue-Bold", static_cast<float>(h));
}

PromptBox* centredPrompt(int type, const std::string* text) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  PromptBox* box = PromptBox::PromptBoxWith({win.width / 2, win.height / 2}, type);
  if (box && text) box->setPromptText(*text);
  return box;
}

MsgDispatch* connectedDispatch() {
  MsgDispatch* dispatch = EntityMgr::instance()->getDispatch();
  if (dispatch && dispatch->connectLoginServer()) return dispatch;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  if (PromptBox* box = PromptBox::PromptBoxWith({win.width / 2, win.height / 2}, 11)) {
    box->setPromptText("网络连接服务器失败！");
    if (zge::Scene* s = zge::Director::getInstance()->getRunningScene()) s->addChild(box, 60);
  }
  return nullptr;
}

void popIn(zge::Node* panel, zge::Node* rays, zge::LayerColor* shade) {
  // Shrunk to nothing before it becomes visible, so the full-size panel does not flash up first.
  panel->setScale(0);
  panel->setVisible(true);
  panel->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.2f), zge::ScaleTo::create(0.2f, 1.0f)));
  rays->runAction(zge::RepeatForever::create(zge::RotateBy::create(1.0f, 90)));
  shade->setVisible(true);
  shade->setOpacity(0);
  shade->runAction(zge::FadeTo::create(0.8f, 155));
}

void popOut(zge::Layer* layer, zge::Node* panel, zge::Node* shade, zge::Node* rays) {
  zge::Director::getInstance()->getTouchDispatcher()->removeDelegate(layer);
  layer->setKeypadEnabled(false);
  panel->stopAllActions();
  shade->stopAllActions();
  rays->stopAllActions();
  // The last step removes the layer 0.25 + 0.2 = 0.45 seconds after this call.
  panel->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.2f), zge::ScaleTo::create(0.2f, 0),
                                         zge::Hide::create(), zge::CallFunc::create([layer] {
                                           layer->removeFromParentAndCleanup(true);
                                         })));
}

void enterTakingTouches(zge::Layer* layer) {
  // The qualified call skips virtual dispatch. A plain layer->onEnter() would reach the override
  // that called this helper and recurse without end.
  layer->zge::Layer::onEnter();
  zge::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(layer, INT_MIN, true);
}

void exitTakingTouches(zge::Layer* layer) {
  zge::Director::getInstance()->getTouchDispatcher()->removeDelegate(layer);
  layer->zge::Layer::onExit();
}

}  // namespace shopdlg
