// The recreation hall: its layout with the gold-draw gate open and closed, and one draw per hall.
#include <gtest/gtest.h>

#include "core/DialogRegistry.h"
#include "platform/engine/TestKit.h"
#include "rewards/RecreationHallDialog.h"
#include "rewards/RecreationHallItem.h"
#include "share/ShareTestUtil.h"

namespace {

// Opens the recreation hall through the dialog registry and checks where its cards stand, when the
// gold draw is offered and which notification a tap posts. The gate depends on the feature word,
// the user's age and sSDKName. A test calls gate() before open(), since the cards are placed
// differently with the gate open.
class RecreationHallTest : public sharetest::ShareTest {
 protected:
  void SetUp() override {
    sharetest::ShareTest::SetUp();
    sSDKName = "0";
  }
  RecreationHallDialog* open() {
    auto* d = dynamic_cast<RecreationHallDialog*>(DialogRegistry::create("RecreationHallDialog"));
    EXPECT_NE(nullptr, d);
    advance(1.5);
    return d;
  }
  // Packs both settings into one word, the minimum age from bit 12 up: an age of 3 adds 3 << 12 =
  // 12288. The whole word is overwritten, so other feature bits are cleared.
  void gate(bool bit, int minAge) {
    g_GlobalUnits.m_nFeatureWord = (bit ? FEATURE_GOLD_DRAW : 0) | (minAge << 12);
  }
};

TEST_F(RecreationHallTest, WithTheGateClosedTheTwoCardsAreCentredAsAPair) {
  gate(false, 0);
  RecreationHallDialog* d = open();
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(nullptr, d->getGoldButton());
  // The first card w + 15 left of the centre, the second 15 right of it: at the centre.
  const float w = d->card(0)->getContentSize().width;
  const float centre = d->getContentSize().width / 2;
  // With w = 200 and the centre at 400, the cards stand at x = 185 and x = 400.
  EXPECT_FLOAT_EQ(centre - w - 15, d->card(0)->getPositionX());
  EXPECT_FLOAT_EQ(centre, d->card(1)->getPositionX());
  EXPECT_FLOAT_EQ(d->card(0)->getPositionY(), d->card(1)->getPositionY());
  EXPECT_TRUE(person.sees(zge::Look::name("hall-login-draw")));
  EXPECT_TRUE(person.sees(zge::Look::name("hall-rounds-draw")));
}

TEST_F(RecreationHallTest, WithTheGateOpenTheGoldButtonComesAndTheCardsMove) {
  gate(true, 3);
  RecreationHallDialog* d = open();
  ASSERT_NE(nullptr, d->getGoldButton());
  // The cards stay as a centred pair, 30 apart; the button left of them.
  const float w = d->card(0)->getContentSize().width;
  const float centre = d->getContentSize().width / 2;
  // With the same figures the first card now starts at 300 and ends at 500, so the second starts
  // at 530.
  EXPECT_FLOAT_EQ(centre - w / 2, d->card(0)->getPositionX());
  EXPECT_FLOAT_EQ(30, d->card(1)->getPositionX() - (d->card(0)->getPositionX() + w));
  EXPECT_LT(d->getGoldButton()->getPositionX(), d->card(0)->getPositionX());
  EXPECT_TRUE(person.sees(zge::Look::name("hall-gold-draw")));
  ASSERT_TRUE(tapButton("hall-gold-draw"));
  EXPECT_EQ(1, posted("MSG_UI_LUCKDRAWDIALOG_JBCJ"));
}

struct GateCase {
  const char* name;
  bool bit;
  int minAge, age;
  const char* channel;
  bool open;
};

// The first row shows that an age equal to the minimum passes; each later row closes the gate for
// a different reason.
TEST_F(RecreationHallTest, TheGoldDrawGate) {
  const GateCase cases[] = {
      {"open", true, 3, 3, "0", true},
      {"too young", true, 4, 3, "0", false},
      {"no bit", false, 0, 30, "0", false},
      {"jrtt channel", true, 0, 30, "jrtt", false},
  };
  for (const GateCase& c : cases) {
    gate(c.bit, c.minAge);
    user().lAge = c.age;
    sSDKName = c.channel;
    EXPECT_EQ(c.open, RecreationHallDialog::goldDrawGateHolds()) << c.name;
  }
  // The loop ends on "jrtt", and the global outlives this test.
  sSDKName = "0";
}

// A second tap while the frame shrinks opens nothing more.
TEST_F(RecreationHallTest, TwoTapsDuringTheShrinkPostOnce) {
  gate(false, 0);
  open();
  ASSERT_TRUE(tapButton("hall-login-draw"));
  // Short enough to land inside the shrink: the buttons can still be tapped, but neither tap may
  // post again.
  advance(0.1);
  ASSERT_TRUE(tapButton("hall-login-draw"));
  ASSERT_TRUE(tapButton("hall-rounds-draw"));
  EXPECT_EQ(1, posted("MSG_UI_LUCKDRAWDIALOG_MEFL"));
  EXPECT_EQ(0, posted("MSG_UI_LUCKDRAWDIALOG_DJCJ"));
  advance(1);
  EXPECT_FALSE(RecreationHallDialog::isShowed);
}

TEST_F(RecreationHallTest, EachCardPostsItsDraw) {
  EXPECT_STREQ("MSG_UI_LUCKDRAWDIALOG_JBCJ", RecreationHallItem::notificationOf(RH_GOLD_DRAW));
  EXPECT_STREQ("MSG_UI_LUCKDRAWDIALOG_MEFL", RecreationHallItem::notificationOf(RH_LOGIN_DRAW));
  EXPECT_STREQ("MSG_UI_LUCKDRAWDIALOG_DJCJ", RecreationHallItem::notificationOf(RH_ROUNDS_DRAW));
  // A type without a draw gives null, not an empty name.
  EXPECT_EQ(nullptr, RecreationHallItem::notificationOf(5));
  gate(false, 0);
  open();
  ASSERT_TRUE(tapButton("hall-rounds-draw"));
  EXPECT_EQ(1, posted("MSG_UI_LUCKDRAWDIALOG_DJCJ"));
}

}  // namespace
