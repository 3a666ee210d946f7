// The auto-play overlay as the player uses it: drag the handle right to leave, or let go.
#include "table/TrusteeLayer.h"

#include "ExtrasFixture.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"

namespace extras {
namespace {

// Drags the auto-play overlay's handle with simulated touches and checks three results: where the
// container sits, whether a drag is running, and how many leave events were sent. LeaveCounter
// listens for the event, and the layer beneath counts touches that get through. Each test starts
// from grip, the handle's centre at rest, and moves in absolute screen coordinates.
class TrusteeTest : public ExtrasTest {
 protected:
  void SetUp() override {
    ExtrasTest::SetUp();
    layer = TrusteeLayer::intWith();
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer, 5);
    layer->setVisible(true);
    layer->resert();
    stepFrames(1);
    grip = zge::worldCenter(layer->getHandle());
    // The tests drag to x 200 and beyond, which is a move to the right only if the handle rests
    // left of that.
    ASSERT_LT(grip.x, 200.0f) << "the handle starts left of the release point";
  }
  zge::Vec2 containerAt() const { return layer->getContainer()->getPosition(); }
  TrusteeLayer* layer = nullptr;
  LeaveCounter leaves;
  zge::Vec2 grip;
};

TEST_F(TrusteeTest, ReleaseAt200SnapsBack) {
  zge::touchDown(grip);
  EXPECT_FLOAT_EQ(layer->getHandle()->getScale(), 1.2f);
  zge::touchMove(zge::Vec2(150, grip.y));
  zge::touchMove(zge::Vec2(200, grip.y));
  // The offset is the distance from the grab point, not the finger's own x.
  EXPECT_FLOAT_EQ(containerAt().x, 200 - grip.x) << "the container follows the finger";
  zge::touchUp(zge::Vec2(200, grip.y));
  stepFrames(1);
  EXPECT_FLOAT_EQ(containerAt().x, 0);
  EXPECT_FLOAT_EQ(containerAt().y, 0);
  EXPECT_FALSE(layer->isDragging());
  EXPECT_EQ(leaves.count, 0);
}

TEST_F(TrusteeTest, CrossingTheLimitLeavesOncePerDrag) {
  zge::touchDown(grip);
  zge::touchMove(zge::Vec2(250, grip.y));
  EXPECT_EQ(leaves.count, 0);
  zge::touchMove(zge::Vec2(256, grip.y));
  EXPECT_EQ(leaves.count, 1) << "leaves at once, before the release";
  // All five positions lie past the limit, so without a once-per-drag rule each move could send
  // another event.
  for (float x : {270.0f, 300.0f, 400.0f, 260.0f, 500.0f}) zge::touchMove(zge::Vec2(x, grip.y));
  zge::touchUp(zge::Vec2(500, grip.y));
  EXPECT_EQ(leaves.count, 1) << "further moves of the same drag ask nothing more";
  // A new drag on the handle may ask again.
  layer->resert();
  zge::touchDown(grip);
  zge::touchMove(zge::Vec2(300, grip.y));
  zge::touchUp(zge::Vec2(300, grip.y));
  EXPECT_EQ(leaves.count, 2);
}

TEST_F(TrusteeTest, TheLimitIsTheAbsoluteX) {
  // A drag of 200 units that ends at x 255 stays; one that ends past it leaves.
  zge::touchDown(grip);
  // Exactly 255 does not leave; the limit must be exceeded, as the half unit more below does.
  zge::touchMove(zge::Vec2(255, grip.y));
  EXPECT_EQ(leaves.count, 0);
  zge::touchMove(zge::Vec2(255.5f, grip.y));
  EXPECT_EQ(leaves.count, 1);
}

TEST_F(TrusteeTest, TouchOutsideTheHandleIsSwallowedAndStartsNoDrag) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const zge::Vec2 away(win.width * 0.8f, win.height * 0.9f);
  zge::touchDown(away);
  EXPECT_FALSE(layer->isDragging());
  EXPECT_EQ(below->touches, 0) << "the table beneath is not touched during auto-play";
  // Both moves pass the limit in x, yet count for nothing because the touch did not begin on the
  // handle.
  zge::touchMove(zge::Vec2(300, away.y));
  zge::touchMove(zge::Vec2(400, away.y));
  zge::touchUp(zge::Vec2(400, away.y));
  EXPECT_EQ(leaves.count, 0);
  EXPECT_FLOAT_EQ(containerAt().x, 0);
  // Just beside the handle's box, within the finger's slack, a drag starts.
  const zge::Size hs = layer->getHandle()->getContentSize();
  // The slack ends somewhere between 8 and 14 units beyond the handle's edge: 8 starts a drag, 14
  // does not.
  zge::touchDown(zge::Vec2(grip.x + hs.width / 2 + 8, grip.y));
  EXPECT_TRUE(layer->isDragging());
  zge::touchUp(zge::Vec2(grip.x, grip.y));
  zge::touchDown(zge::Vec2(grip.x + hs.width / 2 + 14, grip.y));
  EXPECT_FALSE(layer->isDragging());
  zge::touchUp(zge::Vec2(grip.x, grip.y));
  EXPECT_EQ(below->touches, 0);
}

TEST_F(TrusteeTest, HiddenOverlayLetsTheTableBeTouched) {
  layer->setVisible(false);
  stepFrames(1);
  // Hidden, the overlay lets the tap through, so the count becomes 1; the same tap after showing
  // it again is swallowed and the count stays 1.
  zge::tapAt(grip);
  EXPECT_EQ(below->touches, 1);
  EXPECT_FALSE(layer->isDragging());
  layer->setVisible(true);
  stepFrames(1);
  zge::tapAt(grip);
  EXPECT_EQ(below->touches, 1);
}

TEST_F(TrusteeTest, ResertOrHideEndsTheDrag) {
  zge::touchDown(grip);
  ASSERT_TRUE(layer->isDragging());
  layer->resert();
  // The finger is still down and passes the limit, but resert() has already ended its drag.
  zge::touchMove(zge::Vec2(300, grip.y));
  EXPECT_EQ(leaves.count, 0) << "a drag cut by resert asks nothing";
  zge::touchUp(zge::Vec2(300, grip.y));

  zge::touchDown(grip);
  ASSERT_TRUE(layer->isDragging());
  layer->setVisible(false);
  EXPECT_FALSE(layer->isDragging());
  // Showing the overlay again does not resume the drag, though the finger was never lifted.
  layer->setVisible(true);
  zge::touchMove(zge::Vec2(300, grip.y));
  zge::touchUp(zge::Vec2(300, grip.y));
  EXPECT_EQ(leaves.count, 0);
}

}  // namespace
}  // namespace extras
