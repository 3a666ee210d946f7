// The banker known: the bottom cards shown and carried to the banker, the trump choice or the
// concession, the notices for the other seats, and the restores into those statuses.
#include <gtest/gtest.h>

#include "table/PokerCard.h"
#include "tablepanels/PanelsFixture.h"
#include "zv_myclass/GraySprite.h"

namespace {

using panels::PanelTest;
using zge::Look;
using zge::Vec2;

// Plays the part of the game server and of a person at the screen, and checks what the bidding
// panel makes of both. Records enter through the fixture's SceneLogic and the hub routes them to
// the panel; taps come back as requests in the recording link. In between, person.wait moves the
// clock, so a check holds only for the moment reached by the waits before it. The live cases start
// with biddingDone and wait kToTrumpStep, 3.85 s in all, before using the cells; the restore cases
// skip both. kNone fills the bidder's place when nobody has called yet.
constexpr uint16_t kNone = 0xFFFF;
// Bottom show (fade in, then 2.5 s), then the collect (1.0 s): the trump step.
constexpr double kToTrumpStep = 0.25 + 2.5 + 1.0 + 0.1;

class TrumpTest : public PanelTest {
 protected:
  // The bidding, ended with the player (view 0) or another seat as the banker.
  void biddingDone(uint16_t banker, bool mayConcede = true) {
    // Seat 1 is asked first, calls 90, and the turn passes to seat 0. The banker record then
    // carries 75, a score that neither turn record held, so a panel showing 75 must have taken it
    // from the banker record.
    bidTurn(kNone, 1, 105);
    bidTurn(1, 0, 90);
    person.wait(0.6);
    bankerKnown(banker, 75, mayConcede);
  }
};

TEST_F(TrumpTest, TheBankerSeesTheBottomThenNamesTheTrumpWithOneTap) {
  biddingDone(0);
  // The mode changes as soon as the record arrives, long before the cells can be used.
  EXPECT_EQ(bet->getMode(), CallBet::kModeTrump);
  EXPECT_FALSE(bet->getBar()->isVisible());
  EXPECT_FALSE(bet->getBigCircle()->isVisible());
  EXPECT_EQ(bet->getBigNumber()->getString(), "75");

  // The bottom: the eight cards of the record, face up in a row at 0.8 h.
  ASSERT_EQ(bet->getBottomCards().size(), 8u);
  for (int i = 0; i < 8; ++i) {
    PokerCard* card = bet->getBottomCards()[i];
    // The fixture's eight cards are 0x2B, 0x2C, 0x2D, 0x31, 0x34, 0x35, 0x36 and 0x37. None of
    // them is 0, so the later check for 0 proves that the faces were really cleared.
    EXPECT_EQ(card->getPokerByte(), data.m_ByteArrayBackCard[i]);
    EXPECT_FLOAT_EQ(card->getPositionY(), 0.8f * 640);
    EXPECT_LE(std::abs(card->getRotation()), 4.0f);
  }
  person.wait(0.3);
  EXPECT_TRUE(zge::shownOnScreen(bet->getBottomCards()[7]));

  // Takes off the 0.3 s already waited, so that 3.85 s have passed since the banker record.
  person.wait(kToTrumpStep - 0.3);
  for (PokerCard* card : bet->getBottomCards()) {
    EXPECT_EQ(card->getPokerByte(), 0);  // turned face down
    EXPECT_FALSE(card->isVisible());
    EXPECT_FLOAT_EQ(card->getPositionX(), 0.5f * 1136);
    EXPECT_FLOAT_EQ(card->getPositionY(), 0.2f * 640);  // at the player
  }
  EXPECT_TRUE(person.sees(Look::name("callbet.suit.spades")));
  EXPECT_TRUE(person.sees(Look::name("callbet.trumptip")));
  EXPECT_TRUE(person.sees(Look::name("callbet.concede")));
  person.wait(0.6);
  EXPECT_EQ(bet->getTitle()->getFrameName(), "tb_qxzp.png");

  // Drops the sounds of the bidding and the bottom show, so the count below belongs to this tap
  // alone.
  zge::headlessAudio()->clearCalls();
  person.tap(Look::name("callbet.suit.hearts"));
  std::vector<panels::Request> trumps = sent(SUB_TRUMP);
  ASSERT_EQ(trumps.size(), 1u);
  EXPECT_EQ(trumps[0].body, std::vector<uint8_t>{0x20});
  // No trump record has come back from the server here; the panel writes the choice into the
  // shared table data itself.
  EXPECT_EQ(data.m_byteNtFlower, 0x20);
  EXPECT_EQ(bet->getTrumpCell(1)->getOpacity(), 155);
  EXPECT_EQ(effects("effect_kffk_gzsm.mp3"), 1);
  EXPECT_EQ(bet->getMode(), CallBet::kModeWaiting);

  // One choice per turn: neither another suit nor the concession goes out.
  person.tap(Look::name("callbet.suit.spades"));
  person.tap(Look::name("callbet.concede"));
  EXPECT_EQ(sent(SUB_TRUMP).size(), 1u);
  EXPECT_TRUE(sent(SUB_CONCEDE).empty());
}

// Being in trump mode is not enough for a tap to count. The taps at 0 s and 1.0 s fall within the
// bottom show and must leave no request behind, nor use up the banker's one choice.
TEST_F(TrumpTest, TrumpCellsAnswerOnlyOnceTheyAreShown) {
  biddingDone(0);
  ASSERT_EQ(bet->getMode(), CallBet::kModeTrump);
  person.tap(Look::name("callbet.suit.spades"));
  person.wait(1.0);
  person.tap(Look::name("callbet.suit.diamonds"));
  EXPECT_TRUE(sent(SUB_TRUMP).empty());

  person.wait(kToTrumpStep);
  person.tap(Look::name("callbet.suit.diamonds"));
  ASSERT_EQ(sent(SUB_TRUMP).size(), 1u);
  // Diamonds are the suit byte 0x00, so zero is a real choice and cannot be read as "nothing
  // chosen".
  EXPECT_EQ(sent(SUB_TRUMP)[0].body, std::vector<uint8_t>{0x00});
}

TEST_F(TrumpTest, TheBankerConcedesWithThePressedButtonOnce) {
  biddingDone(0);
  person.wait(kToTrumpStep);
  zge::Node* concede = bet->getConcedeButton();
  const Vec2 at = zge::worldCenter(concede);
  // Press and release are sent apart, because the smaller scale can be seen only while the finger
  // is down.
  zge::touchDown(at);
  EXPECT_FLOAT_EQ(concede->getScale(), 0.9f);
  zge::touchUp(at);
  EXPECT_FLOAT_EQ(concede->getScale(), 1.0f);
  std::vector<panels::Request> concessions = sent(SUB_CONCEDE);
  ASSERT_EQ(concessions.size(), 1u);
  // The concession is a bare sub command without any bytes, unlike the trump request with its one
  // suit byte.
  EXPECT_TRUE(concessions[0].body.empty());
  person.tap(Look::name("callbet.concede"));
  person.tap(Look::name("callbet.suit.clubs"));
  EXPECT_EQ(sent(SUB_CONCEDE).size(), 1u);
  EXPECT_TRUE(sent(SUB_TRUMP).empty());
}

// The request depends on where the finger is lifted, not on where it went down. The mode stays at
// the trump step, so the banker has not lost his turn by sliding off.
TEST_F(TrumpTest, APressThatSlidesOffTheConcedeButtonSendsNothing) {
  biddingDone(0);
  person.wait(kToTrumpStep);
  const Vec2 at = zge::worldCenter(bet->getConcedeButton());
  zge::touchDown(at);
  zge::touchMove(Vec2(at.x + 200, at.y));
  zge::touchUp(Vec2(at.x + 200, at.y));
  EXPECT_TRUE(sent(SUB_CONCEDE).empty());
  EXPECT_EQ(bet->getMode(), CallBet::kModeTrump);
}

TEST_F(TrumpTest, WithoutTheRightToConcedeTheHiddenButtonDoesNothing) {
  // The right to concede comes from the banker record, where false is sent as 0 in dwMayConcede.
  biddingDone(0, false);
  person.wait(kToTrumpStep);
  EXPECT_FALSE(person.sees(Look::name("callbet.concede")));
  person.tap(Look::name("callbet.concede"));
  EXPECT_TRUE(sent(SUB_CONCEDE).empty());
  EXPECT_EQ(bet->getMode(), CallBet::kModeTrump);
}

TEST_F(TrumpTest, AnotherSeatsBankerGetsTheBottomAndTheTableIsToldWhatHeDoes) {
  // The fixture seats a woman (0) on the left. This must change before the trump is named, since
  // the voice is picked by the banker's gender and the test looks for the "nan_" files.
  data.m_iLeftGender = 1;
  biddingDone(1);
  EXPECT_EQ(bet->getMode(), CallBet::kModeWaiting);
  person.wait(kToTrumpStep);
  for (PokerCard* card : bet->getBottomCards()) {
    EXPECT_FLOAT_EQ(card->getPositionX(), 0.2f * 1136);  // carried to the left seat
    EXPECT_FLOAT_EQ(card->getPositionY(), 0.8f * 640);
  }
  person.wait(0.4);
  EXPECT_TRUE(person.sees(Look::name("callbet.notice.choosing")));
  EXPECT_FALSE(person.sees(Look::name("callbet.suit.spades")));
  // The cells are no one's to tap here.
  person.tap(Look::name("callbet.suit.spades"));
  EXPECT_TRUE(sent(SUB_TRUMP).empty());

  // From here the times count from the trump record: the picture is at full size by 0.55 s, the
  // second sound has played by 0.95 s, the circle is folded flat by 1.45 s, and the last notice
  // shows by 2.15 s but not yet at 1.45 s.
  zge::headlessAudio()->clearCalls();
  trumpNamed(0x30);
  EXPECT_FALSE(person.sees(Look::name("callbet.notice.choosing")));
  EXPECT_TRUE(person.sees(Look::name("callbet.notice.burying")));
  std::vector<std::string> voices = effectsStartingWith("nan_heitaoz_");
  ASSERT_EQ(voices.size(), 1u);  // the banker's voice: a man on the left
  EXPECT_EQ(effects("sound_quedingjiaofen.mp3"), 1);
  zge::Node* picture = zge::findByName("callbet.trumppicture", bet);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(frameOf(picture), "hs_heitao.png");
  EXPECT_FLOAT_EQ(picture->getPositionY(), 0.71f * 640);
  person.wait(0.55);
  EXPECT_TRUE(zge::shownOnScreen(picture));
  EXPECT_FLOAT_EQ(picture->getScale(), 1.0f);
  person.wait(0.4);
  EXPECT_EQ(effects("sound_jiaofenxiaoshi.mp3"), 1);
  person.wait(0.5);
  EXPECT_FLOAT_EQ(bet->getBigCircle()->getScaleX(), 0.0f);
  EXPECT_FALSE(person.sees(Look::name("callbet.notice.free")));
  person.wait(0.7);
  EXPECT_TRUE(person.sees(Look::name("callbet.notice.free")));
}

TEST_F(TrumpTest, TheNoticeDotsLightOneByOneAndGoOutTogether) {
  biddingDone(2);
  person.wait(kToTrumpStep + 0.4);
  zge::Sprite* notice = bet->getChoosingNotice();
  ASSERT_TRUE(zge::shownOnScreen(notice));
  // Counts every visible child of the notice, so it relies on the notice having no children but
  // its dots.
  auto lit = [&] {
    int n = 0;
    for (zge::Node* dot : notice->getChildren()) n += dot->isVisible() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(lit(), 1);
  // The readings fit one more dot each half second: 1 at first, 3 after 1.05 s and 6 after 2.55 s.
  person.wait(1.05);
  EXPECT_EQ(lit(), 3);
  person.wait(1.5);
  EXPECT_EQ(lit(), 6);
  person.wait(0.5);
  // At 3.05 s the row has just gone out; the first dot may already be lit again, so both 0 and 1
  // are accepted.
  EXPECT_LE(lit(), 1);
}

TEST_F(TrumpTest, ThePlayersOwnTrumpFliesFromItsCellAndThePanelFolds) {
  biddingDone(0);
  person.wait(kToTrumpStep + 0.6);
  person.tap(Look::name("callbet.suit.clubs"));
  // Cleared after the tap, so that only sounds set off by the server's record are counted.
  zge::headlessAudio()->clearCalls();
  trumpNamed(0x10);
  EXPECT_FALSE(bet->getConcedeButton()->isVisible());
  // Looked up before any time passes: the picture must exist as soon as the record is handled,
  // still at its small starting scale of 0.725.
  zge::Node* flying = zge::findByName("callbet.trumppicture", bet);
  ASSERT_NE(flying, nullptr);
  EXPECT_EQ(frameOf(flying), "hs_meihua.png");
  EXPECT_FLOAT_EQ(flying->getScale(), 0.725f);
  // The player is the banker here, so the voice follows m_iSelfGender, which the fixture sets to
  // 1.
  EXPECT_EQ(effectsStartingWith("nan_meihuaz_").size(), 1u);
  person.wait(0.6);
  EXPECT_FLOAT_EQ(flying->getPositionX(), 0.5f * 1136);
  EXPECT_FLOAT_EQ(flying->getPositionY(), 0.7f * 640);
  EXPECT_EQ(effects("sound_quedingjiaofen.mp3"), 1);
  person.wait(1.0);
  EXPECT_FALSE(bet->getBar()->isVisible());
  EXPECT_FALSE(bet->getTrumpTip()->isVisible());
}

// A restore skips the bottom show that leads to the trump step; a restored banker who has yet
// to name the trump gets the step at once.
TEST_F(TrumpTest, ABankerRestoredBeforeTheTrumpCanStillNameIt) {
  // The hub marks the panel as restoring before it calls hideUIOperator. The restored record
  // carries 0x20 by default, so the 0x30 sent at the end can only come from the tap on spades.
  restoreTrump(GS_BANKER, 0);
  EXPECT_TRUE(bet->isRestoring());
  EXPECT_TRUE(bet->getBottomCards().empty());
  EXPECT_EQ(bet->getMode(), CallBet::kModeTrump);
  person.wait(0.6);
  EXPECT_TRUE(person.sees(Look::name("callbet.suit.spades")));
  EXPECT_FLOAT_EQ(bet->getBigCircle()->getPositionY(), 0.7f * 640);
  person.tap(Look::name("callbet.suit.spades"));
  ASSERT_EQ(sent(SUB_TRUMP).size(), 1u);
  EXPECT_EQ(sent(SUB_TRUMP)[0].body, std::vector<uint8_t>{0x30});
}

TEST_F(TrumpTest, ARestoreAfterTheTrumpShowsTheBuryingNoticeAndDropsTheCircle) {
  restoreTrump(GS_TRUMP, 2);
  person.wait(0.1);
  EXPECT_TRUE(person.sees(Look::name("callbet.notice.burying")));
  // In live play the circle stays as a node folded to zero width; after this restore the getter
  // gives null, so callers have to allow for both.
  EXPECT_EQ(bet->getBigCircle(), nullptr);  // removed at once when restoring
  EXPECT_EQ(bet->getMode(), CallBet::kModeWaiting);
  EXPECT_FALSE(person.sees(Look::name("callbet.suit.spades")));
  person.tap(Look::name("callbet.suit.spades"));
  EXPECT_TRUE(sent(SUB_TRUMP).empty());
}

TEST_F(TrumpTest, ARestoreOfAnyOtherStatusHidesNothing) {
  bidTurn(kNone, 1, 105);
  zge::Log::clearCaptured();
  // Called directly, since the hub passes on only the bidding, banker and trump statuses after a
  // restore. The turn record before it puts a circle on screen that a wrong hide would remove.
  bet->hideUIOperator(GS_PLAY);
  EXPECT_TRUE(bet->getBigCircle()->isVisible());
  EXPECT_TRUE(zge::Log::contains("nothing to hide"));
}

}  // namespace
