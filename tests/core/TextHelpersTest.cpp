// MD5, GB2312/UTF-8 conversion, number texts and image names.
#include <gtest/gtest.h>
#include <iconv.h>

#include <climits>
#include <cstring>
#include <string>

#include "core/GlobalMath.h"
#include "core/MD5Encrypt.h"
#include "core/UtfConvert.h"
#include "platform/engine/Log.h"
#include "platform/engine/Texture.h"
#include "support/Fixture.h"

namespace {

// MD5 works on 64-byte blocks and needs at least 9 bytes for padding and length. The 62-character
// text therefore spills its padding into a second block, and the 80-character text fills one block
// and continues in the next. The empty text is padding alone.
TEST(Md5, Rfc1321Vectors) {
  struct Case {
    const char* text;
    const char* hex;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    char out[40];
    // The filler makes an overrun visible: 32 hex digits and the NUL take indexes 0 to 32, so
    // index 33 must still hold X.
    std::memset(out, 'X', sizeof out);
    CMD5Encrypt::EncryptData(reinterpret_cast<const unsigned char*>(c.text), out);
    EXPECT_STREQ(out, c.hex) << c.text;
    EXPECT_EQ(out[33], 'X') << "writes exactly 33 bytes";
  }
}

// ---- msf_xchr_gb_to_utf8 ----

std::string msf(const std::string& in, unsigned outLimit = 64, unsigned* consumed = nullptr) {
  // Both lengths work in two directions: they go in as the sizes available and come back as the
  // bytes consumed and produced.
  unsigned inLen = static_cast<unsigned>(in.size());
  // The four spare bytes keep out[outLen] inside the string even at the full limit, and the
  // nonzero filler means a NUL found there was written by the converter.
  std::string out(outLimit + 4, '\x7F');
  unsigned outLen = outLimit;
  utf::msf_xchr_gb_to_utf8(reinterpret_cast<const unsigned char*>(in.data()), &inLen,
                           reinterpret_cast<unsigned char*>(out.data()), &outLen);
  if (consumed) *consumed = inLen;
  // With a limit of 0 there is no room even for the NUL, so no terminator is expected.
  if (outLimit > 0) {
    EXPECT_EQ(out[outLen], '\0') << "terminated after the produced bytes";
  }
  return out.substr(0, outLen);
}

// Lead and trail bytes count from 0xA1, so B0 A1 is row 15, cell 0, and F8 is row 87, one past the
// last. U+554A splits into the bits 0101, 010101 and 001010, which gives E5 95 8A. Some literals
// are split in two because a hex escape would otherwise swallow a following A as another digit,
// and the NUL case passes its length because a plain literal would end at the NUL.
TEST(GbToUtf8Table, CasesOfTheTable) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"B0 A1 is U+554A", "\xB0\xA1", "\xE5\x95\x8A"},
      {"FF FF is U+FFFD", "\xFF\xFF", "\xEF\xBF\xBD"},
      {"ASCII stays", "Ab1", "Ab1"},
      {"0x80 to 0xA0 are their own code points", "\x80\xA0", "\xC2\x80\xC2\xA0"},
      {"a lead byte before ASCII marks the lead and keeps the ASCII", "\xB0" "A", "\xEF\xBF\xBD" "A"},
      {"a lead byte before 0xA0 keeps that byte", "\xB0\xA0", "\xEF\xBF\xBD\xC2\xA0"},
      {"row past 86 is U+FFFD", "\xF8\xA1", "\xEF\xBF\xBD"},
      {"an empty cell is U+FFFD", "\xAA\xA1", "\xEF\xBF\xBD"},
      {"NUL is converted like any byte", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"a lone lead byte at the end is left", "a\xB0", "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(msf(c.in), c.out) << c.name;
}

TEST(GbToUtf8Table, StopsBeforeACharacterThatWouldPassTheOutputLimit) {
  unsigned consumed = 0;
  // Limit 6 keeps one byte for the NUL, so one three-byte character fits, not two.
  EXPECT_EQ(msf("\xB0\xA1\xB0\xA1", 6, &consumed), "\xE5\x95\x8A");
  // Only whole characters count as consumed, so a caller can go on from this offset with a fresh
  // buffer.
  EXPECT_EQ(consumed, 2u);
  // Two characters of three bytes and the NUL fill a limit of 7 exactly.
  EXPECT_EQ(msf("\xB0\xA1\xB0\xA1", 7, &consumed), "\xE5\x95\x8A\xE5\x95\x8A");
  EXPECT_EQ(consumed, 4u);
  // A limit of 1 holds the NUL alone, so no input may be consumed.
  EXPECT_EQ(msf("abc", 1, &consumed), "");
  EXPECT_EQ(consumed, 0u);
  // With no output room the null buffer must not be written, and both lengths come back as 0.
  unsigned inLen = 3, outLen = 0;
  utf::msf_xchr_gb_to_utf8(reinterpret_cast<const unsigned char*>("abc"), &inLen, nullptr, &outLen);
  EXPECT_EQ(inLen, 0u);
  EXPECT_EQ(outLen, 0u);
}

// Walks lead bytes A1 to F7 and trail bytes A1 to FE, 87 x 94 = 8178 cells, and takes iconv's
// answer as the expected one for each.
TEST(GbToUtf8Table, EveryCellAgreesWithIconv) {
  iconv_t cd = iconv_open("UTF-8", "GB2312");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int mapped = 0;
  for (int row = 0; row < 87; ++row) {
    for (int col = 0; col < 94; ++col) {
      char in[2] = {static_cast<char>(0xA1 + row), static_cast<char>(0xA1 + col)};
      char out[8] = {};
      char* src = in;
      size_t srcLeft = 2;
      char* dst = out;
      size_t dstLeft = sizeof out;
      // A call with null buffers resets the converter, so a cell that iconv rejected cannot affect
      // the next one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // Stays U+FFFD when iconv rejects the pair, which is what the table must give for an
      // unassigned cell.
      std::string expected = "\xEF\xBF\xBD";
      if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0) {
        // dstLeft counts the bytes still free, so the difference is the length written.
        expected.assign(out, sizeof out - dstLeft);
        ++mapped;
      }
      ASSERT_EQ(msf(std::string(in, 2)), expected) << "row " << row << " col " << col;
    }
  }
  iconv_close(cd);
  // Without this floor the test would also pass if iconv and the table both rejected everything.
  EXPECT_GT(mapped, 7400);
}

// ---- utf_gb_convert ----

TEST(UtfGbConvert, ConvertsBothWays) {
  char out[32];
  // The result is the number of bytes written without the NUL: two characters are 6 bytes in UTF-8
  // and 4 in GB2312.
  EXPECT_EQ(utf::utf_gb_convert("gb2312", "utf-8", out, sizeof out, "\xD5\xC5\xC8\xFD", 4), 6);
  EXPECT_STREQ(out, "张三");
  EXPECT_EQ(utf::utf_gb_convert("utf-8", "gb2312", out, sizeof out, "张三", 6), 4);
  EXPECT_STREQ(out, "\xD5\xC5\xC8\xFD");
}

// A full output still leaves a terminated text of whole characters. The two characters need 6
// bytes and a NUL, so size 7 succeeds, while size 6 keeps the first three bytes and reports
// kConvertOutputFull. Unlike the table converter, this one drops invalid bytes instead of writing
// U+FFFD.
TEST(UtfGbConvert, LimitAndTerminationCases) {
  struct Case {
    const char* name;
    std::string in;
    int outSize;
    int result;
    std::string out;
  } cases[] = {
      {"fits exactly with its NUL", "\xD5\xC5\xC8\xFD", 7, 6, "张三"},
      {"one byte short keeps the first character", "\xD5\xC5\xC8\xFD", 6, utf::kConvertOutputFull, "张"},
      {"never half a character", "\xD5\xC5", 3, utf::kConvertOutputFull, ""},
      {"invalid bytes are skipped", "a\xFF\xFF" "b", 16, 2, "ab"},
      {"an incomplete character at the end ends it", "ab\xD5", 16, 2, "ab"},
      {"ASCII cut to the output", "abcdef", 4, utf::kConvertOutputFull, "abc"},
  };
  for (const Case& c : cases) {
    char out[32];
    // With no zero bytes in the buffer beforehand, the terminator that ends the compared text has
    // to come from the call.
    std::memset(out, 'Z', sizeof out);
    int r = utf::utf_gb_convert("gb2312", "utf-8", out, c.outSize, c.in.data(), static_cast<int>(c.in.size()));
    EXPECT_EQ(r, c.result) << c.name;
    EXPECT_EQ(std::string(out), c.out) << c.name;
  }
}

// Empty input still clears the old text in the buffer, and a null input counts as empty even with
// a length of 3. An unknown character set, a null output or an output size of 0 is a failure
// instead.
TEST(UtfGbConvert, EmptyInputAndBadArguments) {
  char out[8] = "zzz";
  EXPECT_EQ(utf::utf_gb_convert("gb2312", "utf-8", out, sizeof out, "", 0), utf::kConvertEmptyInput);
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(utf::utf_gb_convert("gb2312", "utf-8", out, sizeof out, nullptr, 3), utf::kConvertEmptyInput);
  EXPECT_EQ(utf::utf_gb_convert("no-such-set", "utf-8", out, sizeof out, "a", 1), utf::kConvertFailed);
  EXPECT_EQ(utf::utf_gb_convert("gb2312", "utf-8", nullptr, 8, "a", 1), utf::kConvertFailed);
  EXPECT_EQ(utf::utf_gb_convert("gb2312", "utf-8", out, 0, "a", 1), utf::kConvertFailed);
}

TEST(UtfGbConvert, WholeTextHelpers) {
  EXPECT_EQ(utf::gbToUtf8("\xB0\xA1z"), "啊z");
  EXPECT_EQ(utf::utf8ToGb("啊z"), "\xB0\xA1z");
  EXPECT_EQ(utf::gbToUtf8(""), "");
}

// ---- numbers and names ----

TEST(Numbers, AddCommaToNumber) {
  struct Case {
    long v;
    const char* text;
  } cases[] = {{0, "0"},          {5, "5"},           {999, "999"},         {1000, "1,000"},
               {1234567, "1,234,567"}, {-123456, "-123,456"}, {-1000, "-1,000"}, {-7, "-7"},
               {100000, "100,000"}, {2147483647L, "2,147,483,647"}};
  for (const Case& c : cases) EXPECT_EQ(addCommaToNumber(c.v), c.text) << c.v;
  // LONG_MIN has no positive counterpart in a long, so simply negating it would overflow. The
  // expected text is that of a 64-bit long.
  EXPECT_EQ(addCommaToNumber(LONG_MIN), "-9,223,372,036,854,775,808");
}

// Same grouping as addCommaToNumber, but with '<' where the comma would be. INT_MIN is the value
// whose negation does not fit an int.
TEST(Numbers, AddCommaToNumber2UsesTheAtlasSeparator) {
  struct Case {
    int v;
    const char* text;
  } cases[] = {{0, "0"}, {1000, "1<000"}, {999, "999"}, {-20000, "-20<000"}, {1234567, "1<234<567"},
               {INT_MIN, "-2<147<483<648"}};
  for (const Case& c : cases) EXPECT_EQ(addCommaToNumber2(c.v), c.text) << c.v;
}

// Gender 1 with faces 1 to 8 gives the boy pictures. The other rows use the girl name with the
// face minus 20: 21 gives 1, 9 gives -11 and 0 gives -20. The face comes in unsigned, so the
// number has to be formed as a signed value.
TEST(Names, Faces) {
  struct Case {
    unsigned face, gender;
    const char* name;
  } cases[] = {{1, 1, "tx_boy1.png"}, {8, 1, "tx_boy8.png"}, {21, 2, "tx_girl1.png"}, {28, 2, "tx_girl8.png"},
               {9, 1, "tx_girl-11.png"}, {0, 1, "tx_girl-20.png"}, {3, 2, "tx_girl-17.png"}};
  for (const Case& c : cases) EXPECT_EQ(CGlobalMath::getUserFace(c.face, c.gender), c.name);
}

// Level 0 shares the badge of level 1. Only 6 and 7 depend on gender, where 1 gives "nan" and the
// 0 and 2 tried here give "nv". Levels -1 and 8 lie just outside the range and give an empty name.
TEST(Names, LevelBadges) {
  struct Case {
    int level, gender;
    const char* name;
  } cases[] = {{0, 1, "userinfo_level1.png"},     {1, 2, "userinfo_level1.png"},     {2, 1, "userinfo_level2.png"},
               {5, 2, "userinfo_level5.png"},     {6, 1, "userinfo_level6_nan.png"}, {6, 2, "userinfo_level6_nv.png"},
               {7, 1, "userinfo_level7_nan.png"}, {7, 0, "userinfo_level7_nv.png"},  {8, 1, ""},
               {-1, 1, ""}};
  for (const Case& c : cases) EXPECT_EQ(CGlobalMath::getUserLevel(c.level, c.gender), c.name) << c.level;
}

class SpriteFrames : public zvtest::ZvTest {};

TEST_F(SpriteFrames, BlanksAreRemovedAndAMissingFrameFallsBack) {
  auto* cache = zge::SpriteFrameCache::getInstance();
  // The frame needs no texture, because only its identity is compared.
  zge::SpriteFrame* own = zge::SpriteFrame::create("zvtest_frame.png", nullptr, zge::Rect(0, 0, 4, 4));
  cache->addSpriteFrame(own, "zvtest_frame.png");
  EXPECT_EQ(spriteFrame(" zvtest _frame .png"), own);
  zge::SpriteFrame* missing = spriteFrame("zvtest_no_such_frame.png");
  ASSERT_NE(missing, nullptr);
  // The fallback is the same frame that asking for the logo by name returns, and the log names the
  // one that was missing.
  EXPECT_EQ(missing, spriteFrame("zv_logo_dengl.png"));
  EXPECT_TRUE(zge::Log::contains("zvtest_no_such_frame.png,不存在"));
}

}  // namespace
