// The bidding bar as the player uses it: turn messages from the server, taps and slides on the
// bar, and the bid requests that reach the game connection.
#include <gtest/gtest.h>

#include "tablepanels/PanelsFixture.h"
#include "zv_myclass/GraySprite.h"

namespace {

using panels::PanelTest;
using zge::Look;
using zge::Vec2;

// Feeds the bidding bar with turn messages, plays the user's taps and slides, and reads back the
// requests, sounds, bubbles and pictures that result. In bidTurn() the first argument is the seat
// that just bid, kNone when nobody has, the second is the seat to bid next, and the third is the
// called score. Seat 0 is the player, 1 sits left and 2 right. A called score becomes the bound
// that the next bid must stay below; 105 leaves every score open, and 1 stands for a pass.
constexpr uint16_t kNone = 0xFFFF;

// While seat 1 has the turn, the bar is shown but inert: neither the greyed pass button nor a
// press on a cell produces a request.
TEST_F(PanelTest, AnotherSeatsFirstTurnShowsTheWaitingBarAndTakesNoBid) {
  bidTurn(kNone, 1, 105);
  person.wait(1.0);
  EXPECT_TRUE(bet->isVisible());
  EXPECT_EQ(bet->getMode(), CallBet::kModeWaiting);
  EXPECT_EQ(bet->getTitle()->getFrameName(), "tb_ddqtrjf.png");
  EXPECT_EQ(bet->getBarPicture()->getFrameName(), "tb_fstfg.png");
  EXPECT_EQ(bet->getPassButton()->getGray(), 1);
  EXPECT_EQ(bet->getZeroButton()->getGray(), 1);
  EXPECT_EQ(effects("sound_jiaofenxian.mp3"), 1);

  person.tap(Look::name("callbet.pass"));
  zge::touchDown(onCell(60));
  zge::touchUp(onCell(60));
  EXPECT_TRUE(sent(SUB_BID).empty());
}

// Pressing 70 over a bound of 65 leaves the number at 65 and makes no move sound. Sliding on to 60
// selects it, and only the release sends it.
TEST_F(PanelTest, CalledSixtyFiveIgnoresSeventyTakesSixtyAndSendsItOnRelease) {
  bidTurn(kNone, 2, 105);
  bidTurn(2, 0, 65);
  person.wait(1.0);
  ASSERT_EQ(bet->getMode(), CallBet::kModeBidding);
  EXPECT_EQ(bet->getBound(), 65);
  // Drops the sounds of the turn messages, so the counts below cover the slide alone.
  zge::headlessAudio()->clearCalls();

  zge::touchDown(onCell(70));
  EXPECT_EQ(bet->getBigNumber()->getString(), "65");
  EXPECT_EQ(effects("sound_jiaofenyidong.mp3"), 0);
  zge::touchMove(onCell(60));
  EXPECT_EQ(bet->getBigNumber()->getString(), "60");
  EXPECT_EQ(effects("sound_jiaofenyidong.mp3"), 1);
  zge::touchUp(onCell(60));

  std::vector<panels::Request> bids = sent(SUB_BID);
  ASSERT_EQ(bids.size(), 1u);
  EXPECT_EQ(bids[0].body, std::vector<uint8_t>{60});
  EXPECT_EQ(data.m_iSelfBid, 60);
  // The bar goes back to waiting on its own, before any answer from the server.
  EXPECT_EQ(bet->getMode(), CallBet::kModeWaiting);
}

// The bound itself is refused as well: with 65 called, both 70 and 65 send nothing, and the turn
// stays open.
TEST_F(PanelTest, ACellTouchedAndReleasedAtOrAboveTheBoundSendsNothing) {
  bidTurn(kNone, 2, 105);
  bidTurn(2, 0, 65);
  person.wait(0.6);
  zge::touchDown(onCell(70));
  zge::touchUp(onCell(70));
  zge::touchDown(onCell(65));
  zge::touchUp(onCell(65));
  EXPECT_TRUE(sent(SUB_BID).empty());
  EXPECT_EQ(bet->getMode(), CallBet::kModeBidding);
}

// Whatever the player does after a bid went out, the turn gives no second request.
TEST_F(PanelTest, OneTurnSendsOneBid) {
  struct Case {
    const char* what;
    int firstAction;   // 0 slide to 60, 1 pass, 2 zero
    int secondAction;  // 0 tap 55, 1 pass, 2 zero
  };
  // Each second action would be a valid bid by itself, as 55 is below 65; only the closed turn can
  // stop it.
  const Case cases[] = {
      {"slide, then another cell", 0, 0},
      {"slide, then pass", 0, 1},
      {"pass, then a cell", 1, 0},
      {"zero, then a cell", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new panel for each case, so the single request counted belongs to this case.
    freshPanel();
    bidTurn(kNone, 2, 105);
    bidTurn(2, 0, 65);
    person.wait(0.6);
    // The score matters only for action 0, a press and release on a cell; the other two tap a
    // button. The cast gives both arms of the conditional the type Node*.
    auto act = [&](int a, int score) {
      if (a == 0) {
        zge::touchDown(onCell(score));
        zge::touchUp(onCell(score));
      } else {
        zge::tapAt(zge::worldCenter(a == 1 ? static_cast<zge::Node*>(bet->getPassButton()) : bet->getZeroButton()));
      }
    };
    act(c.firstAction, 60);
    act(c.secondAction, 55);
    EXPECT_EQ(sent(SUB_BID).size(), 1u);
    EXPECT_EQ(bet->getMode(), CallBet::kModeWaiting);
  }
}

// A pass travels as the one-byte score 1, and both buttons then disappear without a further server
// message.
TEST_F(PanelTest, PassSendsOneAndPutsPassAndZeroAway) {
  bidTurn(kNone, 2, 105);
  bidTurn(2, 0, 90);
  person.tap(Look::name("callbet.pass"));
  ASSERT_EQ(sent(SUB_BID).size(), 1u);
  EXPECT_EQ(sent(SUB_BID)[0].body, std::vector<uint8_t>{1});
  EXPECT_EQ(data.m_iSelfBid, 1);
  EXPECT_FALSE(person.sees(Look::name("callbet.pass")));
  EXPECT_FALSE(person.sees(Look::name("callbet.zero")));
}

// Zero goes out as soon as its button is tapped. It has no cell on the bar, so the circle stays
// hidden while the number and the marker change.
TEST_F(PanelTest, ZeroButtonSendsNaughtAndDrawsTheFourfoldMarker) {
  bidTurn(kNone, 0, 105);
  person.wait(0.5);
  person.tap(Look::name("callbet.zero"));
  ASSERT_EQ(sent(SUB_BID).size(), 1u);
  EXPECT_EQ(sent(SUB_BID)[0].body, std::vector<uint8_t>{0});
  EXPECT_EQ(bet->getMarker()->getFrameName(), "callbet_times_4.png");
  EXPECT_TRUE(bet->getMarker()->isVisible());
  EXPECT_EQ(bet->getBigNumber()->getString(), "0");
  EXPECT_FALSE(bet->getCellCircle()->isVisible());
}

TEST_F(PanelTest, TheFirstBidderHasNoPassAndWhereItWouldBeNothingAnswers) {
  bidTurn(kNone, 0, 105);
  person.wait(1.0);
  ASSERT_EQ(bet->getMode(), CallBet::kModeBidding);
  EXPECT_FALSE(person.sees(Look::name("callbet.pass")));
  EXPECT_TRUE(person.sees(Look::name("callbet.zero")));

  // Taps the place of the hidden button; a pass taken here would also use up the turn, which the
  // bid of 100 below shows is still open.
  person.tap(Look::name("callbet.pass"));
  EXPECT_TRUE(sent(SUB_BID).empty());
  EXPECT_EQ(bet->getMode(), CallBet::kModeBidding);

  // The turn is still there for a real bid.
  zge::touchDown(onCell(100));
  zge::touchUp(onCell(100));
  ASSERT_EQ(sent(SUB_BID).size(), 1u);
  EXPECT_EQ(sent(SUB_BID)[0].body, std::vector<uint8_t>{100});
}

// The same rule must hold when the state arrives by a restore and not by a turn message: kNone as
// bidder still means there is no pass.
TEST_F(PanelTest, AFirstBidderRestoredIntoTheBiddingStillCannotPass) {
  restoreBid(kNone, 0, 105);
  person.wait(1.0);
  ASSERT_EQ(bet->getMode(), CallBet::kModeBidding);
  EXPECT_FALSE(person.sees(Look::name("callbet.pass")));
  person.tap(Look::name("callbet.pass"));
  EXPECT_TRUE(sent(SUB_BID).empty());
}

// The counterpart of the two tests above: once seat 1 is named as bidder, the pass button appears.
TEST_F(PanelTest, AfterOthersBidThePlayerMayPass) {
  bidTurn(kNone, 1, 105);
  bidTurn(1, 0, 95);
  person.wait(1.0);
  EXPECT_TRUE(person.sees(Look::name("callbet.pass")));
}

// Columns cover the window edge to edge; a touch beside them chooses nothing, not the fourfold 0.
TEST_F(PanelTest, TheColumnUnderTheFingerGivesTheScoreAndNoColumnGivesNothing) {
  struct Case {
    float x;
    int score;  // -1: nothing sent
  };
  // Twenty columns, 100 down to 5, share 1136 units, so each is 56.8 wide. x 56 falls in the
  // first, 57 in the second (95), and 568 / 56.8 = 10 gives 50. The right edge 1136 still counts
  // as the last column; one unit beyond either edge is outside.
  const Case cases[] = {{0, 100}, {56, 100}, {57, 95}, {568, 50}, {1135, 5}, {1136, 5}, {-1, -1}, {1137, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    freshPanel();
    bidTurn(kNone, 2, 105);
    // A bound of 105 keeps every column open, so a case without a request is due to its x alone.
    bidTurn(2, 0, 105);
    zge::touchDown(Vec2(c.x, barY()));
    zge::touchUp(Vec2(c.x, barY()));
    std::vector<panels::Request> bids = sent(SUB_BID);
    if (c.score < 0) {
      EXPECT_TRUE(bids.empty());
      EXPECT_EQ(bet->getSelectedScore(), CallBet::kNoScore);
      // A touch beside the columns does not use up the turn.
      EXPECT_EQ(bet->getMode(), CallBet::kModeBidding);
    } else {
      ASSERT_EQ(bids.size(), 1u);
      EXPECT_EQ(bids[0].body, std::vector<uint8_t>{static_cast<uint8_t>(c.score)});
    }
  }
}

TEST_F(PanelTest, ATouchAboveTheBarChoosesNothing) {
  bidTurn(kNone, 0, 105);
  person.wait(0.6);
  // The upper edge of the bar already counts as outside. At x 300 a touch on the bar would have
  // chosen 75, since 300 / 56.8 lies in the sixth column.
  const float top = bet->getBar()->getPositionY() + bet->getBar()->getContentSize().height / 2;
  zge::touchDown(Vec2(300, top));
  zge::touchUp(Vec2(300, top));
  EXPECT_TRUE(sent(SUB_BID).empty());
  // Slid off the bar upwards: the release chooses nothing either.
  zge::touchDown(onCell(80));
  zge::touchMove(Vec2(300, top + 40));
  zge::touchUp(Vec2(300, top + 40));
  EXPECT_TRUE(sent(SUB_BID).empty());
}

// The marker shows the multiplier level the contract plays at; 45 is level 2 as the server counts.
TEST_F(PanelTest, TheMarkerPictureFollowsTheContractLevel) {
  struct Case {
    int score;
    const char* marker;
  };
  // The pairs sit on both sides of each change: 75 is level 1 and 74 level 2, 45 is level 2 and 40
  // level 3.
  const Case cases[] = {{80, "callbet_times_1.png"}, {75, "callbet_times_1.png"}, {74, "callbet_times_2.png"},
                        {50, "callbet_times_2.png"}, {45, "callbet_times_2.png"}, {40, "callbet_times_3.png"},
                        {5, "callbet_times_3.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    // 74 is no multiple of 5 and so cannot be bid; it is checked only against markerFrameFor()
    // below.
    if (c.score % 5 == 0) {
      freshPanel();
      bidTurn(kNone, 1, 105);
      bidTurn(1, 2, static_cast<uint8_t>(c.score));
      EXPECT_EQ(bet->getMarker()->getFrameName(), c.marker);
      EXPECT_TRUE(bet->getMarker()->isVisible());
    }
    const char* rule = CallBet::markerFrameFor(c.score);
    // A null result is read as the level 1 picture.
    EXPECT_EQ(std::string(rule ? rule : "callbet_times_1.png"), c.marker);
  }
  EXPECT_STREQ(CallBet::markerFrameFor(0), "callbet_times_4.png");
}

TEST_F(PanelTest, AnotherSeatsBidDimsTheHigherCellsAndLightsTheLamps) {
  bidTurn(kNone, 1, 105);
  // The fourth argument is the value that the hub receives for the lamps.
  bidTurn(1, 2, 65, 2);
  for (int score = 100; score >= 5; score -= 5) {
    const zge::Node* cell = named("callbet.cell." + std::to_string(score));
    ASSERT_NE(cell, nullptr);
    // The called cell itself stays bright, although 65 can no longer be bid.
    EXPECT_EQ(cell->getOpacity(), score > 65 ? 128 : 255) << score;
  }
  EXPECT_EQ(bet->getBound(), 65);
  EXPECT_EQ(bet->getBigNumber()->getString(), "65");
  EXPECT_EQ(hub->lamps, std::vector<int>{2});
  EXPECT_EQ(effects("sound_quedingjiaofen.mp3"), 1);
}

TEST_F(PanelTest, APassFromTheLeftSeatShowsItsBubbleAndSaysBujiao) {
  bidTurn(kNone, 1, 105);
  // Removes the sounds of the opening turn, so only those of the pass are counted.
  zge::headlessAudio()->clearCalls();
  bidTurn(1, 2, 1);
  stepFrames(1);
  EXPECT_TRUE(person.sees(Look::name("callbet.bubble.left")));
  zge::Node* content = bet->getBubbleContent(1);
  ASSERT_NE(content, nullptr);
  EXPECT_TRUE(zge::shownOnScreen(zge::findByFrame("tb_bujiao.png", content)));
  std::vector<std::string> voices = effectsStartingWith("nv_bujiao_");
  ASSERT_EQ(voices.size(), 1u);  // the left seat is a woman here
  // The clip has three variants and any of them is accepted, but exactly one may play.
  EXPECT_TRUE(voices[0] == "nv_bujiao_0.mp3" || voices[0] == "nv_bujiao_1.mp3" || voices[0] == "nv_bujiao_2.mp3");
  EXPECT_EQ(effects("sound_jiaofenqipao.mp3"), 1);
  EXPECT_EQ(bet->getBound(), 105);  // a pass lowers nothing
  // The bubble goes away by itself, with no further message.
  person.wait(1.5);
  EXPECT_FALSE(person.sees(Look::name("callbet.bubble.left")));
}

TEST_F(PanelTest, ABidFromTheRightSeatShowsTheScoreInItsBubbleAndVoice) {
  bidTurn(kNone, 2, 105);
  zge::headlessAudio()->clearCalls();
  bidTurn(2, 0, 70);
  stepFrames(1);
  EXPECT_TRUE(person.sees(Look::name("callbet.bubble.right")));
  zge::Node* content = bet->getBubbleContent(2);
  EXPECT_TRUE(zge::shownOnScreen(zge::findByText("70", content)));
  // A bid shows its number and must not show the pass picture that the same bubble uses.
  EXPECT_FALSE(zge::shownOnScreen(zge::findByFrame("tb_bujiao.png", content)));
  std::vector<std::string> voices = effectsStartingWith("nan_70_");
  EXPECT_EQ(voices.size(), 1u);
}

TEST_F(PanelTest, TheOwnBidIsVoicedWithoutABubble) {
  bidTurn(kNone, 0, 105);
  person.wait(0.6);
  zge::touchDown(onCell(90));
  zge::touchUp(onCell(90));
  // Cleared after the release, so the voice found below comes with the server's message and not
  // with the touch.
  zge::headlessAudio()->clearCalls();
  bidTurn(0, 1, 90);
  stepFrames(1);
  EXPECT_EQ(effectsStartingWith("nan_90_").size(), 1u);
  EXPECT_FALSE(person.sees(Look::name("callbet.bubble.left")));
  EXPECT_FALSE(person.sees(Look::name("callbet.bubble.right")));
  EXPECT_EQ(bet->getMode(), CallBet::kModeWaiting);
  // After the player's own bid the waiting bar has a different picture from the one shown before
  // anyone has bid.
  EXPECT_EQ(bet->getBarPicture()->getFrameName(), "tb_fstfg2.png");
}

// A bidder chair that is no seat of the table (the logic stores 0xFFFF for it) gets no voice and
// no bubble; the called score still bounds the bar.
TEST_F(PanelTest, ABidFromNoSeatIsNotVoicedButStillBoundsTheBar) {
  bidTurn(kNone, 1, 105);
  zge::headlessAudio()->clearCalls();
  zge::Log::clearCaptured();
  bidTurn(7, 0, 80);
  EXPECT_EQ(data.m_WBidUser, kNoChair);
  EXPECT_TRUE(effectsStartingWith("nan_").empty());
  EXPECT_TRUE(effectsStartingWith("nv_").empty());
  EXPECT_TRUE(zge::Log::contains("not voiced"));
  EXPECT_EQ(bet->getBound(), 80);
}

TEST_F(PanelTest, ACalledScoreThatIsNoBidChangesNothing) {
  bidTurn(kNone, 2, 105);
  bidTurn(2, 0, 70);
  zge::headlessAudio()->clearCalls();
  zge::Log::clearCaptured();
  // 63 is not a multiple of 5, so the whole call is ignored: the bound and the number stay at 70
  // and nothing is voiced.
  bidTurn(2, 0, 63);
  EXPECT_EQ(bet->getBound(), 70);
  EXPECT_EQ(bet->getBigNumber()->getString(), "70");
  EXPECT_TRUE(effectsStartingWith("nan_").empty());
  EXPECT_TRUE(zge::Log::contains("is no bid"));
}

TEST_F(PanelTest, OnlyTheBidTurnOfThePlayerMovesTheCircleAndSlideHint) {
  bidTurn(kNone, 0, 105);
  person.wait(0.6);
  EXPECT_TRUE(bet->getSlideHint()->isVisible());
  zge::touchDown(onCell(95));
  EXPECT_FALSE(bet->getSlideHint()->isVisible());  // every touch stops the hint
  // The circle carries the score of its cell as its tag, which tells where it stands.
  EXPECT_EQ(bet->getCellCircle()->getTag(), 95);
  EXPECT_FLOAT_EQ(bet->getBigNumber()->getScale(), 1.1f);
  zge::touchUp(onCell(95));
  // Once the bid is out the circle goes, while the marker stays with the level of 95.
  person.wait(0.6);
  EXPECT_FALSE(bet->getCellCircle()->isVisible());
  EXPECT_EQ(bet->getMarker()->getFrameName(), "callbet_times_1.png");
}

TEST_F(PanelTest, TheTouchHandlerComesWithTheFirstTurnAndGoesWithThePanel) {
  zge::TouchDispatcher* td = zge::Director::getInstance()->getTouchDispatcher();
  EXPECT_EQ(td->findHandler(bet), nullptr);
  // The first turn belongs to another seat, and the handler is registered all the same.
  bidTurn(kNone, 1, 105);
  zge::TouchHandler* h = td->findHandler(bet);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->getPriority(), -1);
  EXPECT_TRUE(h->isSwallowsTouches());
  bet->removeFromParent();
  hub->bet = nullptr;
  EXPECT_EQ(td->findHandler(bet), nullptr);
}

}  // namespace
