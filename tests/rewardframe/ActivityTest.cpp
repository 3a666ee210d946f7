// The activity list: reply shapes, row order, the type table with its gates, the tap guard, the
// pages a row or the banner opens, and answers that come after the list went.
#include <gtest/gtest.h>

#include "core/DialogRegistry.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/ScrollView.h"
#include "rewardframe/RewardFixture.h"
#include "rewards/ActivityDialog.h"
#include "rewards/ActivityItem.h"

namespace {

using rewardtest::RewardTest;

// Opens the activity list on made-up server replies, taps its rows or banner, and checks what
// comes out: a page passed to the host, a posted notification, a registered dialog or an HTTP
// request. In a reply, member "a0" is the banner and the other members are rows; row() and
// banner() build them. A reply has to be stored before the list is created, as without one the
// list asks the server for it. Cases that open the list several times clear the recorded calls and
// notices and wait for the old list to go before the next round.
Json::Value row(const char* type, const char* name, const char* url = "") {
  Json::Value v(Json::objectValue);
  v["type"] = type;
  v["name"] = name;
  v["memo"] = std::string(name) + "说明";
  v["url"] = url;
  // With no picture address there is nothing to download, so a case can count the pending requests
  // it causes itself.
  v["logopic"] = "";
  return v;
}

Json::Value banner() {
  Json::Value v(Json::objectValue);
  v["url"] = "http://127.0.0.1:1/hd/banner.html";
  v["logopic"] = "";
  return v;
}

class ActivityTest : public RewardTest {
 protected:
  ActivityDialog* open() {
    ActivityDialog* d = ActivityDialog::create();
    // A fatal ASSERT cannot be used in a function that returns a value, so the failure is noted
    // here and the null goes back to the caller.
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    d->show();
    advance(1.5);  // the entrance is over
    return d;
  }
  static std::vector<std::string> names(ActivityDialog* d) {
    std::vector<std::string> out;
    for (ActivityItem* r : d->getRows()) out.push_back(r->getData().name);
    return out;
  }
  // Taps the middle of the row's button through the touch path and runs a frame for it to act.
  // Returns false if the row does not exist or has no button, as for type 5 or an unknown type.
  bool tapRow(ActivityDialog* d, size_t i) {
    auto rows = d->getRows();
    if (i >= rows.size() || !rows[i]->getButton()) return false;
    tap(centreOf(rows[i]->getButton()));
    stepFrames(1);
    return true;
  }
};

TEST_F(ActivityTest, ReplyShapes) {
  struct Case {
    const char* what;
    std::string reply;
    std::vector<std::string> rows;
    bool banner;
  };
  // The banner member without the outer braces, so that each case can put it into an object of its
  // own.
  const std::string b = R"("a0":{"url":"http://h/b.html","logopic":""})";
  // Members that are not objects are skipped without losing the rest. Rows follow the order of the
  // keys compared as text, not their order in the reply: "a1", "a10", "a2" gives A, C, B.
  const Case cases[] = {
      {"banner only", "{" + b + "}", {}, true},
      {"no members", "{}", {}, false},
      {"array at the top", R"([{"type":"4","name":"x"}])", {}, false},
      {"a member that is a string", "{" + b + R"(,"a1":"text","a2":{"type":"4","name":"玩牌"}})", {"玩牌"}, true},
      {"a member that is an array", "{" + b + R"(,"a1":[1],"a2":{"type":"3","name":"报名"}})", {"报名"}, true},
      {"keys in byte order", "{" + b + R"(,"a2":{"type":"3","name":"B"},"a1":{"type":"3","name":"A"},"a10":{"type":"3","name":"C"}})",
       {"A", "C", "B"}, true},
      {"not JSON", "{\"a0\":", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storeReply("index", c.reply);
    ActivityDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(names(d), c.rows);
    // Both sides are compared as std::string, because comparing the bare pointers would not
    // compare the text.
    const bool readable = c.what != std::string("array at the top") && c.what != std::string("not JSON");
    // An unreadable reply leaves the empty container as it was made.
    EXPECT_FLOAT_EQ(d->getContainer()->getContentSize().height, readable ? c.rows.size() * ActivityItem::height : 360);
    EXPECT_EQ(d->getBannerUrl(), c.banner ? "http://h/b.html" : "");
    // Rows run down from the top of the container.
    auto rows = d->getRows();
    // Positions count from the bottom, so with three rows the first lies at two row heights and
    // the last at 0.
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_FLOAT_EQ(rows[i]->getPositionY(), (rows.size() - 1 - i) * ActivityItem::height);
    // The list must be gone before the next case opens its own; 0.6 s covers the closing movement.
    d->getFrame()->dismiss();
    advance(0.6);
    EXPECT_FALSE(frameUp());
  }
}

TEST_F(ActivityTest, ShareRowsAreDroppedWhenSharingIsOff) {
  Json::Value root;
  root["a0"] = banner();
  root["a1"] = row("1", "抽奖");
  root["a2"] = row("8", "分享");
  root["a3"] = row("4", "玩牌");
  storeJson("index", root);
  // This value turns sharing off. The type 8 row is dropped before the layout, so the container is
  // two rows high and has no gap.
  iWeiXinConfigType = 1;
  ActivityDialog* d = open();
  EXPECT_EQ(names(d), (std::vector<std::string>{"抽奖", "玩牌"}));
  EXPECT_FLOAT_EQ(d->getContainer()->getContentSize().height, 2 * ActivityItem::height);
  EXPECT_EQ(zge::findByFrame("taa_btn_qfx.png", d), nullptr);
}

TEST_F(ActivityTest, ButtonsByType) {
  Json::Value root;
  root["a0"] = banner();
  const char* types[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "x"};
  // The second character is replaced to give the keys "aA" to "aJ". Numbered keys would put "a10"
  // before "a2", and the rows would no longer line up with the arrays of types and buttons.
  char key[] = "a1";
  for (int i = 0; i < 10; ++i) {
    key[1] = static_cast<char>('A' + i);
    root[key] = row(types[i], types[i]);
  }
  storeJson("index", root);
  ActivityDialog* d = open();
  auto rows = d->getRows();
  ASSERT_EQ(rows.size(), 10u);
  // An empty name means the row has no button.
  const char* buttons[] = {"taa_btn_qcj.png", "taa_btn_qkk.png", "taa_btn_bm.png", "taa_btn_qwp.png", "",
                           "taa_btn_qcj.png", "taa_btn_qcj.png", "taa_btn_qfx.png", "", ""};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]->getButton() != nullptr, buttons[i][0] != 0);
    if (buttons[i][0]) {
      EXPECT_NE(zge::findByFrame(buttons[i], rows[i]), nullptr);
    }
    // Unknown types have no icon and no texts.
    EXPECT_EQ(rows[i]->getIcon() != nullptr, i < 8);
  }
}

TEST_F(ActivityTest, TwoTapsWithinTwoSecondsActOnce) {
  Json::Value root;
  root["a0"] = banner();
  root["a1"] = row("3", "网页", "http://127.0.0.1:1/hd/page.asp");
  storeJson("index", root);
  ActivityDialog* d = open();
  ASSERT_TRUE(tapRow(d, 0));
  advance(1.0);
  ASSERT_TRUE(tapRow(d, 0));
  EXPECT_EQ(javaCalls("openHttpWeb"), 1);
  EXPECT_EQ(buttonSounds(), 1);
  // About 2.1 s after the first tap. The refused tap at 1.0 s must not start the two seconds anew,
  // or this one would be refused as well.
  advance(1.1);
  ASSERT_TRUE(tapRow(d, 0));
  EXPECT_EQ(javaCalls("openHttpWeb"), 2);
  EXPECT_TRUE(frameUp()) << "a page keeps the list open";
}

TEST_F(ActivityTest, ARowWithAPageNeverActsByType) {
  struct Case {
    const char* url;
    const char* opened;  // "" when nothing may open
  };
  // The user and game numbers are added with '?' or, if the address already has a query, with '&'.
  // The scheme is matched without regard to case, and anything other than a web address opens
  // nothing.
  const Case cases[] = {
      {"http://127.0.0.1:1/hd/p.asp", "http://127.0.0.1:1/hd/p.asp?userid=1001&gameid=370"},
      {"HTTPS://h/p.asp?from=list", "HTTPS://h/p.asp?from=list&userid=1001&gameid=370"},
      {"javascript:alert(1)", ""},
      {"file:///data/zv/settings.xml", ""},
      {"intent://pay", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The host's record would otherwise carry over from the case before, and a page that was not
    // opened would seem to be.
    host()->clearCalls();
    zge::NotificationCenter::getInstance()->clearPosted();
    Json::Value root;
    root["a0"] = banner();
    root["a1"] = row("4", "玩牌", c.url);
    storeJson("index", root);
    ActivityDialog* d = open();
    ASSERT_TRUE(tapRow(d, 0));
    // A type 4 row without a page posts this notice. With an address it must not, even when that
    // address is refused.
    EXPECT_EQ(posted("MSG_UI_ANS_CONTINUEGAME"), 0);
    EXPECT_EQ(lastJavaArg("openHttpWeb"), c.opened);
    EXPECT_EQ(javaCalls("openHttpWeb"), c.opened[0] ? 1 : 0);
    EXPECT_TRUE(frameUp());
    d->getFrame()->dismiss();
    advance(0.6);
  }
}

TEST_F(ActivityTest, TheGoldDrawKeepsItsGates) {
  struct Case {
    int feature;
    int minAge;
    int age;
    const char* channel;
    bool opens;
  };
  // The draw opens only with feature bit 0x20 set, an age not below the minimum, and a channel
  // other than "jrtt". A minimum of 0 lets an age of 0 through.
  const Case cases[] = {
      {0x20, 12, 12, "0", true},   {0x20, 12, 11, "0", false}, {0x20, 0, 0, "0", true},
      {0x00, 0, 30, "0", false},   {0x20, 12, 30, "jrtt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.feature << " " << c.minAge << " " << c.age << " " << c.channel);
    zge::NotificationCenter::getInstance()->clearPosted();
    // The minimum age sits in the feature word from bit 12 up: 12 with bit 0x20 gives 0xC000 |
    // 0x20 = 0xC020.
    g_GlobalUnits.m_nFeatureWord = c.feature | (c.minAge << 12);
    g_GlobalUnits.getGolbalUserData()->lAge = c.age;
    sSDKName = c.channel;
    Json::Value root;
    root["a0"] = banner();
    root["a1"] = row("7", "金币抽奖");
    storeJson("index", root);
    ActivityDialog* d = open();
    ASSERT_TRUE(tapRow(d, 0));
    EXPECT_EQ(posted("MSG_UI_LUCKDRAWDIALOG_JBCJ"), c.opens ? 1 : 0);
    EXPECT_EQ(d->getFrame()->isClosing(), c.opens);
    // A draw that opens closes the list by itself; a refused one leaves it up, so it is closed
    // here.
    if (!c.opens) d->getFrame()->dismiss();
    advance(0.6);
    EXPECT_FALSE(frameUp());
  }
}

TEST_F(ActivityTest, RowsDoNothingOnceTheListCloses) {
  Json::Value root;
  root["a0"] = banner();
  root["a1"] = row("8", "分享");
  root["a2"] = row("4", "玩牌");
  storeJson("index", root);
  ActivityDialog* d = open();
  ASSERT_TRUE(tapRow(d, 0));
  EXPECT_EQ(posted("MSG_UI_SHARE"), 1);
  EXPECT_TRUE(d->getFrame()->isClosing());
  // Short enough that the list is still shrinking. The result of the next tap is not checked,
  // since only the missing notice matters.
  advance(0.1);
  tapRow(d, 1);  // a second row during the shrink
  EXPECT_EQ(posted("MSG_UI_ANS_CONTINUEGAME"), 0);
  advance(0.5);
  EXPECT_FALSE(frameUp());
}

TEST_F(ActivityTest, QuickStartAndShopCloseTheList) {
  std::vector<int> shopKinds;
  // The function records the kind it is opened with in a local of this test and returns an empty
  // node in place of the shop.
  DialogRegistry::set(
      "RechargeLayer",
      [&shopKinds](const DialogArgs& a) -> zge::Node* {
        shopKinds.push_back(a.kind);
        return zge::Node::create();
      },
      [] { return false; });
  Json::Value root;
  root["a0"] = banner();
  root["a1"] = row("2", "商城");
  root["a2"] = row("4", "玩牌");
  for (int which : {0, 1}) {
    zge::NotificationCenter::getInstance()->clearPosted();
    storeJson("index", root);
    ActivityDialog* d = open();
    ASSERT_TRUE(tapRow(d, which));
    EXPECT_TRUE(d->getFrame()->isClosing());
    advance(0.6);
    EXPECT_FALSE(frameUp());
  }
  // One entry after both rounds: only the type 2 row opens the shop, and with kind 2.
  EXPECT_EQ(shopKinds, std::vector<int>{2});
  // The notices are cleared at the start of each round, so this one comes from the second.
  EXPECT_EQ(posted("MSG_UI_ANS_CONTINUEGAME"), 1);
}

TEST_F(ActivityTest, TheLoginDrawAsksAndOpensTheDraw) {
  std::vector<DialogArgs> opened;
  DialogRegistry::set(
      "LuckDrawDialog",
      [&opened](const DialogArgs& a) -> zge::Node* {
        opened.push_back(a);
        return zge::Node::create();
      },
      [] { return false; });
  int32_t thresholds[7] = {1000, 4000, 10000, 50000, 100000, 500000, 1000000};
  g_GlobalUnits.setLevelThresholds(thresholds);
  Json::Value root;
  root["a0"] = banner();
  root["a1"] = row("1", "登录抽奖");
  root["a2"] = row("6", "对局抽奖");
  storeJson("index", root);

  ActivityDialog* d = open();
  ASSERT_TRUE(tapRow(d, 0));
  // Feature bit 0x2 is still unset, so the tap must not even send the request.
  EXPECT_EQ(http->pending().size(), 0u) << "no draw without its feature bit";

  g_GlobalUnits.m_nFeatureWord = 0x2;
  // Waits out the two seconds in which a further tap on the row is ignored.
  advance(2.1);
  ASSERT_TRUE(tapRow(d, 0));
  ASSERT_EQ(http->pending().size(), 1u);
  EXPECT_NE(http->pending()[0].url.find("/gameyw/getgiftbyuid1.asp?userid=1001&type=1&level=2&slevel=2"),
            std::string::npos)
      << http->pending()[0].url;
  // The draw needs the server's answer first; it is put into GB2312 like the other answers given
  // through respond() here.
  ASSERT_TRUE(http->respond("getgiftbyuid1", 200, zvstandin::WebServer::toGb2312(R"({"card1":{}})")));
  stepFrames(2);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].kind, 2);
  EXPECT_NE(opened[0].url.find("type=1"), std::string::npos);
  EXPECT_TRUE(d->getFrame()->isClosing());
  advance(0.6);
  EXPECT_FALSE(frameUp());
}

TEST_F(ActivityTest, ALateDownloadIsIgnored) {
  // No stored reply: the list asks for it, then closes before the answer.
  ActivityDialog* d = ActivityDialog::create();
  d->show();
  advance(1.5);
  ASSERT_EQ(http->pending().size(), 1u);
  EXPECT_NE(http->pending()[0].url.find("/gameyw/index.asp?userid=1001&version=1&mid="), std::string::npos);
  d->getFrame()->dismiss();
  advance(0.6);
  ASSERT_FALSE(frameUp());
  Json::Value root;
  root["a0"] = banner();
  root["a1"] = row("4", "玩牌");
  Json::StreamWriterBuilder b;
  // The request is still pending after the list has closed, so the answer really is delivered. It
  // must neither build rows nor bring the frame back.
  ASSERT_TRUE(http->respond("index.asp", 200, zvstandin::WebServer::toGb2312(Json::writeString(b, root))));
  stepFrames(3);
  EXPECT_EQ(zge::findByText("玩牌"), nullptr);
  EXPECT_FALSE(frameUp());
}

TEST_F(ActivityTest, TheReplyArrivingWhileOpenFillsTheList) {
  ActivityDialog* d = ActivityDialog::create();
  d->show();
  // The answer comes while the entrance is still running, so the rows are added to a list that is
  // already on screen.
  advance(0.2);
  Json::Value root;
  root["a0"] = banner();
  root["a1"] = row("4", "玩牌");
  Json::StreamWriterBuilder b;
  ASSERT_TRUE(http->respond("index.asp", 200, zvstandin::WebServer::toGb2312(Json::writeString(b, root))));
  advance(1.5);
  EXPECT_EQ(names(d), std::vector<std::string>{"玩牌"});
  // The flag is static and outlives the list; once a reply has been taken in, it no longer asks
  // for one.
  EXPECT_FALSE(ActivityDialog::m_needRequestData);
  // A row that came with the late reply takes taps like the others.
  ASSERT_TRUE(tapRow(d, 0));
  EXPECT_EQ(posted("MSG_UI_ANS_CONTINUEGAME"), 1);
}

TEST_F(ActivityTest, TheBannerOpensItsPage) {
  Json::Value root;
  root["a0"] = banner();
  root["a0"]["logopic"] = "http://127.0.0.1:1/gameyw/pic/banner.png";
  storeJson("index", root);
  ActivityDialog* d = open();
  // The list itself was stored, so the one request is for the banner's picture.
  ASSERT_EQ(http->pending().size(), 1u);
  // A one-pixel PNG.
  const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                               0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                               0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
                               0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
                               0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  // The length is given because the picture contains zero bytes, at which a plain C string would
  // end.
  ASSERT_TRUE(http->respond("banner.png", 200, std::string(reinterpret_cast<const char*>(png), sizeof png)));
  stepFrames(2);
  zge::Node* item = zge::findByName("activity_banner", d);
  ASSERT_NE(item, nullptr);
  tap(centreOf(item));
  stepFrames(1);
  // The banner's address gets the same user and game numbers as the page of a row.
  EXPECT_EQ(lastJavaArg("openHttpWeb"), "http://127.0.0.1:1/hd/banner.html?userid=1001&gameid=370");
}

}  // namespace
