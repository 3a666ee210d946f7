// The draws' reward flight: twenty icons from the won card to the gold or coupon bar of the
// frame, each adding value / 20 with the bar's pulse; the last one sets both bars to the user's
// real balances (so a prize not divisible by 20 still ends exact) and calls done.
#pragma once
#include <functional>
#include <memory>

#include "platform/engine/Geometry.h"

class TaskAndActivityDialogBase;

struct DrawRewardFlight {
  static constexpr int kIcons = 20;
  static constexpr int kFirstTag = 999;
  // Icons still in the air (shared with the caller, who may read it).
  std::shared_ptr<int> inFlight = std::make_shared<int>(0);

  void launch(TaskAndActivityDialogBase* frame, const zge::Vec2& startWorld, bool gold, int value,
              std::function<void()> done);
};
