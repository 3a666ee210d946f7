// A running scene for the table's small layers, with a counter of the leave-auto-play event and
// a layer under everything that counts the touches that reach the table.
#pragma once
#include <gtest/gtest.h>

#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/TestKit.h"
#include "support/Fixture.h"
#include "support/TableBelow.h"

namespace extras {

class LeaveCounter : public BaseObject {
 public:
  LeaveCounter() { GBEvent::instance()->regist(GBEVENT_CANCEL_TRUSTEE, this, GBEVENT_NOARG_HANDLER(LeaveCounter::on)); }
  ~LeaveCounter() override {
    GBEvent::instance()->unregist(GBEVENT_CANCEL_TRUSTEE, this, GBEVENT_NOARG_HANDLER(LeaveCounter::on));
  }
  void on() { ++count; }
  int count = 0;
};

using TableBelow = zvtest::TableBelow;

class ExtrasTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    scene = zvtest::runTableScene();
    stepFrames(1);
    below = TableBelow::create();
    ASSERT_NE(below, nullptr);
    scene->addChild(below);
    stepFrames(1);
    zge::headlessAudio()->clearCalls();
  }
  zge::Scene* scene = nullptr;
  TableBelow* below = nullptr;
};

}  // namespace extras
