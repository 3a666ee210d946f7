/*
 * Drives ImageButton and ImageMenu with synthetic touches and checks the button state, the visible
 * picture and the number of clicks that reach the target. The fixture puts one button under a
 * holder node in the scene, so a test can move or hide the parent without touching the button
 * itself. Counter is the click target: it records the sender and, when a flag is set, changes the
 * button from inside the callback. The expected hits and misses follow from the button's
 * rectangle, which is worked out in SetUp.
 */
#include <gtest/gtest.h>

#include "platform/engine/Director.h"
#include "widgets/WidgetFixture.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/ImageButton.h"
#include "zv_myclass/SmallWidgets.h"

using zge::TouchPhase;

namespace {

// Click target shared by the tests. make() returns an autoreleased object, so whoever needs it
// beyond the next pool drain has to retain it, as the fixture does.
class Counter : public zge::Ref {
 public:
  static Counter* make() {
    auto* c = new Counter();
    c->autorelease();
    return c;
  }
  // The sender is cast without a check, so the two flags may be set only when the sender is an
  // ImageButton. They act while the button is still in the middle of handling the end of the
  // touch.
  void onClick(zge::Ref* sender) {
    ++clicks;
    last = sender;
    if (disableOnClick) static_cast<ImageButton*>(sender)->setDisabled(true);
    if (removeOnClick) static_cast<ImageButton*>(sender)->removeFromParent();
  }
  int clicks = 0;
  zge::Ref* last = nullptr;
  bool disableOnClick = false;
  bool removeOnClick = false;
};

class ImageButtonTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    counter = Counter::make();
    // This reference keeps the counter alive while frames are stepped; TearDown gives it back.
    counter->retain();
    holder = zge::Node::create();
    scene()->addChild(holder);
    button = ImageButton::create("w_btn_n.png", "w_btn_p.png", counter, menu_selector(Counter::onClick));
    // A fatal failure here makes gtest skip the test body, so the tests can use the button without
    // checking it again.
    ASSERT_NE(button, nullptr);
    button->setPosition(300, 200);  // 100 x 40 centred: x 250..350, y 180..220
    holder->addChild(button);
  }
  void TearDown() override {
    counter->release();
    WidgetTest::TearDown();
  }
  Counter* counter = nullptr;
  zge::Node* holder = nullptr;
  ImageButton* button = nullptr;
};

}  // namespace

// Only two frame names are given, so the disabled picture reuses the normal frame with another
// grey effect. The pressed picture differs by both its effect and a 5 % enlargement.
TEST_F(ImageButtonTest, PicturesAndDefaults) {
  EXPECT_EQ(button->getButtonState(), ImageButton::kStateNormal);
  EXPECT_EQ(button->getContentSize(), zge::Size(100, 40));
  EXPECT_EQ(button->getNormalImage()->getGray(), 0);
  EXPECT_EQ(button->getPressedImage()->getGray(), 2);
  EXPECT_FLOAT_EQ(button->getPressedImage()->getScale(), 1.05f);
  EXPECT_EQ(button->getDisabledImage()->getGray(), 1);
  EXPECT_EQ(button->getDisabledImage()->getFrameName(), "w_btn_n.png");
  EXPECT_TRUE(button->getNormalImage()->isVisible());
  EXPECT_FALSE(button->getPressedImage()->isVisible());
  auto* h = zge::Director::getInstance()->getTouchDispatcher()->findHandler(button);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->getPriority(), 1);
  EXPECT_TRUE(h->isSwallowsTouches());
}

TEST_F(ImageButtonTest, TapFiresWithTheButtonAsSender) {
  touch(TouchPhase::Began, 300, 200);
  EXPECT_EQ(button->getButtonState(), ImageButton::kStatePressed);
  EXPECT_TRUE(button->getPressedImage()->isVisible());
  touch(TouchPhase::Ended, 300, 200);
  EXPECT_EQ(counter->clicks, 1);
  EXPECT_EQ(counter->last, button);
  EXPECT_EQ(button->getButtonState(), ImageButton::kStateNormal);
}

TEST_F(ImageButtonTest, TouchOutsideIsNotClaimed) {
  // The point lies left of x 250 and below y 180, so the touch misses on both axes.
  tap(100, 100);
  EXPECT_EQ(counter->clicks, 0);
  EXPECT_EQ(button->getButtonState(), ImageButton::kStateNormal);
}

TEST_F(ImageButtonTest, LeavingAndEndingOutsideDoesNotFire) {
  touch(TouchPhase::Began, 300, 200);
  // x 500 is past the right edge at 350. The pressed look goes at once, not when the finger lifts.
  touch(TouchPhase::Moved, 500, 200);
  EXPECT_EQ(button->getButtonState(), ImageButton::kStateNormal);
  touch(TouchPhase::Ended, 500, 200);
  EXPECT_EQ(counter->clicks, 0);
}

// A finger that slides off merely suspends the press: coming back inside resumes it, and the
// release then fires.
TEST_F(ImageButtonTest, OutAndBackInFires) {
  touch(TouchPhase::Began, 300, 200);
  touch(TouchPhase::Moved, 500, 200);
  touch(TouchPhase::Moved, 310, 205);
  EXPECT_EQ(button->getButtonState(), ImageButton::kStatePressed);
  touch(TouchPhase::Ended, 310, 205);
  EXPECT_EQ(counter->clicks, 1);
}

TEST_F(ImageButtonTest, ScrolledUnderTheFingerDoesNotFire) {
  touch(TouchPhase::Began, 300, 200);
  holder->setPosition(0, 30);  // the list scrolled
  // With the holder 30 higher the button covers y 210..250, so (300, 220) is still on it. The
  // press is therefore dropped because the button moved, not because the finger left it.
  touch(TouchPhase::Moved, 300, 220);
  EXPECT_EQ(button->getButtonState(), ImageButton::kStateNormal);
  // Back where it was, finger on it: the press is gone for good.
  holder->setPosition(0, 0);
  touch(TouchPhase::Moved, 300, 200);
  touch(TouchPhase::Ended, 300, 200);
  EXPECT_EQ(counter->clicks, 0);
}

// setEnable(false) stops the clicks but keeps the normal state and picture, unlike
// setDisabled(true), which also switches to the grey one.
TEST_F(ImageButtonTest, SetEnableFalseIgnoresTouchesButLooksNormal) {
  button->setEnable(false);
  tap(300, 200);
  EXPECT_EQ(counter->clicks, 0);
  EXPECT_EQ(button->getButtonState(), ImageButton::kStateNormal);
  EXPECT_TRUE(button->getNormalImage()->isVisible());
  button->setEnable(true);
  tap(300, 200);
  EXPECT_EQ(counter->clicks, 1);
}

TEST_F(ImageButtonTest, SetDisabledTurnsGreyAndBack) {
  button->setDisabled(true);
  EXPECT_EQ(button->getButtonState(), ImageButton::kStateDisabled);
  EXPECT_TRUE(button->getDisabledImage()->isVisible());
  EXPECT_FALSE(button->getNormalImage()->isVisible());
  tap(300, 200);
  EXPECT_EQ(counter->clicks, 0);
  button->setDisabled(false);
  EXPECT_EQ(button->getButtonState(), ImageButton::kStateNormal);
}

// The selector runs during the end of the touch, so the button must not put itself back to the
// normal state after the call, or the disabled state set inside it would be lost.
TEST_F(ImageButtonTest, SelectorThatDisablesKeepsTheGreyPicture) {
  counter->disableOnClick = true;
  tap(300, 200);
  EXPECT_EQ(counter->clicks, 1);
  EXPECT_EQ(button->getButtonState(), ImageButton::kStateDisabled);
  EXPECT_TRUE(button->getDisabledImage()->isVisible());
}

// The selector takes the button out of the scene while its own touch is being handled. Stepping
// frames afterwards lets the pool drain, and the second tap on the same spot must reach nothing.
TEST_F(ImageButtonTest, SelectorThatRemovesTheButtonIsSafe) {
  counter->removeOnClick = true;
  tap(300, 200);
  EXPECT_EQ(counter->clicks, 1);
  stepFrames(2);
  tap(300, 200);
  EXPECT_EQ(counter->clicks, 1);
}

TEST_F(ImageButtonTest, InvisibleAncestorRefusesTouches) {
  // The button's own visible flag stays set, so the refusal has to come from looking at its
  // parents.
  holder->setVisible(false);
  tap(300, 200);
  EXPECT_EQ(counter->clicks, 0);
}

TEST_F(ImageButtonTest, CancelClearsThePress) {
  touch(TouchPhase::Began, 300, 200);
  // The point is still inside the button, so the phase alone decides that nothing fires.
  touch(TouchPhase::Cancelled, 300, 200);
  EXPECT_EQ(button->getButtonState(), ImageButton::kStateNormal);
  EXPECT_EQ(counter->clicks, 0);
}

TEST_F(ImageButtonTest, TouchRectAndDisplayFrame) {
  // The rectangle is measured from the button's centre: at (300, 200) it covers x 290..310 and y
  // 190..210. That leaves out 340 and takes in (305, 205).
  button->setTouchRect(zge::Rect(-10, -10, 20, 20));
  tap(340, 200);  // on the picture, outside the new rectangle
  EXPECT_EQ(counter->clicks, 0);
  tap(305, 205);
  EXPECT_EQ(counter->clicks, 1);
  // New frames replace the normal and disabled pictures and resize the button to 60 x 30, but a
  // touch rectangle set by hand stays as it was.
  button->setDisplayFrame("w_other.png", "w_btn_p.png");
  EXPECT_EQ(button->getNormalImage()->getFrameName(), "w_other.png");
  EXPECT_EQ(button->getDisabledImage()->getFrameName(), "w_other.png");
  EXPECT_EQ(button->getContentSize(), zge::Size(60, 30));
  EXPECT_EQ(button->getTouchRect().size, zge::Size(20, 20));
}

// Both buttons cover the same place. Priority -20 is asked before the default 1, and the front
// button swallows the touch, so the one behind never sees it.
TEST_F(ImageButtonTest, LowerPriorityButtonWinsTheTouch) {
  auto* other = Counter::make();
  ImageButton* front =
      ImageButton::create("w_btn_n.png", "w_btn_p.png", other, menu_selector(Counter::onClick), -20);
  front->setPosition(300, 200);
  scene()->addChild(front);
  tap(300, 200);
  EXPECT_EQ(other->clicks, 1);
  EXPECT_EQ(counter->clicks, 0);
}

TEST_F(ImageButtonTest, ImageMenuPlacesButtonsAndSharesTheTouchRect) {
  ImageMenu* menu = ImageMenu::create();
  auto* c2 = Counter::make();
  ImageButton* b[3];
  for (auto& x : b) {
    x = ImageButton::create("w_btn_n.png", "w_btn_p.png", c2, menu_selector(Counter::onClick));
    menu->addImageButton(x);
  }
  // The row is centred on the menu's origin: three buttons 120 apart land at -120, 0 and 120.
  menu->alignItemsHorizontallyWithPadding(120);
  EXPECT_FLOAT_EQ(b[0]->getPositionX(), -120);
  EXPECT_FLOAT_EQ(b[1]->getPositionX(), 0);
  EXPECT_FLOAT_EQ(b[2]->getPositionX(), 120);
  menu->setChildTouchRect(zge::Rect(-5, -5, 10, 10));
  EXPECT_EQ(b[2]->getTouchRect().size, zge::Size(10, 10));
  menu->setPosition(600, 400);
  scene()->addChild(menu);
  // 600 + 120 = 720 is the centre of b[2], well inside its 10 x 10 touch rectangle.
  tap(720, 400);
  EXPECT_EQ(c2->clicks, 1);
  // Turning touches off takes the buttons out of the dispatcher altogether, which is why the
  // handler lookup gives null afterwards.
  menu->setTouchEnabled(false);
  tap(720, 400);
  EXPECT_EQ(c2->clicks, 1);
  EXPECT_EQ(zge::Director::getInstance()->getTouchDispatcher()->findHandler(b[0]), nullptr);
}

// A button that its selector removes must leave the row: the row keeps no pointer to it.
TEST_F(ImageButtonTest, ImageMenuForgetsAButtonRemovedFromIt) {
  ImageMenu* menu = ImageMenu::create();
  auto* c2 = Counter::make();
  c2->removeOnClick = true;
  ImageButton* b[3];
  for (auto& x : b) {
    x = ImageButton::create("w_btn_n.png", "w_btn_p.png", c2, menu_selector(Counter::onClick));
    menu->addImageButton(x);
  }
  menu->alignItemsHorizontallyWithPadding(120);
  menu->setPosition(600, 400);
  scene()->addChild(menu);
  tap(720, 400);  // b[2] removes itself
  EXPECT_EQ(c2->clicks, 1);
  stepFrames(2);  // the pool lets it go
  ASSERT_EQ(menu->getButtons().size(), 2u);
  // The remaining buttons keep their order when the last one leaves.
  EXPECT_EQ(menu->getButtons()[0], b[0]);
  EXPECT_EQ(menu->getButtons()[1], b[1]);
  b[0]->removeFromParentAndCleanup(false);  // any way out of the row counts
  menu->removeAllChildren();
  EXPECT_TRUE(menu->getButtons().empty());
  // Re-laying out and re-entering touch no freed button.
  menu->alignItemsHorizontallyWithPadding(50);
  // Leaving the scene drops the parent's reference, so the menu is held until it has been added
  // again.
  menu->retain();
  menu->removeFromParentAndCleanup(false);
  scene()->addChild(menu);
  menu->release();
  menu->setTouchEnabled(false);
}
