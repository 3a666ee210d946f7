// The rounds-draw prompt: the opener's answers, the default go action and its guards.
#include <gtest/gtest.h>

#include "DrawsFixture.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Person.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TestKit.h"
#include "rewards/LuckDrawDialog.h"
#include "rewards/TaskAndActivityDialogBase.h"
#include "rewards/TaskLuckDrawDialog.h"

namespace {

// Places the real dialog on the running scene, so taps take the same route through the scene as a
// player's. Whether an opener's callback is passed decides who acts on the buttons.
class Prompt : public drawstest::DrawsTest {
 protected:
  // An empty answer leaves the callback unset, and go then falls back to the dialog's own action.
  // Null comes back when the registry yields no dialog of this type, so callers assert before use.
  TaskLuckDrawDialog* put(std::function<void(int)> answer) {
    DialogArgs a;
    a.text1 = "已经完成3局游戏，可以去抽奖啦！";
    a.callback = std::move(answer);
    auto* p = dynamic_cast<TaskLuckDrawDialog*>(DialogRegistry::create("TaskLuckDrawDialog", a));
    if (!p) return nullptr;
    zge::Director::getInstance()->getRunningScene()->addChild(p, 200);
    zge::VirtualTime::advance(1.0);
    return p;
  }
};

}  // namespace

// With a callback, go reports 1 and wait reports 0. The second tap still finds its button, so
// answering does not close the prompt; that is left to the opener.
TEST_F(Prompt, TheOpenersAnswersAndNoRequestOfItsOwn) {
  std::vector<int> answers;
  TaskLuckDrawDialog* p = put([&](int go) { answers.push_back(go); });
  ASSERT_NE(p, nullptr);
  EXPECT_NE(zge::findByText("已经完成3局游戏，可以去抽奖啦！"), nullptr);
  // Counted once the prompt is up, so only requests caused by the taps could change it.
  const size_t asked = servers.web()->requestCount("/gameyw/getgiftbyuid1.asp");
  zge::Person person;
  ASSERT_TRUE(person.tap(zge::Look::name("tld_go")));
  ASSERT_TRUE(person.tap(zge::Look::name("tld_wait")));
  EXPECT_EQ(answers, (std::vector<int>{1, 0}));
  zge::VirtualTime::advance(0.5);
  EXPECT_EQ(servers.web()->requestCount("/gameyw/getgiftbyuid1.asp"), asked);
}

TEST_F(Prompt, ATapBesideTheButtonsReachesNothingBelow) {
  int below = 0;
  auto* item = zge::MenuItemSprite::create(zge::Sprite::create(), zge::Sprite::create(), nullptr, nullptr);
  item->setCallback([&](zge::Ref*) { ++below; });
  // The item's sprites are empty, so it gets its tap area from this size, which covers (40, 40).
  // Its menu sits at order 1, under the prompt's 200.
  item->setContentSize({1136, 640});
  auto* menu = zge::Menu::create();
  menu->addChild(item);
  zge::Director::getInstance()->getRunningScene()->addChild(menu, 1);
  TaskLuckDrawDialog* p = put(nullptr);
  ASSERT_NE(p, nullptr);
  zge::tapAt({40, 40});
  EXPECT_EQ(below, 0);
  EXPECT_NE(p->getParent(), nullptr);
}

TEST_F(Prompt, DefaultGoOpensTheRoundsDrawButNotOverAnotherFrame) {
  TaskLuckDrawDialog* p = put(nullptr);
  ASSERT_NE(p, nullptr);
  // The last check reads the dialog after it has left the scene, so the test holds a reference of
  // its own.
  zge::RefPtr<TaskLuckDrawDialog> keep(p);
  {
    // Held only by this block: the closing brace releases the frame, and isShow must be false
    // again before go is tried for real.
    zge::RefPtr<TaskAndActivityDialogBase> other(TaskAndActivityDialogBase::create(TAA_TASK));
    const size_t asked = servers.web()->requestCount("/gameyw/getgiftbyuid1.asp");
    p->gotoLuckDrawCallBack();
    zge::VirtualTime::advance(0.3);
    EXPECT_EQ(servers.web()->requestCount("/gameyw/getgiftbyuid1.asp"), asked);
  }
  ASSERT_FALSE(TaskAndActivityDialogBase::isShow);
  zge::Person person;
  ASSERT_TRUE(person.tap(zge::Look::name("tld_go")));
  ASSERT_TRUE(until([] { return static_cast<bool>(LuckDrawDialog::isShowed); }, 10));
  EXPECT_EQ(p->getParent(), nullptr);
}
