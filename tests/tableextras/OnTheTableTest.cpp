// The real overlay, marker and clock inside the real table scene: the hub shows them from the
// server's records and turns the drag out of auto-play into one request.
#include "platform/engine/Sprite.h"
#include "platform/engine/TestKit.h"
#include "table/GameTimer.h"
#include "table/TrusteeLayer.h"
#include "table/ZhuangJiaTag.h"
#include "tablescene/TableBodies.h"
#include "tablescene/TableSceneFixture.h"

namespace tablescene {
namespace {

constexpr uint16_t kSelf = 1, kLeft = 2;

class OnTheTable : public TableSceneTest {
 protected:
  int leaveRequests() const {
    int n = 0;
    for (const Packet& p : server.received)
      if (p.main == 100 && p.sub == SUB_TRUSTEE) ++n;
    return n;
  }
};

TEST_F(OnTheTable, DraggingPastTheLimitSendsOneLeaveRequest) {
  enterAndSit(kSelf);
  for (const Message& m : {deal(), bidTurn(0xFFFF, kLeft, 105, 0), trustee(kSelf, true)})
    server.send(100, m.sub, m.body);
  seconds(3);
  ASSERT_NE(nullptr, view());
  auto* overlay = dynamic_cast<TrusteeLayer*>(view()->trusteeOverlay());
  ASSERT_NE(nullptr, overlay);
  ASSERT_TRUE(overlay->isVisible());
  ASSERT_TRUE(view()->isAutoPlay());
  const int before = leaveRequests();

  const zge::Vec2 grip = zge::worldCenter(overlay->getHandle());
  zge::touchDown(grip);
  for (float x : {200.0f, 260.0f, 300.0f, 400.0f, 500.0f}) zge::touchMove(zge::Vec2(x, grip.y));
  zge::touchUp(zge::Vec2(500, grip.y));
  seconds(1);
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_FALSE(view()->isAutoPlay());
  EXPECT_EQ(before + 1, leaveRequests());
}

TEST_F(OnTheTable, TheBankerMarkerGoesToTheBankersSeat) {
  enterAndSit(kSelf);
  for (const Message& m : {deal(), bidTurn(0xFFFF, kLeft, 105, 0), banker(kLeft, 105)})
    server.send(100, m.sub, m.body);
  seconds(3);
  ASSERT_NE(nullptr, view());
  auto* tag = dynamic_cast<ZhuangJiaTag*>(view()->bankerMarker());
  ASSERT_NE(nullptr, tag);
  EXPECT_TRUE(tag->getTag()->isVisible());
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  // The own chair is 1, so chair 2 sits on the left.
  EXPECT_FLOAT_EQ(tag->getTag()->getPositionX(), 0.035f * win.width);
  EXPECT_FLOAT_EQ(tag->getTag()->getPositionY(), 0.88f * win.height);
}

}  // namespace
}  // namespace tablescene
