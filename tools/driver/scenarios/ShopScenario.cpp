// The shop and the account dialogs: the shop's tabs, "6万金币" bought through the Java part's
// payment (the stand-in's order and 4/469) with the gold up by exactly 60000 at both ends, then a
// coupon exchange, a gift to a second account and a profile save, each checked in the stand-in's
// account store.
#include <algorithm>
#include <string>

#include "core/DialogRegistry.h"
#include "core/GlobalUnits.h"
#include "core/ScreenRegistry.h"
#include "platform/engine/Director.h"
#include "platform/engine/Person.h"
#include "platform/engine/TestKit.h"
#include "platform/java/HostJavaPart.h"
#include "tools/driver/Driver.h"
#include "tools/driver/Scenarios.h"
#include "tools/standin/StandinServers.h"
#include "tools/standin/WebServer.h"

namespace zvtest {

namespace {

const char* const kFriend = "shop-friend";

bool run(ScenarioContext& ctx, std::string* failure) {
  auto fail = [&](const std::string& why) {
    // The caller may pass no failure string, so the reason is printed as well.
    if (failure) *failure = why;
    ctx.print("shop: " + why);
    return false;
  };
  if (!ctx.servers) return fail("needs the embedded stand-ins (their orders and accounts)");
  zjava::HostJavaPart* host = zjava::hostJavaPart();
  if (!host) return fail("no in-process Java part to pay through");
  host->setPaymentHandler(ctx.servers->login()->paymentOrders());
  Driver& d = ctx.driver;
  zge::Person person(ctx.print);
  const uint32_t uid = d.user().dwUserID;
  // Reads a fresh copy on each call, which lets the waits below see changes made by the server; an
  // earlier copy would never move.
  auto stored = [&] {
    standin::Account a;
    ctx.servers->accounts().findById(uid, a);
    return a;
  };

  // The lobby's pop-ups go first, as a person closes them with Back.
  auto closePopUps = [&] {
    // Counts looks in a row without a pop-up. Four are needed, two seconds apart, because pop-ups
    // can come one after another: one seen at the third look sets the count back to 0. Twenty
    // looks are the limit.
    int quiet = 0;
    for (int i = 0; i < 20 && quiet < 4; ++i) {
      d.pump([] { return false; }, 2);
      std::string shown;
      for (const char* n : {"TaskAndActivityDialogBase", "LuckDrawDialog", "UIGiftDlg", "UISoonRechageDlg", "TaskTishiBox",
                            "JinBiChouJiangDialog", "ShareDialog", "UILevelUpDlg", "UILevelDownDlg", "UILevelPochanDlg",
                            "UILevelReliefDlg", "RecreationHallDialog"})
        if (shown.empty() && DialogRegistry::isShowed(n)) shown = n;
      if (!shown.empty()) {
        quiet = 0;
        ctx.print("the lobby shows " + shown + ": Back");
        person.back();
      } else {
        ++quiet;
      }
    }
  };
  // Decided once and used for the rest of the run: without a lobby, the later lobby buttons are
  // not tried and their dialogs come from the registry.
  const bool lobby = zge::findByName("lobby-shop") != nullptr;
  if (lobby) {
    closePopUps();
    person.tap(zge::Look::name("lobby-shop"));
  } else {
    // No lobby on screen: the shop through the registry over the lobby slot's scene.
    zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::LobbyScene));
    d.pump([] { return false; }, 0.5);
    zge::Node* shop = DialogRegistry::create("RechargeLayer");
    if (!shop) return fail("the shop is not registered");
    zge::Director::getInstance()->getRunningScene()->addChild(shop, 105);
  }
  // The item's node is the sign that the list has arrived; an open shop alone does not prove it.
  if (!d.pump([] { return zge::findByName("buy:6万金币") != nullptr; }, 20)) return fail("the SMS list did not arrive");
  ctx.print("shop open on the SMS tab");
  ctx.reached("sms-tab");
  // The two payment tabs are optional: when the tap fails, its step is left out and the run goes
  // on.
  if (person.tap(zge::Look::frame("rec_btn_wx1.png"))) {
    d.pump([] { return false; }, 1);
    ctx.reached("wechat-tab");
  }
  if (person.tap(zge::Look::frame("rec_btn_zfb1.png"))) {
    d.pump([] { return false; }, 1);
    ctx.reached("alipay-tab");
  }
  person.tap(zge::Look::frame("rec_btn_dx1.png"));
  // The other tabs may have replaced the list, so the item is awaited again before it is bought.
  if (!d.pump([] { return zge::findByName("buy:6万金币") != nullptr; }, 20)) return fail("back on the SMS tab: no list");

  // The lobby's own pop-ups and rewards settle first, so that only the purchase moves the gold.
  d.pump([] { return false; }, 5);
  // A late pop-up of the lobby over the shop is closed by its own close button (Back would
  // close the shop under it too).
  for (int i = 0; i < 5 && DialogRegistry::anyShowed({"TaskAndActivityDialogBase", "TaskTishiBox"}); ++i) {
    ctx.print("a lobby pop-up over the shop: closing it");
    // The second picture is tried only when the first close button is not found, as the two
    // pop-ups may carry different ones.
    if (!person.tap(zge::Look::frame("taa_btn_close.png"))) person.tap(zge::Look::frame("ui_guanb0.png"));
    d.pump([] { return false; }, 1);
  }
  // Both baselines are read after the pop-ups have settled; a reward paid later would spoil the
  // exact comparison.
  const int32_t goldBefore = d.gold(), storeBefore = stored().gold;
  person.tap(zge::Look::name("buy:6万金币"));
  ctx.reached("paying");
  // Waits for any change, not for the right amount, so a wrong sum is reported as such and not as
  // a purchase that never came.
  if (!d.pump([&] { return d.gold() != goldBefore; }, 20)) return fail("the purchase did not arrive");
  d.pump([] { return false; }, 2.5);
  ctx.print("bought 6万金币: gold " + std::to_string(goldBefore) + " -> " + std::to_string(d.gold()) +
            " (stand-in " + std::to_string(storeBefore) + " -> " + std::to_string(stored().gold) + ")");
  // Checked on the client and in the store: from 5000, both must read 65000. The extra wait above
  // gives a second payment time to show.
  if (d.gold() != goldBefore + 60000 || stored().gold != storeBefore + 60000)
    return fail("the gold did not rise by exactly 60000");
  ctx.reached("bought");
  person.tap(zge::Look::frame("zv_ui_back.png"));
  d.pump([] { return false; }, 0.5);

  // Coupon exchange: every coupon into gold.
  ctx.servers->accounts().modify(uid, [](standin::Account& a) {
    a.coupons = 120;
    return true;
  });
  // The client holds its own coupon count, so it is set to the same 120 as the store.
  if (tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData()) u->lCoupons = 120;
  const int32_t beforeExchange = stored().gold;
  // The lobby's exchange button offers the dialog on the channels that exchange for gold.
  const std::string channel = sSDKName;
  const int32_t flagInto = g_GlobalUnits.m_nlFlagInto;
  sSDKName = "oppo";
  g_GlobalUnits.m_nlFlagInto = 1;
  ctx.print("channel \"oppo\" for the exchange: the lobby offers the gold exchange");
  closePopUps();
  if (lobby) person.tap(zge::Look::name("taa_btn_duihuan.png"));
  d.pump([] { return false; }, 0.5);
  // Tested after the tap because the button may be absent or may open nothing; both cases end in
  // the registry.
  if (!DialogRegistry::isShowed("ZVXiaoDianDH")) {
    ctx.print("the lobby's exchange button opened no dialog here: the exchange through the registry");
    zge::Node* exchange = DialogRegistry::create("ZVXiaoDianDH");
    if (!exchange) return fail("the coupon exchange is not registered");
    zge::Director::getInstance()->getRunningScene()->addChild(exchange, 103);
  }
  d.pump([] { return false; }, 1);
  sSDKName = channel;
  g_GlobalUnits.m_nlFlagInto = flagInto;
  ctx.reached("exchange");
  ctx.reached("exchange-gold");
  person.tap(zge::Look::name("ZVXiaoDianDH.gold"));
  // Every coupon has to go: the wait ends at exactly 0, not at the first drop.
  if (!d.pump([&] { return stored().coupons == 0; }, 10)) return fail("the coupons were not exchanged");
  const int32_t expected = beforeExchange + 120 * ctx.servers->login()->rules().goldPerCoupon;
  ctx.print("120 coupons exchanged: stand-in gold " + std::to_string(beforeExchange) + " -> " +
            std::to_string(stored().gold));
  if (stored().gold != expected) return fail("the exchange gave the wrong gold");
  d.pump([] { return false; }, 1);

  // A gift to a second account.
  standin::Account mate;
  mate.account = kFriend;
  mate.nickname = "店友";
  mate.passwordMd5 = "00000000000000000000000000000000";
  mate.gold = 1000;
  // Creates the account only when the store has none of that name; an existing one keeps its gold.
  // The baseline is therefore read from the store and not assumed to be 1000.
  if (!ctx.servers->accounts().findByAccount(kFriend, mate)) ctx.servers->accounts().create(mate);
  standin::Account mateBefore;
  ctx.servers->accounts().findByAccount(kFriend, mateBefore);
  ctx.servers->accounts().modify(uid, [](standin::Account& a) {
    // Raises the sender to at least 3000000, enough for the gift of 2000000 with 1000000 left
    // over. A richer account is not reduced.
    a.gold = std::max<int32_t>(a.gold, 3000000);
    return true;
  });
  const int32_t senderBefore = stored().gold;
  closePopUps();
  if (lobby) person.tap(zge::Look::name("taa_btn_dj.png"));
  d.pump([] { return false; }, 0.5);
  if (!DialogRegistry::isShowed("ZVDaoJuBao")) {
    ctx.print("the lobby's gift button opened no dialog here: the gift through the registry");
    zge::Node* gift = DialogRegistry::create("ZVDaoJuBao");
    if (!gift) return fail("the gift dialog is not registered");
    zge::Director::getInstance()->getRunningScene()->addChild(gift, 104);
  }
  d.pump([] { return false; }, 1);
  // The receiver's name goes into both fields, the name and its repetition.
  person.type(zge::Look::name("ZVDaoJuBao.name"), kFriend);
  person.type(zge::Look::name("ZVDaoJuBao.again"), kFriend);
  ctx.reached("gift");
  person.tap(zge::Look::frame("ro_qdzs.png"));
  standin::Account mateAfter;
  // The friend's stored gold is polled, so the gift counts as arrived only when the receiver has
  // it.
  if (!d.pump(
          [&] {
            ctx.servers->accounts().findByAccount(kFriend, mateAfter);
            return mateAfter.gold != mateBefore.gold;
          },
          10))
    return fail("the gift did not arrive");
  d.pump([] { return false; }, 1);
  // Read again after one more second, so that a gift booked twice would show in the comparison.
  ctx.servers->accounts().findByAccount(kFriend, mateAfter);
  ctx.print("gift sent: " + std::string(kFriend) + " " + std::to_string(mateBefore.gold) + " -> " +
            std::to_string(mateAfter.gold) + ", sender " + std::to_string(senderBefore) + " -> " +
            std::to_string(stored().gold));
  // Both sides must move by the same sum: a friend with 1000 ends at 2001000, a sender with
  // 3000000 at 1000000.
  if (mateAfter.gold != mateBefore.gold + 2000000 || stored().gold != senderBefore - 2000000)
    return fail("the gift did not move 2000000 once");

  // The profile: a new nickname saved.
  closePopUps();
  if (lobby) person.tap(zge::Look::name("taa_btn_xgzl.png"));
  d.pump([] { return false; }, 0.5);
  if (!DialogRegistry::isShowed("SetRoomUserInfoDlg")) {
    ctx.print("the lobby's profile button opened no dialog here: the profile through the registry");
    zge::Node* profile = DialogRegistry::create("SetRoomUserInfoDlg");
    if (!profile) return fail("the profile card is not registered");
    zge::Director::getInstance()->getRunningScene()->addChild(profile, 10, 101);
  }
  d.pump([] { return false; }, 1);
  const std::string nickBefore = stored().nickname;
  // The typed character is added to the text already in the field, which is why the check below
  // expects the old nickname with this one at its end.
  person.type(zge::Look::name("SetRoomUserInfoDlg.nickname"), "改");
  ctx.reached("profile");
  person.tap(zge::Look::frame("kvl_btn_ok.png"));
  // Any change ends the wait; the exact text is compared afterwards, so a nickname damaged on the
  // way gets its own message.
  if (!d.pump([&] { return stored().nickname != nickBefore; }, 10)) return fail("the profile was not saved");
  ctx.print("profile saved: nickname \"" + nickBefore + "\" -> \"" + stored().nickname + "\"");
  if (stored().nickname != nickBefore + "改") return fail("the nickname arrived changed");
  d.pump([] { return false; }, 1);
  ctx.reached("done");
  return true;
}

}  // namespace

// Gives the driver this scenario's name, description and entry function.
Scenario shopScenario() {
  return {"shop", "the shop's tabs, buying 6万金币, a coupon exchange, a gift and a profile save", run};
}

}  // namespace zvtest
