/*
 * Takes message boxes through their whole life: creation, showing inside a ModelDialog host, the
 * opening bounce, and closing by button, outside tap, Back or a direct dismiss. Since opening and
 * closing are animated, the tests advance time after each step before they look at the result. The
 * close callback and the outside-tap setting act through the host, so they are set after show.
 * Other tests check the label and divider layout and the form whose content the caller supplies,
 * mostly without showing the box.
 */
#include <gtest/gtest.h>

#include "dialog/DialogTestUtil.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "zv_dialog/ModelDialog.h"
#include "zv_dialog/UIMessageBox.h"

namespace {

using dlgtest::DialogTest;
using zge::Size;
using zge::Vec2;

struct Closer : zge::Ref {
  Closer() = default;
  int closes = 0;
  void onClose() { ++closes; }
};

// Stands in for a caller that supplies its own content: it remembers the layer it was handed and
// adds a child with a tag that can be looked up afterwards.
struct Filler : zge::Ref {
  Filler() = default;
  zge::Node* content = nullptr;
  void fill(zge::Node* layer) {
    content = layer;
    layer->addChild(zge::Node::create(), 0, 4242);
  }
};

class MessageBoxTest : public DialogTest {
 protected:
  // Finds the host by type rather than by tag and returns null once it has left the scene, which
  // is how the tests see that a box has closed.
  ModelDialog* host() {
    for (zge::Node* c : scene->getChildren())
      if (auto* d = dynamic_cast<ModelDialog*>(c)) return d;
    return nullptr;
  }
};

TEST_F(MessageBoxTest, ShowPutsTheBoxInOneHostAtTheTop) {
  UIMessageBox* box = UIMessageBox::create("第一行", "第二行", false);
  box->show();
  // Showing a box that is already up must not add a second host, hence the single child expected
  // below.
  box->show();
  ModelDialog* d = host();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(scene->getChildrenCount(), 1u);
  EXPECT_EQ(d->getTag(), 99999);
  EXPECT_EQ(d->getZOrder(), 99999);
  EXPECT_EQ(d->getTouchPriority(), -1024);
  EXPECT_EQ(box->getParent(), d);
  EXPECT_EQ(d->getTouchNode(), box->getPanel());
}

TEST_F(MessageBoxTest, OpensFromHalfScaleWithABounce) {
  UIMessageBox* box = UIMessageBox::create("a", "b", false);
  // The panel stays hidden at half scale until show, so it cannot appear before the animation
  // starts.
  EXPECT_FALSE(box->getPanel()->isVisible());
  EXPECT_FLOAT_EQ(box->getPanel()->getScale(), 0.5f);
  box->show();
  stepFrames(1);
  EXPECT_TRUE(box->getPanel()->isVisible());
  advance(0.25);
  // Partway through, the panel has grown past its final size; it then settles back to exactly 1.
  EXPECT_GT(box->getPanel()->getScale(), 1.1f);
  advance(0.3);
  EXPECT_FLOAT_EQ(box->getPanel()->getScale(), 1.0f);
}

TEST_F(MessageBoxTest, CloseCallbackBeforeShowHasNoHostAndNoEffect) {
  zge::RefPtr<Closer> early(new Closer());
  early->release();
  zge::RefPtr<Closer> late(new Closer());
  late->release();
  UIMessageBox* box = UIMessageBox::create("a", "b", false);
  // There is no host yet to take the callback, so it is dropped and not kept for later.
  box->setCloseCallBack(early.get(), callfunc_selector(Closer::onClose));
  box->show();
  box->setCloseCallBack(late.get(), callfunc_selector(Closer::onClose));
  advance(0.5);
  box->dismiss();
  advance(0.5);
  EXPECT_EQ(early->closes, 0);
  EXPECT_EQ(late->closes, 1);
  EXPECT_EQ(host(), nullptr);
}

TEST_F(MessageBoxTest, OkButtonPlaysTheButtonSoundAndClosesAfterTheAnimation) {
  zge::RefPtr<Closer> closer(new Closer());
  closer->release();
  UIMessageBox* box = UIMessageBox::create("a", "b", false);
  box->show();
  box->setCloseCallBack(closer.get(), callfunc_selector(Closer::onClose));
  advance(0.5);
  tap(centreOf(box->getOkItem()));
  EXPECT_EQ(buttonSounds(), 1);
  // The tap only starts the closing animation; the host stays up until that has finished.
  EXPECT_NE(host(), nullptr);
  tap(centreOf(box->getOkItem()));  // during the animation
  advance(0.5);
  EXPECT_EQ(host(), nullptr);
  EXPECT_EQ(closer->closes, 1);
}

TEST_F(MessageBoxTest, CloseButtonAndOutsideTapClose) {
  UIMessageBox* box = UIMessageBox::create("a", "b", false);
  box->show();
  advance(0.5);
  tap(centreOf(box->getCloseItem()));
  advance(0.5);
  EXPECT_EQ(host(), nullptr);

  UIMessageBox* second = UIMessageBox::create("a", "b", false);
  second->show();
  advance(0.5);
  tap(outside());
  // The count covers both boxes, so 1 also shows that the close button did not play this sound.
  EXPECT_EQ(closeSounds(), 1);
  advance(0.5);
  EXPECT_EQ(host(), nullptr);
}

TEST_F(MessageBoxTest, BackWithABoxUpClosesItAndRunsTheCallbackOnce) {
  zge::RefPtr<Closer> closer(new Closer());
  closer->release();
  UIMessageBox* box = UIMessageBox::create("a", "", true);
  box->show();
  box->setCloseCallBack(closer.get(), callfunc_selector(Closer::onClose));
  advance(0.5);
  back();
  // The second Back arrives while the box is already closing and must not run the callback again.
  back();
  advance(0.5);
  EXPECT_EQ(host(), nullptr);
  EXPECT_EQ(closer->closes, 1);
}

TEST_F(MessageBoxTest, OtherArrayCantDismissIsPassedToTheHost) {
  UIMessageBox* box = UIMessageBox::create("a", "b", false);
  box->show();
  // Set on the box, but the host is what handles outside taps, so the box has to pass the setting
  // on.
  box->setOtherArrayCantDismiss(true);
  advance(0.5);
  tap(outside());
  advance(0.5);
  EXPECT_NE(host(), nullptr);
}

TEST_F(MessageBoxTest, OneLineModeHidesDividerOkAndServiceIcon) {
  UIMessageBox* box = UIMessageBox::create("只有一行", "", true);
  EXPECT_FALSE(box->getDivider()->isVisible());
  EXPECT_FALSE(box->getOkItem()->isVisible());
  EXPECT_FALSE(box->getServiceIcon()->isVisible());
  ASSERT_NE(box->getFirstLabel(), nullptr);
  EXPECT_EQ(box->getSecondLabel(), nullptr);
  EXPECT_FLOAT_EQ(box->getFirstLabel()->getFontSize(), 22);
  zge::Rect r = box->getFirstLabel()->getBoundingBox();
  // The content is 465 x 290, so the text is centred at 232.5 across and 145 - 20 = 125 up, 20
  // below the middle.
  EXPECT_NEAR(r.getMidX(), 465 / 2.0f, 1e-3);
  EXPECT_NEAR(r.getMidY(), 290 / 2.0f - 20, 1e-3);
}

TEST_F(MessageBoxTest, TwoTextsSitAboveAndBelowTheDivider) {
  UIMessageBox* box = UIMessageBox::create("上面", "下面", false);
  zge::Sprite* divider = box->getDivider();
  zge::Size ds = divider->getContentSize();
  zge::Rect first = box->getFirstLabel()->getBoundingBox();
  zge::Rect second = box->getSecondLabel()->getBoundingBox();
  // The labels are measured in the divider's own coordinates. The first one's bottom edge is 5
  // above the divider's bottom, and the second one's top edge is 5 below the divider's top.
  // Margins of 10 on both sides give the width of ds.width - 20.
  EXPECT_NEAR(first.getMinX(), 10, 1e-3);
  EXPECT_NEAR(first.getMinY(), 5, 1e-3);
  EXPECT_NEAR(second.getMinX(), 10, 1e-3);
  EXPECT_NEAR(second.getMaxY(), ds.height - 5, 1e-3);
  EXPECT_FLOAT_EQ(box->getFirstLabel()->getDimensions().width, ds.width - 20);
  // The divider's right-middle sits 15 left of and 25 above the content's right-middle.
  zge::Rect d = divider->getBoundingBox();
  // From the content's right middle at (465, 145) this gives a right edge at 450 and a middle at
  // 170.
  EXPECT_NEAR(d.getMaxX(), 465 - 15, 1e-3);
  EXPECT_NEAR(d.getMidY(), 145 + 25, 1e-3);
}

TEST_F(MessageBoxTest, EmptySecondTextPutsTheFirstOneLower) {
  UIMessageBox* box = UIMessageBox::create("上面", "", false);
  // With no second text below it, the first label drops to -20 instead of standing above the
  // divider.
  EXPECT_FLOAT_EQ(box->getFirstLabel()->getPositionY(), -20);
}

TEST_F(MessageBoxTest, SetStringAndSetColorReachTheLabels) {
  UIMessageBox* box = UIMessageBox::create("a", "b", false);
  box->setString("c", "d");
  EXPECT_EQ(box->getFirstLabel()->getString(), "c");
  EXPECT_EQ(box->getSecondLabel()->getString(), "d");
  box->setColor(zge::Color3B(1, 2, 3));
  EXPECT_EQ(box->getFirstLabel()->getColor(), zge::Color3B(1, 2, 3));
  UIMessageBox* one = UIMessageBox::create("a", "", true);
  one->setString("e", "f");  // no second label: nothing breaks
  EXPECT_EQ(one->getFirstLabel()->getString(), "e");
}

TEST_F(MessageBoxTest, EmptyFormIsFilledByTheCaller) {
  zge::RefPtr<Filler> filler(new Filler());
  filler->release();
  // The flag decides on the service icon: false creates one, true leaves the getter returning
  // null.
  UIMessageBox* box = UIMessageBox::create(false, Size(543, 350));
  EXPECT_EQ(box->getPanel()->getContentSize(), Size(543, 350));
  EXPECT_NE(box->getServiceIcon(), nullptr);
  box->show(filler.get(), callfuncN_selector(Filler::fill));
  // Read with no frame stepped in between, so show must call the filler before it returns.
  EXPECT_EQ(filler->content, box->getContentLayer());
  EXPECT_NE(box->getContentLayer()->getChildByTag(4242), nullptr);
  UIMessageBox* bare = UIMessageBox::create(true, Size(300, 200));
  EXPECT_EQ(bare->getServiceIcon(), nullptr);
}

// Several boxes can be up at once, so a count is kept and read as a yes or no. Closing b takes it
// from 2 to 1, which still reads as shown, and only closing a brings it to 0. The first check
// relies on earlier tests having left no box behind.
TEST_F(MessageBoxTest, IsShowedCountsLiveBoxes) {
  EXPECT_FALSE(UIMessageBox::isShowed);
  UIMessageBox* a = UIMessageBox::create("a", "b", false);
  UIMessageBox* b = UIMessageBox::create("a", "b", false);
  a->show();
  b->show();
  EXPECT_EQ(UIMessageBox::isShowed.count(), 2);
  b->dismiss();
  advance(0.5);
  EXPECT_EQ(UIMessageBox::isShowed.count(), 1);
  EXPECT_TRUE(UIMessageBox::isShowed);
  a->dismiss();
  advance(0.5);
  EXPECT_FALSE(UIMessageBox::isShowed);
}

TEST_F(MessageBoxTest, ContentMenusAreLiftedAboveTheHost) {
  UIMessageBox* box = UIMessageBox::create("a", "b", false);
  box->show();
  stepFrames(1);
  zge::Node* menu = box->getOkItem()->getParent();
  // The dispatcher finds handlers by their touch delegate, so the node pointer has to be cast to
  // that side of the menu first.
  auto* h = zge::Director::getInstance()->getTouchDispatcher()->findHandler(dynamic_cast<zge::TouchDelegate*>(menu));
  ASSERT_NE(h, nullptr);
  // A lower number is served earlier. The menu's usual -128 less 1025 is -1153, which is ahead of
  // the host's -1024, so the buttons get a touch before the host can take it.
  EXPECT_EQ(h->getPriority(), -128 - 1025);
}

}  // namespace
