/*
 * Implements the special node kinds: a colour layer, a list of drawn shapes, a clipping node, a
 * render texture, a progress timer and a particle system. They mainly keep state and work out
 * geometry: shapes are stored rather than painted, the render texture collects text dumps of the
 * nodes it visits, and particles exist only as remaining lifetimes. Stencils, sprites and textures
 * held in fields are retained when set and released when replaced or in the destructor.
 */
#include "platform/engine/Nodes.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Picture.h"
#include "platform/engine/Plist.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"

namespace zge {

// ---- colour layer ----

LayerColor* LayerColor::create() { return create(Color4B(0, 0, 0, 0)); }

LayerColor* LayerColor::create(const Color4B& c) {
  Size win = Director::getInstance()->getWinSize();
  return create(c, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& c, float w, float h) {
  auto* l = new LayerColor();
  if (l->initWithColor(c, w, h)) {
    l->autorelease();
    return l;
  }
  delete l;
  return nullptr;
}

bool LayerColor::initWithColor(const Color4B& c, float w, float h) {
  // The alpha goes into the opacity, so a cascading parent scales it as it does for other nodes.
  setColor(Color3B(c.r, c.g, c.b));
  setOpacity(c.a);
  setContentSize(Size(w, h));
  return true;
}

// ---- draw node ----

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4B& color) {
  m_shapes.push_back({Shape::Dot, {pos}, radius, color, color});
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4B& color) {
  m_shapes.push_back({Shape::Segment, {from, to}, radius, color, color});
}

void DrawNode::drawPolygon(const Vec2* verts, unsigned count, const Color4B& fill, float borderWidth,
                           const Color4B& borderColor) {
  if (!verts || count == 0) return;
  // The radius slot holds the border width here, which is why getDrawnBounds does not use it for
  // polygons. The vertices are copied, so the caller's array need not outlive the call.
  m_shapes.push_back({Shape::Polygon, std::vector<Vec2>(verts, verts + count), borderWidth, fill, borderColor});
}

// A dot at (10, 10) with radius 5 spans (5, 5) to (15, 15); a polygon point at (30, 0) then
// stretches the box to Rect(5, 0, 25, 15). The first point seeds the box, as starting from 0 would
// always pull the origin in.
Rect DrawNode::getDrawnBounds() const {
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (auto& s : m_shapes) {
    for (auto& p : s.points) {
      float r = s.kind == Shape::Polygon ? 0 : s.radius;
      if (!any) {
        x0 = p.x - r, y0 = p.y - r, x1 = p.x + r, y1 = p.y + r;
        any = true;
      } else {
        x0 = std::min(x0, p.x - r), y0 = std::min(y0, p.y - r);
        x1 = std::max(x1, p.x + r), y1 = std::max(y1, p.y + r);
      }
    }
  }
  return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

// ---- clipping ----

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
  auto* c = new ClippingNode();
  c->setStencil(stencil);
  c->autorelease();
  return c;
}

ClippingNode::~ClippingNode() {
  if (m_stencil) {
    m_stencil->setParent(nullptr);
    m_stencil->release();
  }
}

void ClippingNode::setStencil(Node* s) {
  if (s == m_stencil) return;
  // Retained before the old stencil is released, which might hold the last other reference to the
  // new one.
  if (s) s->retain();
  if (m_stencil) {
    if (m_running) m_stencil->onExit();
    m_stencil->setParent(nullptr);
    m_stencil->release();
  }
  m_stencil = s;
  if (m_stencil) {
    // The stencil lives in the clipping node's space without being one of its children.
    m_stencil->setParent(this);
    if (m_running) {
      m_stencil->onEnter();
      m_stencil->onEnterTransitionDidFinish();
    }
  }
}

void ClippingNode::onEnter() {
  Node::onEnter();
  // The stencil is not in the child list, so the base walk does not reach it and its lifecycle
  // calls are made here.
  if (m_stencil) {
    m_stencil->onEnter();
    m_stencil->onEnterTransitionDidFinish();
  }
}

void ClippingNode::onExit() {
  if (m_stencil) m_stencil->onExit();
  Node::onExit();
}

// The stencil takes precedence over the clip rectangle; with neither, the result is a default
// Rect. A DrawNode is measured by its shapes, since drawing does not set its content size. The
// result is an upright box, so it is larger than the outline of a turned stencil.
Rect ClippingNode::clipRectInWorld() const {
  if (m_stencil) {
    Rect local;
    if (auto* d = dynamic_cast<DrawNode*>(m_stencil))
      local = d->getDrawnBounds();
    else
      local = Rect(0, 0, m_stencil->getContentSize().width, m_stencil->getContentSize().height);
    return rectApplyTransform(local, m_stencil->nodeToWorldTransform());
  }
  if (m_hasClipRect) return rectApplyTransform(m_clipRect, nodeToWorldTransform());
  return Rect();
}

// ---- render texture ----

RenderTexture* RenderTexture::create(int w, int h) {
  // Sides from 1 to 8192 are accepted; otherwise the result is null, which the caller has to
  // check.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
    log("render texture of bad size %dx%d", w, h);
    return nullptr;
  }
  auto* r = new RenderTexture();
  r->m_texture = Texture2D::createWithSize("render-texture", static_cast<float>(w), static_cast<float>(h));
  r->m_texture->retain();
  r->m_sprite = Sprite::createWithTexture(r->m_texture);
  r->m_sprite->retain();
  r->m_sprite->setFlipY(true);
  r->setContentSize(Size(static_cast<float>(w), static_cast<float>(h)));
  r->addChild(r->m_sprite);
  r->autorelease();
  return r;
}

RenderTexture::~RenderTexture() {
  if (m_sprite) m_sprite->release();
  if (m_texture) m_texture->release();
}

void RenderTexture::begin() { m_drawing = true; }
void RenderTexture::beginWithClear(float r, float g, float b, float a) {
  begin();
  clear(r, g, b, a);
}
void RenderTexture::end() { m_drawing = false; }
// The colour is ignored. With the last node forgotten, saveToFile falls back to the running scene.
void RenderTexture::clear(float, float, float, float) {
  m_snapshot.clear();
  m_lastNode = nullptr;
}

// Null stands for the running scene. Dumps add up in the snapshot until clear, while the count
// goes on across clears.
void RenderTexture::visitNode(Node* node) {
  if (!node) node = Director::getInstance()->getRunningScene();
  if (!node) return;
  m_snapshot += dumpScene(node);
  m_lastNode = node;
  ++m_snapshots;
}

bool RenderTexture::saveToFile(const std::string& path) {
  Node* n = m_lastNode ? m_lastNode : Director::getInstance()->getRunningScene();
  if (!n) return false;
  return Picture::writeNodePng(n, path, m_texture->getContentSize());
}

// ---- progress timer ----

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  auto* p = new ProgressTimer();
  p->m_anchorPoint = Vec2(0.5f, 0.5f);
  p->setSprite(sprite);
  p->autorelease();
  return p;
}

ProgressTimer::~ProgressTimer() {
  if (m_sprite) m_sprite->release();
}

std::string ProgressTimer::describe() const { return m_sprite ? m_sprite->getFrameName() : std::string(); }

void ProgressTimer::setSprite(Sprite* s) {
  if (s) s->retain();
  if (m_sprite) m_sprite->release();
  m_sprite = s;
  setContentSize(s ? s->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float p) {
  // clamp would let a NaN through, because its comparisons are all false, so the old value is
  // kept.
  if (std::isnan(p)) return;
  m_percentage = std::clamp(p, 0.0f, 100.0f);
}

Rect ProgressTimer::visibleBarRect() const {
  float W = m_contentSize.width, H = m_contentSize.height;
  float k = m_percentage / 100;
  // A change rate of 0 keeps an axis full, and 1 lets it follow the percentage. With width 200,
  // rate (1, 0) and 25 percent, sx is 1 - 0.75 = 0.25 and w is 50. Midpoint x 0 then puts the bar
  // at 0, 0.5 at 75 and 1 at 150, so it grows from the left, the centre or the right.
  float sx = 1 - m_barChangeRate.x * (1 - k), sy = 1 - m_barChangeRate.y * (1 - k);
  sx = std::clamp(sx, 0.0f, 1.0f);
  sy = std::clamp(sy, 0.0f, 1.0f);
  float w = W * sx, h = H * sy;
  // The shown part grows from the midpoint, staying inside the sprite.
  float x = std::clamp(m_midpoint.x * W - w * m_midpoint.x, 0.0f, W - w);
  float y = std::clamp(m_midpoint.y * H - h * m_midpoint.y, 0.0f, H - h);
  return Rect(x, y, w, h);
}

// ---- particles ----

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plist) {
  auto* p = new ParticleSystemQuad();
  if (p->initWithFile(plist)) {
    p->autorelease();
    return p;
  }
  delete p;
  return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(unsigned n) {
  auto* p = new ParticleSystemQuad();
  p->m_total = std::min(n, 10000u);
  // One lifespan of emission fills the pool: 100 particles living 2 seconds need 50 a second.
  p->m_rate = static_cast<float>(p->m_total) / p->m_life;
  p->autorelease();
  return p;
}

ParticleSystemQuad::~ParticleSystemQuad() = default;

bool ParticleSystemQuad::initWithFile(const std::string& plist) {
  m_file = plist;
  FileUtils* fu = FileUtils::getInstance();
  std::string xml;
  PlistValue v;
  if (!fu->readFile(fu->fullPathForFilename(plist), xml, 4u << 20) || !parsePlist(xml, v) ||
      v.type != PlistValue::Type::Dict) {
    log("particle file missing or unreadable: %s", plist.c_str());
    return false;
  }
  double total = v.num("maxParticles", 0);
  // Clamped while still a double, because casting a negative or too large value to unsigned is
  // undefined.
  m_total = static_cast<unsigned>(std::clamp(total, 0.0, 10000.0));
  // The default of -1 means no end, as update checks the duration only when it is 0 or more.
  m_duration = static_cast<float>(v.num("duration", -1));
  m_life = static_cast<float>(std::max(0.0, v.num("particleLifespan", 1)));
  double rate = v.num("emissionRate", 0);
  // Without a positive rate in the file, the pool is filled over one lifespan; a lifespan of 0
  // uses the total itself, which avoids dividing by zero.
  m_rate = static_cast<float>(rate > 0 ? rate : (m_life > 0 ? m_total / m_life : m_total));
  m_positionType = static_cast<int>(v.num("positionType", 0));
  m_textureFile = v.str("textureFileName");
  return true;
}

void ParticleSystemQuad::onEnter() {
  Node::onEnter();
  // Follows Node::onEnter, which sets the running flag; before it the update would be registered
  // paused.
  scheduleUpdateWithPriority(1);
}

void ParticleSystemQuad::resetSystem() {
  m_active = true;
  m_elapsed = 0;
  m_emitCounter = 0;
  m_ages.clear();
}

// Ends emission only; particles still alive go on ageing in update.
void ParticleSystemQuad::stopSystem() {
  m_active = false;
  m_elapsed = m_duration;
  m_emitCounter = 0;
}

void ParticleSystemQuad::update(float dt) {
  for (auto& a : m_ages) a -= dt;
  m_ages.erase(std::remove_if(m_ages.begin(), m_ages.end(), [](float a) { return a <= 0; }), m_ages.end());
  if (m_active && m_rate > 0) {
    m_emitCounter += dt;
    // Seconds per particle, the inverse of m_rate. At 10 a second and dt 0.25 from a counter of 0,
    // two are emitted and about 0.05 is carried into the next frame.
    float rate = 1.0f / m_rate;
    while (m_ages.size() < m_total && m_emitCounter > rate) {
      m_ages.push_back(m_life);
      m_emitCounter -= rate;
    }
    // Drops the time gathered while the pool is full, which would otherwise come out as a burst
    // once places free up.
    if (m_ages.size() >= m_total) m_emitCounter = 0;
    m_elapsed += dt;
    if (m_duration >= 0 && m_elapsed > m_duration) stopSystem();
  }
  if (!m_active && m_ages.empty() && m_autoRemove && m_parent) {
    unscheduleUpdate();
    // May free this object, so it has to stay the last step.
    removeFromParentAndCleanup(true);
  }
}

}  // namespace zge
