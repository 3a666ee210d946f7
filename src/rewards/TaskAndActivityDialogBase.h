// The shared frame of the lobby's reward windows: dimmed backdrop, panel, close button, a title
// by window kind, the gold and coupon bars, an overlay for effects, and the modal host.
//
// A content dialog (the activity list, the task cards, the draws, ...) creates a frame, hangs
// itself on the frame's panel (attachContent) and shows it; once the window has appeared the
// frame calls the entrance delegate. The shared entrance of the lists and draws is
// runStandardEntrance with the content's side given as a TaaEntrance.
#pragma once
#include "platform/engine/Node.h"
#include "platform/engine/Selectors.h"
#include "zv_dialog/ShownCount.h"

namespace zge {
class Menu;
class MenuItemSprite;
class Sprite;
}  // namespace zge
class ModelDialog;
class CoinXiaoDianBar;
class TaskAndActivityDialogBase;

// Window kinds; any other value makes a frame without a title.
enum taaType {
  TAA_TASK = 1,
  TAA_ACTIVITY = 2,
  TAA_LOGIN_DRAW = 3,
  TAA_SHARE = 4,
  TAA_MATCH_HALL = 5,
  TAA_RECREATION_HALL = 6,
  TAA_GOLD_DRAW = 7,
  TAA_ROUNDS_DRAW = 8,
};

// The content's side of the shared entrance.
class TaaEntrance {
 public:
  virtual ~TaaEntrance() = default;
  // Hidden in step 1 with the frame's pieces (the list's scroll view); null for none.
  virtual zge::Node* entranceHiddenWidget() { return nullptr; }
  // Step 2: the content's own reveal, before the close button and the bars come in.
  virtual void entranceReveal() {}
  // Step 3: whether the light sprite comes in (tasks and draws).
  virtual bool entranceHasLight() const { return false; }
  // Step 4 (draws): run right after step 3.
  virtual void entranceAfterLight() {}
};

class TaskAndActivityDialogBase : public zge::Layer {
 public:
  // Live frames: set from construction and while on screen, cleared after exit or destruction.
  // A count, since a draw opened from the list is up while the list's frame closes.
  static ShownCount isShow;

  static TaskAndActivityDialogBase* create(int taaType);
  TaskAndActivityDialogBase();
  ~TaskAndActivityDialogBase() override;
  const char* kind() const override { return "TaskAndActivityDialogBase"; }
  bool initWithType(int taaType);

  // The delegate's callback receives the frame, once the window has appeared.
  void setAnimationDelegate(zge::Ref* target, zge::SEL_CallFuncN callback);
  // The delegate becomes the shared entrance with the content's side (not retained: the
  // content is a child of the panel and lives as long as the frame).
  void useStandardEntrance(TaaEntrance* content);

  // Scales the content by 960/1136 along X (both axes with bothAxes), sets the panel's Y scale
  // to 1, hangs the content on the panel and shows the frame.
  void attachContent(zge::Node* content, bool bothAxes = false);

  // Nothing when already hosted.
  void show();
  // Once only; nothing when not hosted or not allowed. The 0.45 s shrink, then the host goes.
  void dismiss();
  // True once a dismiss was accepted (or the host closed): contents act no more.
  bool isClosing() const;
  void canDismiss(bool flag);
  // Touch handlers of a node added after the window came up (a reply's rows, a downloaded
  // picture's button) join the host's lifted priorities, so the host does not take their taps.
  void liftTouchHandlers(zge::Node* node);
  bool isDismissAllowed() const { return m_dismissAllowed; }

  void onMenuCloseClicked(zge::Ref* sender);
  void keyBackClicked() override;
  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExit() override;

  // Shared entrance: the step callback advances the frame's step counter.
  void runStandardEntrance(zge::Node* frame);
  void entranceStep();
  int getEntranceStep() const { return m_step; }

  int getType() const { return m_type; }
  // The host while the frame is in it; null before show and after the host went.
  ModelDialog* getHost() const;
  zge::Sprite* getPanel() const { return m_panel; }
  zge::Menu* getCloseMenu() const { return m_closeMenu; }
  zge::MenuItemSprite* getCloseItem() const { return m_closeItem; }
  zge::Sprite* getTitlePlate() const { return m_titlePlate; }
  CoinXiaoDianBar* getGoldBar() const { return m_goldBar; }
  CoinXiaoDianBar* getCouponBar() const { return m_couponBar; }
  zge::Layer* getOverlay() const { return m_overlay; }
  zge::Sprite* getLight() const { return m_light; }

  // Title plate and title text picture of a kind; empty for a kind without a title.
  static const char* titlePlateFrame(int taaType);
  static const char* titleTextFrame(int taaType);

 private:
  void countUp();
  void countDown();

  int m_type = 0;
  bool m_shown = false;
  zge::Sprite* m_panel = nullptr;
  zge::Menu* m_closeMenu = nullptr;
  zge::MenuItemSprite* m_closeItem = nullptr;
  zge::Sprite* m_titlePlate = nullptr;
  CoinXiaoDianBar* m_goldBar = nullptr;
  CoinXiaoDianBar* m_couponBar = nullptr;
  zge::Layer* m_overlay = nullptr;
  zge::Sprite* m_light = nullptr;
  zge::Ref* m_delegateTarget = nullptr;
  zge::SEL_CallFuncN m_delegateCallback = nullptr;
  TaaEntrance* m_entrance = nullptr;
  bool m_dismissAllowed = true;
  bool m_closing = false;
  bool m_counted = false;
  bool m_entranceRan = false;
  int m_step = 0;
  float m_panelScaleY = 1;
};
