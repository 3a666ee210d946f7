// The profile card and the coupon exchange against the stepped stand-ins, by touches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GlobalUnits.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Person.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "shop/SetRoomUserInfoDlg.h"
#include "shop/ZVXiaoDianDH.h"
#include "support/Driver.h"
#include "support/Fixture.h"
#include "support/StandinSession.h"
#include "tools/standin/StandinServers.h"
#include "zv_net/Login.h"

namespace {

// Signs gina in against servers that run inside the test, swaps in an empty scene and opens one
// dialog over it. What a dialog achieved is read from the servers' account store, so a test passes
// only if the request went out and was carried out there. Requests need frames to travel, hence
// the pump calls that wait for a change and the pauses before checking that nothing changed.
class AccountStandin : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
    // A fatal assertion inside a helper only leaves the helper; the wrapper ends SetUp too, before
    // the driver is used below.
    ASSERT_NO_FATAL_FAILURE(zvtest::signInStepped(servers, driver, lines, "gina", "pw-gina1"));
    zge::Director::getInstance()->replaceScene(zge::Scene::create());
    driver->pause(0.1);
  }
  void TearDown() override {
    // The client goes first, while the servers it talks to are still running.
    driver.reset();
    servers.stop();
    ZvTest::TearDown();
  }
  standin::Account account() {
    // Returns a copy, so a condition that waits for a change has to call this again each time.
    standin::Account a;
    servers.accounts().findByAccount("gina", a);
    return a;
  }
  // The coupons on the account, then a fresh login so the client sees them.
  void setCoupons(int32_t coupons) {
    servers.accounts().modify(account().userId, [coupons](standin::Account& a) {
      a.coupons = coupons;
      return true;
    });
    ASSERT_TRUE(driver->login("gina", "pw-gina1"));
  }
  ZVXiaoDianDH* openExchange() {
    ZVXiaoDianDH* d = ZVXiaoDianDH::create();
    zge::Director::getInstance()->getRunningScene()->addChild(d, 103);
    d->showLayer();
    driver->pause(1);
    return d;
  }
  SetRoomUserInfoDlg* openProfile() {
    SetRoomUserInfoDlg* d = SetRoomUserInfoDlg::setRoomUserInfoDlgWith();
    zge::Director::getInstance()->getRunningScene()->addChild(d, 10, 101);
    driver->pause(1);
    return d;
  }

  standin::Servers servers;
  zge::RefPtr<zvtest::Driver> driver;
  std::vector<std::string> lines;
};

TEST_F(AccountStandin, AFifteenCharacterChineseNicknameArrivesWhole) {
  SetRoomUserInfoDlg* d = openProfile();
  EXPECT_EQ(640, d->cardSize().width);
  const std::string nick = "霜月令霜月令霜月令霜月令霜月令";
  ASSERT_TRUE(zge::tapNode(d->nicknameBox()));
  d->nicknameBox()->beginEditing();
  // Forty deletions empty the box of the present nickname; the check of the box's text below
  // confirms it.
  for (int i = 0; i < 40; ++i) d->nicknameBox()->deleteBackward();
  ASSERT_TRUE(zge::typeInto(d->nicknameBox(), nick));
  // Checked before sending, so that a character lost in the box is not mistaken for one lost on
  // the way.
  ASSERT_EQ(nick, d->nicknameBox()->getText());
  ASSERT_TRUE(zge::tapNode(zge::findByFrame("kvl_btn_ok.png")));
  ASSERT_TRUE(driver->pump([&] { return account().nickname == nick; }, 5)) << account().nickname;
  EXPECT_FALSE(SetRoomUserInfoDlg::isShowed);
}

TEST_F(AccountStandin, AChangedPasswordLogsInNextTime) {
  SetRoomUserInfoDlg* d = openProfile();
  ASSERT_TRUE(zge::tapNode(zge::findByFrame("kvl_btn_xiugaimima.png")));
  driver->pause(0.5);
  ASSERT_TRUE(zge::typeInto(d->newPasswordBox(0), "newpass2"));
  ASSERT_TRUE(zge::typeInto(d->newPasswordBox(1), "newpass2"));
  zge::Node* ok = nullptr;
  // The predicate returns false for each node, so the whole tree is walked and ok ends as the last
  // matching picture that is on screen; a hidden button with the same picture is passed over.
  zge::findNode([&](zge::Node* n) {
    if (auto* s = dynamic_cast<zge::Sprite*>(n); s && s->getFrameName() == "kvl_btn_ok.png" && zge::shownOnScreen(s))
      ok = s;
    return false;
  });
  ASSERT_NE(nullptr, ok);
  ASSERT_TRUE(zge::tapNode(ok));
  const std::string before = account().passwordMd5;
  ASSERT_TRUE(driver->pump([&] { return account().passwordMd5 != before; }, 5));
  driver->pause(1);
  // The remembered password has to follow the change, and the server must then refuse the old one
  // and accept the new one.
  EXPECT_EQ("newpass2", zge::ProtectedStore::getInstance()->get(kPasswordKey));
  EXPECT_FALSE(driver->login("gina", "pw-gina1", 3));
  EXPECT_TRUE(driver->login("gina", "newpass2")) << driver->lastError();
}

TEST_F(AccountStandin, MismatchedNewPasswordsSendNothing) {
  SetRoomUserInfoDlg* d = openProfile();
  const std::string before = account().passwordMd5;
  zge::tapNode(zge::findByFrame("kvl_btn_xiugaimima.png"));
  driver->pause(0.5);
  zge::typeInto(d->newPasswordBox(0), "newpass2");
  zge::typeInto(d->newPasswordBox(1), "newpass3");
  // The handler is called directly with no sender, so it may not rely on one on this path.
  d->optOk(nullptr);
  EXPECT_NE(nullptr, zge::findByText("两次输入密码不匹配！"));
  // Gives a request sent by mistake time to reach the server before the digest is compared.
  driver->pause(1);
  EXPECT_TRUE(SetRoomUserInfoDlg::isShowed);
  EXPECT_EQ(before, account().passwordMd5);
}

TEST_F(AccountStandin, TheGoldExchangeByTouchesConvertsEveryCoupon) {
  ASSERT_NO_FATAL_FAILURE(setCoupons(300));
  // Read after the coupons are set and before the exchange, so the difference is the exchange's
  // alone.
  const int32_t goldBefore = account().gold;
  ZVXiaoDianDH* d = openExchange();
  ASSERT_TRUE(zge::tapNode(zge::findByFrame("ro_hjb.png")));
  EXPECT_EQ(ZVXiaoDianDH::KIND_GOLD, d->currentKind());
  // The search starts at the gold page, so a button with the same picture on another page is not
  // hit.
  ASSERT_TRUE(zge::tapNode(zge::findByFrame("ro_ljdh.png", d->goldPage())));
  ASSERT_TRUE(driver->pump([&] { return account().coupons == 0; }, 5));
  // The whole balance is exchanged at once: at a rate of 100, for example, 300 coupons would add
  // 30,000 gold.
  EXPECT_EQ(goldBefore + 300 * servers.login()->rules().goldPerCoupon, account().gold);
  driver->pause(1);
  EXPECT_FALSE(ZVXiaoDianDH::isShowed);
}

TEST_F(AccountStandin, ZeroCouponsOnTheGoldPageSayNothingToExchange) {
  ASSERT_NO_FATAL_FAILURE(setCoupons(0));
  ZVXiaoDianDH* d = openExchange();
  zge::tapNode(zge::findByFrame("ro_hjb.png"));
  // The hint is there as soon as the page is chosen, before any exchange is pressed.
  EXPECT_EQ("您现在的礼券为0，不足以兑换金币", d->hintLabel()->getString());
}

TEST_F(AccountStandin, ATenDigitPhoneNumberIsRefused) {
  ASSERT_NO_FATAL_FAILURE(setCoupons(300));
  ZVXiaoDianDH* d = openExchange();
  ASSERT_NE(nullptr, d->firstBox());
  // No page is chosen first: the dialog opens on the phone form. Both entries agree, so only the
  // length rule can refuse them.
  zge::typeInto(d->firstBox(), "1380000000");
  zge::typeInto(d->secondBox(), "1380000000");
  zge::tapNode(zge::findByFrame("ro_ljdh.png"));
  EXPECT_NE(nullptr, zge::findByText("手机号码输入有误，请重新输入。"));
  EXPECT_TRUE(ZVXiaoDianDH::isShowed);
}

}  // namespace
