// What the tips take from servers: sub-300 notices, sub-411 task records and the table activity
// reply, each checked before anything is read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ReplyReader.h"
#include "core/UtfConvert.h"
#include "table/FrameTask.h"
#include "table/GameGFMessageDeal.h"

namespace {

// Builds a notice body: a 16-bit type, a 16-bit text length and the text bytes with no terminator.
// A negative lengthField writes the true text size; any other value goes in as given, so notice(1,
// "abcde", 6) is 9 bytes long while its header claims 6 bytes of text.
std::vector<uint8_t> notice(uint16_t type, const std::string& gb, int lengthField = -1) {
  std::vector<uint8_t> b(4 + gb.size());
  const uint16_t len = static_cast<uint16_t>(lengthField < 0 ? gb.size() : lengthField);
  std::memcpy(b.data(), &type, 2);
  std::memcpy(b.data() + 2, &len, 2);
  std::memcpy(b.data() + 4, gb.data(), gb.size());
  return b;
}

// Lays out a 412-byte task record with gold at 8, coupons at 12, type at 16, state at 20 and the
// text from 28, cut to 256 bytes. What isn't written stays zero, so a shorter text is followed by
// a zero byte.
std::vector<uint8_t> taskRecord(int32_t gold, int32_t coupons, int32_t type, int32_t state, const std::string& gb) {
  std::vector<uint8_t> b(412, 0);
  std::memcpy(b.data() + 8, &gold, 4);
  std::memcpy(b.data() + 12, &coupons, 4);
  std::memcpy(b.data() + 16, &type, 4);
  std::memcpy(b.data() + 20, &state, 4);
  std::memcpy(b.data() + 28, gb.data(), std::min<size_t>(gb.size(), 256));
  return b;
}

// Matching sizes are not enough: the empty text has a length field of 0 and 4 bytes in all, which
// adds up, yet it is refused. At least one byte of text is needed.
TEST(NoticeReader, SizeMustBeTheLengthFieldPlusFour) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"9 bytes saying 6", notice(1, "abcde", 6), false},
      {"9 bytes saying 5", notice(1, "abcde"), true},
      {"4 bytes, empty text", notice(1, ""), false},
      {"length field larger than the body", notice(16, "ab", 200), false},
      {"one byte of text", notice(64, "x"), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.taken, GameGFMessageDeal::readNotice(c.bytes.data(), c.bytes.size()).has_value()) << c.what;
  }
  // The pointer is checked as well as the size; 9 would be a plausible size.
  EXPECT_FALSE(GameGFMessageDeal::readNotice(nullptr, 9).has_value());
}

TEST(NoticeReader, ABroadcastIsCutAt1024BytesOnACharacter) {
  // 400 characters of three UTF-8 bytes: 1200 bytes, cut to 341 whole characters.
  std::string utf8;
  for (int i = 0; i < 400; ++i) utf8 += "霜";
  const std::string gb = utf::utf8ToGb(utf8);
  ASSERT_EQ(800u, gb.size());
  // The 804 bytes pass the size check, since 804 = 4 + 800. The limit applies to the converted
  // UTF-8 text, not to the GB bytes received.
  const std::vector<uint8_t> b = notice(16, gb);
  auto m = GameGFMessageDeal::readNotice(b.data(), b.size());
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(16, m->type);
  // 1024 = 341 * 3 + 1, so a plain cut at 1024 would leave the first byte of the next character;
  // the text has to end at 1023.
  EXPECT_EQ(1023u, m->text.size());
  EXPECT_EQ(0u, m->text.size() % 3) << "no half character at the end";
}

TEST(TaskRecordReader, OnlyExactly412BytesAreRead) {
  const std::vector<uint8_t> good = taskRecord(100, 2, 1, 0, utf::utf8ToGb("赢一局"));
  for (size_t size : {size_t{0}, size_t{411}, size_t{413}}) {
    std::vector<uint8_t> b = good;
    // Shrinking cuts the tail and growing adds a zero byte, so the fields at the front stay valid
    // for 411 and 413. Only the total size can be the reason for the refusal.
    b.resize(size);
    EXPECT_FALSE(FrameTask::readTaskRecord(b.data(), b.size()).has_value()) << size;
  }
  auto r = FrameTask::readTaskRecord(good.data(), good.size());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(100, r->gold);
  EXPECT_EQ(2, r->coupons);
  EXPECT_EQ(1, r->type);
  EXPECT_EQ(0, r->state);
  EXPECT_EQ("赢一局", r->text);
}

TEST(TaskRecordReader, AnUnterminatedTextStopsAtItsField) {
  std::vector<uint8_t> b = taskRecord(1, 1, 1, 0, "");
  // Fills 384 bytes, 128 more than the text field holds, so no zero byte ends the text anywhere up
  // to the end of the record. The reader has to stop by the field's width of 256.
  std::memset(b.data() + 28, 'A', 412 - 28);
  auto r = FrameTask::readTaskRecord(b.data(), b.size());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(std::string(256, 'A'), r->text);
}

TEST(TaskTip, TheFullStopAndBlanksGoAndTheRewardsFollow) {
  TableTaskRecord r;
  r.gold = 100;
  r.coupons = 2;
  r.type = 1;
  r.text = "赢一。";
  EXPECT_EQ("赢一:奖励金币100,礼券2.", FrameTask::tipText(r));
  r.text = "打 满 3局";
  r.type = 0;
  EXPECT_EQ("打满3局:奖励金币100,礼券2.", FrameTask::tipText(r));
  // Types 0 and 1 both give a tip. Type 2 gives an empty string even though text and rewards are
  // still set.
  r.type = 2;
  EXPECT_EQ("", FrameTask::tipText(r));
  // A server text is only ever text.
  r.type = 1;
  r.text = "%s%n%d";
  EXPECT_EQ("%s%n%d:奖励金币100,礼券2.", FrameTask::tipText(r));
}

// Both older words turn into the same one, also when they occur together in one text, and the
// numbers before them stay as they were.
TEST(TaskTip, CouponWordsBecomeLiQuan) {
  EXPECT_EQ("再赢1局可得10礼券", FrameTask::couponWords("再赢1局可得10话费点"));
  EXPECT_EQ("3礼券和2礼券", FrameTask::couponWords("3笑点和2话费点"));
}

TEST(ActivityReply, OnlyTheTwoObjectsWithTextContentParse) {
  struct Case {
    const char* json;
    bool parses;
  };
  const Case cases[] = {
      {R"({"HD1":{"content":"a"},"HD2":{"content":"b"}})", true},
      {R"({"HD1":{"content":"a"}})", false},
      {R"({"HD1":"a","HD2":{"content":"b"}})", false},
      {R"({"HD1":{"content":"a"},"HD2":{"content":5}})", false},
      {R"({"HD1":{},"HD2":{"content":"b"}})", false},
      {R"([{"HD1":{"content":"a"},"HD2":{"content":"b"}}])", false},
      {R"({"HD1":{"content":"a"},"HD2":{"con)", false},
  };
  for (const Case& c : cases) {
    // The parser's result goes straight into readActivityReply, so that function must also cope
    // with what comes out of cut-off JSON, as in the last case.
    auto t = FrameTask::readActivityReply(webreply::parseReply(c.json, "test"));
    EXPECT_EQ(c.parses, t.has_value()) << c.json;
  }
  // The body goes in as GB and the lines come out as UTF-8. HD1 supplies the upper line and HD2
  // the lower one.
  auto t = FrameTask::readActivityReply(webreply::parseReply(utf::utf8ToGb(R"({"HD1":{"content":"每局胜利送礼券"},"HD2":{"content":"连胜"}})")));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ("每局胜利送礼券", t->upper);
  EXPECT_EQ("连胜", t->lower);
}

}  // namespace
