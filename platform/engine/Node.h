// Scene-graph nodes, scenes and layers.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Selectors.h"
#include "platform/engine/Touch.h"

namespace zge {

class Action;
class GLProgram;
class Scheduler;
class ActionManager;

// Base of the scene graph's objects. A parent retains its children. A node that joins a running
// parent gets onEnter, then onEnterTransitionDidFinish; when removed from one it gets
// onExitTransitionDidStart, onExit and, if asked for, cleanup. Overrides of these should call the
// base version, which passes the call on to the children and, in onEnter and onExit, keeps the
// running flag.
class Node : public Ref {
 public:
  // The tag of a node that was given none, so getChildByTag with this value returns an untagged
  // child if there is one.
  static constexpr int kInvalidTag = -1;
  static Node* create();
  Node();
  ~Node() override;
  virtual bool init() { return true; }

  // Kind name for scene dumps and tests.
  virtual const char* kind() const { return "Node"; }
  // Text shown after the kind in a scene dump (frame name, label text); empty when none.
  virtual std::string describe() const { return {}; }

  // ---- geometry ----
  virtual void setPosition(const Vec2& p) { m_position = p; }
  // Goes through the virtual overload, as setPositionX and setPositionY do, so a subclass that
  // overrides that one sees these moves too.
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return m_position; }
  float getPositionX() const { return m_position.x; }
  float getPositionY() const { return m_position.y; }
  void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
  void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
  // A fraction of the content size: (0, 0) is the origin corner, (1, 1) the opposite one.
  virtual void setAnchorPoint(const Vec2& a) { m_anchorPoint = a; }
  const Vec2& getAnchorPoint() const { return m_anchorPoint; }
  void ignoreAnchorPointForPosition(bool ignore) { m_ignoreAnchor = ignore; }
  bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }
  virtual void setContentSize(const Size& s) { m_contentSize = s; }
  const Size& getContentSize() const { return m_contentSize; }
  // Writes both fields directly, so overriding setScaleX and setScaleY does not catch it.
  virtual void setScale(float s) { m_scaleX = m_scaleY = s; }
  void setScale(float sx, float sy) { m_scaleX = sx; m_scaleY = sy; }
  // Gives the x factor only; when the two factors differ, read both.
  float getScale() const { return m_scaleX; }
  virtual void setScaleX(float s) { m_scaleX = s; }
  virtual void setScaleY(float s) { m_scaleY = s; }
  float getScaleX() const { return m_scaleX; }
  float getScaleY() const { return m_scaleY; }
  virtual void setRotation(float r) { m_rotationX = m_rotationY = r; }
  float getRotation() const { return m_rotationX; }
  void setRotationX(float r) { m_rotationX = r; }
  void setRotationY(float r) { m_rotationY = r; }
  float getRotationX() const { return m_rotationX; }
  float getRotationY() const { return m_rotationY; }
  void setSkewX(float s) { m_skewX = s; }
  void setSkewY(float s) { m_skewY = s; }
  float getSkewX() const { return m_skewX; }
  float getSkewY() const { return m_skewY; }

  // Orbit camera of the node (degrees): set by the orbit-camera action. A zenith turn of 90
  // shows the node edge-on, 180 from behind.
  void setOrbit(float radius, float zenith, float azimuth) {
    // These values stay out of nodeToParentTransform, so bounding boxes and point conversions take
    // no account of the orbit.
    m_orbitRadius = radius;
    m_orbitZenith = zenith;
    m_orbitAzimuth = azimuth;
  }
  float getOrbitRadius() const { return m_orbitRadius; }
  float getOrbitZenith() const { return m_orbitZenith; }
  float getOrbitAzimuth() const { return m_orbitAzimuth; }

  AffineTransform nodeToParentTransform() const;
  AffineTransform nodeToWorldTransform() const;
  AffineTransform worldToNodeTransform() const;
  Vec2 convertToNodeSpace(const Vec2& world) const;
  Vec2 convertToWorldSpace(const Vec2& local) const;
  // Bounding box in the parent's space, with scale and rotation.
  Rect getBoundingBox() const;

  // ---- look ----
  virtual void setVisible(bool v) { m_visible = v; }
  // The node's own flag only. A hidden ancestor also keeps the node from being drawn, because
  // visit returns before it reaches the children.
  bool isVisible() const { return m_visible; }
  virtual void setOpacity(uint8_t o);
  uint8_t getOpacity() const { return m_opacity; }
  uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
  virtual void setColor(const Color3B& c);
  const Color3B& getColor() const { return m_color; }
  const Color3B& getDisplayedColor() const { return m_displayedColor; }
  // Sets the flag alone. Children get their displayed opacity when they are added or when this
  // node's opacity is next updated, so enable cascading before that.
  void setCascadeOpacityEnabled(bool e) { m_cascadeOpacity = e; }
  void setCascadeColorEnabled(bool e) { m_cascadeColor = e; }
  bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
  bool isCascadeColorEnabled() const { return m_cascadeColor; }
  virtual void updateDisplayedOpacity(uint8_t parentOpacity);
  virtual void updateDisplayedColor(const Color3B& parentColor);

  // ---- drawing ----
  // Step 5 of the frame visits the running scene: visible nodes, children below z 0 first, then
  // the node's draw(), then the others. Headless draw() does nothing unless a kind overrides it.
  virtual void visit();
  virtual void draw() {}
  // The node's program (retained; released when replaced or when the node goes).
  void setShaderProgram(GLProgram* program);
  GLProgram* getShaderProgram() const { return m_shaderProgram; }

  // ---- tree ----
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int zOrder);
  // The two shorter overloads end up here with the child's own z-order and tag filled in, so this
  // is the one to override, as Menu does.
  virtual void addChild(Node* child, int zOrder, int tag);
  // Drops the tree's reference, which may free the child: retain it first if it is needed
  // afterwards. With cleanup false its actions and schedules are not removed, and onEnter resumes
  // them if the child is added again.
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  Node* getChildByTag(int tag) const;
  // Children sorted by z-order, then by insertion.
  const std::vector<Node*>& getChildren() const;
  unsigned getChildrenCount() const { return static_cast<unsigned>(m_children.size()); }
  Node* getParent() const { return m_parent; }
  // Changes the pointer only and leaves the child lists alone. ClippingNode uses it to place its
  // stencil in its own space.
  void setParent(Node* p) { m_parent = p; }
  virtual void reorderChild(Node* child, int zOrder);
  void setZOrder(int z);
  int getZOrder() const { return m_zOrder; }
  void setTag(int tag) { m_tag = tag; }
  int getTag() const { return m_tag; }
  void setName(const std::string& name) { m_name = name; }
  const std::string& getName() const { return m_name; }
  // Stored as given and neither retained nor freed here, unlike the user object below.
  void setUserData(void* d) { m_userData = d; }
  void* getUserData() const { return m_userData; }
  void setUserObject(Ref* o);
  Ref* getUserObject() const { return m_userObject; }
  uint64_t getOrderOfArrival() const { return m_orderOfArrival; }

  // ---- lifecycle ----
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  // Stops actions and unschedules selectors through the whole subtree. It is separate from onExit,
  // which only pauses them.
  virtual void cleanup();
  bool isRunning() const { return m_running; }

  // ---- actions ----
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  unsigned numberOfRunningActions() const;

  // ---- scheduling ----
  virtual void update(float dt) { (void)dt; }
  void scheduleUpdate() { scheduleUpdateWithPriority(0); }
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  void schedule(SEL_SCHEDULE selector);
  void schedule(SEL_SCHEDULE selector, float interval);
  void schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay);
  void scheduleOnce(SEL_SCHEDULE selector, float delay);
  // The key names the entry for a later unschedule, since two std::function objects cannot be
  // compared.
  void schedule(std::function<void(float)> fn, float interval, const std::string& key);
  void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
  void unschedule(SEL_SCHEDULE selector);
  void unschedule(const std::string& key);
  bool isScheduled(SEL_SCHEDULE selector) const;
  void unscheduleAllSelectors();
  // onExit and onEnter call this pair, so a pause made by hand ends when the node next enters.
  void pauseSchedulerAndActions();
  void resumeSchedulerAndActions();

  Scheduler* getScheduler() const;
  ActionManager* getActionManager() const;

 protected:
  void insertChild(Node* child, int z);
  void sortChildrenIfNeeded() const;

  Vec2 m_position;
  Vec2 m_anchorPoint;
  Size m_contentSize;
  bool m_ignoreAnchor = false;
  float m_scaleX = 1, m_scaleY = 1;
  float m_rotationX = 0, m_rotationY = 0;
  float m_skewX = 0, m_skewY = 0;
  float m_orbitRadius = 1, m_orbitZenith = 0, m_orbitAzimuth = 0;
  bool m_visible = true;
  // The first is the value that was set, the second that value scaled by the cascading parents.
  uint8_t m_opacity = 255, m_displayedOpacity = 255;
  Color3B m_color, m_displayedColor;
  bool m_cascadeOpacity = false, m_cascadeColor = false;
  int m_zOrder = 0;
  int m_tag = kInvalidTag;
  std::string m_name;
  void* m_userData = nullptr;
  Ref* m_userObject = nullptr;
  GLProgram* m_shaderProgram = nullptr;
  uint64_t m_orderOfArrival = 0;
  // Not retained: the parent already retains the child, and a reference back would form a cycle
  // that keeps both alive.
  Node* m_parent = nullptr;
  // Mutable so that the const getChildren can sort on demand; several insertions in a row cost one
  // sort at the next read.
  mutable std::vector<Node*> m_children;
  // Set by insertChild and reorderChild and cleared by the sort. Removal keeps the remaining
  // order, so it need not set this.
  mutable bool m_reorderDirty = false;
  // Set in onEnter and cleared in onExit. It decides whether addChild and removeChild call the
  // lifecycle handlers and whether new schedules and actions start paused.
  bool m_running = false;
};

// A node the size of the window, measured once at construction, that scales and turns about its
// centre.
class Scene : public Node {
 public:
  static Scene* create();
  Scene();
  const char* kind() const override { return "Scene"; }
};

enum class TouchMode { AllAtOnce, OneByOne };

// A full-window node that can take touches (one targeted handler, swallowing, at its touch
// priority) and keys. Registration happens on entering the scene (or at once when already
// running) and is undone on leaving it.
class Layer : public Node, public TouchDelegate, public KeypadDelegate {
 public:
  static Layer* create();
  Layer();
  const char* kind() const override { return "Layer"; }
  void onEnter() override;
  void onExit() override;

  virtual void registerWithTouchDispatcher();
  virtual void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return m_touchEnabled; }
  void setTouchMode(TouchMode mode);
  TouchMode getTouchMode() const { return m_touchMode; }
  // Re-registers at the new priority when touch is enabled.
  virtual void setTouchPriority(int priority);
  int getTouchPriority() const { return m_touchPriority; }
  virtual void setKeypadEnabled(bool enabled);
  bool isKeypadEnabled() const { return m_keypadEnabled; }

 protected:
  bool m_touchEnabled = false;
  bool m_keypadEnabled = false;
  TouchMode m_touchMode = TouchMode::AllAtOnce;
  int m_touchPriority = 0;
};

}  // namespace zge
