// The hall's ring of game icons: ten slots on a flat ellipse, turned by dragging, with a fling
// that slows down and snaps to an icon; a tap on the front icon opens its game. When the list
// holds more icons than slots, icons are exchanged at the two seams at the back.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/Touch.h"

class Icon_game;
struct tagConfigObj;

class Icon_List : public zge::Node, public zge::TouchDelegate {
 public:
  static constexpr int kSlots = 10;
  static constexpr float kRadius = 400;
  static constexpr float kYRatio = 0.15f;
  static constexpr float kStep = 36;  // 360 / kSlots
  static constexpr float kHoldSeconds = 0.5f;
  static constexpr float kDragDegreesPerWidth = 120;
  static constexpr float kFlingFloor = 8;     // below it the fling ends and the snap begins
  static constexpr float kFlingStep = 0.125f;  // of the speed, each frame
  static constexpr float kFlingDamping = 0.9f;
  static constexpr float kSnapPerFrame = 8;
  // A turn larger than a step would pass a seam without its exchange: every turn is cut into
  // pieces below a step, and the fling's speed is capped so that one frame stays below it too.
  static constexpr float kMaxPiece = 30;
  static constexpr float kMaxFlingSpeed = kMaxPiece / kFlingStep;

  static Icon_List* create();
  ~Icon_List() override;
  bool init() override;
  const char* kind() const override { return "Icon_List"; }
  void onEnter() override;
  void onExit() override;

  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;
  void update(float dt) override;

  void optFocusItem();
  void quxiaoFocusItem(float dt);
  void downloadOthers(zge::Ref* object);
  void updateItem();
  void countCurItem();
  void leftNextItem();
  void leftNextNode();
  void rightNextItem();
  void rightNextNode();
  static int64_t getCurrentVTime();

  // What opens this game's lobby (the hall sets it).
  void setOpenOwnGame(std::function<void()> open) { m_openOwnGame = std::move(open); }

  // The games of the list with an icon, repeated until the ring's slots are filled.
  static std::vector<int> ringGames(const std::vector<bool>& hasIcon);

  int iconCount() const { return static_cast<int>(m_icons.size()); }
  Icon_game* slotIcon(int slot) const { return slot >= 0 && slot < kSlots ? m_slots[slot] : nullptr; }
  Icon_game* icon(int i) const { return i >= 0 && i < iconCount() ? m_icons[i] : nullptr; }
  Icon_game* frontIcon() const { return m_icons.empty() ? nullptr : m_slots[m_front]; }
  int frontSlot() const { return m_front; }
  float totalAngle() const { return m_total; }
  float remainder() const { return m_remainder; }
  float flingSpeed() const { return m_speed; }
  bool isTurning() const { return m_updating; }
  bool holdTimerRunning() const { return m_holdTimer; }

 private:
  // Every slot's icon and the total angle by `delta`, in pieces below a step, with the seam
  // exchange after each piece.
  void turnBy(float delta);
  void turnPiece(float delta);
  void startUpdate();
  void stopUpdate();
  void stopHoldTimer();
  bool insideFront(const zge::Vec2& point) const;
  zge::Vec2 local(zge::Touch* touch) const;

  std::vector<Icon_game*> m_icons;  // retained by the list as its children
  Icon_game* m_slots[kSlots] = {};
  int m_front = 0;
  int m_leftSeamSlot = 4, m_rightSeamSlot = 5;
  int m_leftSeamIcon = 4, m_rightSeamIcon = 0;
  float m_total = 0, m_delta = 0, m_speed = 0, m_remainder = 0;
  int m_steps = 0;
  bool m_active = false;
  int64_t m_touchStart = 0;
  zge::Vec2 m_start, m_last, m_current;
  bool m_registered = false, m_updating = false, m_holdTimer = false;
  std::function<void()> m_openOwnGame;
};
