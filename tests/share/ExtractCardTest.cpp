// The card-extract dialog: its slots, the shuffle routes and moves, a turned card, and a card
// whose picture is missing.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/DialogRegistry.h"
#include "platform/engine/TestKit.h"
#include "rewards/MoveSprite.h"
#include "rewards/UIExtractCard.h"
#include "share/ShareTestUtil.h"
#include "zv_dialog/ModelDialog.h"

namespace {

using sharetest::ShareTest;

// The draw is scaled to the list length: half of the range, 1073741824, gives 4 of 8. The largest
// draw, 2147483647, must give the last index 7 and not 8, which would be past the end.
TEST(ExtractCardRules, TheRandomIndexStaysInsideTheList) {
  EXPECT_EQ(0u, UIExtractCard::randomIndex(0, 8));
  EXPECT_EQ(7u, UIExtractCard::randomIndex(2147483647L, 8));
  EXPECT_EQ(4u, UIExtractCard::randomIndex(1073741824L, 8));
  EXPECT_EQ(0u, UIExtractCard::randomIndex(2147483647L, 1));
}

TEST(ExtractCardRules, ARouteIsThePermutationDrawn) {
  std::vector<int> list(UIExtractCard::kStartTable, UIExtractCard::kStartTable + 8);
  std::vector<int> route;
  // Each call moves one number from the list to the route. The largest draw takes the last one
  // left, so the route is kStartTable read backwards.
  for (int i = 0; i < 8; ++i) UIExtractCard::getRandomNum(list, route, 2147483647L);  // always the last
  EXPECT_TRUE(list.empty());
  EXPECT_EQ((std::vector<int>{6, 3, 1, 2, 0, 7, 4, 5}), route);
}

// Slots 0 to 3 form one row and 4 to 7 the other, with slot n above or below n + 4. From 1 to 6
// the way goes to 5, in the same column, and then along the row. A result equal to the target
// means no stop on the way.
TEST(ExtractCardRules, AMoveAcrossRowAndColumnGoesThroughTheOtherRow) {
  EXPECT_EQ(5, UIExtractCard::viaSlot(1, 6));  // other row and column: down the column first
  EXPECT_EQ(2, UIExtractCard::viaSlot(6, 1));
  EXPECT_EQ(3, UIExtractCard::viaSlot(0, 3));  // same row: straight
  EXPECT_EQ(6, UIExtractCard::viaSlot(2, 6));  // same column: straight
}

class ExtractCardTest : public ShareTest {};

TEST_F(ExtractCardTest, EightSlotsInTwoRowsAndAShuffleThatEndsOnTheRoutes) {
  auto* d = dynamic_cast<UIExtractCard*>(DialogRegistry::create("UIExtractCard"));
  ASSERT_NE(nullptr, d);
  ASSERT_NE(nullptr, d->getHost());
  ASSERT_EQ(8u, d->slots().size());
  EXPECT_FLOAT_EQ(d->slots()[0].y, d->slots()[3].y);
  EXPECT_FLOAT_EQ(d->slots()[4].y, d->slots()[7].y);
  EXPECT_LT(d->slots()[0].y, d->slots()[4].y);
  EXPECT_LT(d->slots()[0].x, d->slots()[1].x);
  stepFrames(2);
  ASSERT_TRUE(person.tap(zge::Look::name("extract-shuffle")));
  // A route must hold each slot once, or two cards would end on the same place. The copy is sorted
  // so the check does not depend on the random order.
  for (int k = 0; k < 3; ++k) {
    std::vector<int> r = d->route(k);
    std::sort(r.begin(), r.end());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}), r);
  }
  advance(2);
  for (int j = 0; j < 8; ++j) {
    // Entry j of the last route is the slot where card j comes to rest, so the first two routes do
    // not matter for the end position.
    const zge::Vec2 end = d->slots()[d->route(2)[j]];
    EXPECT_NEAR(end.x, d->card(j)->getPositionX(), 0.5) << j;
    EXPECT_NEAR(end.y, d->card(j)->getPositionY(), 0.5) << j;
    EXPECT_EQ(MoveSprite::MODE_FACE, d->card(j)->getMode());
  }
}

TEST_F(ExtractCardTest, ATappedCardTurns) {
  auto* d = dynamic_cast<UIExtractCard*>(DialogRegistry::create("UIExtractCard"));
  ASSERT_NE(nullptr, d);
  stepFrames(1);
  MoveSprite* c = d->card(2);
  ASSERT_TRUE(zge::tapNode(c));
  advance(0.25);
  // The card starts to turn by narrowing; half a second later it is back at scale 0.5, now rotated
  // by -180 degrees.
  EXPECT_LT(c->getScaleX(), 0.5f);
  advance(0.5);
  EXPECT_NEAR(-180, c->getRotationY(), 0.5);
  EXPECT_NEAR(0.5, c->getScaleX(), 0.01);
}

// A missing picture is the lookup's fallback, not an assertion.
TEST_F(ExtractCardTest, AMissingPictureFallsBack) {
  MoveSprite* s = MoveSprite::create("taa_img_rwk.png", "no_such_frame.png", "taa_img_kb.png");
  ASSERT_NE(nullptr, s);
  // In this mode picture 1 is the visible one, and it must be there although its frame name does
  // not exist.
  s->setMode(MoveSprite::MODE_BACK);
  EXPECT_TRUE(s->picture(1)->isVisible());
  EXPECT_FALSE(s->picture(0)->isVisible());
  // 7 is not a mode, so the call must leave the current one in place.
  s->setMode(7);
  EXPECT_EQ(MoveSprite::MODE_BACK, s->getMode());
}

}  // namespace
