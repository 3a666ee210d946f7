// The shop's rules that decide money: channels, caps, tabs, pay kinds, prices, name checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/GlobalUnits.h"
#include "shop/RechargeItem.h"
#include "shop/RechargeLayer.h"
#include "shop/ZVDaoJuBao.h"

namespace {

// Checks the static rules that decide which tab opens, what a product costs and whether it may be
// bought or given, with plain values and no server. The channel is global state: this helper sets
// the name and the gift level, clears both flags and lets applyChannelName derive them again.
// Rules that read the channel therefore need this call first, and the setting stays in force for
// whatever runs next. Prices are in fen, 100 to the yuan.
void channel(const std::string& name, int levelNonGive = 0) {
  sSDKName = name;
  iLevelNonGive = levelNonGive;
  is_SDK_Pay = 0;
  is_SMS_Fenfa = 0;
  RechargeLayer::applyChannelName(name);
}

// The amounts are non-zero so that a cap which clears them is visible, and the record is buyable
// so that a refusal must come from the price.
tagCZCITYResult product(int shopType, int price) {
  tagCZCITYResult r;
  r.lShopType = shopType;
  r.lPrice = price;
  r.lGold = 1000;
  r.lGiveGold = 10;
  r.lCoupons = 1;
  r.lExtraCount = 1;
  r.lCanBuy = 1;
  return r;
}

// The cap itself is still allowed: for liantong 3000 stays and 3001 is cleared. It also depends on
// the shop type, since smshuawei clears 2001 for type 1 but not for type 2.
TEST(ShopRules, PriceCapsZeroOnlyAboveTheirLine) {
  struct Case {
    const char* name;
    int shopType, price;
    bool zeroed;
  } cases[] = {
      {"liantong", 7, 3000, false}, {"liantong", 7, 3001, true},  {"smshuawei", 1, 2000, false},
      {"smshuawei", 1, 2001, true}, {"smshuawei", 2, 2001, false}, {"lenovo", 2, 10000, false},
      {"lenovo", 2, 10001, true},   {"0", 1, 99999, false},
  };
  for (const Case& c : cases) {
    // Must come before the cap is applied, because the cap depends on the current channel.
    channel(c.name);
    tagCZCITYResult r = product(c.shopType, c.price);
    RechargeLayer::applyPriceCap(r);
    // Names the row in the message of a failure inside the loop.
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.price));
    if (c.zeroed) {
      // The gold and the extras go with the price, so a capped product cannot be left as a free
      // one.
      EXPECT_EQ(0, r.lPrice);
      EXPECT_EQ(0, r.lGold);
      EXPECT_EQ(0, r.lGiveGold);
      EXPECT_EQ(0, r.lCoupons);
      EXPECT_EQ(0, r.lExtraCount);
    } else {
      EXPECT_EQ(c.price, r.lPrice);
      EXPECT_EQ(1000, r.lGold);
    }
  }
}

// An SMS channel is not restricted as such: smshuawei is, smsoppo is not. A non-zero gift level
// restricts even the plain channel "0".
TEST(ShopRules, ChannelClassesAndGiftRestriction) {
  channel("0");
  EXPECT_EQ(0, is_SDK_Pay);
  EXPECT_FALSE(RechargeLayer::giftRestricted());
  channel("4399");
  EXPECT_EQ(0, is_SDK_Pay);
  channel("huawei");
  EXPECT_EQ(1, is_SDK_Pay);
  EXPECT_EQ(0, is_SMS_Fenfa);
  channel("smshuawei");
  EXPECT_EQ(1, is_SMS_Fenfa);
  EXPECT_TRUE(RechargeLayer::giftRestricted());
  channel("smsoppo");
  EXPECT_FALSE(RechargeLayer::giftRestricted());
  channel("0", 1);
  EXPECT_TRUE(RechargeLayer::giftRestricted());
}

// A tab whose bit is missing gives way to one whose bit is set: 0x200 opens 5, 0x100 opens 4, 0x80
// opens 2, and no bit at all opens 0. Tabs 3 and 6 open without any bit.
TEST(ShopRules, TabFallsBackByThePayBits) {
  struct Case {
    int asked;
    uint32_t bits;
    int opened;
  } cases[] = {
      {1, 0x40, 1},  {1, 0x200, 5}, {1, 0x100, 4}, {1, 0x80, 2}, {2, 0x200, 5}, {2, 0x100, 4},
      {5, 0x100, 4}, {4, 0x0, 0},   {1, 0x0, 0},   {3, 0x0, 3},  {6, 0x0, 6},   {5, 0x3C0, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.opened, RechargeLayer::resolveTab(c.asked, c.bits)) << c.asked << " bits " << c.bits;
}

// The forced tab overrides even an explicit request: asking for 3 gives 6 on liantong and gamebase
// and 2 on huawei, while the other channels here keep 3.
TEST(ShopRules, DefaultAndForcedTabByChannel) {
  struct Case {
    const char* name;
    int defaultTab, forcedFrom3;
  } cases[] = {
      {"0", 1, 3}, {"liantong", 6, 6}, {"gamebase", 6, 6}, {"huawei", 2, 2}, {"smshuawei", 1, 3}, {"4399", 1, 3},
  };
  for (const Case& c : cases) {
    channel(c.name);
    EXPECT_EQ(c.defaultTab, RechargeLayer::defaultTab()) << c.name;
    EXPECT_EQ(c.forcedFrom3, RechargeLayer::forcedTab(3)) << c.name;
  }
}

TEST(ShopRules, PayKindAndShopTypeByTab) {
  // Indexed by tab. Tabs 0, 1 and 4 share shop type 1 but not the pay kind, which is 1 for tab 1
  // and 0 for the other two.
  const int kinds[] = {0, 1, 0, 0, 0, 2, 1};
  const int types[] = {1, 1, 2, 3, 1, 6, 7};
  for (int tab = 0; tab <= 6; ++tab) {
    EXPECT_EQ(kinds[tab], RechargeLayer::payKindForTab(tab)) << tab;
    EXPECT_EQ(types[tab], RechargeLayer::shopTypeForTab(tab)) << tab;
  }
}

// Under a yuan, or not whole where the channel bills whole yuan: never charged at all.
TEST(ShopRules, OnlyExactAmountsArePaid) {
  EXPECT_FALSE(RechargeLayer::payableFen(0, false));
  EXPECT_FALSE(RechargeLayer::payableFen(90, false));
  EXPECT_FALSE(RechargeLayer::payableFen(99, false));
  EXPECT_TRUE(RechargeLayer::payableFen(100, false));
  EXPECT_TRUE(RechargeLayer::payableFen(150, false));
  EXPECT_TRUE(RechargeLayer::payableFen(1990, false));
  // The second argument demands whole yuan: 1990 fen is 19.9 yuan and is refused, 2000 is exactly
  // 20 and passes.
  EXPECT_FALSE(RechargeLayer::payableFen(1990, true));
  EXPECT_TRUE(RechargeLayer::payableFen(2000, true));
  channel("liantong");
  EXPECT_TRUE(RechargeLayer::channelNeedsWholeYuan());
  channel("smshuawei");
  EXPECT_TRUE(RechargeLayer::channelNeedsWholeYuan());
  channel("0");
  EXPECT_FALSE(RechargeLayer::channelNeedsWholeYuan());
}

// The '=' takes the place of the decimal point. A closing zero is dropped, so 150 fen reads 1=5,
// but an inner one stays, so 105 reads 1=05. Below 100 fen the unit changes to jiao, and 90 fen
// reads 9.
TEST(ShopRules, PricesAreShownExactly) {
  struct Case {
    int fen;
    const char *text, *unit;
  } cases[] = {
      {150, "1=5", "rec_img_yuan.png"}, {90, "9", "rec_img_jiao.png"},     {600, "6", "rec_img_yuan.png"},
      {1990, "19=9", "rec_img_yuan.png"}, {105, "1=05", "rec_img_yuan.png"}, {100, "1", "rec_img_yuan.png"},
  };
  for (const Case& c : cases) {
    std::string unit;
    EXPECT_EQ(c.text, RechargeItem::priceText(c.fen, &unit)) << c.fen;
    EXPECT_EQ(c.unit, unit) << c.fen;
  }
  tagCZCITYResult r = product(1, 90);
  // The record says it can be bought, but 90 fen is under one yuan; at 150 the can-buy field alone
  // decides.
  EXPECT_FALSE(RechargeItem::offersPurchase(r));
  r.lPrice = 150;
  EXPECT_TRUE(RechargeItem::offersPurchase(r));
  r.lCanBuy = 0;
  EXPECT_FALSE(RechargeItem::offersPurchase(r));
}

TEST(ShopRules, TipsKeyDoesNotCollideWithABareUserId) {
  EXPECT_EQ("rechargetips_10001", RechargeLayer::tipsKey(10001));
}

// A Chinese character counts as two and a letter as one. Underscores do not count as letters do:
// a_b gives 2 and a__b_ gives 4.
TEST(GiftRules, CheckLengthTable) {
  struct Case {
    const char* text;
    float length;
  } cases[] = {
      {"", 0}, {"ab", 2}, {"abcd", 4}, {"中文", 4}, {"中a", 3}, {"a_b", 2}, {"a__b_", 4}, {"中文ab", 6},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.length, ZVDaoJuBao::checkLength(c.text)) << c.text;
}

// 0 accepts, 5 refuses the length and 14 refuses empty or differing entries. The comparison comes
// first: seventeen letters against an empty second entry give 14, while ab twice agrees and gives
// 5 for being too short.
TEST(GiftRules, EntriesTable) {
  struct Case {
    const char *first, *second;
    int type;
  } cases[] = {
      {"ab", "ab", 5},         {"abcd", "abcd", 0},      {"aaaaaaaaaaaaaaaaa", "", 14},
      {"abcd", "abce", 14},    {"", "", 14},             {"中文", "中文", 0},
      {"中a", "中a", 5},       {"abcd", "", 14},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(c.type, ZVDaoJuBao::checkEntries(c.first, c.second, &text)) << c.first << "/" << c.second;
  }
  std::string text;
  const std::string seventeen(17, 'a');
  // The same seventeen letters entered twice agree, so now the upper limit is what refuses them.
  EXPECT_EQ(5, ZVDaoJuBao::checkEntries(seventeen, seventeen, &text));
  EXPECT_EQ(14, ZVDaoJuBao::checkEntries("abcd", "", &text));
  EXPECT_EQ("两次输入的用户名不一致，请重新输入！", text);
}

// A name GB2312 cannot hold whole would reach the server as another account's name.
TEST(GiftRules, ANameThatDoesNotConvertWholeIsRefused) {
  std::string text;
  // The literal is split because a hex escape takes in all hex digits that follow, and c and d
  // would be read as part of it.
  const std::string name = "ab\xF0\x9F\x98\x80" "cd";  // an emoji between letters
  // Both entries are identical, so the refusal comes from the conversion and not from the
  // comparison.
  EXPECT_EQ(14, ZVDaoJuBao::checkEntries(name, name, &text));
}

}  // namespace
