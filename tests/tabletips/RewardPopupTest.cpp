// The table reward pop-up and the lobby's announcement box.
#include "TipsFixture.h"

#include "core/GlobalUnits.h"
#include "core/GlobalUserData.h"
#include "core/MD5Encrypt.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "lobby/HttpGetImg.h"
#include "rewards/TaskTishiBox.h"
#include "zv_net/Login.h"

namespace tabletips {
namespace {

// The values sit on both sides of the steps at 10, 100 and 400. The picture and the number of
// icons change only once, between 100 and 101, while the bubble text differs in all six cases.
TEST(TaskDialogFigures, PictureIconsAndBubbleByPoints) {
  struct Case {
    int points;
    bool big;
    int icons;
    const char* bubble;
  };
  const Case cases[] = {
      {10, false, 10, "小小意思，请笑纳！"},
      {11, false, 10, "哎呀呀~奖励才这么点，\n我要继续努力才行！"},
      {100, false, 10, "哈哈！还真是高级别\n高奖励~赢的爽！"},
      {101, true, 20, "哇，大胜了一盘！\n超多奖励~爽！"},
      {400, true, 20, "噢耶~赢这么多，\n我都不好意思了！"},
      {401, true, 20, "发财啦！发财啦！\n马上可以兑奖啦！"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.big, TaskDialog::bigReward(c.points)) << c.points;
    EXPECT_EQ(c.icons, TaskDialog::flyingIcons(c.points)) << c.points;
    // Compares the characters, since two const char pointers would otherwise be compared by
    // address.
    EXPECT_STREQ(c.bubble, TaskDialog::bubbleText(c.points)) << c.points;
  }
}

class PopupTest : public TipsTest {};

TEST_F(PopupTest, ThePictureAndTheBubbleFollowTheAmount) {
  TaskDialog* small = TaskDialog::DlgWith(100);
  ASSERT_NE(nullptr, small);
  scene->addChild(small, 20);
  TaskDialog* big = TaskDialog::DlgWith(101);
  ASSERT_NE(nullptr, big);
  scene->addChild(big, 21);
  // Both pop-ups are in the scene at once, so each search is limited to one of them; without the
  // second argument it could find the other's picture.
  EXPECT_EQ(small, zge::findByFrame("task_smile.png", small)->getParent());
  EXPECT_EQ(nullptr, zge::findByFrame("rec_xiaodian.png", small));
  EXPECT_NE(nullptr, zge::findByFrame("rec_xiaodian.png", big));
  EXPECT_TRUE(TaskDialog::isShowed());
  // Gives the bubbles time to appear and the pictures time to reach their final scale.
  advance(1.1);
  EXPECT_NE(nullptr, zge::findByText("哈哈！还真是高级别\n高奖励~赢的爽！", small));
  EXPECT_NE(nullptr, zge::findByText("哇，大胜了一盘！\n超多奖励~爽！", big));
  EXPECT_FLOAT_EQ(1.0f, small->picture()->getScale());
  EXPECT_FLOAT_EQ(2.0f, big->picture()->getScale());
}

TEST_F(PopupTest, EachLineSitsOneLineLowerThanThePrevious) {
  TaskDialog* d = TaskDialog::DlgWith(50);
  ASSERT_NE(nullptr, d);
  scene->addChild(d, 20);
  d->addTask("一");
  d->addTask("二");
  d->addTask("三");
  advance(0.5);
  ASSERT_EQ(3, d->lineCount());
  const float y1 = d->line(0)->getPosition().y, y2 = d->line(1)->getPosition().y, y3 = d->line(2)->getPosition().y;
  // lineY() counts lines from 1 and line() from 0, so the first line is line(0) at the height
  // lineY(1).
  EXPECT_FLOAT_EQ(d->lineY(1), y1);
  EXPECT_GT(y1, y2);
  EXPECT_FLOAT_EQ(y1 - y2, y2 - y3) << "equal steps";
}

// Removal comes 3 s after the first hide. The second call falls at 2.0 s and the check at 3.1 s:
// the first removal is then over, while a timer started anew would have run until 5.0 s.
TEST_F(PopupTest, HidingTwiceRemovesOnceAndFreesTheTable) {
  TaskDialog* d = TaskDialog::DlgWith(30);
  ASSERT_NE(nullptr, d);
  // Keeps the dialog readable after it has removed itself from the scene.
  d->retain();
  scene->addChild(d, 20);
  stepFrames(1);
  zge::tapAt(zge::Vec2(100, 100));
  EXPECT_EQ(0, below->touches) << "nothing under the pop-up can be touched";
  d->taskHide();
  advance(2.0);
  d->taskHide();  // asked again: the first removal stands, no new 3 s
  advance(1.1);
  EXPECT_EQ(TaskDialog::Phase::Gone, d->phase());
  EXPECT_EQ(nullptr, d->getParent());
  EXPECT_FALSE(TaskDialog::isShowed());
  zge::tapAt(zge::Vec2(100, 100));
  EXPECT_EQ(1, below->touches) << "the pop-up's touch handler went with it";
  d->release();
}

class TipBox : public TipsTest {
 protected:
  // Box content and button action come from globals that outlive a test. They are reset here to no
  // picture and kind 0, and a user with id 10001 is set for the details page.
  void SetUp() override {
    TipsTest::SetUp();
    g_GlobalUnits.m_nszGameGgpic[0] = '\0';
    g_GlobalUnits.lFlagXj = 0;
    auto* u = new tagGlobalUserData{};
    u->dwUserID = 10001;
    g_GlobalUnits.setGolbalUserData(u);
  }
  // Picture and kind must be set before this call. The wait at the end lets the box finish
  // opening, so that later taps meet it in its shown state.
  TaskTishiBox* openBox() {
    const zge::Size win = zge::Director::getInstance()->getWinSize();
    TaskTishiBox* box = TaskTishiBox::TaskTishiBoxWith(zge::Vec2(win.width / 2, win.height / 2), "公告", "今晚八点比赛");
    if (box) {
      // Held by the test: a closed box removes itself.
      box->retain();
      held = box;
      scene->addChild(box, TaskTishiBox::kLobbyZ);
    }
    advance(0.3);
    return box;
  }
  void TearDown() override {
    // Released here and not in the tests, so the reference is also given back when an ASSERT ends
    // a test early.
    if (held) held->release();
    TipsTest::TearDown();
  }
  TaskTishiBox* held = nullptr;
};

TEST_F(TipBox, ATapOnThePanelKeepsItATapOnTheDarkClosesIt) {
  TaskTishiBox* box = openBox();
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(TaskTishiBox::isShowed);
  EXPECT_EQ(TaskTishiBox::kTextMode, box->mode());
  EXPECT_NE(nullptr, zge::findByText("今晚八点比赛"));
  // A point in the panel's own coordinates, turned into a window position, so the tap stays on the
  // panel wherever the box stands.
  zge::tapAt(box->panel()->convertToWorldSpace(zge::Vec2(40, 200)));
  advance(1);
  EXPECT_EQ(TaskTishiBox::Phase::Shown, box->phase());
  zge::tapAt(zge::Vec2(20, 20));
  advance(1);
  EXPECT_EQ(TaskTishiBox::Phase::Closed, box->phase());
  EXPECT_FALSE(TaskTishiBox::isShowed);
  EXPECT_EQ(1, posted("MSG_UI_ROMM_TANKUANG_PROGRESS"));
  // Even the tap that closes the box is taken by it and does not reach the table.
  EXPECT_EQ(0, below->touches);
}

TEST_F(TipBox, KindThreeOnlyCloses) {
  g_GlobalUnits.lFlagXj = 3;
  TaskTishiBox* box = openBox();
  ASSERT_NE(nullptr, box);
  EXPECT_NE(nullptr, zge::findByFrame("ckxq_btn.png"));
  // Forgets the calls made while opening, so the loop at the end sees only what the button caused.
  host()->clearCalls();
  ASSERT_TRUE(zge::tapNode(box->actionItem()));
  advance(1);
  EXPECT_EQ(TaskTishiBox::Phase::Closed, box->phase());
  EXPECT_EQ(1, posted("MSG_UI_ROMM_TANKUANG_PROGRESS"));
  EXPECT_EQ(0, posted("MSG_UI_ROOM_GONGGAO_RECHARGE"));
  EXPECT_EQ(0, posted("MSG_UI_ROOM_GONGGAO_GAMESTART"));
  for (const zjava::JavaCall& c : host()->calls()) EXPECT_NE("openHttpWeb", c.name);
}

TEST_F(TipBox, TheDetailsPageCarriesTheDigestEncodedAndTheRecordMasksIt) {
  zge::Log::setCapture(true);
  ASSERT_TRUE(zge::ProtectedStore::getInstance()->set(kPasswordKey, "secret pw"));
  // The digest is taken twice: the second MD5 runs over the hex text of the first, not over its
  // raw bytes.
  const std::string digest = md5Hex(md5Hex("secret pw"));
  const std::string url = TaskTishiBox::detailsUrl(10001, "secret pw");
  EXPECT_NE(std::string::npos, url.find("/hd/nav_syl.html?userid=10001&gameid=370&pwd=" + digest)) << url;
  TaskTishiBox* box = openBox();
  ASSERT_NE(nullptr, box);
  host()->clearCalls();
  ASSERT_TRUE(zge::tapNode(box->actionItem()));
  advance(1);
  // Without this flag the loop would pass unnoticed if no page were opened at all.
  bool opened = false;
  for (const zjava::JavaCall& c : host()->calls()) {
    if (c.name != "openHttpWeb") continue;
    opened = true;
    ASSERT_EQ(1u, c.args.size());
    // The recorded call must lack the digest but still show the pwd parameter with *** in its
    // place; the first check alone would also pass if the parameter were missing.
    EXPECT_EQ(std::string::npos, c.args[0].find(digest)) << "the record masks the digest";
    EXPECT_NE(std::string::npos, c.args[0].find("pwd=***"));
  }
  EXPECT_TRUE(opened);
  EXPECT_FALSE(zge::Log::contains(digest)) << "no log line holds the digest";
}

TEST_F(TipBox, WithAPictureThereIsNoTextAndTheCloseButtonSitsOnThePicture) {
  // Has to happen before openBox(), where a filled picture address selects the picture mode.
  std::strncpy(g_GlobalUnits.m_nszGameGgpic, "http://127.0.0.1:1/gg/notice.png", sizeof g_GlobalUnits.m_nszGameGgpic - 1);
  TaskTishiBox* box = openBox();
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(TaskTishiBox::kPictureMode, box->mode());
  EXPECT_FALSE(box->panel()->isVisible());
  ASSERT_NE(nullptr, box->picture());
  // The panel is hidden in this mode and would hide its children as well, so the close button
  // hangs on the picture instead.
  EXPECT_EQ(static_cast<zge::Node*>(box->picture()), box->closeMenu()->getParent());
  // The close button closes it once, whatever taps follow.
  ASSERT_TRUE(zge::tapNode(box->closeItem()));
  // Comes before any time has passed since the first tap, so the box is asked to close twice and
  // must still post its message once.
  zge::tapAt(zge::Vec2(10, 10));
  advance(1);
  EXPECT_EQ(TaskTishiBox::Phase::Closed, box->phase());
  EXPECT_EQ(1, posted("MSG_UI_ROMM_TANKUANG_PROGRESS"));
  g_GlobalUnits.m_nszGameGgpic[0] = '\0';
}

// The back key ends in the same closed state as a tap on the dark area, with the progress message
// posted once.
TEST_F(TipBox, TheBackKeyClosesIt) {
  TaskTishiBox* box = openBox();
  ASSERT_NE(nullptr, box);
  zge::pressBack();
  advance(1);
  EXPECT_EQ(TaskTishiBox::Phase::Closed, box->phase());
  EXPECT_EQ(1, posted("MSG_UI_ROMM_TANKUANG_PROGRESS"));
}

// Creates the box by its registered name, with title and text passed as text1 and text2. The
// position is set from outside afterwards, so the panel must sit around the node's own origin to
// end up in the middle of the window.
TEST_F(TipBox, OpenedAsTheLobbyDoesThePanelSitsAtTheWindowCentre) {
  DialogArgs args;
  args.text1 = "公告";
  args.text2 = "今晚八点比赛";
  zge::Node* node = DialogRegistry::create("TaskTishiBox", args);
  auto* box = dynamic_cast<TaskTishiBox*>(node);
  ASSERT_NE(nullptr, box);
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  box->setPosition({win.width / 2, win.height / 2});
  scene->addChild(box, TaskTishiBox::kLobbyZ);
  EXPECT_TRUE(DialogRegistry::isShowed("TaskTishiBox"));
  advance(0.3);
  const zge::Vec2 at = zge::worldCenter(box->panel());
  EXPECT_NEAR(win.width / 2, at.x, 1);
  EXPECT_NEAR(win.height / 2, at.y, 1);
  EXPECT_NE(nullptr, zge::findByText("公告"));
}

// The action area is told by height within the picture: y = 400 lies in the upper half and does
// nothing, y = 100 in the lower half runs the action. For kind 1 that posts the recharge message
// and also closes the box, with its usual progress message.
TEST_F(TipBox, ThePicturesLowerHalfRunsTheActionItsUpperHalfDoesNothing) {
  std::strncpy(g_GlobalUnits.m_nszGameGgpic, "http://127.0.0.1:1/gg/notice.png", sizeof g_GlobalUnits.m_nszGameGgpic - 1);
  g_GlobalUnits.lFlagXj = 1;
  TaskTishiBox* box = openBox();
  ASSERT_NE(nullptr, box);
  zge::tapAt(box->picture()->convertToWorldSpace(zge::Vec2(400, 400)));
  advance(1);
  EXPECT_EQ(TaskTishiBox::Phase::Shown, box->phase()) << "the upper half is only the picture";
  zge::tapAt(box->picture()->convertToWorldSpace(zge::Vec2(400, 100)));
  advance(1);
  EXPECT_EQ(TaskTishiBox::Phase::Closed, box->phase());
  EXPECT_EQ(1, posted("MSG_UI_ROOM_GONGGAO_RECHARGE"));
  EXPECT_EQ(1, posted("MSG_UI_ROMM_TANKUANG_PROGRESS"));
  // The global would otherwise carry the picture into later tests that don't reset it themselves.
  g_GlobalUnits.m_nszGameGgpic[0] = '\0';
}

}  // namespace
}  // namespace tabletips
