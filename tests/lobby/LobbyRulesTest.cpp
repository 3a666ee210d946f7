// The lobby's rules as tables: the bottom row, new days, the shop's default tab, the share
// requirement of relief, the panel's gold texts, the pack's price digits, the tiles' countdown and
// the announcement picture's cache file.
#include <gtest/gtest.h>

#include <ctime>

#include "core/DownLoadFileManager.h"
#include "lobby/GameEntryItem.h"
#include "lobby/HttpGetImg.h"
#include "lobby/RoomLayer.h"
#include "lobby/RoomUserInfoNew.h"
#include "lobby/SmallGiftLayer.h"
#include "support/Fixture.h"

namespace {
using B = RoomLayer::Bottom;

// Checks the lobby's decisions as plain functions: inputs go in as arguments and the returned row,
// tab, flag or text is compared with a table, mostly with no engine running. The tables sit on the
// limits where a result changes, so a row shows which side of a limit a value belongs to. Only the
// picture cache test needs a fixture, because its paths depend on the storage folder.
TEST(LobbyRules, ChannelZeroHasSixButtonsWithoutActivitiesCentredAt130) {
  const bool sdk = RoomLayer::isSdkControlChannel("0");
  EXPECT_TRUE(sdk);
  const std::vector<B> row = RoomLayer::bottomRow(sdk, 1, 0);
  EXPECT_EQ(row, (std::vector<B>{B::Shop, B::Tasks, B::Ranking, B::Service, B::Share, B::Relief}));
  const float w = 1136;
  // Buttons stand 130 apart around the middle of the width: the first of six is 2.5 steps left of
  // 568, which is 325.
  EXPECT_FLOAT_EQ(RoomLayer::buttonX(0, 6, w), 568 - 325);
  EXPECT_FLOAT_EQ(RoomLayer::buttonX(5, 6, w), 568 + 325);
  EXPECT_FLOAT_EQ(RoomLayer::buttonX(1, 6, w) - RoomLayer::buttonX(0, 6, w), 130);
}

// The full row has seven buttons. Activities goes when the channel is SDK-controlled and the entry
// flag is 1, Share goes when the WeChat switch is 1, so the last case loses both and keeps five.
// Relief stays last.
TEST(LobbyRules, RowByChannelFlagAndWeChatSwitch) {
  struct Case {
    bool sdk;
    int flagInto, weixin;
    size_t n;
    bool activities, share;
  } cases[] = {
      {false, 1, 0, 7, true, true}, {true, 0, 0, 7, true, true}, {true, 1, 0, 6, false, true},
      {false, 0, 1, 6, true, false}, {true, 1, 1, 5, false, false},
  };
  for (const Case& c : cases) {
    const std::vector<B> row = RoomLayer::bottomRow(c.sdk, c.flagInto, c.weixin);
    EXPECT_EQ(row.size(), c.n);
    // Comparing the count with 1 also catches a button listed twice.
    EXPECT_EQ(std::count(row.begin(), row.end(), B::Activities) == 1, c.activities);
    EXPECT_EQ(std::count(row.begin(), row.end(), B::Share) == 1, c.share);
    EXPECT_EQ(row.back(), B::Relief);
  }
}

// Builds a local time, since days change at local midnight. The -1 lets mktime work out daylight
// saving, and the noon default keeps the date away from midnight.
int64_t at(int y, int mon, int d, int h = 12) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mon - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t));
}

// The calendar date decides, not the hours passed: 15 hours within 10 March are no new day. From
// 31 December to 1 January both day and month get smaller, so the year has to be compared too.
TEST(LobbyRules, NewDayByDayMonthOrYear) {
  struct Case {
    int64_t stored, now;
    bool newDay;
  } cases[] = {
      {at(2026, 3, 10, 8), at(2026, 3, 10, 23), false},  // same day
      {at(2026, 3, 10), at(2026, 3, 11), true},
      {at(2026, 3, 30), at(2026, 4, 2), true},  // smaller day, greater month
      {at(2026, 12, 31), at(2027, 1, 1), true},  // a later year
      {0, at(2026, 1, 1), true},                 // nothing stored
  };
  for (const Case& c : cases) EXPECT_EQ(RoomLayer::isNewDay(c.stored, c.now), c.newDay) << c.stored << " " << c.now;
}

// The first four rows are settled without a config. In the others order "1" gives tab 2, "2" gives
// 5 and "3" gives 4, while an unknown order or an unusable config falls back to 1. Where the
// WeChat switch is 1 or 2, order "2" gives tab 2 instead of 5.
TEST(LobbyRules, ShopDefaultTab) {
  struct Case {
    const char* channel;
    int flagInto, weixin;
    const char* config;
    int tab;
  } cases[] = {
      {"smshuawei", 0, 0, "", 1},
      {"dangle", 1, 0, "", 1},
      {"dangle", 0, 0, "", 2},
      {"huawei", 0, 0, "", 2},
      {"0", 0, 0, "not json", 1},
      {"0", 0, 0, R"({"config":{"order":"1"}})", 2},
      {"0", 0, 0, R"({"config":{"order":"2"}})", 5},
      {"0", 0, 1, R"({"config":{"order":"2"}})", 2},
      {"yingyongbao", 0, 2, R"({"config":{"order":"2"}})", 2},
      {"4399", 0, 0, R"({"config":{"order":"3"}})", 4},
      {"wangsu", 0, 0, R"({"config":{"order":"9"}})", 1},
      {"jrtt", 0, 0, R"({"config":"2"})", 1},           // "config" not an object
      {"0", 0, 0, R"({"config":{"order":2}})", 1},     // a JSON number where a text belongs
      {"0", 0, 0, R"({"config":{"order":"2x"}})", 1},  // not decimal text
  };
  for (const Case& c : cases)
    EXPECT_EQ(RoomLayer::rechargeDefaultTag(c.channel, c.flagInto, c.weixin, c.config), c.tab) << c.channel << " " << c.config;
}

// A week is 604800 seconds and the limit itself counts: one second less asks nothing. No claims,
// or a last argument of 1, also rules the share out, even with a last share of 0.
TEST(LobbyRules, ReliefAsksToShareOnlyAfterAWeekWithClaims) {
  const int64_t now = 2000000000;
  EXPECT_FALSE(RoomLayer::judgeNeedShare(now, now - 604799, 3, 0));
  EXPECT_TRUE(RoomLayer::judgeNeedShare(now, now - 604800, 1, 0));
  EXPECT_FALSE(RoomLayer::judgeNeedShare(now, now - 604800, 0, 0));
  EXPECT_FALSE(RoomLayer::judgeNeedShare(now, 0, 5, 1));
}

// Both texts group digits below a million and differ above it. For 12345678 the build text rounds
// 1234.5678 to 1234.57, while the refresh text cuts it to 1,234. From a hundred million the build
// text changes to 亿, but the refresh text stays in 万.
TEST(LobbyRules, GoldTexts) {
  struct Case {
    int64_t gold;
    const char *build, *refresh;
  } cases[] = {
      {0, "0 金币", "0 金币"},
      {999999, "999,999 金币", "999,999 金币"},
      {1000000, "100.00万 金币", "100万 金币"},
      {12345678, "1234.57万 金币", "1,234万 金币"},
      {150000000, "1.500亿 金币", "15,000万 金币"},
      {2000000000, "20.00亿 金币", "200,000万 金币"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoomUserInfoNew::goldTextAtBuild(c.gold), c.build);
    EXPECT_EQ(RoomUserInfoNew::goldTextAfterRefresh(c.gold), c.refresh);
  }
}

// Fen become yuan with a colon in place of the decimal point, and only tenths are kept, cut and
// not rounded: 999 is 9.99 and gives 9:9. A whole amount has no colon, and one under a tenth gives
// no text.
TEST(LobbyRules, PackPriceDigits) {
  struct Case {
    int64_t fen;
    const char* text;
  } cases[] = {{600, "6"}, {650, "6:5"}, {50, "0:5"}, {0, ""}, {1190, "11:9"}, {999, "9:9"}, {5, ""}, {-100, ""}};
  for (const Case& c : cases) EXPECT_EQ(SmallGiftLayer::priceText(c.fen), c.text) << c.fen;
}

// Time left is split into days, hours, minutes and seconds, with the days written only when there
// are some: 2 June 13:02:03 less 1 June 12:00:00 is 1:01:02:03. A start already past stays at zero
// instead of going negative.
TEST(LobbyRules, CountdownTexts) {
  const int64_t now = at(2026, 6, 1, 12);
  GameEntryItemData past{1, 1, "t", 2015, 8, 19, 16, 30, 0};
  EXPECT_EQ(GameEntryItem::countdownText(past, static_cast<std::time_t>(now)), "点击进入\n倒计时：00:00:00");
  GameEntryItemData later{1, 1, "t", 2026, 6, 2, 13, 2, 3};
  EXPECT_EQ(GameEntryItem::countdownText(later, static_cast<std::time_t>(now)), "点击进入\n倒计时：1:01:02:03");
  GameEntryItemData soon{1, 1, "t", 2026, 6, 1, 12, 0, 59};
  EXPECT_EQ(GameEntryItem::countdownText(soon, static_cast<std::time_t>(now)), "点击进入\n倒计时：00:00:59");
}

class PictureCache : public zvtest::ZvTest {};

TEST_F(PictureCache, AnAddressNeverNamesAFileOutsideTheCacheFolder) {
  const std::string folder = downloadCacheFolder();
  ASSERT_FALSE(folder.empty());
  for (const char* address : {"http://h/img/../Config.hyrnp", "../Config.hyrnp", "http://h/a/hd.png?x=1",
                              "http://h/a/..%2F..%2Fx.png", "plainname"}) {
    const std::string path = HttpGetImg::cachePathForAddress(address);
    // No stem (a '/' with nothing nameable after it) means no cache file at all.
    if (path.empty()) continue;
    EXPECT_EQ(path.compare(0, folder.size(), folder), 0) << path;
    // The path begins with the folder, so a further slash would mean a subfolder or a step
    // upwards; without one the file lies directly in the folder.
    EXPECT_EQ(path.find('/', folder.size()), std::string::npos) << path;
    EXPECT_NE(path, storage() + "Config.hyrnp");
  }
  EXPECT_EQ(HttpGetImg::cachePathForAddress("http://h/a/gg.png"), cachePathForStem("hd_gg"));
}
}  // namespace
