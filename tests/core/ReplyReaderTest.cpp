// Reading cached web replies: size, encoding, JSON and shape, and the decimal numbers in them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/DownLoadFileManager.h"
#include "core/GlobalUserData.h"
#include "core/ReplyReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"
#include "tools/standin/WebServer.h"

namespace {

using webreply::EmptyText;
using webreply::ReplyError;
using zvstandin::WebServer;

// Feeds reply bytes through the reader and checks each stage: size, GB2312 decoding to UTF-8,
// strict JSON, and an object at the top. The member readers then work on the parsed root and turn
// quoted decimals into numbers of a given range, with an empty optional for a refusal. The later
// tests put such bytes into the download cache and read them back by URL, which adds the file
// lookup in front of the same checks.
std::string gb(const std::string& utf8) { return WebServer::toGb2312(utf8); }

// A JSON object of exactly n bytes: {"a":"xxx..."}.
std::string objectOfSize(size_t n) { return "{\"a\":\"" + std::string(n - 8, 'x') + "\"}"; }

TEST(ReplyReader, WholeRepliesByShape) {
  struct Case {
    const char* name;
    std::string bytes;
    ReplyError error;
  };
  // The earliest failing stage names the error. A stray lead byte after a complete object is an
  // encoding error, not trailing text, and 200 nested arrays fail as JSON before their shape is
  // looked at. The size limit is inclusive: 10240 bytes pass, 10241 do not. The case with a NUL
  // passes its length of 10, since the string would otherwise end at the NUL.
  const Case cases[] = {
      {"object of GB2312 texts", gb("{\"result\":{\"stats\":\"奖品已领取\"}}"), ReplyError::None},
      {"exactly the limit", objectOfSize(10240), ReplyError::None},
      {"one byte over the limit", objectOfSize(10241), ReplyError::TooLarge},
      {"empty", "", ReplyError::Empty},
      {"a byte 0xFF", "{\"a\":\"\xff\"}", ReplyError::NotGb2312},
      {"a lone byte between 0x80 and 0xA0", "{\"a\":\"\x80\"}", ReplyError::NotGb2312},
      {"a lead byte at the end", "{\"a\":\"1\"}\xb0", ReplyError::NotGb2312},
      {"a pair GB2312 leaves unassigned", "{\"a\":\"\xaa\xa1\"}", ReplyError::NotGb2312},
      {"UTF-8 in place of GB2312", "{\"a\":\"中文\"}", ReplyError::NotGb2312},
      {"a NUL inside", std::string("{\"a\":\"1\0\"}", 10), ReplyError::NotGb2312},
      {"cut off", "{\"a\":\"1\"", ReplyError::NotJson},
      {"plain text", gb("欢迎"), ReplyError::NotJson},
      {"text after the object", "{\"a\":\"1\"}x", ReplyError::NotJson},
      {"a comment", "// c\n{\"a\":\"1\"}", ReplyError::NotJson},
      {"duplicate keys", "{\"a\":\"1\",\"a\":\"2\"}", ReplyError::NotJson},
      {"a bare string", "\"ok\"", ReplyError::NotJson},
      {"array, not object", "[{\"a\":\"1\"}]", ReplyError::NotObject},
      {"nested too deep", std::string(200, '[') + std::string(200, ']'), ReplyError::NotJson},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    webreply::Reply r = webreply::parseReply(c.bytes, "case");
    EXPECT_EQ(r.error, c.error) << webreply::errorName(r.error);
    EXPECT_EQ(r.ok(), c.error == ReplyError::None);
    if (!r.ok()) {
      // A failed reply carries a null root, so a caller that skips the check finds no half-read
      // data.
      EXPECT_TRUE(r.root.isNull());
    }
  }
}

TEST(ReplyReader, TextsArriveAsUtf8) {
  webreply::Reply r = webreply::parseReply(gb("{\"HD1\":{\"content\":\"每局送礼券\"}}"));
  ASSERT_TRUE(r.ok());
  const Json::Value* hd1 = webreply::objectMember(r.root, "HD1");
  ASSERT_NE(hd1, nullptr);
  EXPECT_EQ(webreply::textMember(*hd1, "content"), std::optional<std::string>("每局送礼券"));
  // The pair B0 A1 is one character and grows to three bytes, so a text can be longer after
  // decoding than the reply was.
  EXPECT_EQ(webreply::strictGbToUtf8("\xb0\xa1"), std::optional<std::string>("\xe5\x95\x8a"));
}

TEST(ReplyReader, DecimalTexts) {
  struct Case {
    const char* text;
    int64_t min, max;
    EmptyText empty;
    std::optional<int64_t> value;
  };
  const auto none = std::nullopt;
  // Both bounds are inclusive, and only digits with an optional leading minus are accepted.
  // Leading zeros are fine, so "007" is 7. Numbers too long for 64 bits are refused, not wrapped.
  // The optional keeps a real 0 apart from a refusal.
  const Case cases[] = {
      {"0", 0, 100, EmptyText::IsZero, 0},
      {"42", 0, 100, EmptyText::IsZero, 42},
      {"007", 0, 100, EmptyText::IsZero, 7},
      {"", 0, 100, EmptyText::IsZero, 0},
      {"", 0, 100, EmptyText::IsMissing, none},
      {"", 1, 100, EmptyText::IsZero, none},  // 0 is out of range
      {"12a", 0, 100, EmptyText::IsZero, none},
      {"-5", 0, 100, EmptyText::IsZero, none},  // unsigned only
      {"-5", -10, 100, EmptyText::IsZero, -5},
      {"-0", -10, 100, EmptyText::IsZero, 0},
      {"-", -10, 100, EmptyText::IsZero, none},
      {"+5", 0, 100, EmptyText::IsZero, none},
      {" 5", 0, 100, EmptyText::IsZero, none},
      {"5 ", 0, 100, EmptyText::IsZero, none},
      {"1e3", 0, 10000, EmptyText::IsZero, none},
      {"0x10", 0, 100, EmptyText::IsZero, none},
      {"\xef\xbc\x91", 0, 100, EmptyText::IsZero, none},  // a full-width one
      {"101", 0, 100, EmptyText::IsZero, none},
      {"2147483647", INT32_MIN, INT32_MAX, EmptyText::IsZero, INT32_MAX},
      {"2147483648", INT32_MIN, INT32_MAX, EmptyText::IsZero, none},
      {"-2147483649", INT32_MIN, INT32_MAX, EmptyText::IsZero, none},
      {"9223372036854775807", INT64_MIN, INT64_MAX, EmptyText::IsZero, INT64_MAX},
      {"9223372036854775808", INT64_MIN, INT64_MAX, EmptyText::IsZero, none},
      {"-9223372036854775808", INT64_MIN, INT64_MAX, EmptyText::IsZero, INT64_MIN},
      {"99999999999999999999999", INT64_MIN, INT64_MAX, EmptyText::IsZero, none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(webreply::parseDecimal(c.text, c.min, c.max, c.empty), c.value) << "\"" << c.text << "\"";
  }
}

TEST(ReplyReader, MembersByKind) {
  webreply::Reply r = webreply::parseReply(
      "{\"config\":{\"gifttimes\":\"3\",\"price\":\"\",\"neg\":\"-5\",\"bad\":\"12a\",\"num\":12,"
      "\"big\":\"99999999999\",\"huge\":\"4294967296\",\"obj\":{}},\"list\":\"x\"}");
  ASSERT_TRUE(r.ok());
  const Json::Value* config = webreply::objectMember(r.root, "config");
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(webreply::objectMember(r.root, "list"), nullptr);     // a text, not an object
  EXPECT_EQ(webreply::objectMember(r.root, "missing"), nullptr);  // absent
  // The parent itself may be of the wrong kind. That gives null as well, so lookups can be chained
  // with one null check per step.
  EXPECT_EQ(webreply::objectMember(Json::Value("x"), "config"), nullptr);

  struct Case {
    const char* key;
    std::optional<int32_t> asInt;
    std::optional<uint32_t> asUnsigned;
    std::optional<int32_t> asBalance;
  };
  const auto none = std::nullopt;
  // The same text is read by three readers with different rules. "-5" suits only the signed one,
  // and an empty price counts as 0 for the first two but not as a balance, so a blank cannot wipe
  // out someone's gold. The value of "huge" is 2^32, one more than an unsigned 32-bit number can
  // hold.
  const Case cases[] = {
      {"gifttimes", 3, 3u, 3},
      {"price", 0, 0u, none},  // empty: 0, but no balance
      {"neg", -5, none, none},
      {"bad", none, none, none},
      {"num", none, none, none},  // a JSON number where a text belongs
      {"big", none, none, none},  // past 32 bits
      {"huge", none, none, none},
      {"obj", none, none, none},
      {"missing", none, none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(webreply::intMember(*config, c.key), c.asInt);
    EXPECT_EQ(webreply::unsignedMember(*config, c.key), c.asUnsigned);
    EXPECT_EQ(webreply::balanceMember(*config, c.key), c.asBalance);
  }
  // The int reader refused this text only for its range; with a 64-bit upper bound it is accepted.
  EXPECT_EQ(webreply::numberMember(*config, "big", 0, INT64_MAX), std::optional<int64_t>(99999999999));
  EXPECT_EQ(webreply::textMember(*config, "num"), std::nullopt);
  // A member that is present but empty gives an empty text, not a missing one, so callers can tell
  // the two apart.
  EXPECT_EQ(webreply::textMember(*config, "price"), std::optional<std::string>(""));
}

TEST(ReplyReader, BalancesAreSetBothOrNone) {
  zge::Log::setCapture(true);
  struct Case {
    const char* name;
    const char* result;
    bool set;
  };
  // In the case without coupons the gold is valid, yet it must not be stored. Both values
  // therefore have to be checked before either is written.
  const Case cases[] = {
      {"both", "{\"score\":\"7000\",\"hfd\":\"25\"}", true},
      {"zero is a balance", "{\"score\":\"0\",\"hfd\":\"0\"}", true},
      {"gold missing", "{\"hfd\":\"25\"}", false},
      {"coupons missing", "{\"score\":\"7000\"}", false},
      {"gold empty", "{\"score\":\"\",\"hfd\":\"25\"}", false},
      {"gold not a number", "{\"score\":\"12a\",\"hfd\":\"25\"}", false},
      {"gold a JSON number", "{\"score\":7000,\"hfd\":\"25\"}", false},
      {"negative gold", "{\"score\":\"-5\",\"hfd\":\"25\"}", false},
      {"gold past 32 bits", "{\"score\":\"2147483648\",\"hfd\":\"25\"}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tagGlobalUserData user;
    std::memset(&user, 0, sizeof user);
    // No case contains 5000 or 20, so a balance that was touched cannot look like one that was
    // kept.
    user.lGold = 5000;
    user.lCoupons = 20;
    webreply::Reply r = webreply::parseReply(c.result);
    ASSERT_TRUE(r.ok());
    // Cleared after parsing, so the message expected below can only come from applying the
    // balances.
    zge::Log::clearCaptured();
    EXPECT_EQ(webreply::applyBalances(user, r.root), c.set);
    if (c.set) {
      EXPECT_NE(user.lGold, 5000);
    } else {
      EXPECT_EQ(user.lGold, 5000);
      EXPECT_EQ(user.lCoupons, 20);
      EXPECT_TRUE(zge::Log::contains("balances kept"));
    }
  }
}

class CachedReplyTest : public zvtest::ZvTest {
 protected:
  // The file goes where the reader will look for this URL, and the folder has to exist before the
  // write. A failed assertion here ends only this helper; the test itself runs on.
  void put(const std::string& url, const std::string& bytes) {
    zge::FileUtils::getInstance()->createDirectory(downloadCacheFolder());
    ASSERT_TRUE(zge::FileUtils::writeFileAtomically(cachePathForUrl(url), bytes));
  }
};

TEST_F(CachedReplyTest, ReadsTheCacheFileOfTheRequest) {
  const std::string url = "http://ops/gameyw/gettaskbyuid.asp?userid=10001";
  // Nothing has been cached yet, and that is reported as its own error, distinct from an empty
  // file.
  EXPECT_EQ(webreply::readCachedReply(url).error, ReplyError::NoFile);
  // The stem that names the cache file is the last part of the path without extension and query,
  // here "gettaskbyuid".
  put(url, gb("{\"task1\":{\"name\":\"每日登录\",\"hfd\":\"\"}}"));
  webreply::Reply r = webreply::readCachedReply(url);
  ASSERT_TRUE(r.ok());
  const Json::Value* task = webreply::objectMember(r.root, "task1");
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(webreply::textMember(*task, "name"), std::optional<std::string>("每日登录"));
  EXPECT_EQ(webreply::unsignedMember(*task, "hfd"), std::optional<uint32_t>(0));
  // The same file by its stem; another query of the stem reads it too.
  EXPECT_TRUE(webreply::readCachedReplyForStem("gettaskbyuid").ok());
  EXPECT_TRUE(webreply::readCachedReply("http://ops/gameyw/gettaskbyuid.asp?userid=2").ok());

  // This overwrites the good reply, so the next read shows that the file is read afresh and
  // checked again.
  put(url, objectOfSize(10241));
  zge::Log::clearCaptured();
  EXPECT_EQ(webreply::readCachedReply(url).error, ReplyError::TooLarge);
  // Named by the file, never by the query.
  EXPECT_TRUE(zge::Log::contains("web reply gettaskbyuid: over 10240 bytes"));
  EXPECT_FALSE(zge::Log::contains("userid"));
  // A URL without a stem has no cache file.
  EXPECT_EQ(webreply::readCachedReply("nostem").error, ReplyError::NoFile);
}

TEST_F(CachedReplyTest, BareNumberReplies) {
  const std::string url = "http://ops/gameyw/share/getscbyuid.asp?userid=10001";
  // A missing file gives no number, whereas an empty file counts as 0 in the table below.
  EXPECT_EQ(webreply::readCachedNumber(url, 0, INT32_MAX), std::nullopt);
  struct Case {
    std::string bytes;
    std::optional<int64_t> value;
  };
  // White space around the number is dropped, so "12\r\n" is 12 and blanks alone are 0 like an
  // empty reply. A space between digits is refused, "-1" lies below the minimum of 0, and the byte
  // 0xFF is no number in any encoding the reader accepts.
  const Case cases[] = {{"3", 3},      {"12\r\n", 12},         {"", 0},        {"  ", 0},
                        {"abc", std::nullopt}, {"-1", std::nullopt}, {"1 2", std::nullopt},
                        {"\xff", std::nullopt}};
  for (const Case& c : cases) {
    put(url, c.bytes);
    EXPECT_EQ(webreply::readCachedNumber(url, 0, INT32_MAX), c.value) << "\"" << c.bytes << "\"";
  }
}

}  // namespace
