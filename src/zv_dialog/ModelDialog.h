// The modal host: a transparent full-screen layer that takes every touch below its priority,
// lifts the touch handlers of its content above itself, closes on a tap outside its panel or
// on Back, and lowers the background music while any dialog is alive.
#pragma once
#include <vector>

#include "platform/engine/Nodes.h"
#include "platform/engine/Selectors.h"
#include "platform/engine/Touch.h"

class ModelDialog : public zge::LayerColor {
 public:
  // Live modal dialogs; every dialog class that ducks the music counts itself here.
  static int s_diglogCount;
  // Counter up and music at 0.15 / counter down and music back to 1.0 at zero. The constructors
  // and destructors of the counting dialog classes call these.
  static void dialogCreated();
  static void dialogDestroyed();

  static ModelDialog* create(int priority);
  ModelDialog();
  ~ModelDialog() override;
  bool initWithPriority(int priority);
  const char* kind() const override { return "ModelDialog"; }

  // Joins the running scene at z-order and tag z, below (served before) any dialog already there.
  void show(int z);
  // Held, so a panel that other code removes is never read after it is gone; once it has left
  // the screen it no longer counts and the fallback rectangle is used.
  void setTouchNode(zge::Node* node) { m_touchNode.reset(node); }
  zge::Node* getTouchNode() const { return m_touchNode.get(); }
  void canDismiss(bool flag) { m_canDismiss = flag; }
  bool isCanDismiss() const { return m_canDismiss; }
  void setOtherArrayCantDismiss(bool flag) { m_otherArrayCantDismiss = flag; }
  void setCloseCallBack(zge::Ref* target, zge::SEL_CallFunc callback) {
    m_closeTarget = target;
    m_closeCallback = callback;
  }
  // Runs the close callback and removes the dialog; once only, and never while can-dismiss is off.
  void dismiss();
  bool isDismissed() const { return m_dismissed; }
  // Content that runs its own closing animation says so, so that an outside tap does not start
  // the host's on top of it.
  void markClosing() { m_closing = true; }
  bool isClosing() const { return m_closing || m_dismissed; }
  int getPriorityOffset() const { return m_priorityOffset; }

  void addChild(zge::Node* child, int zOrder, int tag) override;
  using zge::LayerColor::addChild;
  void onEnter() override;
  void onExit() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;
  void keyBackClicked() override;

  // Handlers of the descendants of node (not node itself), deepest first.
  static void traverseTouchHandler(zge::Node* node, std::vector<zge::TouchHandler*>* handlers);
  void updateTouchHandlerPriority(float dt = 0);

  // The inside area used without a touch node, in the dialog's space.
  static zge::Rect fallbackRect();

 private:
  bool touchInside(zge::Touch* touch);
  zge::Node* liveTouchNode();
  void closeWithAnimation();

  int m_priorityOffset = 0;
  zge::RefPtr<zge::Node> m_touchNode;
  bool m_touchBeganInside = false;
  bool m_canDismiss = true;
  zge::Ref* m_closeTarget = nullptr;
  zge::SEL_CallFunc m_closeCallback = nullptr;
  bool m_otherArrayCantDismiss = false;
  bool m_closing = false;
  bool m_dismissed = false;
};
