// The share replies as the window reads them, and the first-share decision.
#include <gtest/gtest.h>

#include "core/ReplyReader.h"
#include "rewards/HaveReceivedItem.h"
#include "rewards/ShareReplies.h"

namespace {

// Checks the share replies without a window: JSON text is parsed here, passed to the sharereply
// readers, and the resulting values are compared. The readers must cope with missing, empty and
// malformed members, so most tests are tables of such replies. The first-share decision and the
// text width estimate are checked as plain functions of their arguments. A text that fails to
// parse is reported with its JSON.
Json::Value parse(const std::string& json) {
  webreply::Reply r = webreply::parseReply(json, "test");
  EXPECT_TRUE(r.ok()) << json;
  return r.root;
}

struct FriendsCase {
  const char* name;
  const char* json;
  std::vector<int> flags;  // the rows read, by flag
};

// Reading goes user1, user2 and so on, and ends at the first number that is missing or holds an
// empty object, so in "gap after 1" user3 is not reached. Flag 2 does not end it. A row without a
// sid is kept but turned into flag 2, even where the reply says 0.
TEST(ShareReplies, FriendRowsStartAtUserOneAndStopAtTheFirstGap) {
  const FriendsCase cases[] = {
      {"no user1", R"({"user2":{"content":"a","flag":"0","addscore":"5","username":"u","sid":"2"}})", {}},
      {"user2 only", R"({"config":{"data":"0/1"},"user2":{"sid":"2"}})", {}},
      {"gap after 1", R"({"user1":{"flag":"1","sid":"1"},"user3":{"flag":"0","sid":"3"}})", {1}},
      {"empty user1", R"({"user1":{},"user2":{"flag":"0","sid":"2"}})", {}},
      {"flag 2", R"({"user1":{"flag":"2","sid":"1"},"user2":{"flag":"0","sid":"2"}})", {2, 0}},
      {"no sid", R"({"user1":{"flag":"0","content":"x"}})", {2}},
      {"empty reply", R"({})", {}},
  };
  for (const FriendsCase& c : cases) {
    sharereply::Friends f = sharereply::readFriends(parse(c.json));
    std::vector<int> flags;
    for (const auto& r : f.rows) flags.push_back(r.flag);
    EXPECT_EQ(c.flags, flags) << c.name;
  }
}

TEST(ShareReplies, TheCounterAndTheTwoInfoTexts) {
  sharereply::Friends f = sharereply::readFriends(parse(
      R"({"config":{"data":"1/3"},"pzinfo":{"info1":"a","info2":"b"},"user1":{"content":"c","flag":"0","addscore":"500","username":"n","sid":"9"}})"));
  ASSERT_EQ(1u, f.rows.size());
  // The counter stays text, while addscore and sid arrive as strings and are read as numbers.
  EXPECT_EQ("1/3", f.counter.value_or(""));
  EXPECT_EQ("a", f.info1.value_or(""));
  EXPECT_EQ("b", f.info2.value_or(""));
  EXPECT_EQ(500, f.rows[0].addscore);
  EXPECT_EQ(9, f.rows[0].sid);
  EXPECT_EQ("n", f.rows[0].username);
}

// The estimate counts wide characters at the font size and the others at half of it; a text
// of exactly the clip's width stays, one narrow character more scrolls.
TEST(ShareReplies, TheTextWidthEstimateAtExactlyTheClipAndOneMore) {
  EXPECT_EQ(20, sharereply::textWidthEstimate("好", 20));
  EXPECT_EQ(10, sharereply::textWidthEstimate("a", 20));
  EXPECT_EQ(30, sharereply::textWidthEstimate("好a", 20));
  // A waiting row clips at 180, a collected one at 155.
  EXPECT_EQ(180, HaveReceivedItem::clipWidth(RECEIVED_WAITING));
  EXPECT_EQ(155, HaveReceivedItem::clipWidth(RECEIVED_DONE));
  // Seven wide characters and a narrow one: 7 * 20 + 10 = 150, within 155. An eighth wide one
  // makes 160 and scrolls.
  EXPECT_FALSE(sharereply::textScrolls("一二三四五六七a", 20, 155));  // 150
  EXPECT_TRUE(sharereply::textScrolls("一二三四五六七八", 20, 155));  // 160
  // 180 exactly: nine wide characters.
  EXPECT_FALSE(sharereply::textScrolls("一二三四五六七八九", 20, 180));
  // 9 * 20 + 10 = 190 is over 180; the comparison is strict, so 180 itself stays still.
  EXPECT_TRUE(sharereply::textScrolls("一二三四五六七八九a", 20, 180));
}

// An empty optional means the figure must not be touched, which differs from setting it to 0.
struct GainCase {
  const char* name;
  const char* json;
  bool box;
  std::optional<int32_t> gold, coupons;
};

TEST(ShareReplies, AShareSuccessUpdatesOnlyFromWrittenNumbers) {
  // The user holds 1000 gold and 10 coupons.
  const GainCase cases[] = {
      {"a gain opens the box", R"({"result":{"score":"3000","hfd":"10"}})", true, 3000, 10},
      {"equal gold, more coupons", R"({"result":{"score":"1000","hfd":"15"}})", false, 1000, 15},
      {"nothing new", R"({"result":{"score":"1000","hfd":"10"}})", false, std::nullopt, std::nullopt},
      {"score missing", R"({"result":{"hfd":"15"}})", false, std::nullopt, 15},
      {"score empty", R"({"result":{"score":"","hfd":"15"}})", false, std::nullopt, 15},
      {"score not a number", R"({"result":{"score":"12x","hfd":"15"}})", false, std::nullopt, 15},
      {"hfd missing", R"({"result":{"score":"3000"}})", true, 3000, std::nullopt},
      {"no result", R"({})", false, std::nullopt, std::nullopt},
  };
  for (const GainCase& c : cases) {
    // The written figures are returned together once either one rises, which is why an unchanged
    // 1000 or 10 can appear in the result. If neither rises, both are empty. A score that is
    // missing, empty or "12x" leaves the gold out but does not hold back the coupons.
    sharereply::ShareGain g = sharereply::decideShareSuccess(sharereply::readAnswer(parse(c.json)), 1000, 10);
    EXPECT_EQ(c.box, g.openBox) << c.name;
    EXPECT_EQ(c.gold, g.gold) << c.name;
    EXPECT_EQ(c.coupons, g.coupons) << c.name;
    if (c.box) {
      // 3000 - 1000; the gain is compared only where the box opens.
      EXPECT_EQ(2000, g.gain) << c.name;
    }
  }
}

TEST(ShareReplies, ACodeNeedsItsCode) {
  EXPECT_FALSE(sharereply::readCode(parse(R"({"getcode":{"url":"u"}})")));
  EXPECT_FALSE(sharereply::readCode(parse(R"({"getcode":{"code":""}})")));
  // A code of 33 characters is refused whole, not cut short.
  EXPECT_FALSE(sharereply::readCode(parse(R"({"getcode":{"code":"123456789012345678901234567890123"}})")));
  auto c = sharereply::readCode(parse(R"({"getcode":{"code":"010001","url":"http://s","title":"t"}})"));
  ASSERT_TRUE(c);
  EXPECT_EQ("010001", c->code);
  EXPECT_EQ("http://s", c->url);
}

}  // namespace
