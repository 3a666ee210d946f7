// A message box that is already closing, and a second way to close it arriving meanwhile.
#include <gtest/gtest.h>

#include <algorithm>

#include "dialog/DialogTestUtil.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "zv_dialog/ModelDialog.h"
#include "zv_dialog/UIMessageBox.h"

namespace {

using dlgtest::DialogTest;

// Derives from Ref so that it can be the target of a callfunc_selector callback.
struct Counter : zge::Ref {
  Counter() = default;
  int closes = 0;
  void onClose() { ++closes; }
};

class MessageBoxClosingTest : public DialogTest {
 protected:
  // The callback is set after show because one set earlier has no dialog host to reach. The wait
  // lets the opening animation end, so later scale readings belong to the close alone.
  UIMessageBox* openBox(Counter* counter) {
    UIMessageBox* box = UIMessageBox::create("第一行", "第二行", false);
    box->show();
    box->setCloseCallBack(counter, callfunc_selector(Counter::onClose));
    advance(0.5);  // opened
    return box;
  }
  bool hostUp() const { return scene->getChildByTag(99999) != nullptr; }
};

TEST_F(MessageBoxClosingTest, OutsideTapWhileTheOkCloseRunsChangesNothing) {
  zge::RefPtr<Counter> counter(new Counter());
  counter->release();
  UIMessageBox* box = openBox(counter.get());
  // Holding the panel keeps its scale readable even after the box has been removed.
  zge::RefPtr<zge::Node> panel(box->getPanel());

  tap(centreOf(box->getOkItem()));
  EXPECT_EQ(buttonSounds(), 1);
  advance(0.3);  // growing done, shrinking under way
  const float before = panel->getScale();
  // A scale below 1.2 and falling is what a restarted close would disturb, since closing begins by
  // growing.
  ASSERT_LT(before, 1.2f);
  tap(outside());
  tap(outside());
  EXPECT_EQ(closeSounds(), 0) << "the close already under way is the only one";
  stepFrames(1);
  EXPECT_LE(panel->getScale(), before) << "the shrink goes on, it does not start again";

  advance(0.2);
  EXPECT_FALSE(hostUp());
  EXPECT_EQ(counter->closes, 1);
}

// The reverse order of the test above: the button still answers with its sound, but it must
// neither start a second animation nor run the callback again.
TEST_F(MessageBoxClosingTest, OkTapWhileTheOutsideCloseRunsOnlyPlaysItsSound) {
  zge::RefPtr<Counter> counter(new Counter());
  counter->release();
  UIMessageBox* box = openBox(counter.get());
  zge::RefPtr<zge::Node> panel(box->getPanel());

  tap(outside());
  EXPECT_EQ(closeSounds(), 1);
  advance(0.3);
  const float before = panel->getScale();
  ASSERT_LT(before, 1.2f);
  ASSERT_GT(before, 0.5f) << "the OK button is still under the finger";
  tap(centreOf(box->getOkItem()));
  EXPECT_EQ(buttonSounds(), 1);
  float highest = 0;
  // Reads the scale on each frame, so even a brief regrowth is caught. The limit of 35 frames, one
  // second, ends the loop if the host never goes away.
  for (int i = 0; i < 35 && hostUp(); ++i) {
    stepFrames(1);
    highest = std::max(highest, panel->getScale());
  }
  EXPECT_LE(highest, before) << "the shrink is not restarted";
  EXPECT_FALSE(hostUp());
  EXPECT_EQ(counter->closes, 1);
  EXPECT_EQ(closeSounds(), 1);
}

}  // namespace
