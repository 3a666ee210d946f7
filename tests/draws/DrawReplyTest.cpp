// The draws' readers: the reply's cards and figures, the prize placement and the claim answer.
#include <gtest/gtest.h>

#include "core/GlobalUserData.h"
#include "rewards/DrawReplyReader.h"
#include "tools/standin/WebServer.h"

using namespace drawreply;

namespace {
// The readers take the web service's GB2312 bytes and hand back UTF-8, so a reply with Chinese
// text goes through here first, while pure ASCII replies can be passed as they are.
std::string gb(const std::string& utf8) { return zvstandin::WebServer::toGb2312(utf8); }

// Only cards 1, 2 and 8 are present and only card 8 has flag 1, so the reply passes the gold
// draw's gate. The members of list2 are deliberately not named infoN.
const char* kGoldReply =
    R"({"config":{"giftscore":"2000"},)"
    R"("card1":{"type":"1","score":"1000","id":"11","flag":"0"},)"
    R"("card2":{"type":"2","hfd":"10","id":"12","flag":"0"},)"
    R"("card8":{"type":"1","score":"10000","id":"9000000000","flag":"1"},)"
    R"("list1":{"info1":"50%的玩家","info2":"%s%n%d"},"list2":{"x":"甲","y":"乙"}})";
}  // namespace

TEST(DrawReply, CardsListsAndALongId) {
  DrawReply r = readDrawReplyBytes(gb(kGoldReply), 3);
  ASSERT_TRUE(r.parsed);
  ASSERT_TRUE(r.giftScore);
  EXPECT_EQ(*r.giftScore, 2000);
  // cardN lands at index N - 1. The type chooses which member fills value: type 1 takes score
  // (1000 here), type 2 takes hfd (10 for card2).
  EXPECT_EQ(r.cards[0].type, 1);
  EXPECT_EQ(r.cards[0].value, 1000);
  EXPECT_EQ(r.cards[1].value, 10);
  // The id is the server's long: a 32-bit one would claim another prize.
  EXPECT_EQ(r.cards[7].id, 9000000000LL);
  EXPECT_EQ(r.firstPrize(), 7);
  // Missing cards are all zero, never a prize.
  EXPECT_EQ(r.cards[3].type, 0);
  EXPECT_EQ(r.cards[3].flag, 0);
  // Texts with percent signs stay as they came; members are read as info1..infoN.
  ASSERT_EQ(r.list1.size(), 2u);
  EXPECT_EQ(r.list1[0], "50%的玩家");
  EXPECT_EQ(r.list1[1], "%s%n%d");
  // x and y are not info1..infoN, so nothing is collected from list2, although it is a filled
  // object.
  EXPECT_TRUE(r.list2.empty());
  EXPECT_EQ(goldDrawRefusal(r), "");
}

// placePrize exchanges the eighth card with the one at the given index and leaves the other six
// alone. Index 7 exchanges the card with itself, so the order stays; index 0 turns 0..7 into
// 7,1,2,3,4,5,6,0.
TEST(DrawReply, SwapTable) {
  std::array<luckDrawCardData, 8> cards{};
  for (int i = 0; i < 8; ++i) cards[i].value = i;
  std::array<luckDrawCardData, 8> same = cards;
  placePrize(same, 7);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(same[i].value, i);
  placePrize(cards, 0);
  EXPECT_EQ(cards[0].value, 7);
  EXPECT_EQ(cards[7].value, 0);
  for (int i = 1; i < 7; ++i) EXPECT_EQ(cards[i].value, i);
  // The index is the time modulo 8, so it is within 0..7 for these times: 1700000007 gives 7 and
  // 16 gives 0.
  EXPECT_EQ(swapIndexForTime(1700000007), 1700000007 % 8);
  EXPECT_EQ(swapIndexForTime(16), 0);
}

// goldDrawRefusal returns the reason for refusing, and an empty string means the draw may run. It
// takes a parsed reply, a price of zero or more, and exactly one flagged card whose id is a whole
// number. A price of 0 is accepted, while a missing one is refused and not read as 0.
TEST(DrawReply, GoldDrawGate) {
  struct Case {
    const char* name;
    std::string json;
    bool runs;
  };
  const std::string card8 = R"("card8":{"type":"1","score":"5","id":"8","flag":"1"})";
  const std::string card1 = R"("card1":{"type":"1","score":"5","id":"1","flag":"1"})";
  const Case cases[] = {
      {"one prize", R"({"config":{"giftscore":"0"},)" + card8 + "}", true},
      {"no prize", R"({"config":{"giftscore":"10"}})", false},
      {"two prizes", R"({"config":{"giftscore":"10"},)" + card1 + "," + card8 + "}", false},
      {"price -1", R"({"config":{"giftscore":"-1"},)" + card8 + "}", false},
      {"price not a number", R"({"config":{"giftscore":"x"},)" + card8 + "}", false},
      {"no price", "{" + card8 + "}", false},
      {"prize without id", R"({"config":{"giftscore":"1"},"card8":{"type":"1","flag":"1"}})", false},
      {"prize with a bad id", R"({"config":{"giftscore":"1"},"card8":{"type":"1","flag":"1","id":"7x"}})", false},
      {"not json", "{\"config\":", false},
      {"array", "[" + card8 + "]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(goldDrawRefusal(readDrawReplyBytes(c.json, 3)).empty(), c.runs);
  }
}

// For the login draw (type 1) an empty addscore reads as 0, unlike the price of the gold draw,
// where an unreadable figure blocks the draw.
TEST(DrawReply, LoginAndRoundsConfig) {
  DrawReply r = readDrawReplyBytes(
      gb(R"({"config":{"gifttimes":"2","logintimes":"4","rule1":"3天","rule2":"10天","rule3":"连续登录15天",)"
         R"("ruledays1":"1","ruledays2":"2","ruledays3":"3"},"adddata":{"addscore":"","addhfd":"7"}})"),
      1);
  ASSERT_TRUE(r.parsed);
  EXPECT_EQ(r.giftTimes, 2);
  EXPECT_EQ(r.loginTimes, 4);
  EXPECT_EQ(r.ruleDays[2], 3);
  EXPECT_EQ(r.addScore, 0);
  EXPECT_EQ(r.addHfd, 7);
  // A milestone is its whole number, not its first character.
  EXPECT_EQ(milestoneDays(r.rule[0]), 3);
  EXPECT_EQ(milestoneDays(r.rule[1]), 10);
  // The digits may stand behind other text: the rule here is "连续登录15天" and gives 15. A text with
  // no digits gives 0.
  EXPECT_EQ(milestoneDays(r.rule[2]), 15);
  EXPECT_EQ(milestoneDays("天"), 0);
  // In the rounds draw (type 2) the config has a single rule member, a plain count of games per
  // draw, in place of the login draw's three milestone texts.
  DrawReply rounds = readDrawReplyBytes(R"({"config":{"gifttimes":"0","rule":"5"}})", 2);
  EXPECT_EQ(rounds.giftTimes, 0);
  EXPECT_EQ(rounds.gamesPerDraw, 5);
}

// The client starts each case with 777 gold and 9 coupons, so either number in the expected
// columns means that balance was left alone. The figures in an answer are new balances and not
// increments: "15000" replaces 777. Each figure stands by itself, so a bad score does not stop a
// good hfd, and neither makes an "ok" answer fail. A score sent as a bare JSON number is not taken
// either.
TEST(DrawReply, ClaimAnswerShapes) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    int32_t gold, coupons;
  };
  const Case cases[] = {
      {"ok", R"({"result":{"stats":"ok","score":"15000","hfd":"30"}})", true, 15000, 30},
      {"missing score", R"({"result":{"stats":"ok","hfd":"30"}})", true, 777, 30},
      {"empty score", R"({"result":{"stats":"ok","score":"","hfd":"30"}})", true, 777, 30},
      {"score not a number", R"({"result":{"stats":"ok","score":"1e5","hfd":"x"}})", true, 777, 9},
      {"negative score", R"({"result":{"stats":"ok","score":"-5","hfd":"1"}})", true, 777, 1},
      {"error text", gb(R"({"result":{"stats":"未中奖"}})"), false, 777, 9},
      {"array at the top", R"([{"result":{"stats":"ok","score":"1","hfd":"1"}}])", false, 777, 9},
      {"score as a number", R"({"result":{"stats":"ok","score":15000,"hfd":"2"}})", true, 777, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClaimAnswer a = readClaimAnswerBytes(c.bytes);
    EXPECT_EQ(a.ok(), c.ok);
    tagGlobalUserData user{};
    user.lGold = 777;
    user.lCoupons = 9;
    if (a.ok()) applyClaimBalances(user, a);
    EXPECT_EQ(user.lGold, c.gold);
    EXPECT_EQ(user.lCoupons, c.coupons);
  }
  EXPECT_EQ(readClaimAnswerBytes(gb(R"({"result":{"stats":"未中奖"}})")).stats, "未中奖");
}
