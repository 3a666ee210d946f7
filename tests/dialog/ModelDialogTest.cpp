/*
 * Drives ModelDialog through simulated frames, taps and Back presses, and checks how it claims
 * touches, closes and gives its effects back. A dialog being shown takes a touch priority below
 * those already up, and the handlers inside it are shifted by an offset, so the content of the
 * topmost dialog is served first; a lower number means earlier. The shift is applied on a frame
 * step, so the tests step a frame after show() or addChild() before they rely on it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "dialog/DialogTestUtil.h"
#include "platform/engine/Log.h"
#include "zv_dialog/ModelDialog.h"

namespace {

using dlgtest::DialogTest;
using dlgtest::Probe;
using zge::Size;
using zge::Vec2;

struct Closer : zge::Ref {
  Closer() = default;
  int closes = 0;
  void onClose() { ++closes; }
};

int priorityOf(zge::TouchDelegate* d) {
  zge::TouchHandler* h = zge::Director::getInstance()->getTouchDispatcher()->findHandler(d);
  // A delegate without a handler reads as 12345, which fails the equality and less-than checks
  // below instead of passing for a real priority.
  return h ? h->getPriority() : 12345;
}

class ModelDialogTest : public DialogTest {
 protected:
  // A dialog with a 300 x 200 panel in the window centre and a touchable content layer on it.
  ModelDialog* makeDialog(Probe** content = nullptr, int priority = -1024) {
    ModelDialog* d = ModelDialog::create(priority);
    zge::Node* panel = zge::Node::create();
    panel->setContentSize(Size(300, 200));
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Centred by its anchor, the panel covers x 418 to 718 and y 220 to 420, so inside() hits its
    // middle.
    panel->setPosition(568, 320);
    d->addChild(panel);
    d->setTouchNode(panel);
    if (content) {
      *content = Probe::make(-128);
      panel->addChild(*content);
    }
    return d;
  }
  static Vec2 inside() { return Vec2(568, 320); }
};

TEST_F(ModelDialogTest, NestedDialogsStackBelowEachOtherAndTheTopContentIsServedFirst) {
  Probe *c1 = nullptr, *c2 = nullptr;
  ModelDialog* d1 = makeDialog(&c1);
  d1->show(99999);
  stepFrames(1);
  EXPECT_EQ(d1->getTouchPriority(), -1024);
  // The dialog's -1024 gives an offset of -1025, so content at -128 lands at -1153. The second
  // dialog stacks to -2048 with offset -2049, and its content lands at -2177, ahead of the first.
  EXPECT_EQ(priorityOf(c1), -128 - 1025);

  ModelDialog* d2 = makeDialog(&c2);
  zge::RefPtr<Probe> keep(c2);  // read after its dialog has gone
  d2->show(99999);
  stepFrames(1);
  EXPECT_EQ(d2->getTouchPriority(), -2048);
  EXPECT_EQ(priorityOf(c2), -128 - 2049);

  tap(inside());
  EXPECT_EQ(c2->began, 1);
  EXPECT_EQ(c1->began, 0);

  d2->dismiss();
  stepFrames(1);
  tap(inside());
  EXPECT_EQ(c1->began, 1);
  EXPECT_EQ(c2->began, 1);
}

TEST_F(ModelDialogTest, ButtonAddedToARunningDialogAnswersFromTheNextFrame) {
  ModelDialog* d = makeDialog();
  d->show(99999);
  stepFrames(1);
  Probe* late = Probe::make(-128);
  d->addChild(late);
  tap(inside());
  EXPECT_EQ(late->began, 0) << "still below the dialog in this frame";
  stepFrames(1);
  tap(inside());
  EXPECT_EQ(late->began, 1);
  EXPECT_LT(priorityOf(late), d->getTouchPriority());
}

TEST_F(ModelDialogTest, AddingAChildTakesTheLiftOffFirstSoNothingIsLiftedTwice) {
  Probe* c = nullptr;
  ModelDialog* d = makeDialog(&c);
  d->show(99999);
  stepFrames(1);
  ASSERT_EQ(priorityOf(c), -1153);
  // addChild() puts the handlers back to their own priorities and zeroes the offset; the next
  // frames lift them again. Were the old lift left on, c would end at -1153 - 1025 = -2178.
  d->addChild(zge::Node::create());
  EXPECT_EQ(d->getPriorityOffset(), 0);
  stepFrames(2);
  EXPECT_EQ(priorityOf(c), -1153);
}

TEST_F(ModelDialogTest, TapOutsideClosesOnceWithSoundAndAnimation) {
  zge::RefPtr<Closer> closer(new Closer());
  // new leaves one reference and RefPtr adds its own, so this release makes closer the sole owner.
  closer->release();
  ModelDialog* d = makeDialog();
  d->setCloseCallBack(closer.get(), callfunc_selector(Closer::onClose));
  d->show(99999);
  stepFrames(1);
  zge::Node* panel = d->getTouchNode();

  tap(outside());
  EXPECT_EQ(closeSounds(), 1);
  stepFrames(3);
  // Further taps must neither restart the closing nor sound again, and the callback waits for the
  // animation to end.
  tap(outside());  // during the closing animation
  tap(outside());
  EXPECT_EQ(closeSounds(), 1);
  EXPECT_EQ(closer->closes, 0);
  EXPECT_GT(panel->getScale(), 1.0f);

  advance(0.5);
  EXPECT_EQ(closer->closes, 1);
  EXPECT_EQ(scene->getChildByTag(99999), nullptr);
  tap(outside());
  EXPECT_EQ(closer->closes, 1);
}

TEST_F(ModelDialogTest, TapThatBeginsInsideAndEndsOutsideDoesNotClose) {
  ModelDialog* d = makeDialog();
  d->show(99999);
  stepFrames(1);
  // Closing needs a touch that also starts outside, so a drag off the panel leaves the dialog up.
  down(inside());
  move(outside());
  up(outside());
  advance(1);
  EXPECT_EQ(scene->getChildByTag(99999), d);
  EXPECT_EQ(closeSounds(), 0);
  // And one inside never closes it.
  tap(inside());
  advance(1);
  EXPECT_EQ(scene->getChildByTag(99999), d);
}

TEST_F(ModelDialogTest, CanDismissFalseKeepsTheDialogAgainstTapsBackAndCode) {
  zge::RefPtr<Closer> closer(new Closer());
  closer->release();
  ModelDialog* d = makeDialog();
  d->setCloseCallBack(closer.get(), callfunc_selector(Closer::onClose));
  d->canDismiss(false);
  d->show(99999);
  stepFrames(1);
  tap(outside());
  back();
  // dismiss() from code obeys the same switch as taps and Back, so dismissal must be allowed again
  // first.
  d->dismiss();
  advance(1);
  EXPECT_EQ(scene->getChildByTag(99999), d);
  EXPECT_EQ(closer->closes, 0);
  EXPECT_EQ(closeSounds(), 0);

  d->canDismiss(true);
  back();
  EXPECT_EQ(closer->closes, 1);
  EXPECT_EQ(closeSounds(), 0) << "Back closes without a sound";
  EXPECT_EQ(scene->getChildByTag(99999), nullptr);
}

TEST_F(ModelDialogTest, OtherArrayCantDismissIgnoresOutsideTapsButNotBack) {
  ModelDialog* d = makeDialog();
  d->setOtherArrayCantDismiss(true);
  d->show(99999);
  stepFrames(1);
  tap(outside());
  advance(1);
  EXPECT_EQ(scene->getChildByTag(99999), d);
  back();
  EXPECT_EQ(scene->getChildByTag(99999), nullptr);
}

TEST_F(ModelDialogTest, WithoutTouchNodeTheCentreRectangleCountsAsInsideAndClosingIsImmediate) {
  ModelDialog* d = ModelDialog::create(-1024);
  d->show(99999);
  stepFrames(1);
  // Half of 544 x 370 is 272 x 185: offsets of 270 and 180 fall within it, while 280 in the second
  // tap falls outside. With no panel to animate, the dialog is gone right after that tap.
  tap(Vec2(568 - 270, 320 + 180));  // just inside the 544 x 370 rectangle
  EXPECT_EQ(scene->getChildByTag(99999), d);
  tap(Vec2(568 - 280, 320));
  EXPECT_EQ(closeSounds(), 1);
  EXPECT_EQ(scene->getChildByTag(99999), nullptr);
}

TEST_F(ModelDialogTest, MusicComesBackOnlyAfterBothDialogsAreGone) {
  const int before = ModelDialog::s_diglogCount;
  ModelDialog* d1 = makeDialog();
  d1->show(99999);
  ModelDialog* d2 = makeDialog();
  d2->show(99999);
  stepFrames(1);
  EXPECT_EQ(ModelDialog::s_diglogCount, before + 2);
  EXPECT_FLOAT_EQ(volume(), 0.15f);

  d2->dismiss();
  stepFrames(1);
  EXPECT_EQ(ModelDialog::s_diglogCount, before + 1);
  EXPECT_FLOAT_EQ(volume(), 0.15f);

  // Count and volume change when the object is destroyed, not when dismiss() runs; the frame step
  // is what lets the destruction happen.
  d1->dismiss();
  EXPECT_FLOAT_EQ(volume(), 0.15f) << "not destroyed before the frame ends";
  stepFrames(1);
  EXPECT_EQ(ModelDialog::s_diglogCount, before);
  EXPECT_FLOAT_EQ(volume(), 1.0f);
}

TEST_F(ModelDialogTest, PrioritiesSaturateAtTheLowestValue) {
  Probe* c = nullptr;
  ModelDialog* low = makeDialog(&c, INT_MIN + 10);
  low->show(99999);
  stepFrames(1);
  EXPECT_EQ(low->getTouchPriority(), INT_MIN + 10);
  // The offset is still one below the priority, but -128 added to INT_MIN + 9 would overflow and
  // is clamped to INT_MIN.
  EXPECT_EQ(low->getPriorityOffset(), INT_MIN + 9);
  EXPECT_EQ(priorityOf(c), INT_MIN) << "lifted to the floor, not wrapped to the top";

  Probe* c2 = nullptr;
  ModelDialog* over = makeDialog(&c2);
  over->show(99999);
  stepFrames(1);
  EXPECT_EQ(over->getTouchPriority(), INT_MIN);
  EXPECT_EQ(over->getPriorityOffset(), INT_MIN);
  EXPECT_EQ(priorityOf(c2), INT_MIN);
  // Both contents now share INT_MIN, so their order is left open; the tap must still reach just
  // one of them.
  tap(inside());
  EXPECT_EQ(c2->began + c->began, 1);
}

TEST_F(ModelDialogTest, ShowTwiceJoinsTheSceneOnce) {
  ModelDialog* d = makeDialog();
  d->show(99999);
  // Stacking the dialog on itself would move it to -2048.
  d->show(99999);
  EXPECT_EQ(d->getTouchPriority(), -1024);
  EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(ModelDialogTest, TraverseReportsAMissingContainer) {
  ModelDialog* d = makeDialog();
  ModelDialog::traverseTouchHandler(d, nullptr);
  EXPECT_TRUE(zge::Log::contains("touchHandler container not be NULL."));
  EXPECT_TRUE(zge::Log::contains("zv_dialog/ModelDialog"));
}

TEST_F(ModelDialogTest, TraverseGoesDepthFirstChildrenBeforeTheirParent) {
  ModelDialog* d = ModelDialog::create(-1024);
  Probe* outer = Probe::make(-10);
  Probe* inner = Probe::make(-20);
  outer->addChild(inner);
  d->addChild(outer);
  d->show(99999);
  std::vector<zge::TouchHandler*> hs;
  ModelDialog::traverseTouchHandler(d, &hs);
  ASSERT_EQ(hs.size(), 2u);
  EXPECT_EQ(hs[0]->getDelegate(), inner);
  EXPECT_EQ(hs[1]->getDelegate(), outer);
}

}  // namespace
