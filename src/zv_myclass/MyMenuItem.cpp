/*
 * Builds menu items from two frame names or two ready nodes, and scales nodes to a wanted size.
 * The name-based factories differ in which pictures get a GraySprite effect and whether the
 * selected one is enlarged; each makes its sprites first and returns null if one is missing, so no
 * item is left with a gap. Enlarging goes through centreEnlarged, which resetImage uses too, so
 * swapped pictures line up like the first ones.
 */
#include "zv_myclass/MyMenuItem.h"

#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "zv_myclass/GraySprite.h"

namespace {

zge::SpriteFrame* frameNamed(const std::string& name) {
  return zge::SpriteFrameCache::getInstance()->frameWithFallback(name);
}

zge::Sprite* plain(const std::string& name) { return zge::Sprite::createWithSpriteFrame(frameNamed(name)); }

// The type is the one GraySprite::setGray takes: 1 draws grey, 2 brightened.
GraySprite* gray(const std::string& name, int type) {
  GraySprite* s = GraySprite::createWithSpriteFrame(frameNamed(name));
  if (s) s->setGray(type);
  return s;
}

}  // namespace

// A 200 x 80 image grows to 210 x 84, so it is moved by (-5, -2), half the growth on each axis.
// This centres an image that is placed by its lower left corner. Scale and position are set
// outright, not added to, so a second call changes nothing, but any earlier scale or position is
// lost.
void MyMenuItem::centreEnlarged(zge::Node* image) {
  if (!image) return;
  const zge::Size& sz = image->getContentSize();
  image->setScale(1.05f);
  image->setPosition(-0.025f * sz.width, -0.025f * sz.height);
}

zge::MenuItemSprite* MyMenuItem::createMyMenuItem(const std::string& normalFrame, const std::string& selectedFrame,
                                                  zge::Ref* target, zge::SEL_MenuHandler selector) {
  zge::Sprite* n = plain(normalFrame);
  GraySprite* s = gray(selectedFrame, 2);
  GraySprite* d = gray(normalFrame, 1);
  if (!n || !s || !d) return nullptr;
  centreEnlarged(s);
  return zge::MenuItemSprite::create(n, s, d, target, selector);
}

// The caller's selected node is itself rescaled and moved. The item gets no disabled picture.
zge::MenuItemSprite* MyMenuItem::createMyMenuItem(zge::Node* normalSprite, zge::Node* selectedSprite,
                                                  zge::Ref* target, zge::SEL_MenuHandler selector) {
  if (!normalSprite || !selectedSprite) return nullptr;
  centreEnlarged(selectedSprite);
  return zge::MenuItemSprite::create(normalSprite, selectedSprite, nullptr, target, selector);
}

zge::MenuItemSprite* MyMenuItem::createMyMenuItem2(const std::string& normalFrame, const std::string& selectedFrame,
                                                   zge::Ref* target, zge::SEL_MenuHandler selector) {
  zge::Sprite* n = plain(normalFrame);
  GraySprite* s = gray(selectedFrame, 2);
  GraySprite* d = gray(normalFrame, 1);
  if (!n || !s || !d) return nullptr;
  // This variant keeps the selected picture at its natural size, so it only needs the normal one's
  // position.
  s->setPosition(n->getPosition());
  return zge::MenuItemSprite::create(n, s, d, target, selector);
}

zge::MenuItemSprite* MyMenuItem::createMyMenuItem3(const std::string& normalFrame, const std::string& selectedFrame,
                                                   zge::Ref* target, zge::SEL_MenuHandler selector) {
  zge::Sprite* n = plain(normalFrame);
  GraySprite* s = gray(selectedFrame, 2);
  // A plain sprite here means that a disabled item looks just like a normal one.
  zge::Sprite* d = plain(normalFrame);
  if (!n || !s || !d) return nullptr;
  centreEnlarged(s);
  return zge::MenuItemSprite::create(n, s, d, target, selector);
}

// All three pictures are grey, yet target and selector are still passed on: the item looks
// disabled without being so.
zge::MenuItemSprite* MyMenuItem::createMyMenuItemGray(const std::string& normalFrame,
                                                      const std::string& selectedFrame, zge::Ref* target,
                                                      zge::SEL_MenuHandler selector) {
  GraySprite* n = gray(normalFrame, 1);
  GraySprite* s = gray(selectedFrame, 1);
  GraySprite* d = gray(normalFrame, 1);
  if (!n || !s || !d) return nullptr;
  centreEnlarged(s);
  return zge::MenuItemSprite::create(n, s, d, target, selector);
}

// If any argument is null, nothing changes. The disabled picture is left as it was.
void MyMenuItem::resetImage(zge::MenuItemSprite* item, zge::Node* normalSprite, zge::Node* selectedSprite) {
  if (!item || !normalSprite || !selectedSprite) return;
  centreEnlarged(selectedSprite);
  item->setNormalImage(normalSprite);
  item->setSelectedImage(selectedSprite);
}

// Each axis is scaled separately, so the proportions may change: a 240 x 80 node fitted to 480 x
// 320 gets scales 2 and 4.
void GameUiPublicCode::fitToBgSize(const zge::Size& size, zge::Node* node) {
  if (!node) return;
  const zge::Size& s = node->getContentSize();
  // Guards the divisions below.
  if (s.width <= 0 || s.height <= 0) return;
  node->setScaleX(size.width / s.width);
  node->setScaleY(size.height / s.height);
}

// The parent's unscaled size is the right measure, since a child is drawn with its parent's scale
// on top of its own.
void GameUiPublicCode::fitToParentNode(zge::Node* parent, zge::Node* node) {
  if (!parent || !node) return;
  fitToBgSize(parent->getContentSize(), node);
}

// The scale is relative to a fixed 960 x 640, not to the node's own size: 1440 x 960 gives 1.5 on
// both axes.
void GameUiPublicCode::fitTheScreen(const zge::Size& size, zge::Node* node) {
  if (!node) return;
  node->setScaleX(size.width / 960.0f);
  node->setScaleY(size.height / 640.0f);
}
