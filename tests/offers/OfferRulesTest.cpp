// The rules the offer dialogs follow: product text, prices, goods numbers, level tables, the
// relief day.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "shop/CanTongJiangJiDialog.h"
#include "shop/GoodsItem.h"
#include "shop/OfferCopy.h"
#include "shop/UILevelDownDlg.h"
#include "shop/UILevelReliefDlg.h"
#include "shop/UILevelUpDlg.h"
#include "shop/UISoonRechageDlg.h"
#include "zv_net/NotifyRecords.h"

namespace {

// The text joins in only when the code is exactly two characters long, so "A" and the empty code
// come back alone. The last row expects all 127 characters back, which means productName must hold
// them plus the closing NUL.
TEST(ProductText, CodeThenFirstTextOnlyAfterATwoCharacterCode) {
  const std::string longText(127, 'x');
  struct Case {
    const char* code;
    std::string first;
    std::string expected;
  } cases[] = {
      {"A", "超值礼包", "A"},
      {"JJ", "救济礼包", "JJ救济礼包"},
      {"", "超值礼包", ""},
      {"JJ", longText, "JJ" + longText},
  };
  for (const Case& c : cases) {
    tagGetCZinfoResultObj r;
    std::snprintf(r.code, sizeof r.code, "%s", c.code);
    std::snprintf(r.productName, sizeof r.productName, "%s", c.first.c_str());
    EXPECT_EQ(c.expected, OfferCopy::of(r).productText()) << c.code << " / " << c.first.size();
  }
}

TEST(ProductText, AFullFirstTextWithoutItsEndStaysInsideItsField) {
  // 128 bytes with no NUL: the text ends at the field's end, not in the next field.
  char code[2] = {'J', 'J'};
  // Neither array has a terminator, so productText can only stop by the lengths passed beside
  // them.
  char first[128];
  std::memset(first, 'y', sizeof first);
  const std::string t = OfferCopy::productText(code, sizeof code, first, sizeof first);
  // The two sources offer 2 + 128 = 130 bytes together, and the result must reach the limit
  // exactly.
  EXPECT_EQ(OfferCopy::kProductTextMax, t.size());
  EXPECT_EQ("JJ", t.substr(0, 2));
  // A cut through a Chinese character drops the broken tail.
  std::string chinese;
  while (chinese.size() < 140) chinese += "礼";
  // Each character takes three bytes, so the loop above stops at 47 characters or 141 bytes, long
  // enough to force a cut.
  const std::string u = OfferCopy::productText("JJ", 2, chinese.c_str(), chinese.size());
  EXPECT_LE(u.size(), OfferCopy::kProductTextMax);
  // Without the two code bytes the length must divide by three; a remainder would mean half a
  // character at the end.
  EXPECT_EQ(0u, (u.size() - 2) % 3);
}

// The bound is inclusive: 1 is the smallest price accepted, and zero and negative prices are
// refused alike.
TEST(OfferPrice, UnderOneYuanIsNeverOffered) {
  EXPECT_FALSE(OfferCopy::payableYuan(0, "test"));
  EXPECT_FALSE(OfferCopy::payableYuan(-6, "test"));
  EXPECT_TRUE(OfferCopy::payableYuan(1, "test"));
}

// With the flag true the price is in fen and '=' takes the place of the decimal point. A trailing
// zero is dropped, so 150 gives "1=5", but an inner one stays, so 105 gives "1=05". Prices from 1
// to 99 fen still have a text although they are not payable; zero and below give an empty one.
TEST(QuickRecharge, PriceTextAndAmountInFen) {
  struct Case {
    int fen;
    const char* text;
    bool payable;
    float yuan;
  } cases[] = {
      {150, "1=5", true, 1.5f}, {1000, "10", true, 10.0f}, {155, "1=55", true, 1.55f},
      {105, "1=05", true, 1.05f}, {100, "1", true, 1.0f},  {70, "0=7", false, 0.7f},
      {5, "0=05", false, 0.05f},  {0, "", false, 0.0f},    {-100, "", false, -1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, UISoonRechageDlg::priceText(c.fen, true)) << c.fen;
    EXPECT_EQ(c.payable, UISoonRechageDlg::payable(c.fen, true)) << c.fen;
    EXPECT_FLOAT_EQ(c.yuan, UISoonRechageDlg::priceYuan(c.fen, true)) << c.fen;
  }
  // With the flag false the number is already in yuan, so 6 is not divided by 100.
  EXPECT_EQ("6", UISoonRechageDlg::priceText(6, false));
  EXPECT_FLOAT_EQ(6.0f, UISoonRechageDlg::priceYuan(6, false));
}

// From 10000 on, the text is the whole number of ten-thousands and the rest is dropped: 25000
// gives "2", not "2.5" or "3".
TEST(GoodsNumbers, TenThousandAndUpShowTheWanPicture) {
  struct Case {
    int value;
    const char* text;
    bool wan;
  } cases[] = {{9999, "9999", false}, {10000, "1", true}, {25000, "2", true}, {0, "0", false}};
  for (const Case& c : cases) {
    // Starting from the opposite of the expected value proves that numberText writes the flag in
    // both directions.
    bool wan = !c.wan;
    EXPECT_EQ(c.text, GoodsItem::numberText(c.value, &wan)) << c.value;
    EXPECT_EQ(c.wan, wan) << c.value;
  }
}

// Levels 0 to 6 overwrite both figures. Level 7 has no figures of its own, so the 11 and 22 set
// before the call must survive, while value148 is still filled with 1.
TEST(LevelTables, LevelUpFiguresByTheLevelBefore) {
  struct Case {
    int before, kind, first, second;
  } cases[] = {{0, 3, 400, 200}, {1, 3, 400, 200}, {2, 3, 800, 800}, {3, 2, 150, 150},
               {4, 2, 150, 150}, {5, 1, 250, 250}, {6, 1, 300, 300}, {7, 1, 11, 22}};
  for (const Case& c : cases) {
    tagPCLevelReusltObj r;
    r.kind = 0;
    r.value140 = 11;
    r.value144 = 22;
    UILevelUpDlg::fillFromTable(r, c.before);
    // The record started with kind 0, so the 2 can only come from fillFromTable.
    EXPECT_EQ(2, r.kind);
    EXPECT_EQ(c.kind, r.value148) << c.before;
    EXPECT_EQ(c.first, r.value140) << c.before;
    EXPECT_EQ(c.second, r.value144) << c.before;
  }
  // offerKind must agree with the kind column above, since both answer for the same level before.
  EXPECT_EQ(3, UILevelUpDlg::offerKind(2));
  EXPECT_EQ(2, UILevelUpDlg::offerKind(3));
  EXPECT_EQ(2, UILevelUpDlg::offerKind(4));
  EXPECT_EQ(1, UILevelUpDlg::offerKind(5));
}

TEST(LevelTables, LevelDownFigureByTheLevelBefore) {
  // Indexed by the level before. The 33 at index 8 is the value put into the record beforehand,
  // which shows that level 8 leaves value144 alone.
  const int expected[9] = {80, 80, 80, 75, 70, 60, 55, 50, 33};
  for (int before = 0; before <= 8; ++before) {
    tagPCLevelReusltObj r;
    r.value140 = 7;
    r.value144 = 33;
    // The level after is one lower, so the first round passes -1; the figure still depends on the
    // level before.
    UILevelDownDlg::fillFromTable(r, before, before - 1);
    EXPECT_EQ(1, r.kind);
    EXPECT_EQ(expected[before], r.value144) << before;
    // Only value144 carries the figure here; value140 keeps its 7.
    EXPECT_EQ(7, r.value140);
    EXPECT_EQ(-1, r.value148);
  }
}

// Level 3 has one picture for both genders, while 6 and 7 add "_nv" for gender 2 or "_nan" for 1.
// The level-down names are built the same way with "_1" at the end. Titles also split by gender at
// level 6.
TEST(LevelTables, LabelNamesAndTitles) {
  EXPECT_EQ("UILevelDlg_lab_level3.png", UILevelUpDlg::getUserLevelLab(3, 1));
  EXPECT_EQ("UILevelDlg_lab_level6_nv.png", UILevelUpDlg::getUserLevelLab(6, 2));
  EXPECT_EQ("UILevelDlg_lab_level3_1.png", UILevelDownDlg::getUserLevelLab(3, 2));
  EXPECT_EQ("UILevelDlg_lab_level6_nv_1.png", UILevelDownDlg::getUserLevelLab(6, 2));
  EXPECT_EQ("UILevelDlg_lab_level7_nan_1.png", UILevelDownDlg::getUserLevelLab(7, 1));
  EXPECT_EQ("小白", CanTongJiangJiDialog::levelTitle(0, 1));
  EXPECT_EQ("高富帅", CanTongJiangJiDialog::levelTitle(6, 1));
  EXPECT_EQ("白富美", CanTongJiangJiDialog::levelTitle(6, 2));
  EXPECT_EQ("女神", CanTongJiangJiDialog::levelTitle(7, 2));
}

// Builds the time in the machine's own zone, so the cases don't depend on where they run. The
// default of noon keeps a date well away from midnight.
int64_t localTime(int year, int month, int day, int hour = 12) {
  std::tm tm{};
  // tm counts years from 1900 and months from 0, hence the two subtractions below.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  // A negative value lets mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

// Comparing day, month and year separately would go wrong in both directions: 31 January to 1
// February has a smaller day yet is later, and 20 March back to 25 February has a larger day yet
// is earlier. A stored time of 0 counts as no relief taken yet, so today is later.
TEST(ReliefDay, ANewDayIsALaterDateAsOneValue) {
  struct Case {
    const char* what;
    int64_t stored, now;
    bool later;
  } cases[] = {
      {"no stored time", 0, localTime(2027, 1, 1), true},
      {"same day", localTime(2027, 3, 20, 8), localTime(2027, 3, 20, 23), false},
      {"next day", localTime(2027, 3, 20), localTime(2027, 3, 21, 1), true},
      {"next month, smaller day", localTime(2027, 1, 31), localTime(2027, 2, 1), true},
      {"New Year", localTime(2026, 12, 31, 23), localTime(2027, 1, 1, 0), true},
      {"clock moved back a month, larger day", localTime(2027, 3, 20), localTime(2027, 2, 25), false},
      {"clock moved back a year, larger month", localTime(2027, 1, 10), localTime(2026, 12, 20), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.later, UILevelReliefDlg::isLaterDay(c.stored, c.now)) << c.what;
}

}  // namespace
