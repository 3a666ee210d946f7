/*
 * Builds the separate pieces of a level result scene. Each maker hangs its piece on the parent it
 * is given, and the stage, title, rays and panel start hidden for the caller to reveal. Places on
 * the window scale from a 640-high design, while the panel's parts are laid out in the panel's own
 * fixed units. The panel has to exist before its strip, figure box and button, because those read
 * its content size.
 */
#include "shop/LevelDialogKit.h"

#include <cstring>

#include "zv_myclass/GraySprite.h"
#include "zv_myclass/MyMenuItem.h"

namespace leveldlg {

void copyLevelResult(tagPCLevelReusltObj& to, const tagPCLevelReusltObj& from) {
  to.result = from.result;
  to.value4 = from.value4;
  to.kind = from.kind;
  std::memcpy(to.text, from.text, sizeof to.text);
  // The copy above takes the whole array, so a source filled to its last byte would arrive
  // unterminated; that byte is given up for the zero.
  to.text[sizeof to.text - 1] = 0;
  to.value140 = from.value140;
  to.value144 = from.value144;
  to.value148 = from.value148;
}

zge::Sprite* frameSprite(const char* name) { return zge::Sprite::createWithSpriteFrame(spriteFrame(name)); }

GraySprite* grayBadge(const char* name) {
  GraySprite* b = GraySprite::createWithSpriteFrame(spriteFrame(name));
  if (b) b->setGray(1);
  return b;
}

// The first five badges stand w/8 apart, shifted left by w/25; the sixth and seventh get wider
// gaps. On a 510-wide strip badge 1 is at 43.35, badge 5 at 298.35, badge 6 at 382.5 and badge 7
// at 463.25.
float badgeX(int i, float w) { return i <= 5 ? w * i / 8 - w / 25 : i == 6 ? w * 6 / 8 : w * 7 / 8 + w / 30; }

zge::Layer* makeStage(zge::Layer* dlg) {
  zge::Layer* stage = zge::Layer::create();
  stage->setVisible(false);
  dlg->addChild(stage, 1);
  return stage;
}

zge::Sprite* makeTitle(zge::Node* stage, const char* frameName, float y) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  zge::Sprite* title = frameSprite(frameName);
  title->setPosition(win.width / 2, win.height * y / 640);
  title->setVisible(false);
  stage->addChild(title, 3);
  return title;
}

zge::Node* makeRays(zge::Node* mainLayer) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  zge::Node* rays = zge::Node::create();
  rays->setPosition(win.width / 2, win.height * 440 / 640);
  rays->setVisible(false);
  for (int i = 1; i <= 6; ++i)
    if (zge::Sprite* ray = frameSprite("lm_light.png")) {
      ray->setRotation(30.0f * i);
      rays->addChild(ray);
    }
  mainLayer->addChild(rays, 0);
  return rays;
}

zge::Scale9Sprite* makePanel(zge::Node* mainLayer, const char* frameName) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  zge::Scale9Sprite* panel = zge::Scale9Sprite::createWithSpriteFrameName(frameName);
  panel->setContentSize(zge::Size(500, 310));
  // With the anchor on the top edge, a vertical scale from 0 to 1 unrolls the panel downward while
  // its top stays in place.
  panel->setAnchorPoint(zge::Vec2(0.5f, 1));
  panel->setPosition(win.width / 2, win.height * 355 / 640);
  panel->setVisible(false);
  mainLayer->addChild(panel, 1);
  return panel;
}

zge::Scale9Sprite* makeBadgeStrip(zge::Node* panel, const char* frameName) {
  const zge::Size ps = panel->getContentSize();
  zge::Scale9Sprite* strip = zge::Scale9Sprite::createWithSpriteFrameName(frameName);
  strip->setContentSize(zge::Size(ps.width + 10, 70));
  // 35 is half the strip's height, so its upper edge lies 10 below the panel's: in a 310-high
  // panel the centre is at 265.
  strip->setPosition(ps.width / 2, ps.height - 10 - 35);
  panel->addChild(strip, 1);
  return strip;
}

zge::Node* makeContentBox(zge::Node* panel, const char* backFrame) {
  const zge::Size ps = panel->getContentSize();
  zge::Node* content = zge::Node::create();
  content->setContentSize(zge::Size(470, 140));
  content->setAnchorPoint(zge::Vec2(0.5f, 0.5f));
  content->ignoreAnchorPointForPosition(false);
  content->setPosition(ps.width / 2, ps.height / 2 + 20);
  panel->addChild(content, 2);
  if (zge::Scale9Sprite* back = zge::Scale9Sprite::createWithSpriteFrameName(backFrame)) {
    back->setContentSize(zge::Size(470, 140));
    back->setPosition(235, 70);
    content->addChild(back);
  }
  return content;
}

void addLevelLabel(zge::Node* content, const char* preFrame, const std::string& labName) {
  zge::Sprite* pre = frameSprite(preFrame);
  zge::Sprite* lab = frameSprite(labName.c_str());
  if (pre && lab) {
    const float w = pre->getContentSize().width + lab->getContentSize().width;
    pre->setAnchorPoint(zge::Vec2(0, 0));
    // The two pictures are centred as one pair on x = 80. With widths 60 and 40 the lead starts at
    // 30, the name at 90, and the pair ends at 130. If either picture is missing, neither is
    // added.
    pre->setPosition(80 - w / 2, 15);
    lab->setAnchorPoint(zge::Vec2(0, 0));
    lab->setPosition(80 - w / 2 + pre->getContentSize().width, 15);
    lab->setName("level-label");
    content->addChild(pre, 1);
    content->addChild(lab, 1);
  }
}

zge::Menu* makeOkMenu(zge::Node* panel, zge::Ref* target, zge::SEL_MenuHandler handler, zge::MenuItemSprite** item) {
  const zge::Size ps = panel->getContentSize();
  zge::MenuItemSprite* ok =
      MyMenuItem::createMyMenuItem("UILevelDown_btn_know.png", "UILevelDown_btn_know.png", target, handler);
  *item = ok;
  // The caller's `item` has been written by now, null included, so it never keeps an old pointer
  // when the button fails.
  if (!ok) return nullptr;
  ok->setName("ok");
  zge::Menu* menu = zge::Menu::createWithItem(ok);
  menu->setContentSize(ps);
  // The menu shares the panel's lower left corner, so the button is placed in panel coordinates,
  // its lower edge 10 above the foot.
  menu->setPosition(0, 0);
  ok->setPosition(ps.width / 2, 10 + ok->getContentSize().height / 2);
  panel->addChild(menu, 3);
  return menu;
}

}  // namespace leveldlg
