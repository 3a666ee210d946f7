/*
 * Opens prompt boxes by type number and checks their text, buttons and layout, and what follows
 * from each way to close or answer them. Tests that act on a box go through open(), which adds it
 * to the current scene and runs the opening animation, and then tap at a button's world position.
 * Results are read from the scene's child list, the scene waiting to take over, the recorded
 * sounds and an observer that collects posted answers. Loops over scene-changing types install a
 * new scene after each press, so one case does not spill into the next.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "core/EntityMgr.h"
#include "core/ScreenRegistry.h"
#include "dialog/DialogTestUtil.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/Transition.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/ImageButton.h"
#include "zv_dialog/PromptBox.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"

namespace {

using dlgtest::DialogTest;
using zge::Vec2;

std::string frameOf(ImageButton* b) { return b->getNormalImage()->getFrameName(); }
// An image button is centred on its position.
Vec2 at(ImageButton* b) { return b->convertToWorldSpace(Vec2()); }

zge::Scene* namedScene(const char* name) {
  zge::Scene* s = zge::Scene::create();
  s->setName(name);
  return s;
}

// Collects the answers posted under the two notification names in the order they arrive. An object
// that is not a tagUpdateObj is recorded as -1, so it can match neither a No (0) nor a Yes (1).
struct AnswerSink : zge::Ref {
  AnswerSink() {
    zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(AnswerSink::on),
                                                        "MSG_UI_ANS_VERUPDATE");
    zge::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(AnswerSink::on),
                                                        "MSG_UI_ANS_DOWNLOADOTHERS");
  }
  // The notification centre is shared and outlives the sink, so a destroyed sink must not stay
  // registered.
  ~AnswerSink() override { zge::NotificationCenter::getInstance()->removeAllObservers(this); }
  void on(zge::Ref* obj) {
    auto* a = dynamic_cast<tagUpdateObj*>(obj);
    answers.push_back(a ? a->m_answer : -1);
  }
  std::vector<int> answers;
};

class PromptBoxTest : public DialogTest {
 protected:
  // The registry is static, so builders replaced by one test are set again before the next.
  void SetUp() override {
    DialogTest::SetUp();
    ScreenRegistry::set(ScreenRegistry::LobbyScene, [] { return namedScene("lobby"); });
    ScreenRegistry::set(ScreenRegistry::LoginScene, [] { return namedScene("login"); });
    ScreenRegistry::set(ScreenRegistry::RegisterScene, [] { return namedScene("register"); });
  }
  PromptBox* open(int type) {
    PromptBox* box = PromptBox::PromptBoxWith(Vec2(568, 320), type);
    scene->addChild(box);
    stepFrames(10);  // opening animation done
    return box;
  }
  // Compares addresses with the scene's children and does not read through box, which matters to
  // tests that hold no reference to it after closing.
  bool present(PromptBox* box) {
    for (zge::Node* c : scene->getChildren())
      if (c == box) return true;
    return false;
  }
  // Name of the scene that takes over next (through a transition or not).
  std::string next() {
    zge::Scene* s = zge::Director::getInstance()->getNextScene();
    // A transition wraps the scene it brings in; without unwrapping, the wrapper's name would be
    // returned. An empty result means that no scene change is pending.
    if (auto* t = dynamic_cast<zge::TransitionScene*>(s)) s = t->getInScene();
    return s ? s->getName() : "";
  }
  zge::TransitionScene* transition() {
    return dynamic_cast<zge::TransitionScene*>(zge::Director::getInstance()->getNextScene());
  }
  static int accountCount() { return zge::UserDefault::getInstance()->getIntegerForKey("KEY_ACCOUNT_COUNT", 0); }
};

TEST_F(PromptBoxTest, TextsOfEveryType) {
  const std::string five = "用户名只支持4-12位数字、英文或2-6个汉字！密码只支持4-12位数字、英文";
  EXPECT_EQ(PromptBox::getTheCharWithType(0), "用户名不存在或密码输入有误，请重新输入！");
  EXPECT_EQ(PromptBox::getTheCharWithType(5), five);
  EXPECT_EQ(PromptBox::getTheCharWithType(7), five);
  EXPECT_EQ(PromptBox::getTheCharWithType(2), PromptBox::getTheCharWithType(19));
  EXPECT_EQ(PromptBox::getTheCharWithType(24), "中途退出游戏将会由系统代打，不保证输赢哦。\n您还确定退出吗？");
  EXPECT_EQ(PromptBox::getTheCharWithType(26), "您正在其他牌桌游戏，请重新登陆。");
  // Types without a fixed text, and unknown numbers such as 1000 and -1, give a single space
  // rather than an empty string.
  for (int t : {10, 12, 21, 25, 27, 1000, -1}) EXPECT_EQ(PromptBox::getTheCharWithType(t), " ") << t;
}

// What a type is built with: ok is a lone OK button, yesNo the Yes and No pair, and replaceable
// tells whether setPromptText() changes the text shown.
struct Shape {
  int type;
  bool ok, yesNo, replaceable;
};

TEST_F(PromptBoxTest, ButtonsAndReplaceableTextByType) {
  const Shape shapes[] = {
      {0, false, false, false},  {1, false, false, true},   {2, false, false, false}, {3, false, false, false},
      {4, false, false, true},   {9, false, false, true},   {10, false, false, true}, {11, true, false, true},
      {12, false, false, true},  {13, true, false, true},   {19, false, false, true}, {20, true, false, true},
      {21, false, true, false},  {22, true, false, true},   {23, true, false, false}, {24, false, true, false},
      {25, false, true, true},   {26, true, false, true},   {27, false, false, true},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.type);
    PromptBox* box = PromptBox::PromptBoxWith(Vec2(568, 320), s.type);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->getCloseButton(), nullptr);
    // getOkButton() returns the Yes button on a Yes/No box, so it is null just for types with
    // neither; the frame name tells the two apart.
    EXPECT_EQ(box->getOkButton() != nullptr, s.ok || s.yesNo);
    EXPECT_EQ(box->getNoButton() != nullptr, s.yesNo);
    if (s.ok) {
      EXPECT_EQ(frameOf(box->getOkButton()), "lm_okBtn.png");
    }
    if (s.yesNo) {
      EXPECT_EQ(frameOf(box->getOkButton()), "match_yes0.png");
      EXPECT_EQ(frameOf(box->getNoButton()), "match_no0.png");
    }
    bool lines = zge::findNode([](zge::Node* n) { return n->describe() == "qq_icon.png"; }, box) != nullptr;
    EXPECT_EQ(lines, !s.ok && !s.yesNo);
    // For a type with a fixed text the new text must then be found nowhere under the box.
    box->setPromptText("替换");
    bool replaced = zge::findNode([](zge::Node* n) { return n->describe() == "替换"; }, box) != nullptr;
    EXPECT_EQ(replaced, s.replaceable);
  }
}

TEST_F(PromptBoxTest, ServiceLinesComeFromSettings) {
  PromptBox* box = open(0);
  EXPECT_NE(zge::findNode([](zge::Node* n) { return n->describe() == std::string("客服QQ: ") + kDefaultServiceQQ; }, box),
            nullptr);
  zge::UserDefault::getInstance()->setStringForKey(kServiceQQKey, "12345");
  zge::UserDefault::getInstance()->setStringForKey(kServiceEmailKey, "help@example.org");
  PromptBox* other = open(1);
  EXPECT_NE(zge::findNode([](zge::Node* n) { return n->describe() == "客服QQ: 12345"; }, other), nullptr);
  EXPECT_NE(zge::findNode([](zge::Node* n) { return n->describe() == "客服邮箱: help@example.org"; }, other),
            nullptr);
}

// What the X does, type by type.
struct CloseCase {
  int type;
  // False where the press changes the scene: the box stays in the old scene, which is about to be
  // replaced.
  bool removed;
  int closeSound;
  const char* nextScene;
  // Null means that no answer is posted. The loop tests just for null; which name carries the
  // answer is checked in YesAndNoAnswerOnceOnEveryPath.
  const char* notification;
};

TEST_F(PromptBoxTest, CloseButtonByType) {
  const CloseCase cases[] = {
      {0, true, 1, "", nullptr},       {1, true, 1, "", nullptr},
      {2, true, 0, "", nullptr},       {3, true, 1, "", nullptr},
      {11, true, 1, "", nullptr},      {13, true, 1, "", nullptr},
      {20, false, 0, "lobby", nullptr}, {22, false, 0, "lobby", nullptr},
      {21, true, 0, "", "MSG_UI_ANS_VERUPDATE"}, {23, true, 1, "", nullptr},
      {24, true, 1, "", nullptr},      {25, true, 0, "", "MSG_UI_ANS_DOWNLOADOTHERS"},
      {26, false, 0, "login", nullptr}, {30, true, 1, "", nullptr},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.type);
    AnswerSink sink;
    zge::headlessAudio()->clearCalls();
    PromptBox* box = open(c.type);
    // Keeps the box alive past its removal for the checks that follow; the release() at the end of
    // the case balances it.
    box->retain();
    tap(at(box->getCloseButton()));
    EXPECT_EQ(!present(box), c.removed);
    EXPECT_EQ(closeSounds(), c.closeSound);
    EXPECT_EQ(next(), c.nextScene);
    // Only the X of the network-failure types slides the lobby in.
    const bool slides = c.type == 20 || c.type == 22;
    EXPECT_EQ(transition() != nullptr, slides);
    if (slides) {
      EXPECT_EQ(transition()->getKind(), zge::TransitionScene::Kind::SlideInL);
      EXPECT_FLOAT_EQ(transition()->getDuration(), 0.35f);
    }
    if (c.notification) {
      EXPECT_EQ(sink.answers, std::vector<int>{0});
    } else {
      EXPECT_TRUE(sink.answers.empty());
    }
    if (present(box)) box->removeFromParent();
    box->release();
    // Replaces a lobby or login scene that may be waiting and moves the fixture's scene pointer
    // along, so the next open() adds its box to the scene that runs.
    zge::Director::getInstance()->replaceScene(scene = namedScene("again"));
    stepFrames(1);
  }
}

TEST_F(PromptBoxTest, YesAndNoAnswerOnceOnEveryPath) {
  struct Path {
    const char* name;
    std::function<void(PromptBox*)> act;
  };
  const Path paths[] = {
      {"X", [](PromptBox* b) { tap(at(b->getCloseButton())); }},
      {"Back", [](PromptBox*) { back(); }},
      {"outside", [](PromptBox*) { tap(Vec2(10, 10)); }},
      {"no", [](PromptBox* b) { tap(at(b->getNoButton())); }},
      {"yes", [](PromptBox* b) { tap(at(b->getOkButton())); }},
  };
  for (int type : {21, 25}) {
    const char* name = type == 21 ? "MSG_UI_ANS_VERUPDATE" : "MSG_UI_ANS_DOWNLOADOTHERS";
    for (const Path& p : paths) {
      SCOPED_TRACE(std::to_string(type) + " " + p.name);
      AnswerSink sink;
      // The count below must cover this path alone, without posts from the paths before it.
      zge::NotificationCenter::getInstance()->clearPosted();
      PromptBox* box = open(type);
      // The second act may still ask the box for its buttons after the first has closed it, so the
      // box must be held.
      box->retain();
      p.act(box);
      // Whatever comes after cannot answer again.
      p.act(box);
      back();
      tap(Vec2(10, 10));
      EXPECT_EQ(posted(name), 1);
      // Yes answers 1; X, Back, a tap outside and No answer 0, so closing in another way counts as
      // a No.
      EXPECT_EQ(sink.answers, std::vector<int>{std::string(p.name) == "yes" ? 1 : 0});
      EXPECT_FALSE(present(box));
      box->release();
    }
  }
}

TEST_F(PromptBoxTest, TouchThatBeginsOnAButtonAndEndsOutsideRunsTheCloseAction) {
  AnswerSink sink;
  PromptBox* box = open(25);
  // The place where the touch ends decides: it begins on Yes but ends outside, so the answer is 0,
  // not 1.
  down(at(box->getOkButton()));
  up(Vec2(10, 10));  // no move in between
  EXPECT_EQ(sink.answers, std::vector<int>{0});
  EXPECT_FALSE(present(box));
}

TEST_F(PromptBoxTest, TouchInsideThePanelButOffTheButtonsDoesNothing) {
  AnswerSink sink;
  PromptBox* box = open(25);
  // 100 above the centre lies within half the panel height of 404, and well away from the Yes and
  // No row, which the layout test finds at y 195.8 for type 24.
  tap(Vec2(568, 420));
  EXPECT_TRUE(present(box));
  EXPECT_TRUE(sink.answers.empty());
}

TEST_F(PromptBoxTest, OkOfType13CountsTheAccountOnceOnADoublePress) {
  for (int type : {13, 23}) {
    SCOPED_TRACE(type);
    zge::UserDefault::getInstance()->setIntegerForKey("KEY_ACCOUNT_COUNT", 4);
    zge::headlessAudio()->clearCalls();
    PromptBox* box = open(type);
    Vec2 ok = at(box->getOkButton());
    tap(ok);
    tap(ok);
    // Starting from 4, one press gives 5; a second press that got through would give 6 and another
    // button sound.
    EXPECT_EQ(accountCount(), 5);
    EXPECT_EQ(buttonSounds(), 1);
    EXPECT_EQ(next(), "register");
    stepFrames(1);
    EXPECT_EQ(accountCount(), 5);
    zge::Director::getInstance()->replaceScene(scene = namedScene("again"));
    stepFrames(1);
  }
}

TEST_F(PromptBoxTest, OkButtonsOfTheSceneChangingTypes) {
  const std::pair<int, const char*> cases[] = {{20, "lobby"}, {22, "lobby"}, {26, "login"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.first);
    PromptBox* box = open(c.first);
    tap(at(box->getOkButton()));
    EXPECT_EQ(next(), c.second);
    // OK swaps the scene without a transition, unlike the X of types 20 and 22, which slides the
    // lobby in.
    EXPECT_EQ(transition(), nullptr);
    zge::Director::getInstance()->replaceScene(scene = namedScene("again"));
    stepFrames(1);
  }
}

TEST_F(PromptBoxTest, OkOfType11ClosesWithTheCloseSound) {
  PromptBox* box = open(11);
  tap(at(box->getOkButton()));
  EXPECT_FALSE(present(box));
  EXPECT_EQ(closeSounds(), 1);
}

TEST_F(PromptBoxTest, Type22OkAnswersEvenWithoutMoves) {
  PromptBox* box = open(22);
  Vec2 ok = at(box->getOkButton());
  // The finger drifts 5 to the side and returns before lifting, which must still count as a press.
  down(ok);
  move(ok + Vec2(5, 0));
  up(ok);
  EXPECT_EQ(next(), "lobby");
}

TEST_F(PromptBoxTest, Type24YesLeavesTheTableAndDropsTheGameConnection) {
  EntityMgr* mgr = EntityMgr::instance();
  mgr->createActor();
  RoomFrame* room = mgr->getActor()->m_roomFrame;
  tagUserData user;
  std::memset(&user, 0, sizeof user);
  user.dwUserID = 77;
  room->insertItem(&user);
  ASSERT_EQ(room->userCount(), 1u);

  // A real listener on the loopback address plays the login server. Port 0 in the zeroed address
  // lets the system pick a free port, which getsockname() then reports. The kernel completes
  // connections within the backlog, so no accept() is needed.
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  zge::UserDefault::getInstance()->setStringForKey(kLoginHostKey, "127.0.0.1");
  zge::UserDefault::getInstance()->setIntegerForKey(kLoginPortKey, ntohs(addr.sin_port));
  ASSERT_TRUE(mgr->dispatch->connectLoginServer());
  ASSERT_TRUE(mgr->dispatch->loginSock().isConectServer());

  PromptBox* box = open(24);
  tap(at(box->getOkButton()));
  EXPECT_EQ(next(), "lobby");
  EXPECT_FALSE(mgr->dispatch->loginSock().isConectServer());
  EXPECT_EQ(room->userCount(), 0u);
  ::close(listener);
}

TEST_F(PromptBoxTest, Type24NoOnlyCloses) {
  EntityMgr::instance()->createActor();
  RoomFrame* room = EntityMgr::instance()->getActor()->m_roomFrame;
  tagUserData user;
  std::memset(&user, 0, sizeof user);
  user.dwUserID = 78;
  room->insertItem(&user);
  PromptBox* box = open(24);
  tap(at(box->getNoButton()));
  EXPECT_FALSE(present(box));
  // No neither changes the scene nor empties the room, and unlike the X of this type it makes no
  // close sound.
  EXPECT_EQ(next(), "");
  EXPECT_EQ(room->userCount(), 1u);
  EXPECT_EQ(closeSounds(), 0);
}

TEST_F(PromptBoxTest, TypeTwoClosesSilentlyOtherPlainTypesWithTheCloseSound) {
  PromptBox* two = open(2);
  back();
  EXPECT_FALSE(present(two));
  EXPECT_EQ(closeSounds(), 0);
  PromptBox* three = open(3);
  tap(Vec2(10, 10));
  EXPECT_FALSE(present(three));
  EXPECT_EQ(closeSounds(), 1);
}

TEST_F(PromptBoxTest, TheBoxTakesEveryTouchBeforeAnyoneElse) {
  // A lower number is served earlier, so -100000 would put this probe ahead of ordinary handlers;
  // the box must come before even that.
  dlgtest::Probe* below = dlgtest::Probe::make(-100000);
  scene->addChild(below);
  open(0);
  tap(Vec2(568, 320));
  EXPECT_EQ(below->began, 0);
}

TEST_F(PromptBoxTest, IsShowedCountsLiveBoxes) {
  ASSERT_FALSE(PromptBox::isShowed);
  PromptBox* a = open(0);
  PromptBox* b = open(3);
  EXPECT_EQ(PromptBox::isShowed.count(), 2);
  a->removeFromParent();
  // The frame step lets the removed box be destroyed before the count is read again.
  stepFrames(1);
  EXPECT_TRUE(PromptBox::isShowed) << "the second box is still up";
  b->removeFromParent();
  stepFrames(1);
  EXPECT_FALSE(PromptBox::isShowed);
}

TEST_F(PromptBoxTest, OpeningAnimationAndLayout) {
  PromptBox* box = PromptBox::PromptBoxWith(Vec2(568, 320), 24);
  scene->addChild(box);
  EXPECT_FLOAT_EQ(box->getScale(), 0.8f);
  stepFrames(10);
  EXPECT_FLOAT_EQ(box->getScale(), 1.0f);
  EXPECT_EQ(box->getPanel()->getContentSize(), zge::Size(708, 404));
  // 30 percent of 414 is 124.2, so y is 195.8; Yes and No sit 100 to either side of the centre,
  // and the close button at (868, 468).
  const float y = 320 - 0.3f * 414;
  EXPECT_EQ(box->getOkButton()->getPosition(), Vec2(468, y));
  EXPECT_EQ(box->getNoButton()->getPosition(), Vec2(668, y));
  EXPECT_EQ(box->getCloseButton()->getPosition(), Vec2(568 + 364 - 64, 320 + 212 - 64));
}

}  // namespace

// A screen that cannot be built keeps the running scene and closes the box, rather than leaving
// the player before buttons that no longer answer.
TEST_F(PromptBoxTest, AScreenThatCannotBeBuiltKeepsTheSceneAndClosesTheBox) {
  ScreenRegistry::set(ScreenRegistry::LobbyScene, [] { return static_cast<zge::Scene*>(nullptr); });
  ScreenRegistry::set(ScreenRegistry::LoginScene, [] { return static_cast<zge::Scene*>(nullptr); });
  // Types 20, 22 and 24 lead to the lobby and 26 to the login screen, so both failing builders are
  // used.
  for (int type : {20, 22, 24, 26}) {
    SCOPED_TRACE(type);
    PromptBox* box = open(type);
    box->retain();
    tap(at(box->getOkButton()));
    stepFrames(2);
    EXPECT_EQ(zge::Director::getInstance()->getNextScene(), nullptr);
    EXPECT_EQ(zge::Director::getInstance()->getRunningScene(), scene);
    EXPECT_FALSE(present(box));
    box->release();
  }
}
