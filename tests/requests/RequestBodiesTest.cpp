// Every request body byte for byte, as one table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zv_net/RequestBodies.h"

namespace {

// The digests are literals, so a mistake in the client's hashing cannot slip into the expected
// bodies as well.
const char kMd5Abc[] = "900150983cd24fb0d6963f7d28e17f72";
const char kMd5Secret[] = "5eb65d433a752f20d1da4eb86c784c8a";
const char kMd5PassWord[] = "a99e89baa799660634b97ddeff7cb00b";  // as stored
const char kMd5Password[] = "5f933566e6a228758725650790720349";  // lower-cased

// The expected body: zeros with values placed at offsets.
struct Expect {
  // Every byte that no call below sets is expected to be zero, so padding, unused fields and text
  // terminators are checked too.
  explicit Expect(size_t n) : b(n, 0) {}
  Expect& u8(size_t at, uint8_t v) { return put(at, &v, 1); }
  // The low byte goes first, written by shifting so that the result does not depend on the
  // machine's byte order. In the same way u32 turns 3701007, or 0x38790F, into 0F 79 38 00.
  Expect& u16(size_t at, uint16_t v) {
    uint8_t x[2] = {uint8_t(v), uint8_t(v >> 8)};
    return put(at, x, 2);
  }
  Expect& u32(size_t at, uint32_t v) {
    uint8_t x[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return put(at, x, 4);
  }
  // Copies the characters without a NUL; the zero fill behind them ends the text if the field has
  // room left.
  Expect& str(size_t at, const std::string& s) { return put(at, s.data(), s.size()); }
  // A value that would run past the end is reported as a failure and not written, so a wrong
  // offset in the table cannot damage memory.
  Expect& put(size_t at, const void* p, size_t n) {
    if (at + n > b.size()) ADD_FAILURE() << "expectation outside the body at " << at;
    else std::memcpy(b.data() + at, p, n);
    return *this;
  }
  std::vector<uint8_t> b;
};

// One request as built and as expected: the two command numbers and the whole body. The name only
// serves to tell failures apart.
struct Row {
  const char* name;
  RequestBody actual;
  uint16_t main, sub;
  std::vector<uint8_t> expected;
};

std::string repeat(char c, size_t n) { return std::string(n, c); }

// Reads two digits per byte and skips single spaces between groups, so the text can be grouped by
// field. A lone digit at the end is ignored.
std::vector<uint8_t> hex(const char* text) {
  std::vector<uint8_t> out;
  for (const char* p = text; p[0] && p[1];) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return out;
}

CMD_GP_ModifyIndividual sampleProfile() {
  // Zeroed first, because the struct is sent whole and its unused bytes are compared as well.
  CMD_GP_ModifyIndividual m{};
  m.dwUserID = 10001;
  std::strcpy(m.szNickName, "nick");
  m.nGender = 2;
  m.nFaceID = 23;
  std::strcpy(m.szPhone, "13800000000");
  std::strcpy(m.szEmail, "a@b.c");
  std::strcpy(m.szQQ, "12345");
  std::strcpy(m.szPassword, "secret");
  return m;
}

// Builds the table. A field's width shows in the cut rows: some fields keep the last byte for a
// NUL and others may be filled completely, so both kinds of limit are pinned here.
std::vector<Row> rows() {
  const std::string dev40 = "0123456789abcdefghijABCDEFGHIJ0123456789";
  std::vector<Row> r;
  // The worked example: a three-letter account.
  std::vector<uint8_t> worked = hex("03000000 0F793800 616263");
  // The first groups give 4 + 4 + 3 = 11 bytes. Padding to 40 completes the 32-byte account field,
  // the 32 digest characters follow up to 72, and the last four bytes stay zero.
  worked.resize(8 + 32, 0);
  for (const char* p = kMd5Abc; *p; ++p) worked.push_back(static_cast<uint8_t>(*p));
  worked.resize(76, 0);
  r.push_back({"1/1 worked example", reqbody::setUserLogin("abc", "abc"), 1, 1, worked});
  // The account fills bytes 8 to 39 without a NUL and the digest starts right behind it at 40.
  r.push_back({"1/1 account of 32 takes the full width", reqbody::setUserLogin(repeat('x', 32).c_str(), "abc"), 1, 1,
               Expect(76).u8(0, 3).u32(4, 3701007).str(8, repeat('x', 32)).str(40, kMd5Abc).b});
  r.push_back({"1/1 account of 40 is cut to 32", reqbody::setUserLogin(repeat('y', 40).c_str(), "abc"), 1, 1,
               Expect(76).u8(0, 3).u32(4, 3701007).str(8, repeat('y', 32)).str(40, kMd5Abc).b});

  // The promoter field at 8 stays zero. The digest takes 72 to 103, and byte 104 remains zero
  // before the device id.
  r.push_back({"1/3 no promoter", reqbody::setUserRegister("abc", "secret", 23, 2, "", "dev1"), 1, 3,
               Expect(172).u16(0, 23).u8(2, 2).str(40, "abc").str(72, kMd5Secret).str(105, "dev1").b});
  // A promoter needs at least two characters; a single one gives the same body as none.
  r.push_back({"1/3 promoter of 1 is sent empty", reqbody::setUserRegister("abc", "secret", 1, 1, "p", "dev1"), 1, 3,
               Expect(172).u16(0, 1).u8(2, 1).str(40, "abc").str(72, kMd5Secret).str(105, "dev1").b});
  r.push_back({"1/3 promoter of 2", reqbody::setUserRegister("abc", "secret", 1, 1, "pq", "dev1"), 1, 3,
               Expect(172).u16(0, 1).u8(2, 1).str(8, "pq").str(40, "abc").str(72, kMd5Secret).str(105, "dev1").b});
  r.push_back({"1/3 null promoter", reqbody::setUserRegister("abc", "secret", 1, 1, nullptr, "dev1"), 1, 3,
               Expect(172).u16(0, 1).u8(2, 1).str(40, "abc").str(72, kMd5Secret).str(105, "dev1").b});
  // The promoter is cut to 31 characters to leave a NUL in its 32 bytes, while the device id may
  // use all 32.
  r.push_back({"1/3 long promoter and device id are cut",
               reqbody::setUserRegister("abc", "secret", 1, 1, repeat('p', 40).c_str(), dev40.c_str()), 1, 3,
               Expect(172).u16(0, 1).u8(2, 1).str(8, repeat('p', 31)).str(40, "abc").str(72, kMd5Secret)
                   .str(105, dev40.substr(0, 32)).b});

  // The account leaves as GB2312, two bytes per character, so the two characters take four bytes
  // here.
  r.push_back({"1/5 account in GB2312", reqbody::findPassword("张三", "dev1"), 1, 5,
               Expect(64).str(0, "\xD5\xC5\xC8\xFD").str(32, "dev1").b});
  // 31 letters and one two-byte character make 33 bytes for a field of 32. Half a character would
  // fit, so it is dropped whole and 31 bytes remain.
  r.push_back({"1/5 long account keeps whole characters",
               reqbody::findPassword((repeat('a', 31) + "张").c_str(), dev40.c_str()), 1, 5,
               Expect(64).str(0, repeat('a', 31)).str(32, dev40.substr(0, 32)).b});
  r.push_back({"1/7", reqbody::sendGetConfigPacket(1), 1, 7, Expect(4).u32(0, 1).b});

  // The third argument goes out as given, not as a digest. The bytes from 101 on stay zero,
  // because this body has the same 192 bytes as the MSDK one below.
  r.push_back({"1/11 SDK", reqbody::setSDKUserLogin(5, "acc", "123456", "dev1"), 1, 11,
               Expect(192).u32(0, 5).str(4, "acc").str(36, "123456").str(69, "dev1").b});
  // The account is cut to 31 but the field at 36 to 32, which leaves byte 68 as its terminator.
  r.push_back({"1/11 SDK cut fields",
               reqbody::setSDKUserLogin(5, repeat('a', 40).c_str(), repeat('b', 40).c_str(), dev40.c_str()), 1, 11,
               Expect(192).u32(0, 5).str(4, repeat('a', 31)).str(36, repeat('b', 32)).str(69, dev40.substr(0, 32)).b});
  r.push_back({"1/11 MSDK", reqbody::setMSDKUserLogin(7, "acc", "123456", "nick", "city", 2, "dev1"), 1, 11,
               Expect(192).u32(0, 7).str(4, "acc").str(36, "123456").str(69, "dev1").str(101, "nick").str(161, "city")
                   .u8(191, 2).b});
  // The nickname has bytes 101 to 160 and the city 161 to 190; each loses its last byte to a NUL,
  // giving 59 and 29. The empty device id leaves its field zero.
  r.push_back({"1/11 MSDK cut nickname and city",
               reqbody::setMSDKUserLogin(7, "acc", "123456", repeat('n', 70).c_str(), repeat('c', 40).c_str(), 1, ""),
               1, 11,
               Expect(192).u32(0, 7).str(4, "acc").str(36, "123456").str(101, repeat('n', 59)).str(161, repeat('c', 29))
                   .u8(191, 1).b});

  CMD_GP_ModifyIndividual profile = sampleProfile();
  // Bytes 44 to 139 are not set in the sample and must arrive as zeros.
  r.push_back({"4/105 copied whole", reqbody::changeInformation(profile), 4, 105,
               Expect(272).u32(0, 10001).str(4, "nick").u32(36, 2).u32(40, 23).str(140, "13800000000").str(172, "a@b.c")
                   .str(204, "12345").str(236, "secret").b});

  // The three match requests lower-case the password before hashing, so "PassWord" and "password"
  // give the same digest.
  r.push_back({"4/210 digest of the lower-cased password", reqbody::sendMatchPacket(210, 10001, 9, "PassWord"), 4, 210,
               Expect(40).u32(0, 10001).u32(4, 9).str(8, kMd5Password).b});
  // A negative number is sent as its two's complement, so -1 becomes four FF bytes.
  r.push_back({"4/211", reqbody::sendMatchPacket(211, 10001, -1, "password"), 4, 211,
               Expect(40).u32(0, 10001).u32(4, 0xFFFFFFFF).str(8, kMd5Password).b});
  r.push_back({"4/212", reqbody::sendMatchPacket(212, 7, 3, "PassWord"), 4, 212,
               Expect(40).u32(0, 7).u32(4, 3).str(8, kMd5Password).b});
  // Unlike the match requests, this one hashes the password with its capitals kept, so the same
  // password gives another digest. Mixing up the two rules would change the bytes at 40.
  r.push_back({"4/400 digest of the password as stored", reqbody::sendScoreGiftPacket(10001, "friend", 5000, "PassWord"),
               4, 400, Expect(76).u32(0, 10001).u32(4, 5000).str(8, "friend").str(40, kMd5PassWord).b});
  r.push_back({"4/400 long target account", reqbody::sendScoreGiftPacket(1, repeat('f', 33).c_str(), -3, "abc"), 4, 400,
               Expect(76).u32(0, 1).u32(4, 0xFFFFFFFD).str(8, repeat('f', 31)).str(40, kMd5Abc).b});
  r.push_back({"4/410", reqbody::sendZeVanKaPacket(10001, "card01", "pw01"), 4, 410,
               Expect(68).u32(0, 10001).str(4, "card01").str(36, "pw01").b});
  // Both fields are 32 bytes with room kept for a NUL, so even a text of exactly 32 loses its last
  // character.
  r.push_back({"4/410 cut", reqbody::sendZeVanKaPacket(1, repeat('k', 32).c_str(), repeat('w', 50).c_str()), 4, 410,
               Expect(68).u32(0, 1).str(4, repeat('k', 31)).str(36, repeat('w', 31)).b});
  r.push_back({"4/451", reqbody::sendChargePacket(10001, 2, "qq123", "secret"), 4, 451,
               Expect(76).u32(0, 10001).u32(4, 2).str(8, "qq123").str(41, kMd5Secret).b});
  // The text may fill 8 to 39 completely; byte 40 stays zero, which is why the digest starts at
  // 41.
  r.push_back({"4/451 cut text", reqbody::sendChargePacket(1, 0, repeat('t', 40).c_str(), "secret"), 4, 451,
               Expect(76).u32(0, 1).str(8, repeat('t', 32)).str(41, kMd5Secret).b});
  r.push_back({"4/458", reqbody::sendGetCZConfigPacket(10001, 3), 4, 458, Expect(8).u32(0, 10001).u32(4, 3).b});
  r.push_back({"4/459", reqbody::sendGetPCConfigPacket(10001), 4, 459, Expect(4).u32(0, 10001).b});
  // 370 is not an argument: the function puts it in itself, here and in 4/468.
  r.push_back({"4/467", reqbody::sendGetShopInfoPacket(10001, 2), 4, 467,
               Expect(12).u32(0, 10001).u32(4, 370).u32(8, 2).b});
  r.push_back({"4/468", reqbody::sendLevelConfigPacket(10001, 1), 4, 468,
               Expect(12).u32(0, 10001).u32(4, 370).u32(8, 1).b});
  r.push_back({"4/469", reqbody::sendSMSCallBackPacket(10001, "4294967295"), 4, 469,
               Expect(8).u32(0, 10001).u32(4, 0xFFFFFFFF).b});
  // The last argument comes first in the body. Each name gives three characters and no NUL, so
  // they sit side by side at 4 and 7; bytes 10 and 11 are zero and the amount follows at 12.
  r.push_back({"4/470 six-letter names send three", reqbody::getZFOrder(10001, "alipay", 30, "wechat"), 4, 470,
               Expect(16).u32(0, 10001).str(4, "wec").str(7, "ali").u32(12, 30).b});
  // A shorter name must not be read beyond its end: "a" fills one byte, and the empty name none.
  r.push_back({"4/470 short names stop at their end", reqbody::getZFOrder(10001, "a", 6, ""), 4, 470,
               Expect(16).u32(0, 10001).str(7, "a").u32(12, 6).b});

  // The first eight bytes stay zero; the user id comes after them.
  r.push_back({"1/2 game login", reqbody::sendLoginPacket(10001, "secret"), 1, 2,
               Expect(48).u32(8, 10001).str(12, kMd5Secret).b});
  r.push_back({"2/401", reqbody::sendQueuePacket(2), 2, 401, Expect(40).u32(36, 2).b});
  // The request has no arguments but still carries a body of one zero byte.
  r.push_back({"101/1", reqbody::sendStartGamePacket(), 101, 1, Expect(1).b});
  return r;
}

}  // namespace

TEST(RequestBodies, EveryBodyByteForByte) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(row.actual.ok);
    EXPECT_EQ(row.actual.main, row.main);
    EXPECT_EQ(row.actual.sub, row.sub);
    EXPECT_EQ(row.actual.bytes, row.expected);
  }
}

// The value must fit 32 bits: 4294967295 passes and one more is refused, not wrapped to 0. Signs,
// spaces and trailing letters are refused. Leading zeros are fine, so eleven digits can still be
// valid and the length alone decides nothing.
TEST(RequestBodies, OrderNumberMustBeAWholeDecimal) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  } cases[] = {{"12345", true, 12345},  {"0", true, 0},        {"4294967295", true, 4294967295u},
               {"4294967296", false, 0}, {"12a", false, 0},    {"", false, 0},
               {" 12", false, 0},        {"-1", false, 0},     {"+5", false, 0},
               {"00000000001", true, 1}, {"99999999999999999999", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at 7, which no row expects, so a parse that succeeds without writing is noticed.
    uint32_t v = 7;
    EXPECT_EQ(reqbody::parseOrderNumber(c.text, &v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
    RequestBody body = reqbody::sendSMSCallBackPacket(1, c.text);
    EXPECT_EQ(body.ok, c.ok);
    // A refused order leaves no bytes behind that could be sent by mistake.
    if (!c.ok) {
      EXPECT_TRUE(body.bytes.empty());
    }
  }
  EXPECT_FALSE(reqbody::parseOrderNumber(nullptr, nullptr));
}

// 209 and 213 are the neighbours just outside the accepted range of 210 to 212.
TEST(RequestBodies, MatchSubOutsideTheMatchRequestsIsRefused) {
  EXPECT_FALSE(reqbody::sendMatchPacket(213, 1, 1, "x").ok);
  EXPECT_FALSE(reqbody::sendMatchPacket(209, 1, 1, "x").ok);
}

TEST(RequestBodies, NullTextsCountAsEmpty) {
  RequestBody b = reqbody::setSDKUserLogin(1, nullptr, nullptr, nullptr);
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.bytes, Expect(192).u32(0, 1).b);
}
