/*
 * Implements the scene graph's node: geometry, displayed colour and opacity, the child list, draw
 * order, lifecycle, and thin forwards to the Director's scheduler and action manager. Adding a
 * child to a running node enters it and removing it exits it, so the running flag follows the
 * tree. Schedules and actions are registered paused on a node that is not running, and onEnter
 * resumes them. Transforms are computed on demand by walking up the parents, with nothing cached.
 */
#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Action.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLProgram.h"
#include "platform/engine/Scheduler.h"

namespace zge {

namespace {
// Shared by all nodes and raised at construction, insertion and reordering, so siblings of equal
// z-order always have a definite order.
uint64_t g_arrival = 0;
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}  // namespace

// Returns the upright box around the four mapped corners, so a 1 by 1 square turned 45 degrees
// gives about 1.41 by 1.41. Taking min and max also keeps the size positive when a negative scale
// mirrors the corners.
Rect rectApplyTransform(const Rect& r, const AffineTransform& t) {
  Vec2 p[4] = {t.apply({r.getMinX(), r.getMinY()}), t.apply({r.getMaxX(), r.getMinY()}),
               t.apply({r.getMinX(), r.getMaxY()}), t.apply({r.getMaxX(), r.getMaxY()})};
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (auto& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

Node* Node::create() { return createAndInit<Node>(); }

Node::Node() : m_orderOfArrival(++g_arrival) {}

Node::~Node() {
  if (m_userObject) m_userObject->release();
  if (m_shaderProgram) m_shaderProgram->release();
  for (Node* c : m_children) {
    // A child with other owners outlives this node, so its back pointer is cleared before the
    // reference goes. No exit or cleanup handler runs here.
    c->m_parent = nullptr;
    c->release();
  }
}

// With position (200, 100), size 100x40, anchor (0.5, 0.5), scale 2 and no rotation, the anchor is
// (50, 20) in the node's space, off is (100, 40), and the translation becomes (100, 60).
AffineTransform Node::nodeToParentTransform() const {
  float x = m_position.x, y = m_position.y;
  float ax = m_anchorPoint.x * m_contentSize.width, ay = m_anchorPoint.y * m_contentSize.height;
  // Cancels the anchor offset at scale 1 without rotation, so the position then places the node's
  // origin; scaling and rotation still pivot on the anchor.
  if (m_ignoreAnchor) {
    x += ax;
    y += ay;
  }
  // Rotation is clockwise in degrees; x and y rotation act as skews of the axes.
  float rx = -m_rotationX * kDegToRad, ry = -m_rotationY * kDegToRad;
  AffineTransform t;
  t.a = std::cos(ry) * m_scaleX;
  t.b = std::sin(ry) * m_scaleX;
  t.c = -std::sin(rx) * m_scaleY;
  t.d = std::cos(rx) * m_scaleY;
  if (m_skewX != 0 || m_skewY != 0) {
    AffineTransform skew;
    skew.c = std::tan(m_skewX * kDegToRad);
    skew.b = std::tan(m_skewY * kDegToRad);
    t = t.concat(skew);
  }
  // Anchor: the anchor point lands on the position.
  Vec2 off = Vec2(t.a * ax + t.c * ay, t.b * ax + t.d * ay);
  t.tx = x - off.x;
  t.ty = y - off.y;
  return t;
}

AffineTransform Node::nodeToWorldTransform() const {
  AffineTransform t = nodeToParentTransform();
  for (Node* p = m_parent; p; p = p->m_parent) t = p->nodeToParentTransform().concat(t);
  return t;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
Vec2 Node::convertToNodeSpace(const Vec2& world) const { return worldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }

Rect Node::getBoundingBox() const {
  return rectApplyTransform(Rect(0, 0, m_contentSize.width, m_contentSize.height), nodeToParentTransform());
}

void Node::setOpacity(uint8_t o) {
  m_opacity = o;
  uint8_t parentOpacity = 255;
  // The parent's displayed value already includes the ancestors that cascade, so one step up is
  // enough. A parent that does not cascade counts as 255.
  if (m_parent && m_parent->isCascadeOpacityEnabled()) parentOpacity = m_parent->getDisplayedOpacity();
  updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
  // Integer maths, rounded down: 200 under a parent at 128 is 25600 / 255, shown as 100.
  m_displayedOpacity = static_cast<uint8_t>(m_opacity * parentOpacity / 255);
  if (m_cascadeOpacity)
    for (Node* c : m_children) c->updateDisplayedOpacity(m_displayedOpacity);
}

void Node::setColor(const Color3B& c) {
  m_color = c;
  Color3B parentColor = Color3B::white();
  if (m_parent && m_parent->isCascadeColorEnabled()) parentColor = m_parent->getDisplayedColor();
  updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& p) {
  m_displayedColor = Color3B(static_cast<uint8_t>(m_color.r * p.r / 255), static_cast<uint8_t>(m_color.g * p.g / 255),
                             static_cast<uint8_t>(m_color.b * p.b / 255));
  if (m_cascadeColor)
    for (Node* c : m_children) c->updateDisplayedColor(m_displayedColor);
}

void Node::addChild(Node* child) { addChild(child, child ? child->m_zOrder : 0, child ? child->m_tag : kInvalidTag); }
void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->m_tag : kInvalidTag); }

void Node::addChild(Node* child, int zOrder, int tag) {
  // A null child, one that already has a parent, or the node itself is ignored and no reference is
  // taken. To move a child, remove it from its old parent first.
  if (!child || child->m_parent || child == this) return;
  child->retain();
  child->m_tag = tag;
  insertChild(child, zOrder);
  child->m_parent = this;
  if (m_cascadeOpacity) child->updateDisplayedOpacity(m_displayedOpacity);
  if (m_cascadeColor) child->updateDisplayedColor(m_displayedColor);
  // Comes last, so that the handlers find the child linked and retained, with any cascaded look
  // applied.
  if (m_running) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::insertChild(Node* child, int z) {
  m_reorderDirty = true;
  child->m_zOrder = z;
  child->m_orderOfArrival = ++g_arrival;
  m_children.push_back(child);
}

void Node::sortChildrenIfNeeded() const {
  if (!m_reorderDirty) return;
  // Two siblings at z 0 with stamps 1 and 2 change places when the first is reordered to 0 again,
  // as it then gets stamp 3.
  std::stable_sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
    if (a->m_zOrder != b->m_zOrder) return a->m_zOrder < b->m_zOrder;
    return a->m_orderOfArrival < b->m_orderOfArrival;
  });
  m_reorderDirty = false;
}

const std::vector<Node*>& Node::getChildren() const {
  sortChildrenIfNeeded();
  return m_children;
}

void Node::removeChild(Node* child, bool cleanup) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return;
  if (m_running) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup) child->cleanup();
  // Looked up again because the exit and cleanup handlers may have changed the list, which
  // invalidates the iterator.
  it = std::find(m_children.begin(), m_children.end(), child);
  if (it != m_children.end()) m_children.erase(it);
  child->m_parent = nullptr;
  child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  // Works on a copy because removeChild erases from the list. A child that an earlier handler
  // already removed is only compared by address and skipped.
  auto children = m_children;
  for (Node* c : children) removeChild(c, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (m_parent) m_parent->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
  for (Node* c : m_children)
    if (c->m_tag == tag) return c;
  return nullptr;
}

void Node::reorderChild(Node* child, int zOrder) {
  if (!child) return;
  m_reorderDirty = true;
  child->m_orderOfArrival = ++g_arrival;
  child->m_zOrder = zOrder;
}

void Node::setZOrder(int z) {
  // With a parent the change must go through reorderChild, which marks the list dirty; setting the
  // field alone would leave the old draw order.
  if (m_parent)
    m_parent->reorderChild(this, z);
  else
    m_zOrder = z;
}

void Node::visit() {
  if (!m_visible) return;
  const auto& children = getChildren();
  // A copy, retained: a draw may change the tree. The copies of the whole walk share one stack
  // (each visit works on its own slice), so a frame allocates nothing once the stack has grown.
  static std::vector<Node*> walk;
  // Kept as indexes, since a nested visit inserts into the same vector and may reallocate it.
  // Nested visits cut the vector back to where they started, so this slice is intact when they
  // return.
  const size_t first = walk.size();
  walk.insert(walk.end(), children.begin(), children.end());
  const size_t last = walk.size();
  for (size_t k = first; k < last; ++k) walk[k]->retain();
  size_t i = first;
  for (; i < last && walk[i]->getZOrder() < 0; ++i) walk[i]->visit();
  draw();
  for (; i < last; ++i) walk[i]->visit();
  for (size_t k = first; k < last; ++k) walk[k]->release();
  walk.resize(first);
}

void Node::setShaderProgram(GLProgram* p) {
  if (p == m_shaderProgram) return;
  if (p) p->retain();
  if (m_shaderProgram) m_shaderProgram->release();
  m_shaderProgram = p;
}

void Node::setUserObject(Ref* o) {
  // Retained first, so setting the object already held cannot free it.
  if (o) o->retain();
  if (m_userObject) m_userObject->release();
  m_userObject = o;
}

// The lifecycle walks hold their own references: a child's handler may remove a sibling, which
// would otherwise free it before its turn.
void Node::onEnter() {
  // Set before the children enter: a child added by one of their handlers is then entered by
  // addChild, and the copy taken below keeps it from entering twice.
  m_running = true;
  resumeSchedulerAndActions();
  std::vector<RefPtr<Node>> children(getChildren().begin(), getChildren().end());
  for (auto& c : children)
    if (c->m_parent == this) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
  std::vector<RefPtr<Node>> children(getChildren().begin(), getChildren().end());
  for (auto& c : children)
    if (c->m_parent == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  std::vector<RefPtr<Node>> children(getChildren().begin(), getChildren().end());
  for (auto& c : children) c->onExitTransitionDidStart();
}

void Node::onExit() {
  pauseSchedulerAndActions();
  m_running = false;
  std::vector<RefPtr<Node>> children(getChildren().begin(), getChildren().end());
  for (auto& c : children) c->onExit();
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllSelectors();
  std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
  for (auto& c : children) c->cleanup();
}

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }
ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }

Action* Node::runAction(Action* action) {
  // Starts paused when the node is not running; the schedule calls below follow the same rule.
  if (action) getActionManager()->addAction(action, this, !m_running);
  return action;
}
void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) {
  if (action) {
    action->stop();
    getActionManager()->removeAction(action);
  }
}
void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }
unsigned Node::numberOfRunningActions() const { return getActionManager()->numberOfRunningActionsInTarget(this); }

void Node::scheduleUpdateWithPriority(int priority) {
  // The stored function holds a bare pointer to the node, so the entry must be gone before the
  // node is destroyed.
  getScheduler()->scheduleUpdate(this, priority, !m_running, [this](float dt) { update(dt); });
}
void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }
void Node::schedule(SEL_SCHEDULE selector) { schedule(selector, 0.0f); }
void Node::schedule(SEL_SCHEDULE selector, float interval) {
  getScheduler()->schedule(selector, this, interval, Scheduler::kRepeatForever, 0.0f, !m_running);
}
void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay) {
  getScheduler()->schedule(selector, this, interval, repeat, delay, !m_running);
}
void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
  getScheduler()->schedule(selector, this, 0.0f, 0, delay, !m_running);
}
void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
  getScheduler()->schedule(std::move(fn), this, interval, Scheduler::kRepeatForever, 0.0f, !m_running, key);
}
void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
  getScheduler()->schedule(std::move(fn), this, 0.0f, 0, delay, !m_running, key);
}
void Node::unschedule(SEL_SCHEDULE selector) { getScheduler()->unschedule(selector, this); }
void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }
bool Node::isScheduled(SEL_SCHEDULE selector) const { return getScheduler()->isScheduled(selector, this); }
void Node::unscheduleAllSelectors() { getScheduler()->unscheduleAllForTarget(this); }

void Node::pauseSchedulerAndActions() {
  getScheduler()->pauseTarget(this);
  getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
  getScheduler()->resumeTarget(this);
  getActionManager()->resumeTarget(this);
}

Scene* Scene::create() { return createAndInit<Scene>(); }

Scene::Scene() {
  // In an 800x600 window at position 0 and scale 2, the anchor is (400, 300) and the translation
  // is 400 - 800 = -400 and 300 - 600 = -300, so the scene grows around its centre instead of its
  // corner.
  m_ignoreAnchor = true;
  m_anchorPoint = Vec2(0.5f, 0.5f);
  m_contentSize = Director::getInstance()->getWinSize();
}


}  // namespace zge
