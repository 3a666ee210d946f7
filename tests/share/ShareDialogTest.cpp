// The share window by touches: the friends list, the code entry, a redeem, a share reported by
// the Java part, the collect per row and the failures that are this window's own.
#include <gtest/gtest.h>

#include "core/DialogRegistry.h"
#include "core/DownLoadFileManager.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/StringRef.h"
#include "platform/engine/TestKit.h"
#include "lobby/RoomLayer.h"
#include "rewards/HaveReceivedItem.h"
#include "rewards/ShareDialog.h"
#include "share/ShareTestUtil.h"

namespace {

// Plays the share window from the player's side: touches go in, service replies are fed by hand,
// and the tests read the texts, the rows, the user's figures and the requests sent. A test opens
// the window with a friends list, acts, then answers the matching request. The share code is held
// in the static ShareDialog::m_fxNumber, and a finished share arrives as a notification carrying
// its mid, so the two meet only when the share is reported to the service.
const char kTwoFriends[] =
    R"({"config":{"data":"1/2"},"pzinfo":{"info1":"每位好友领取红包，你得500金币","info2":"好友使用红包码得1000金币"},)"
    R"("user1":{"content":"好友甲领取了你的红包","flag":"0","addscore":"500","username":"甲","sid":"11"},)"
    R"("user2":{"content":"好友乙领取了你的红包","flag":"0","addscore":"300","username":"乙","sid":"12"}})";

class ShareDialogTest : public sharetest::ShareTest {
 protected:
  // Waits for the window to open before answering its friends request, then gives the rows time to
  // appear. Passing null leaves that request unanswered.
  ShareDialog* open(const char* friends = kTwoFriends) {
    auto* d = dynamic_cast<ShareDialog*>(DialogRegistry::create("ShareDialog"));
    EXPECT_NE(nullptr, d);
    advance(1.5);
    if (friends) EXPECT_TRUE(answer("getsharebyuid.asp?userid=10001", friends));
    advance(0.5);
    return d;
  }
  // Finds a row by its sid rather than its position, searching the node tree. An item without data
  // is skipped, and the result is null when no row matches.
  HaveReceivedItem* row(int sid) {
    return dynamic_cast<HaveReceivedItem*>(zge::findNode([sid](zge::Node* n) {
      auto* item = dynamic_cast<HaveReceivedItem*>(n);
      return item && item->getData() && item->getData()->sid == sid;
    }));
  }
  // A failed assertion here leaves only this helper; the calling test carries on.
  void openCodeEntry() {
    ASSERT_TRUE(person.tap(zge::Look::name("share-code")));
    advance(0.6);
  }
};

TEST_F(ShareDialogTest, TheFriendsListFillsTheRowsAndTheCounter) {
  // Set beforehand so that the check after open() proves the window clears it.
  RoomLayer::s_needJiuJi = true;
  ShareDialog* d = open();
  EXPECT_FALSE(RoomLayer::s_needJiuJi);
  ASSERT_NE(nullptr, d);
  EXPECT_TRUE(ShareDialog::isShowed);
  EXPECT_TRUE(DialogRegistry::isShowed("ShareDialog"));
  // The counter is the service's own "1/2" put into the text, not a count of rows: both rows here
  // are still waiting.
  EXPECT_EQ("已领奖好友（1/2）", d->getCountLabel()->getString());
  ASSERT_EQ(2u, d->rows().size());
  ASSERT_NE(nullptr, row(11));
  EXPECT_TRUE(zge::shownOnScreen(row(11)->getReceiveItem()));
  EXPECT_TRUE(shows("每位好友领取红包，你得500金币"));
  EXPECT_FALSE(shows("亲，暂无分享的好友\n赶快分享抢红包吧！"));
}

TEST_F(ShareDialogTest, AnEmptyListShowsTheNoFriendsText) {
  // Without a user1 there are no rows, and the placeholder text takes their place.
  open(R"({"config":{"data":"0/0"}})");
  EXPECT_TRUE(shows("亲，暂无分享的好友\n赶快分享抢红包吧！"));
}

TEST_F(ShareDialogTest, RedeemWithAnEmptyBoxSendsNothingAndKeepsTheEntryOpen) {
  ShareDialog* d = open();
  openCodeEntry();
  ASSERT_NE(nullptr, d->getCodeEditBox());
  EXPECT_TRUE(zge::shownOnScreen(d->getCodeEditBox()));
  ASSERT_TRUE(person.tap(zge::Look::name("share-code-ok")));
  stepFrames(2);
  // The empty box is caught before any request goes out, so the button and the box must stay
  // usable for another try.
  EXPECT_EQ(0, requests("updatesharecode"));
  EXPECT_TRUE(shows("请输入红包码！"));
  EXPECT_TRUE(d->getCodeOkItem()->isEnabled());
  EXPECT_TRUE(d->getCodeEditBox()->isEnabled());
}

TEST_F(ShareDialogTest, ARefusedRedeemShowsTheServicesTextAndEmptiesTheBox) {
  ShareDialog* d = open();
  openCodeEntry();
  ASSERT_TRUE(person.type(zge::Look::name("share-code-box"), "010002"));
  ASSERT_TRUE(person.tap(zge::Look::name("share-code-ok")));
  EXPECT_EQ(1, requests("updatesharecode.asp?userid=10001&code=010002&mid="));
  // The button is off while the request is under way, which keeps a second tap from redeeming
  // again.
  EXPECT_FALSE(d->getCodeOkItem()->isEnabled());
  ASSERT_TRUE(answer("updatesharecode", R"({"result":{"stats":"红包码无效"}})"));
  EXPECT_TRUE(shows("红包码无效"));
  // The refused code is removed and the button comes back, so another code can be typed at once.
  EXPECT_EQ("", d->getCodeEditBox()->getText());
  EXPECT_TRUE(d->getCodeOkItem()->isEnabled());
  EXPECT_EQ(1000, user().lGold);
}

// A redeem answer with coupons but no gold leaves the gold as it was.
TEST_F(ShareDialogTest, ARedeemSetsOnlyTheFiguresThatWereWritten) {
  open();
  openCodeEntry();
  ASSERT_TRUE(person.type(zge::Look::name("share-code-box"), "010002"));
  ASSERT_TRUE(person.tap(zge::Look::name("share-code-ok")));
  // "score" is absent, which must not be read as 0: the gold stays at 1000 while "hfd" sets the
  // coupons to 30.
  ASSERT_TRUE(answer("updatesharecode", R"({"result":{"stats":"ok","hfd":"30"}})"));
  EXPECT_EQ(1000, user().lGold);
  EXPECT_EQ(30, user().lCoupons);
  EXPECT_EQ(1, posted("MSG_UI_ROOM_REFRESH_SCORE"));
}

// The device id and the typed code are encoded in the query, as is the share callback's text.
TEST_F(ShareDialogTest, OutsideValuesAreEncodedInTheQuery) {
  host()->setEMEI("86 00&x=1");
  open();
  openCodeEntry();
  ASSERT_TRUE(person.type(zge::Look::name("share-code-box"), "12#45"));
  ASSERT_TRUE(person.tap(zge::Look::name("share-code-ok")));
  // Left as typed, "#" would end the query and "&" would begin a new parameter. Encoded, "12#45"
  // becomes 12%2345 and the space in the device id %20.
  EXPECT_NE("", lastUrl("updatesharecode.asp?userid=10001&code=12%2345&mid=86%2000%26x%3D1"));
  // The report takes its code from this static and its mid from the notification's string, so both
  // get characters that need encoding.
  ShareDialog::m_fxNumber = "01 0&1";
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_SHARE_SUCESS", zge::String::create("m id&k=v"));
  EXPECT_NE("", lastUrl("sharesucess.asp?mid=m%20id%26k%3Dv&code=01%200%261"));
}

TEST_F(ShareDialogTest, AFirstShareGainOpensTheBoxAndSetsTheFigures) {
  ShareDialog* d = open();
  ShareDialog::m_fxNumber = "010001";
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_SHARE_SUCESS", zge::String::create("mid1"));
  // The score is the new total, not the gain: 3000 less the 1000 held gives the 2000 shown in the
  // box.
  ASSERT_TRUE(answer("sharesucess", R"({"result":{"score":"3000","hfd":"10"}})"));
  ASSERT_NE(nullptr, d->getSuccessBox());
  EXPECT_TRUE(shows("亲~免费获得~2000金币!"));
  EXPECT_EQ(3000, user().lGold);
  ASSERT_TRUE(person.tap(zge::Look::name("share-success-ok")));
  advance(1);
  EXPECT_FALSE(shows("亲~免费获得~2000金币!"));
}

TEST_F(ShareDialogTest, EqualGoldWithMoreCouponsUpdatesWithoutTheBox) {
  ShareDialog* d = open();
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_SHARE_SUCESS", zge::String::create("mid1"));
  ASSERT_TRUE(answer("sharesucess", R"({"result":{"score":"1000","hfd":"25"}})"));
  // The box is for a gain in gold. Here only the coupons rise, to 25, so the figures and the
  // refresh notification are the whole effect.
  EXPECT_EQ(nullptr, d->getSuccessBox());
  EXPECT_EQ(1000, user().lGold);
  EXPECT_EQ(25, user().lCoupons);
  EXPECT_EQ(1, posted("MSG_UI_ROOM_REFRESH_SCORE"));
}

// Here the notification is posted with no window opened, and no request may follow from it.
TEST_F(ShareDialogTest, AShareReportedWithoutTheWindowIsNotSent) {
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_SHARE_SUCESS", zge::String::create("mid1"));
  stepFrames(2);
  EXPECT_EQ(0, requests("sharesucess"));
}

// The collect answer reaches the row that asked; the other row keeps its button.
TEST_F(ShareDialogTest, ACollectAnswerGoesToTheRowThatAsked) {
  open();
  ASSERT_NE(nullptr, row(12));
  ASSERT_TRUE(zge::tapNode(row(12)->getReceiveItem()));
  stepFrames(1);
  EXPECT_EQ(1, requests("updateshare.asp?id=12"));
  EXPECT_TRUE(LockSceneLayer::instance()->isLocked());
  // Row 12 is worth 300, so the service's new total is 1000 + 300 = 1300. The answer also releases
  // the scene lock taken by the tap.
  ASSERT_TRUE(answer("updateshare.asp?id=12", R"({"result":{"stats":"ok","score":"1300","hfd":"10"}})"));
  EXPECT_FALSE(LockSceneLayer::instance()->isLocked());
  EXPECT_EQ(1300, user().lGold);
  EXPECT_EQ(RECEIVED_DONE, row(12)->getType());
  // The collected row's text is built from the friend's username and addscore.
  EXPECT_EQ("领取乙300金币", row(12)->getLabel()->getString());
  EXPECT_EQ(RECEIVED_WAITING, row(11)->getType());
  EXPECT_TRUE(row(11)->getReceiveItem()->isEnabled());
  advance(3);  // the coins land
  // Once the flight is over, no coin may be left counted by the window.
  EXPECT_EQ(0, dynamic_cast<ShareDialog*>(zge::findNode([](zge::Node* n) { return dynamic_cast<ShareDialog*>(n); }))->coinCount());
}

// A refusal is a valid answer from the service, so the button stays off; a failed download, by
// contrast, gives it back for a retry.
TEST_F(ShareDialogTest, ARefusedCollectKeepsTheButtonDisabled) {
  open();
  ASSERT_TRUE(zge::tapNode(row(11)->getReceiveItem()));
  stepFrames(1);
  ASSERT_TRUE(answer("updateshare.asp?id=11", R"({"result":{"stats":"奖励已领取"}})"));
  EXPECT_TRUE(shows("领取失败"));
  EXPECT_FALSE(row(11)->getReceiveItem()->isEnabled());
  EXPECT_EQ(1000, user().lGold);
}

// Another screen's failed download is not this window's: no box, the lock stays.
TEST_F(ShareDialogTest, OnlyItsOwnFailedDownloadsUnlockAndWarn) {
  open();
  // Locked by hand, so that an unlock caused by the foreign failure would show.
  LockSceneLayer::instance()->LockScene(10);
  zge::NotificationCenter::getInstance()->postNotification(
      kHttpDownloadError, zge::String::create("http://ops.test/gameyw/gettaskbyuid.asp?userid=10001"));
  stepFrames(2);
  EXPECT_FALSE(shows("网络异常"));
  EXPECT_TRUE(LockSceneLayer::instance()->isLocked());
  // Cleared so that the second half starts unlocked; the collect's tap then takes its own lock.
  LockSceneLayer::instance()->UnLockScene();

  // A failed collect: the box, the unlock, and the row may be tapped again.
  ASSERT_TRUE(zge::tapNode(row(11)->getReceiveItem()));
  stepFrames(1);
  EXPECT_FALSE(row(11)->getReceiveItem()->isEnabled());
  // The failed URL is this window's own request, which is what separates it from the one posted
  // above.
  ASSERT_TRUE(http->fail("updateshare.asp?id=11", "timeout"));
  stepFrames(2);
  EXPECT_TRUE(shows("网络异常"));
  EXPECT_FALSE(LockSceneLayer::instance()->isLocked());
  EXPECT_TRUE(row(11)->getReceiveItem()->isEnabled());
}

TEST_F(ShareDialogTest, TheShareBoxSendsTheCodeThroughWeChat) {
  // Switched on before the tap, since the Java part's answer follows from the share call itself.
  host()->setShareCallsBack(true, "wx-mid");
  ShareDialog* d = open();
  ASSERT_TRUE(person.tap(zge::Look::name("share-send")));
  ASSERT_TRUE(answer("getcodebyuid.asp?userid=10001",
                     R"({"getcode":{"code":"010001","url":"http://ops.test/s","title":"霜月令"}})"));
  // The code must be stored by now, because the share text and the later report both use it.
  EXPECT_EQ("010001", ShareDialog::m_fxNumber);
  advance(0.5);
  ASSERT_TRUE(tapButton("share-to-friends"));
  // Gives the share call and the callback after it a few frames to pass through.
  stepFrames(3);
  const zjava::JavaCall* call = host()->lastCall("weiXinShare");
  ASSERT_NE(nullptr, call);
  ASSERT_EQ(5u, call->args.size());
  EXPECT_EQ("1", call->args[0]);
  EXPECT_EQ("红包码：010001", call->args[2]);
  EXPECT_EQ("http://ops.test/s", call->args[3]);
  // The Java part's answer reports the share.
  EXPECT_NE("", lastUrl("sharesucess.asp?mid=wx-mid&code=010001"));
  (void)d;
  // The switch belongs to the host's Java part, so it is put back for whatever runs next.
  host()->setShareCallsBack(false);
}

TEST_F(ShareDialogTest, AnUnreadableCodeKeepsTheShareButtonDisabled) {
  ShareDialog* d = open();
  // A known earlier code, so that the check below can tell "left alone" from "overwritten with
  // nothing".
  ShareDialog::m_fxNumber = "000777";
  ASSERT_TRUE(person.tap(zge::Look::name("share-send")));
  ASSERT_TRUE(answer("getcodebyuid", R"({"getcode":{}})"));
  EXPECT_TRUE(shows("获取红包码失败！"));
  EXPECT_EQ("000777", ShareDialog::m_fxNumber);
  // The wait shows that the button stays off, rather than merely not being back yet.
  advance(3);
  EXPECT_FALSE(d->getShareItem()->isEnabled());
}

}  // namespace
