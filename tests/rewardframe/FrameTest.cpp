// The reward windows' frame: hosting, closing once, the title by kind, the live count and the
// shared entrance.
#include <gtest/gtest.h>

#include "dialog/DialogTestUtil.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "rewards/CoinXiaoDianBar.h"
#include "rewards/TaskAndActivityDialogBase.h"
#include "zv_dialog/ModelDialog.h"

namespace {

using dlgtest::DialogTest;

// Target for setAnimationDelegate. It keeps the number of calls and the node passed in, so a test
// can check both.
struct Delegate : zge::Ref {
  int calls = 0;
  zge::Node* frame = nullptr;
  void onShown(zge::Node* f) {
    ++calls;
    frame = f;
  }
};

// An entrance whose hooks hand back what the test set or count their calls: widget and light are
// inputs, reveals and afterLight are results.
struct Content : TaaEntrance {
  zge::Node* widget = nullptr;
  bool light = false;
  int reveals = 0, afterLight = 0;
  zge::Node* entranceHiddenWidget() override { return widget; }
  void entranceReveal() override { ++reveals; }
  bool entranceHasLight() const override { return light; }
  void entranceAfterLight() override { ++afterLight; }
};

class FrameTest : public DialogTest {
 protected:
  // Counts the windows still on the scene. The cast is tried on direct children, so a host nested
  // deeper is not counted.
  int hosts() const {
    int n = 0;
    for (zge::Node* c : scene->getChildren())
      if (dynamic_cast<ModelDialog*>(c)) ++n;
    return n;
  }
};

TEST_F(FrameTest, ASecondShowDoesNothing) {
  TaskAndActivityDialogBase* frame = TaskAndActivityDialogBase::create(TAA_ACTIVITY);
  ASSERT_NE(frame, nullptr);
  frame->show();
  ModelDialog* host = frame->getHost();
  ASSERT_NE(host, nullptr);
  // The second call must find the host already there: another one would make hosts() 2 or change
  // the pointer taken above.
  frame->show();
  stepFrames(2);
  EXPECT_EQ(hosts(), 1);
  EXPECT_EQ(frame->getHost(), host);
  EXPECT_EQ(host->getTouchPriority() <= -1024, true);
  EXPECT_EQ(scene->getChildByTag(99999), host);
}

TEST_F(FrameTest, DismissIsRefusedWhileBlockedAndTheButtonsOnlySound) {
  TaskAndActivityDialogBase* frame = TaskAndActivityDialogBase::create(TAA_LOGIN_DRAW);
  frame->show();
  advance(0.2);
  frame->canDismiss(false);
  // The button, the back key and a direct call are tried in turn while closing is blocked;
  // afterwards the one host must still stand.
  tap(centreOf(frame->getCloseItem()));
  back();
  frame->dismiss();
  advance(1.0);
  EXPECT_EQ(hosts(), 1);
  EXPECT_FALSE(frame->isClosing());
  EXPECT_EQ(closeSounds(), 1);
  EXPECT_EQ(buttonSounds(), 1);
  // Worked left to right this is 1136 / 1136 = 1, times 640, over 640 = 1: the panel keeps its
  // full height, so no shrink has begun.
  EXPECT_FLOAT_EQ(frame->getPanel()->getScaleY(), 1136.0f / 1136 * 640 / 640);

  // Lifting the block is enough for the same button to close the same frame, so the refused
  // attempts must leave no state behind.
  frame->canDismiss(true);
  tap(centreOf(frame->getCloseItem()));
  advance(0.5);
  EXPECT_EQ(hosts(), 0);
}

TEST_F(FrameTest, ATapOutsideThePanelNeverCloses) {
  TaskAndActivityDialogBase* frame = TaskAndActivityDialogBase::create(TAA_TASK);
  frame->show();
  advance(0.2);
  tap(zge::Vec2(3, 3));
  advance(1.0);
  EXPECT_EQ(hosts(), 1);
  // Back closes this same frame, so the tap above was ignored for its place and not because
  // closing was blocked.
  back();
  advance(0.5);
  EXPECT_EQ(hosts(), 0);
}

TEST_F(FrameTest, DismissDuringTheShrinkRunsOnce) {
  TaskAndActivityDialogBase* frame = TaskAndActivityDialogBase::create(TAA_TASK);
  frame->show();
  advance(0.2);
  // The test holds its own references because the host is still read after it has left the scene,
  // when nothing else need keep it alive.
  zge::RefPtr<zge::Node> panel(frame->getPanel());
  zge::RefPtr<ModelDialog> host(frame->getHost());
  frame->dismiss();
  EXPECT_TRUE(frame->isClosing());
  advance(0.3);  // growing done, shrinking
  const float before = panel->getScaleX();
  // A direct call and a tap both arrive in the middle of the shrink. If either began the closing
  // again, the growing step would come first and the scale would not fall below the value just
  // taken.
  frame->dismiss();
  tap(centreOf(frame->getCloseItem()));
  stepFrames(3);
  EXPECT_LT(panel->getScaleX(), before) << "the shrink goes on; it does not start again";
  advance(0.2);
  EXPECT_TRUE(host->isDismissed()) << "closed when the first shrink ends";
  EXPECT_EQ(hosts(), 0);
}

// Ties a kind to its plate, its lettering and the plate's height. In this table the hd plate sits
// at 500 and the other plates at 490.
TEST_F(FrameTest, TitlesByKind) {
  struct Case {
    int kind;
    const char* plate;
    const char* text;
    float plateY;
  };
  const Case cases[] = {
      {1, "taa_img_title_rw.png", "dialog_title_renwu.png", 490},
      {2, "taa_img_title_hd.png", "dialog_title_huodong.png", 500},
      {3, "taa_img_title_lefantian.png", "taa_title_font_dlcj.png", 490},
      {4, "taa_img_title_hd.png", "dialog_title_duijiang.png", 500},
      {5, "taa_img_title_hd.png", "dialog_title_bisaichang.png", 500},
      {6, "taa_img_title_lefantian.png", "dialog_title_xiuxianting.png", 490},
      {7, "taa_img_title_lefantian.png", "dialog_title_jbffl.png", 490},
      {8, "taa_img_title_lefantian.png", "taa_title_font_djcj.png", 490},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The frame is never shown, so no host holds it; the RefPtr keeps it alive for the checks.
    zge::RefPtr<TaskAndActivityDialogBase> frame(TaskAndActivityDialogBase::create(c.kind));
    ASSERT_NE(frame->getTitlePlate(), nullptr);
    EXPECT_EQ(frame->getTitlePlate()->getFrameName(), c.plate);
    EXPECT_NE(zge::findByFrame(c.text, frame->getTitlePlate()), nullptr);
    EXPECT_FLOAT_EQ(frame->getTitlePlate()->getPositionY(), c.plateY);
    // Both sides are booleans: this picture must be found for kind 6 and must be absent for the
    // other seven.
    EXPECT_EQ(zge::findByFrame("entry_img_titleguang.png", frame.get()) != nullptr, c.kind == 6);
  }
  // Numbers outside 1 to 8 still give a frame with both bars, just without a title plate.
  for (int kind : {0, 9, -1}) {
    SCOPED_TRACE(kind);
    zge::RefPtr<TaskAndActivityDialogBase> frame(TaskAndActivityDialogBase::create(kind));
    ASSERT_NE(frame.get(), nullptr);
    EXPECT_EQ(frame->getTitlePlate(), nullptr);
    EXPECT_NE(frame->getGoldBar(), nullptr);
    EXPECT_NE(frame->getCouponBar(), nullptr);
  }
}

TEST_F(FrameTest, TheLiveCountHoldsWhileASecondFrameIsUp) {
  // isShow is static and outlives a test, so a frame left up by an earlier one would upset the
  // counts below.
  ASSERT_FALSE(TaskAndActivityDialogBase::isShow);
  TaskAndActivityDialogBase* list = TaskAndActivityDialogBase::create(TAA_ACTIVITY);
  EXPECT_TRUE(TaskAndActivityDialogBase::isShow) << "set between create and show";
  list->show();
  advance(0.2);
  // A draw opened from the list, then the list closes.
  TaskAndActivityDialogBase* draw = TaskAndActivityDialogBase::create(TAA_LOGIN_DRAW);
  draw->show();
  // The count is 1 after the list is created, 2 after the draw, 1 once the list is gone and 0 once
  // the draw is gone. A plain flag cleared by the closing list would read false too early.
  list->dismiss();
  advance(0.6);
  EXPECT_EQ(hosts(), 1);
  EXPECT_TRUE(TaskAndActivityDialogBase::isShow) << "the draw's frame is still up";
  EXPECT_EQ(TaskAndActivityDialogBase::isShow.count(), 1);
  draw->dismiss();
  advance(0.6);
  EXPECT_FALSE(TaskAndActivityDialogBase::isShow);
}

TEST_F(FrameTest, TheDelegateRunsOnceAfterTheWindowAppears) {
  zge::RefPtr<Delegate> d(new Delegate());
  // The object starts with the reference from new and the RefPtr adds its own. Dropping the first
  // leaves the RefPtr as the test's one owner.
  d->release();
  TaskAndActivityDialogBase* frame = TaskAndActivityDialogBase::create(TAA_TASK);
  frame->setAnimationDelegate(d.get(), callfuncN_selector(Delegate::onShown));
  EXPECT_EQ(d->calls, 0);
  frame->show();
  advance(0.5);
  EXPECT_EQ(d->calls, 1);
  EXPECT_EQ(d->frame, frame);
  EXPECT_EQ(effects("tankuangtanchu.mp3"), 1);

  // The sound count runs on from the first frame, so staying at 1 means this show added none.
  TaskAndActivityDialogBase* bare = TaskAndActivityDialogBase::create(TAA_ACTIVITY);
  bare->show();
  advance(0.5);
  EXPECT_EQ(effects("tankuangtanchu.mp3"), 1) << "no delegate, no sound";
}

TEST_F(FrameTest, TheStandardEntranceWalksItsSteps) {
  // Runs the entrance without and then with the light. The kind changes too, so the title's
  // starting height differs: 500 for the activity frame, 490 for the task frame.
  for (bool light : {false, true}) {
    SCOPED_TRACE(light);
    Content content;
    content.light = light;
    TaskAndActivityDialogBase* frame = TaskAndActivityDialogBase::create(light ? TAA_TASK : TAA_ACTIVITY);
    zge::Node* widget = zge::Node::create();
    frame->getPanel()->addChild(widget);
    content.widget = widget;
    // The frame is given the address of a local. The dismiss and the 0.6 s at the end of the pass
    // let the window close before content leaves scope.
    frame->useStandardEntrance(&content);
    frame->show();
    stepFrames(1);
    EXPECT_FALSE(frame->getCloseMenu()->isVisible());
    EXPECT_FALSE(frame->getTitlePlate()->isVisible());
    EXPECT_FALSE(frame->getGoldBar()->isVisible());
    EXPECT_FALSE(widget->isVisible());
    EXPECT_LT(frame->getPanel()->getPositionX(), 0) << "starts one window to the left";
    // About 0.45 s in, the title has come but the reveal has not; by about 0.75 s the reveal has
    // run once and the step stands at 4. Checking both moments pins the order, not just the end
    // state.
    advance(0.45);
    EXPECT_TRUE(frame->getTitlePlate()->isVisible());
    EXPECT_EQ(content.reveals, 0);
    advance(0.3);
    EXPECT_EQ(content.reveals, 1);
    EXPECT_EQ(frame->getEntranceStep(), 4);
    EXPECT_TRUE(frame->getCloseMenu()->isVisible());
    EXPECT_TRUE(frame->getGoldBar()->isVisible());
    EXPECT_TRUE(frame->getCouponBar()->isVisible());
    EXPECT_FLOAT_EQ(frame->getPanel()->getPositionX(), 568);
    EXPECT_FLOAT_EQ(frame->getPanel()->getScaleY(), 1.0f);
    EXPECT_EQ(frame->getLight() != nullptr, light);
    EXPECT_EQ(content.afterLight, light ? 1 : 0);
    advance(0.5);
    // 30 - 50 + 10 = -10, so the plate rests at 480 with the light and at 490 without.
    EXPECT_FLOAT_EQ(frame->getTitlePlate()->getPositionY(), (light ? 490 : 500) - 10) << "up 30, down 50, up 10";
    frame->dismiss();
    advance(0.6);
  }
}

TEST_F(FrameTest, BarsShowTheirUnitAndRefuseANegativeSum) {
  struct Case {
    int kind;
    int value;
    const char* text;
    const char* icon;
  };
  const Case cases[] = {{1, 1234567, "1,234,567金币", "taa_img_coin.png"},
                        {2, 0, "0礼券", "taa_img_xiaodian.png"},
                        {3, 999, "999积分", "entry_img_jifen.png"}};
  for (const Case& c : cases) {
    zge::RefPtr<CoinXiaoDianBar> bar(CoinXiaoDianBar::create(c.kind));
    // The label does not exist until the first setValue, so code that reads it must set a value
    // first.
    EXPECT_EQ(bar->getLabel(), nullptr);
    bar->setValue(c.value);
    EXPECT_EQ(bar->getLabel()->getString(), c.text);
    EXPECT_EQ(bar->getIcon()->getFrameName(), c.icon);
  }
  zge::RefPtr<CoinXiaoDianBar> bar(CoinXiaoDianBar::create(1));
  bar->setValue(100);
  // 100 - 101 is -1, so the whole change is refused: value and text both stay, with no clamping to
  // 0. The later 100 - 100 = 0 is accepted, which puts the limit just below zero.
  bar->addValue(-101);
  EXPECT_EQ(bar->getValue(), 100) << "a negative balance is not held";
  EXPECT_EQ(bar->getLabel()->getString(), "100金币");
  bar->addValue(-100);
  EXPECT_EQ(bar->getValue(), 0);
  EXPECT_EQ(bar->getLabel()->getString(), "0金币");
  bar->addValue(2500);
  EXPECT_EQ(bar->getLabel()->getString(), "2,500金币");
}

}  // namespace
