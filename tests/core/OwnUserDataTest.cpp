// The own room record built from the signed-in user.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/GlobalUnits.h"
#include "core/GlobalUserData.h"
#include "support/Fixture.h"
#include "zv_net/OwnUserData.h"

namespace {

using OwnUserData = zvtest::ZvTest;

// Builds a signed-in user whose unused bytes are noise and checks the room record derived from it.
// One overload takes the user directly and returns the record; the other fills a caller's record
// from the global state and reports whether anyone is signed in. An option decides whether place
// names in the location are replaced. Comparing whole records byte by byte shows that no noise
// gets through.
tagGlobalUserData signedIn() {
  tagGlobalUserData u;
  std::memset(&u, 0xAB, sizeof u);  // every field the record does not take is noise
  u.dwUserID = 10086;
  u.lGold = 123456;
  u.wFaceID = 21;
  u.cbGender = 2;
  std::memset(u.szAccount, 0, sizeof u.szAccount);
  std::strcpy(u.szAccount, "zv_player");
  std::memset(u.szNickName, 0, sizeof u.szNickName);
  std::strcpy(u.szNickName, "霜月");
  std::memset(u.szLocation, 0, sizeof u.szLocation);
  std::strcpy(u.szLocation, "中南海国宾馆");
  return u;
}

TEST_F(OwnUserData, TakesTheSevenFieldsAndZeroesTheRest) {
  const tagUserData me = buildOwnUserData(signedIn());
  tagUserData expected;
  std::memset(&expected, 0, sizeof expected);
  expected.dwUserID = 10086;
  expected.lGold = 123456;
  expected.wFaceID = 21;
  expected.cbGender = 2;
  std::strcpy(expected.szAccount, "zv_player");
  std::strcpy(expected.szNickName, "霜月");
  std::strcpy(expected.szLocation, "中南海国宾馆");
  // The comparison covers padding too, so the record has to be zeroed as a whole before its fields
  // are set.
  EXPECT_EQ(std::memcmp(&me, &expected, sizeof me), 0);
  EXPECT_EQ(me.wTableID, 0);
  EXPECT_EQ(me.wChairID, 0);
  EXPECT_EQ(me.cbUserStatus, 0);
}

TEST_F(OwnUserData, OnlyTheRegistrationFlowRenamesThePlaces) {
  struct Case {
    const char* location;
    OwnLocation how;
    const char* expected;
  } cases[] = {
      {"中南海国宾馆", OwnLocation::AsSignedIn, "中南海国宾馆"},
      {"中南海国宾馆", OwnLocation::AfterRegister, "湖南长沙"},
      {"北京中南海中南海", OwnLocation::AfterRegister, "北京湖南湖南"},
      {"国宾馆", OwnLocation::AfterRegister, "长沙"},
      {"上海", OwnLocation::AfterRegister, "上海"},
      {"", OwnLocation::AfterRegister, ""},
  };
  // The two names are replaced separately and wherever they occur: 中南海 becomes 湖南 and 国宾馆 becomes
  // 长沙, so the two in a row give 湖南长沙. Other text and an empty location pass unchanged.
  for (const Case& c : cases) {
    tagGlobalUserData u = signedIn();
    std::memset(u.szLocation, 0, sizeof u.szLocation);
    std::strcpy(u.szLocation, c.location);
    EXPECT_STREQ(buildOwnUserData(u, c.how).szLocation, c.expected) << c.location;
  }
}

// Fields that fill their whole width (no NUL) come out terminated, cut at a character.
TEST_F(OwnUserData, FullFieldsAreCutAndTerminated) {
  tagGlobalUserData u = signedIn();
  std::memset(u.szAccount, 'a', sizeof u.szAccount);
  // 10 three-byte characters and two bytes of an eleventh: 32 bytes, no NUL.
  std::string nick;
  for (int i = 0; i < 11; ++i) nick += "霜";
  // The eleven characters take 33 bytes and the field takes 32, which splits the last one. The
  // result must drop its two leftover bytes and keep 30.
  std::memcpy(u.szNickName, nick.data(), sizeof u.szNickName);
  std::memset(u.szLocation, 'x', sizeof u.szLocation);
  const tagUserData me = buildOwnUserData(u);
  // The last of the 32 letters gives way to the terminator.
  EXPECT_EQ(std::string(me.szAccount), std::string(31, 'a'));
  EXPECT_EQ(std::string(me.szNickName), nick.substr(0, 30));
  // All 32 letters survive here, so the location field of the record has room for a terminator
  // after them.
  EXPECT_EQ(std::string(me.szLocation), std::string(32, 'x'));
  EXPECT_EQ(me.szText88[0], 0);  // nothing ran past the nickname
}

TEST_F(OwnUserData, FromTheGlobalStateOnlyWhenSomeoneIsSignedIn) {
  g_GlobalUnits.setGolbalUserData(nullptr);
  tagUserData me;
  // The record is filled with noise first, to show that a refused call clears it and does not
  // leave old content.
  std::memset(&me, 0x5A, sizeof me);
  EXPECT_FALSE(buildOwnUserData(me));
  EXPECT_EQ(me.dwUserID, 0u);
  EXPECT_EQ(me.szAccount[0], 0);

  g_GlobalUnits.setGolbalUserData(new tagGlobalUserData(signedIn()));
  ASSERT_TRUE(buildOwnUserData(me, OwnLocation::AfterRegister));
  EXPECT_EQ(me.dwUserID, 10086u);
  EXPECT_EQ(me.lGold, 123456);
  EXPECT_STREQ(me.szNickName, "霜月");
  EXPECT_STREQ(me.szLocation, "湖南长沙");
}

}  // namespace
