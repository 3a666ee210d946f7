/*
 * Creates textured sprites, batch nodes and nine-slice sprites, and works out the rectangles they
 * show. Textures and frames come from shared caches or the caller; each object retains what it
 * uses and releases it in its destructor. Factories return null when the picture cannot be found
 * and otherwise hand out an autoreleased object. For nine-slice sprites, getInsets() turns the cap
 * rectangle into border widths and getSlices() fits those to the current size.
 */
#include "platform/engine/Sprite.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace zge {

Sprite* Sprite::create() { return createAndInit<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
  auto* s = new Sprite();
  if (s->initWithFile(file)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
  Texture2D* t = TextureCache::getInstance()->addImage(file);
  if (!t) return nullptr;
  Sprite* s = createWithTexture(t, rect);
  // Keeps the file name as the frame name, which displayFrame() passes on when it has to build a
  // frame.
  if (s) s->m_frameName = file;
  return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
  SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName(name);
  if (!f) {
    log("no sprite frame %s", name.c_str());
    return nullptr;
  }
  return createWithSpriteFrame(f);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  if (!frame) return nullptr;
  auto* s = new Sprite();
  if (s->initWithSpriteFrame(frame)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  if (!texture) return nullptr;
  Size sz = texture->getContentSize();
  return createWithTexture(texture, Rect(0, 0, sz.width, sz.height));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
  if (!texture) return nullptr;
  auto* s = new Sprite();
  if (s->initWithTexture(texture, rect)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

Sprite::~Sprite() {
  if (m_frame) m_frame->release();
  if (m_texture) m_texture->release();
}

// A null texture with an empty rectangle is a valid start; the picture can be set later.
bool Sprite::init() { return initWithTexture(nullptr, Rect()); }

bool Sprite::initWithFile(const std::string& file) {
  Texture2D* t = TextureCache::getInstance()->addImage(file);
  if (!t) return false;
  Size sz = t->getContentSize();
  if (!initWithTexture(t, Rect(0, 0, sz.width, sz.height))) return false;
  m_frameName = file;
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (!frame) return false;
  if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
  // Runs after initWithTexture() because it replaces the content size taken from the rectangle
  // with the frame's original size, and records the frame and its name.
  setDisplayFrame(frame);
  return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  m_anchorPoint = Vec2(0.5f, 0.5f);
  m_ignoreAnchor = false;
  m_flipX = m_flipY = false;
  setTexture(texture);
  m_rotated = rotated;
  setTextureRect(rect);
  return true;
}

void Sprite::setTexture(Texture2D* texture) {
  if (texture == m_texture) return;
  // The new texture is retained before the old one is released, in case the old one's end would
  // take the new one with it.
  if (texture) texture->retain();
  if (m_texture) m_texture->release();
  m_texture = texture;
}

void Sprite::setTextureRect(const Rect& rect) {
  m_rect = rect;
  setContentSize(rect.size);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
  if (!frame) return;
  // There is no check for the same frame, so the order matters: releasing first could destroy the
  // very frame being set.
  frame->retain();
  if (m_frame) m_frame->release();
  m_frame = frame;
  m_frameName = frame->getName();
  setTexture(frame->getTexture());
  m_rotated = frame->isRotated();
  // Assigned directly, since setTextureRect() would also set the content size to the rectangle's,
  // which can differ from the original size set next.
  m_rect = frame->getRect();
  setContentSize(frame->getOriginalSize());
}

bool Sprite::setDisplayFrameWithName(const std::string& name) {
  SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName(name);
  // On an unknown name the sprite keeps the picture it has.
  if (!f) {
    log("no sprite frame %s", name.c_str());
    return false;
  }
  setDisplayFrame(f);
  return true;
}

// Without a stored frame, one is built from the current texture, rectangle, rotation and size; it
// is returned but not kept in m_frame.
SpriteFrame* Sprite::displayFrame() const {
  if (m_frame) return m_frame;
  SpriteFrame* f = SpriteFrame::create(m_frameName, m_texture, m_rect, m_rotated, Vec2(), m_contentSize);
  return f;
}

// A different frame object also counts as displayed when it has the same texture and rectangle;
// name and rotation are not compared.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  if (!frame) return false;
  if (frame == m_frame) return true;
  const Rect& r = frame->getRect();
  return frame->getTexture() == m_texture && r.origin == m_rect.origin && r.size == m_rect.size;
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, unsigned capacity) {
  // A failed load passes null on, which createWithTexture() answers with null.
  return createWithTexture(TextureCache::getInstance()->addImage(file), capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned capacity) {
  (void)capacity;
  if (!texture) return nullptr;
  auto* b = new SpriteBatchNode();
  b->m_texture = texture;
  texture->retain();
  b->autorelease();
  return b;
}

SpriteBatchNode::~SpriteBatchNode() {
  if (m_texture) m_texture->release();
}

// ---- nine-slice ----

Scale9Sprite* Scale9Sprite::create(const std::string& file) { return create(file, Rect()); }

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
  Texture2D* t = TextureCache::getInstance()->addImage(file);
  if (!t) return nullptr;
  Size sz = t->getContentSize();
  // Wraps the whole picture in a frame, so that files and named frames share one path from here.
  SpriteFrame* f = SpriteFrame::create(file, t, Rect(0, 0, sz.width, sz.height));
  return createWithSpriteFrame(f, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
  return createWithSpriteFrameName(name, Rect());
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
  SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName(name);
  if (!f) {
    log("no sprite frame %s", name.c_str());
    return nullptr;
  }
  return createWithSpriteFrame(f, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  if (!frame) return nullptr;
  auto* s = new Scale9Sprite();
  if (s->initWithFrame(frame, capInsets)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

Scale9Sprite::~Scale9Sprite() {
  if (m_frame) m_frame->release();
}

bool Scale9Sprite::initWithFrame(SpriteFrame* frame, const Rect& capInsets) {
  m_anchorPoint = Vec2(0.5f, 0.5f);
  m_capInsets = capInsets;
  setSpriteFrame(frame);
  // A null frame reports failure, upon which the factory deletes the object.
  return frame != nullptr;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) return;
  frame->retain();
  if (m_frame) m_frame->release();
  m_frame = frame;
  m_frameName = frame->getName();
  m_original = frame->getOriginalSize();
  // Resets the size to the frame's original, so a stretched size has to be set again after
  // changing the frame.
  setContentSize(m_original);
}

void Scale9Sprite::setContentSize(const Size& s) {
  // Negative sizes become 0, which keeps the scale factors in getSlices() from turning negative.
  Node::setContentSize(Size(std::max(0.0f, s.width), std::max(0.0f, s.height)));
}

// Stored as given; getInsets() limits it to the picture on each use, so it may be set before or
// after the frame.
void Scale9Sprite::setCapInsets(const Rect& r) { m_capInsets = r; }

// For a 30 by 30 picture, a cap rectangle at (8, 6) sized 10 by 12 gives left 8, right 12, top 6
// and bottom 12.
EdgeInsets Scale9Sprite::getInsets() const {
  EdgeInsets e;
  float w = m_original.width, h = m_original.height;
  Rect c = m_capInsets;
  // An empty cap rectangle means equal thirds: insets of 10 on each side of a 30 by 30 picture.
  if (c.size.width <= 0 || c.size.height <= 0) c = Rect(w / 3, h / 3, w / 3, h / 3);
  // Keep the centre inside the picture.
  float x0 = std::clamp(c.getMinX(), 0.0f, w), x1 = std::clamp(c.getMaxX(), x0, w);
  // The lower bound y0 keeps the far edge from falling before the near one, so the centre cannot
  // get a negative size.
  float y0 = std::clamp(c.getMinY(), 0.0f, h), y1 = std::clamp(c.getMaxY(), y0, h);
  // Picture rectangles count y from the top.
  e.left = x0;
  e.right = w - x1;
  e.top = y0;
  e.bottom = h - y1;
  return e;
}

// Fills the rectangles row by row from the bottom left, in the sprite's own coordinates: out[0] is
// the bottom-left corner, out[4] the centre and out[8] the top-right corner.
void Scale9Sprite::getSlices(Rect out[9]) const {
  EdgeInsets e = getInsets();
  float W = m_contentSize.width, H = m_contentSize.height;
  float l = e.left, r = e.right, b = e.bottom, t = e.top;
  // Borders wider than the sprite shrink in proportion: left and right of 10 in a width of 15 are
  // scaled by 0.75 to 7.5 each, leaving a centre of width 0.
  if (l + r > W && l + r > 0) {
    float k = W / (l + r);
    l *= k;
    r *= k;
  }
  if (b + t > H && b + t > 0) {
    float k = H / (b + t);
    b *= k;
    t *= k;
  }
  // Corners keep their size and the centre takes the rest: borders of 10 in a width of 50 give the
  // edges 0, 10, 40, 50.
  float xs[4] = {0, l, W - r, W};
  // Here y runs upwards, so the bottom border comes first, unlike the picture rectangles in
  // getInsets().
  float ys[4] = {0, b, H - t, H};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      out[row * 3 + col] = Rect(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
}

}  // namespace zge
