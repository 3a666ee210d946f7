// The table tips on a running scene of their own, with a layer under them that counts the
// touches reaching the table, a way to fire the game server's framework messages, and a
// stand-in task-complete pop-up that records what the tips ask of it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/DialogRegistry.h"
#include "core/GBEvent.h"
#include "core/UtfConvert.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/TestKit.h"
#include "rewards/TaskDialog.h"
#include "support/Fixture.h"
#include "support/TableBelow.h"
#include "table/FrameTask.h"
#include "table/FrameTaskItem.h"
#include "table/GameGFMessageDeal.h"

namespace tabletips {

using TableBelow = zvtest::TableBelow;

// What the tips ask of the task-complete pop-up.
class RecordingPopup : public zge::Layer, public ITaskRewardPopup {
 public:
  static RecordingPopup* create() { return zge::createAndInit<RecordingPopup>(); }
  void addTask(const std::string& text) override { added.push_back(text); }
  void taskHide() override { ++hides; }
  std::vector<std::string> added;
  int hides = 0;
};

// Builds a notice body: type at byte 0, text length at byte 2, then the GB text with no
// terminator. Two Chinese characters take 4 bytes in GB, so they give a length of 4 and a body of
// 8 bytes.
inline std::vector<uint8_t> noticeBytes(uint16_t type, const std::string& utf8) {
  const std::string gb = utf::utf8ToGb(utf8);
  std::vector<uint8_t> b(4 + gb.size());
  const uint16_t len = static_cast<uint16_t>(gb.size());
  std::memcpy(b.data(), &type, 2);
  std::memcpy(b.data() + 2, &len, 2);
  std::memcpy(b.data() + 4, gb.data(), gb.size());
  return b;
}

// Builds a task body of the fixed 412 bytes. It starts zeroed, so the bytes not written here, such
// as the first 8, reach the tips as 0.
inline std::vector<uint8_t> taskBytes(int32_t state, const std::string& utf8, int32_t gold = 100, int32_t coupons = 2,
                                      int32_t type = 1) {
  std::vector<uint8_t> b(412, 0);
  std::memcpy(b.data() + 8, &gold, 4);
  std::memcpy(b.data() + 12, &coupons, 4);
  std::memcpy(b.data() + 16, &type, 4);
  std::memcpy(b.data() + 20, &state, 4);
  const std::string gb = utf::utf8ToGb(utf8);
  // The text stops at 255 bytes, so it ends at byte 282 at the latest and the zero after it still
  // terminates the string.
  std::memcpy(b.data() + 28, gb.data(), std::min<size_t>(gb.size(), 255));
  return b;
}

class TipsTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    // These statics outlive a single test, so they are set to known values before the tips are
    // created.
    FrameTask::taskOpenCount = 0;
    FrameTask::s_needRequestActivityData = true;
    scene = zvtest::runTableScene();
    stepFrames(1);
    below = TableBelow::create();
    // The touch counter sits at z-order 0 and the tips at 7, so a touch the tips let through is
    // seen by the layer below.
    scene->addChild(below, 0);
    tips = FrameTask::create();
    ASSERT_NE(nullptr, tips);
    scene->addChild(tips, 7);
    stepFrames(1);
    // Cleared last, so that played() reports only sounds made after the set-up.
    zge::headlessAudio()->clearCalls();
    zge::NotificationCenter::getInstance()->setRecordPosted(true);
  }
  void TearDown() override {
    // Recording is switched on for this fixture alone, so it goes off again before the base tears
    // down.
    zge::NotificationCenter::getInstance()->setRecordPosted(false);
    ZvTest::TearDown();
  }

  static void fire(uint16_t sub, const std::vector<uint8_t>& body) {
    GameMessageArg arg{};
    arg.wSubCmdID = sub;
    // The copy never runs past arg.data; with a shorter body the remaining bytes stay 0 from the
    // initialisation of arg.
    std::memcpy(arg.data, body.data(), std::min(body.size(), sizeof arg.data));
    arg.size = static_cast<uint32_t>(body.size());
    GBEvent::instance()->fire(GBEVENT_FRAME_MESSAGE, arg);
  }
  // The pop-up slot answers with a recording pop-up for the test's life.
  RecordingPopup* recordPopups() {
    // Nothing is created yet: popup stays null until the tips open the dialog, and a second
    // opening replaces it. Tests therefore read the popup member, not the null returned here.
    DialogRegistry::set(
        "TaskDialog",
        [this](const DialogArgs&) -> zge::Node* {
          popup = RecordingPopup::create();
          return popup;
        },
        [] { return false; });
    return nullptr;
  }
  static int posted(const std::string& name) {
    int n = 0;
    for (const std::string& p : zge::NotificationCenter::getInstance()->postedNames()) n += p == name;
    return n;
  }
  static bool played(const std::string& sound) {
    // Matches any part of a recorded call, so a bare sound name is enough.
    for (const std::string& c : zge::headlessAudio()->calls())
      if (c.find(sound) != std::string::npos) return true;
    return false;
  }

  zge::Scene* scene = nullptr;
  TableBelow* below = nullptr;
  FrameTask* tips = nullptr;
  RecordingPopup* popup = nullptr;
};

}  // namespace tabletips
