// The small gift pack and the announcement picture against the replies a web service may send.
#include "LobbyFixture.h"
#include "core/DownLoadFileManager.h"
#include "lobby/HttpGetImg.h"
#include "lobby/SmallGiftLayer.h"
#include "platform/engine/Label.h"
#include "tools/standin/WebServer.h"
#include "tools/standin/web/LobbyRoutes.h"

namespace lobbytest {
namespace {

// Feeds chosen web replies to the gift pack and the announcement picture and checks what is shown,
// kept and asked for again. A gift reply passes through gb() where it holds Chinese text, since
// the service answers in GB2312. The pack is requested on entering and once more on a tap, so most
// tap tests answer twice. Static flags and cache files outlast a single widget, and that is what
// the repeated requests are checked against.
std::string gb(const std::string& utf8) { return zvstandin::WebServer::toGb2312(utf8); }

const char* const kPack650 =
    R"({"10gift":{"name":"小礼包","price":"650","score":"95000","addscore":"5000","tcname":"01","flag":"1",)"
    R"("memo":"6.5元得10万金币","memo1":"限购一次","days":"1","nettype":"","feevalue":""}})";

TEST_F(LobbyTest, SmallGiftShowsThePriceAndGoldOfTheReply) {
  // The flag is static and outlasts a lobby, so it is set before showLobby for the pack to be
  // requested on entering.
  SmallGiftLayer::s_needRequestData = true;
  showLobby();
  ASSERT_TRUE(respond("10gift.asp", gb(kPack650)));
  SmallGiftLayer* gift = lobby()->smallGift();
  ASSERT_NE(gift, nullptr);
  ASSERT_NE(gift->priceLabel(), nullptr);
  EXPECT_EQ(gift->priceLabel()->getString(), "6:5");
  // The gold is score plus addscore, 95000 + 5000 = 100000, shown in units of ten thousand.
  EXPECT_EQ(gift->coinLabel()->getString(), "10");
  EXPECT_TRUE(zge::shownOnScreen(gift->touchTarget()));
  EXPECT_FALSE(SmallGiftLayer::s_needRequestData);
}

// The replies in turn lack the flag, give the price as a JSON number, put a text where the object
// belongs, and have an array at the top. Each must leave no pack to tap and keep the request flag
// set, so that the next lobby asks again.
TEST_F(LobbyTest, SmallGiftRefusesAReplyWithAFigureMissingOrNotText) {
  for (const char* bad : {R"({"10gift":{"price":"650","score":"95000","addscore":"5000"}})",
                          R"({"10gift":{"price":650,"score":"95000","addscore":"5000","flag":"1"}})",
                          R"({"10gift":"1"})", R"(["10gift"])"}) {
    SmallGiftLayer::s_needRequestData = true;
    showLobby();
    ASSERT_TRUE(respond("10gift.asp", bad));
    SmallGiftLayer* gift = lobby()->smallGift();
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->touchTarget(), nullptr) << bad;
    EXPECT_TRUE(SmallGiftLayer::s_needRequestData) << bad;
    // Empties the recorder so that the next round answers only its own lobby's request.
    m_http->pending().clear();
  }
}

TEST_F(LobbyTest, ATapOnAPackBoughtMeanwhileShowsTheMessageAndRemovesThePack) {
  SmallGiftLayer::s_needRequestData = true;
  showLobby();
  ASSERT_TRUE(respond("10gift.asp", gb(kPack650)));
  ASSERT_TRUE(person.tap(zge::Look::frame("taa_img_sd.png")));
  ASSERT_EQ(pending("10gift.asp"), 1);
  std::string bought = kPack650;
  // The text replaced, "flag":"1" with its quotes, is 10 characters long.
  bought.replace(bought.find(R"("flag":"1")"), 10, R"("flag":"0")");
  ASSERT_TRUE(respond("10gift.asp", gb(bought)));
  frames(2);
  // Either a cleared pointer or a pack without a parent counts as removed.
  EXPECT_EQ(lobby()->smallGift() ? lobby()->smallGift()->getParent() : nullptr, nullptr);
  EXPECT_EQ(zge::findByFrame("taa_img_sd.png"), nullptr);
  EXPECT_NE(zge::findByText("已经充值过小礼包，无法再充。等待下一次开放吧！"), nullptr);
}

// The tap opens nothing by itself: it asks the service again, and the offer opens once that second
// reply still has the flag at 1.
TEST_F(LobbyTest, ATapOnTheOpenPackOpensTheQuickRechargeOffer) {
  SmallGiftLayer::s_needRequestData = true;
  fakeDialog("UISoonRechageDlg");
  showLobby();
  ASSERT_TRUE(respond("10gift.asp", gb(kPack650)));
  ASSERT_TRUE(person.tap(zge::Look::frame("taa_img_sd.png")));
  ASSERT_TRUE(respond("10gift.asp", gb(kPack650)));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].name, "UISoonRechageDlg");
}

TEST_F(LobbyTest, AFailedTapRequestLeavesThePackReadyForTheNextTap) {
  SmallGiftLayer::s_needRequestData = true;
  showLobby();
  ASSERT_TRUE(respond("10gift.asp", gb(kPack650)));
  ASSERT_TRUE(person.tap(zge::Look::frame("taa_img_sd.png")));
  ASSERT_TRUE(m_http->fail("10gift.asp", "refused"));
  frames(2);
  seconds(11);  // the lock runs out
  ASSERT_NE(zge::findByText("网络异常，请检查你的网络！"), nullptr);
  // The box has to be gone before the next tap, or it would stand between the finger and the pack.
  person.back();  // the message box goes
  frames(10);
  ASSERT_EQ(zge::findByText("网络异常，请检查你的网络！"), nullptr);
  ASSERT_TRUE(person.tap(zge::Look::frame("taa_img_sd.png")));
  // The failed request no longer waits, so the one counted here comes from the new tap.
  EXPECT_EQ(pending("10gift.asp"), 1);
}

class PictureTest : public LobbyTest {
 protected:
  void SetUp() override {
    LobbyTest::SetUp();
    std::snprintf(g_GlobalUnits.m_nszGameGgpic, sizeof g_GlobalUnits.m_nszGameGgpic, "%s", "http://127.0.0.1/gg.png");
  }
  // Each call makes a new widget in the running scene, so a second call shows whether the first
  // left a usable cache file.
  HttpGetImg* showPicture() {
    HttpGetImg* img = HttpGetImg::create();
    running()->addChild(img);
    img->SetHttpImg("http://127.0.0.1/gg.png", 800, 480);
    return img;
  }
};

// The status is 200 but the body is HTML, so the content has to be checked before it is stored; a
// cached page would block the picture at every later showing.
TEST_F(PictureTest, AReplyThatIsNotAPictureIsNotCachedAndIsAskedForAgain) {
  showLobby();
  HttpGetImg* first = showPicture();
  ASSERT_TRUE(respond("/gg.png", "<html>maintenance</html>"));
  EXPECT_FALSE(first->isShowingPicture());
  const std::string cache = HttpGetImg::cachePathForAddress(g_GlobalUnits.m_nszGameGgpic);
  EXPECT_FALSE(zge::FileUtils::getInstance()->isFileExist(cache));
  showPicture();
  EXPECT_EQ(pending("/gg.png"), 1);
  ASSERT_TRUE(respond("/gg.png", "", 404));
}

TEST_F(PictureTest, APictureIsCachedUnderItsStemAndShownFromTheCacheNextTime) {
  showLobby();
  HttpGetImg* first = showPicture();
  ASSERT_TRUE(respond("/gg.png", zvstandin::webroutes::announcementPng(40, 24)));
  EXPECT_TRUE(first->isShowingPicture());
  // The 40 pixel wide picture is stretched to the 800 asked for: 800 / 40 = 20.
  EXPECT_FLOAT_EQ(first->getScaleX(), 20);
  const std::string cache = HttpGetImg::cachePathForAddress(g_GlobalUnits.m_nszGameGgpic);
  EXPECT_EQ(cache, cachePathForStem("hd_gg"));
  EXPECT_TRUE(zge::FileUtils::getInstance()->isFileExist(cache));
  HttpGetImg* second = showPicture();
  // The second widget shows the picture at once from the file, with no request made.
  EXPECT_EQ(pending("/gg.png"), 0);
  EXPECT_TRUE(second->isShowingPicture());
  // The file belongs in the cache folder, not in the root of the storage.
  EXPECT_FALSE(zge::FileUtils::getInstance()->isFileExist(storage() + "hd_gg.hyrnp"));
}

// An error status must not create even an empty file, which the next showing could take for a
// cached picture.
TEST_F(PictureTest, AFailedDownloadLeavesTheLoadingTextAndNoFile) {
  showLobby();
  HttpGetImg* first = showPicture();
  ASSERT_TRUE(respond("/gg.png", "", 500));
  EXPECT_FALSE(first->isShowingPicture());
  EXPECT_TRUE(zge::shownOnScreen(first->loadingLabel()));
  EXPECT_FALSE(zge::FileUtils::getInstance()->isFileExist(HttpGetImg::cachePathForAddress(g_GlobalUnits.m_nszGameGgpic)));
}

}  // namespace
}  // namespace lobbytest
