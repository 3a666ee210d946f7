// The coupon exchange's and the profile's rules: inputs, figures, faces, texts for the wire.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/MD5Encrypt.h"
#include "core/UtfConvert.h"
#include "shop/SetRoomUserInfoDlg.h"
#include "shop/ZVXiaoDianDH.h"

namespace {

// Feeds plain values to the static rules of the coupon exchange and the profile card and compares
// the text, number or record that comes back. No test builds a screen or depends on another, so
// their order is free. The later tests follow a profile text on its way out: it is cut to a fixed
// field, the record is reset around a remembered password, and a converted copy with the
// password's digest is made for sending.
TEST(ExchangeRules, InputTable) {
  struct Case {
    int kind;
    const char *a, *b, *text;
  } cases[] = {
      {ZVXiaoDianDH::KIND_HUAFEI, "", "", "请输入手机号。"},
      {ZVXiaoDianDH::KIND_HUAFEI, "13800000000", "", "请再输入一次手机号。"},
      {ZVXiaoDianDH::KIND_HUAFEI, "13800000000", "13800000001", "两次输入的手机号不一致，请重新输入！"},
      {ZVXiaoDianDH::KIND_HUAFEI, "1380000000", "1380000000", "手机号码输入有误，请重新输入。"},
      {ZVXiaoDianDH::KIND_HUAFEI, "13800000000", "13800000000", ""},
      {ZVXiaoDianDH::KIND_QB, "", "", "请输入QQ号。"},
      {ZVXiaoDianDH::KIND_QB, "123", "", "请再输入一次QQ号。"},
      {ZVXiaoDianDH::KIND_QB, "1234", "1235", "两次输入的QQ号不一致，请重新输入！"},
      {ZVXiaoDianDH::KIND_QB, "123", "123", "QQ号输入有误，请重新输入。"},
      {ZVXiaoDianDH::KIND_QB, "1234", "1234", ""},
  };
  // The rows fix the order of the checks: first entry empty, second empty, entries different, then
  // length. So 1380000000 typed twice passes the comparison and fails only because it has ten
  // digits, and a QQ number needs four.
  for (const Case& c : cases) EXPECT_EQ(c.text, ZVXiaoDianDH::checkInput(c.kind, c.a, c.b)) << c.a << "/" << c.b;
}

// 30,000,000 coupons at 100 gold each is 3,000,000,000 gold: past 2^31.
TEST(ExchangeRules, GoldForCouponsIsSixtyFourBit) {
  EXPECT_EQ(3000000000LL, ZVXiaoDianDH::goldForCoupons(30000000, 100));
  EXPECT_EQ(25000, ZVXiaoDianDH::goldForCoupons(250, 100));
}

TEST(ProfileRules, GoldTextTable) {
  EXPECT_EQ("999,999 金币", SetRoomUserInfoDlg::goldText(999999));
  EXPECT_EQ("100.00万 金币", SetRoomUserInfoDlg::goldText(1000000));
  // 123456789 is 1.23456789 times 10^8 and is rounded to three decimals here, while 12 times 10^8
  // below shows two.
  EXPECT_EQ("1.235亿 金币", SetRoomUserInfoDlg::goldText(123456789));
  EXPECT_EQ("12.00亿 金币", SetRoomUserInfoDlg::goldText(1200000000));
  EXPECT_EQ("0 金币", SetRoomUserInfoDlg::goldText(0));
}

TEST(ProfileRules, FaceAndGenderTable) {
  // Faces run 1 to 8 for gender 1 and 21 to 28 for gender 2, and stepping past either end wraps
  // round inside the same range.
  EXPECT_EQ(8, SetRoomUserInfoDlg::faceLeft(1, 1));
  EXPECT_EQ(1, SetRoomUserInfoDlg::faceRight(8, 1));
  EXPECT_EQ(28, SetRoomUserInfoDlg::faceLeft(21, 2));
  EXPECT_EQ(21, SetRoomUserInfoDlg::faceRight(28, 2));
  EXPECT_EQ(4, SetRoomUserInfoDlg::faceLeft(5, 1));
  EXPECT_EQ(26, SetRoomUserInfoDlg::faceRight(25, 2));
  CMD_GP_ModifyIndividual r{};
  r.nGender = 1;
  r.nFaceID = 5;
  // The face moves with the gender by 20, so 5 becomes 25 and the second toggle brings it back to
  // 5.
  SetRoomUserInfoDlg::toggleGender(r);
  EXPECT_EQ(2, r.nGender);
  EXPECT_EQ(25, r.nFaceID);
  SetRoomUserInfoDlg::toggleGender(r);
  EXPECT_EQ(1, r.nGender);
  EXPECT_EQ(5, r.nFaceID);
}

// Fifteen Chinese characters are 45 UTF-8 bytes but 30 GB2312 bytes: the field holds them whole.
TEST(ProfileRules, ANicknameIsConvertedWholeThenCutAtACharacterBoundary) {
  const std::string nick = "霜月令霜月令霜月令霜月令霜月令";
  char field[32];
  SetRoomUserInfoDlg::gbField(field, sizeof field, nick);
  EXPECT_EQ(30u, std::strlen(field));
  EXPECT_EQ(nick, utf::gbToUtf8(field));
  // Sixteen characters (32 GB2312 bytes) do not fit with the NUL: the last whole character goes.
  SetRoomUserInfoDlg::gbField(field, sizeof field, nick + "霜");
  EXPECT_EQ(30u, std::strlen(field));
  SetRoomUserInfoDlg::gbField(field, sizeof field, "a" + nick + "霜");
  // One letter and fifteen characters make 1 + 30 = 31 bytes, which leaves just the last byte for
  // the NUL.
  EXPECT_EQ(31u, std::strlen(field));
  EXPECT_EQ(0, field[31]);
  char u8[32];
  SetRoomUserInfoDlg::utf8Field(u8, sizeof u8, nick);
  EXPECT_EQ(30u, std::strlen(u8));  // ten whole characters, never a broken one
}

TEST(ProfileRules, ARememberedPasswordOfThirtyThreeCharactersIsNotKept) {
  CMD_GP_ModifyIndividual r;
  // Filled with a non-zero pattern so that a zero found later was written by the reset and not
  // left from before.
  std::memset(&r, 0x55, sizeof r);
  SetRoomUserInfoDlg::resetInformationStruct(r, nullptr, std::string(33, 'p'));
  EXPECT_EQ(0, r.szPassword[0]);
  SetRoomUserInfoDlg::resetInformationStruct(r, nullptr, std::string(32, 'p'));
  // strnlen keeps the read inside the field even if the NUL were absent.
  EXPECT_EQ(32u, strnlen(r.szPassword, sizeof r.szPassword));
  EXPECT_EQ(0, r.szPassword[32]);
  SetRoomUserInfoDlg::resetInformationStruct(r, nullptr, "p");
  // The call before left 32 letters here, so this zero shows that a one-character password also
  // clears the old one.
  EXPECT_EQ(0, r.szPassword[0]);
}

TEST(ProfileRules, TheSentRecordCarriesTheDigestAndGbTexts) {
  CMD_GP_ModifyIndividual e{};
  std::strcpy(e.szNickName, "小明");
  std::strcpy(e.szPhone, "13800000000");
  std::strcpy(e.szPassword, "secret1");
  CMD_GP_ModifyIndividual out = SetRoomUserInfoDlg::recordToSend(e);
  // The digest is 32 hex characters, so the NUL belongs at index 32.
  EXPECT_EQ(md5Hex(std::string("secret1")), std::string(out.szPassword, 32));
  EXPECT_EQ(0, out.szPassword[32]);
  EXPECT_EQ(utf::utf8ToGb("小明"), std::string(out.szNickName));
  EXPECT_STREQ("13800000000", out.szPhone);
}

}  // namespace
