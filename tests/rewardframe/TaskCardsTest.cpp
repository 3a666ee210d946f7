// The task cards: reading the stored reply, order and fillers, the opening scroll, the card
// faces, the show, taps by state, raise and lower, and go-complete.
#include <gtest/gtest.h>

#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Sprite.h"
#include "rewardframe/RewardFixture.h"
#include "rewards/NewTaskDialog.h"
#include "rewards/TaskCard.h"

namespace {

using rewardtest::RewardTest;

// One task of a made-up reply. The fields are text because the reply carries its numbers as
// strings; the defaults give no coupons and type 1, so most tests name just the task and its flag.
struct T {
  const char* name;
  const char* flag;
  const char* hfd = "0";
  const char* type = "1";
};

// Builds the reply as one object with members task1, task2 and so on; k is raised before use, so
// numbering starts at 1. The score is the same 1000 for all tasks.
std::string tasksReply(const std::vector<T>& tasks) {
  Json::Value root(Json::objectValue);
  int k = 0;
  for (const T& t : tasks) {
    Json::Value& v = root["task" + std::to_string(++k)];
    v["name"] = t.name;
    v["hfd"] = t.hfd;
    v["score"] = "1000";
    v["flag"] = t.flag;
    v["type"] = t.type;
  }
  Json::StreamWriterBuilder b;
  return Json::writeString(b, root);
}

class TaskCardsTest : public RewardTest {
 protected:
  // Opens the dialog on whatever reply is stored at that moment, so storeReply has to come first.
  // It uses EXPECT_NE because the ASSERT macros return without a value and cannot stand in a
  // function that returns a pointer.
  NewTaskDialog* open() {
    NewTaskDialog* d = NewTaskDialog::create();
    EXPECT_NE(d, nullptr);
    if (d) d->show();
    stepFrames(1);
    return d;
  }
  static std::vector<std::string> names(NewTaskDialog* d) {
    std::vector<std::string> out;
    for (TaskCard* c : d->getCards()) out.push_back(c->getData().name);
    return out;
  }
  // Entrance, slide-in and every in-progress card's show.
  void settle(NewTaskDialog* d) {
    int inProgress = 0;
    for (TaskCard* c : d->getCards()) inProgress += c->getData().flag == TASK_IN_PROGRESS;
    // The wait grows with the row. Five cards with two in progress give 1.0 + 0.5 + 1.0 + 2.5 =
    // 5.0 s.
    advance(1.0 + d->getCards().size() * 0.1 + inProgress * 0.5 + 2.5);
  }
  void tapCard(TaskCard* c) {
    tap(centreOf(c->getFront()));
    stepFrames(1);
  }
};

// Cards are sorted by state: done, in progress, not open, with p1 staying ahead of p2 as in the
// reply. Blanks then fill the row to three cards or, when a task is in progress, until three cards
// follow the first such card. With that card at index 1 the row has 1 + 1 + 3 = 5 cards.
TEST_F(TaskCardsTest, OrderAndFillers) {
  struct Case {
    const char* what;
    std::vector<T> tasks;
    std::vector<std::string> cards;
    int firstInProgress;
  };
  const Case cases[] = {
      {"two done: one blank", {{"d1", "1"}, {"d2", "1"}}, {"d1", "d2", " "}, -1},
      {"three done: none", {{"d1", "1"}, {"d2", "1"}, {"d3", "1"}}, {"d1", "d2", "d3"}, -1},
      {"done, in progress, not open", {{"n1", "2"}, {"p1", "0"}, {"d1", "1"}, {"p2", "0"}},
       {"d1", "p1", "p2", "n1", " "}, 1},
      {"unknown states get no card", {{"x", "7"}, {"y", "abc"}}, {" ", " ", " "}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storeReply("gettaskbyuid", tasksReply(c.tasks));
    NewTaskDialog* d = open();
    EXPECT_EQ(names(d), c.cards);
    EXPECT_EQ(d->getFirstInProgress(), c.firstInProgress);
    EXPECT_FLOAT_EQ(d->getScrollView()->getContentOffset().x, 0) << "no scrolling";
    // A card takes 212 across, so three cards make 636 and five make 1060.
    EXPECT_FLOAT_EQ(d->getScrollView()->getContainerSize().width, c.cards.size() * 212.0f);
    for (size_t i = 0; i < d->getCards().size(); ++i) EXPECT_FLOAT_EQ(d->getCards()[i]->getPositionX(), i * 212.0f);
    // Each case closes its window and waits it out, so the next one opens on a scene without a
    // frame.
    d->getFrame()->dismiss();
    advance(0.6);
  }
}

TEST_F(TaskCardsTest, TheFirstInProgressCardInSlotFiveOpensInTheThirdVisibleSlot) {
  storeReply("gettaskbyuid", tasksReply({{"d1", "1"}, {"d2", "1"}, {"d3", "1"}, {"d4", "1"}, {"d5", "1"}, {"p1", "0"}}));
  NewTaskDialog* d = open();
  ASSERT_EQ(d->getFirstInProgress(), 5);
  EXPECT_EQ(d->getCards().size(), 9u) << "three cards follow it";
  // The card stands at 5 * 212 = 1060 and the third visible slot starts at 2 * 212 = 424, so the
  // content is moved by 424 - 1060 = -636.
  EXPECT_FLOAT_EQ(d->getScrollView()->getContentOffset().x, 424 - 5 * 212);
}

TEST_F(TaskCardsTest, AMissingMemberGivesNoCard) {
  // Three members name task1 .. task3: task2 is absent, one member is no task.
  storeReply("gettaskbyuid",
             R"({"task1":{"name":"d1","hfd":"","score":"1","flag":"1","type":"1"},)"
             R"("task3":{"name":"p1","hfd":"2","score":"1","flag":"0","type":"3"},"notice":"x"})");
  NewTaskDialog* d = open();
  // p1 lands at index 1, so three blanks follow it and the row has five cards. The notice text
  // gets no card.
  EXPECT_EQ(names(d), (std::vector<std::string>{"d1", "p1", " ", " ", " "}));
  // An absent task2 read as if it were there would have an empty name and a flag that counts as 0,
  // which is in progress. This looks for such a card.
  for (TaskCard* c : d->getCards()) EXPECT_FALSE(c->getData().flag == TASK_IN_PROGRESS && c->getData().name.empty());

  // A member that is no object is no task either.
  d->getFrame()->dismiss();
  advance(0.6);
  // task2 has no hfd and no score here and still gets its card; those members are not required.
  storeReply("gettaskbyuid", R"({"task1":"d1","task2":{"name":"d2","flag":"1","type":"1"}})");
  d = open();
  EXPECT_EQ(names(d), (std::vector<std::string>{"d2", " ", " "}));
}

// Without a usable reply there are not even blanks, unlike a reply whose tasks are all dropped,
// which gives three. The frame itself still comes up, and an array at the top level is treated
// like a missing reply.
TEST_F(TaskCardsTest, AMissingReplyLeavesTheFrameWithoutCards) {
  NewTaskDialog* d = open();
  EXPECT_TRUE(d->getCards().empty());
  EXPECT_TRUE(frameUp());
  storeReply("gettaskbyuid", "[1,2]");
  d->getFrame()->dismiss();
  advance(0.6);
  d = open();
  EXPECT_TRUE(d->getCards().empty());
}

TEST_F(TaskCardsTest, CardFaces) {
  // The fields are name, flag, hfd and type. Three done tasks keep their order and need no blanks,
  // so the indexes below match this list.
  storeReply("gettaskbyuid", tasksReply({{"d0", "1", "0", "1"}, {"d5", "1", "5", "3"}, {"d2", "1", "9", "2"}}));
  NewTaskDialog* d = open();
  auto cards = d->getCards();
  ASSERT_EQ(cards.size(), 3u);
  const float cy = cards[0]->getFront()->getContentSize().height / 2;
  // hfd 0: no coupon amount and the gold icon lower.
  EXPECT_FALSE(cards[0]->getCouponIcon()->isVisible());
  EXPECT_FALSE(cards[0]->getCouponNumber()->isVisible());
  EXPECT_FLOAT_EQ(cards[0]->getGoldIcon()->getPositionY(), cy - 118);
  EXPECT_EQ(cards[0]->getTypePicture()->getFrameName(), "taa_font_xsrw.png");
  EXPECT_TRUE(cards[1]->getCouponIcon()->isVisible());
  EXPECT_FLOAT_EQ(cards[1]->getGoldIcon()->getPositionY(), cy - 138);
  // The amount is written with a leading ':' and with '<' where a thousands comma would stand, so
  // 1000 becomes ":1<000".
  EXPECT_EQ(cards[1]->getGoldNumber()->getString(), ":1<000");
  EXPECT_EQ(cards[1]->getCouponNumber()->getString(), ":5");
  // Type 2: the banner in place of the amounts.
  EXPECT_FALSE(cards[2]->getGoldIcon()->isVisible());
  EXPECT_NE(zge::findByFrame("taa_font_cdxdjl.png", cards[2]), nullptr);
  EXPECT_NE(zge::findByText("等级，岁数越高，礼券越多", cards[2]), nullptr);
  EXPECT_EQ(TaskCard::numberText(1234567), ":1<234<567");
  EXPECT_EQ(TaskCard::numberText(0), ":0");
}

TEST_F(TaskCardsTest, ABlankFillerShowsABlankNameAndTheLevelUpPicture) {
  storeReply("gettaskbyuid", tasksReply({{"d1", "1"}}));
  NewTaskDialog* d = open();
  ASSERT_EQ(d->getCards().size(), 3u);
  // One done task is filled up to three cards, so index 2 is the second blank. Its name is a space
  // and not an empty string.
  TaskCard* blank = d->getCards()[2];
  EXPECT_EQ(blank->getNameLabel()->getString(), " ");
  EXPECT_EQ(blank->getTypePicture()->getFrameName(), "taa_font_sjrw.png");
  EXPECT_EQ(blank->getStamp()->getFrameName(), "taa_img_wkq.png");
  EXPECT_FALSE(blank->isFaceUp());
}

TEST_F(TaskCardsTest, TheShowTurnsInProgressCardsUpThenTheyTakeTaps) {
  storeReply("gettaskbyuid", tasksReply({{"d1", "1"}, {"p1", "0"}, {"p2", "0"}, {"n1", "2"}}));
  NewTaskDialog* d = open();
  auto cards = d->getCards();
  ASSERT_EQ(cards.size(), 5u);
  // Before the show a done card is already face up, while cards in progress and not open are face
  // down. After it the two in progress have turned and the one not open has not.
  EXPECT_TRUE(cards[0]->isFaceUp());
  EXPECT_FALSE(cards[1]->isFaceUp());
  EXPECT_FALSE(cards[3]->isFaceUp());
  EXPECT_FALSE(cards[0]->isVisible()) << "hidden until the show";
  advance(0.9);
  EXPECT_TRUE(cards[0]->isVisible());
  EXPECT_EQ(effects("kapaiyiru.mp3"), 1);
  settle(d);
  EXPECT_TRUE(cards[1]->isFaceUp());
  EXPECT_TRUE(cards[2]->isFaceUp());
  EXPECT_FALSE(cards[3]->isFaceUp());
  // One sound for each card that turned: p1 and p2.
  EXPECT_EQ(effects("kapailouxia.mp3"), 2);
  for (TaskCard* c : cards) EXPECT_TRUE(c->isTouchAllowed());
  EXPECT_NE(d->getFrame()->getLight(), nullptr);
}

TEST_F(TaskCardsTest, TapsByState) {
  storeReply("gettaskbyuid", tasksReply({{"d1", "1"}, {"p1", "0"}, {"n1", "2"}}));
  NewTaskDialog* d = open();
  settle(d);
  auto cards = d->getCards();
  // Cards are sorted, so index 0 is done, 1 is in progress and 2 is not open.
  tapCard(cards[2]);
  EXPECT_NE(zge::findByText("任务暂未开启", cards[2]), nullptr);
  EXPECT_EQ(effects("effect_click_taskcard.mp3"), 1);
  tapCard(cards[0]);
  EXPECT_NE(zge::findByText("任务已完成", cards[0]), nullptr);
  // The count is still 1, so tapping the done card shows its notice without the click sound.
  EXPECT_EQ(effects("effect_click_taskcard.mp3"), 1);
  // The notice goes by itself within 1.6 s, and the card must take taps again afterwards.
  advance(1.6);
  EXPECT_EQ(zge::findByText("任务已完成", cards[0]), nullptr);
  EXPECT_TRUE(cards[0]->isTouchAllowed());

  tapCard(cards[1]);
  advance(0.5);
  EXPECT_TRUE(cards[1]->getGoMenu()->isVisible());
  // Tapping a card in progress raises it: the content grows to 1.4 and the go menu appears 180
  // below the content's position.
  EXPECT_FLOAT_EQ(cards[1]->getContent()->getScale(), 1.4f);
  EXPECT_FLOAT_EQ(cards[1]->getGoMenu()->getPositionY(), cards[1]->getContent()->getPositionY() - 180);
}

TEST_F(TaskCardsTest, TappingAnotherCardLowersTheRaisedOne) {
  storeReply("gettaskbyuid", tasksReply({{"p1", "0"}, {"p2", "0"}}));
  NewTaskDialog* d = open();
  settle(d);
  auto cards = d->getCards();
  tapCard(cards[0]);
  advance(0.5);
  ASSERT_TRUE(cards[0]->isRaised());
  // A single tap does both jobs: it lowers the first card and raises the second, so no extra tap
  // is needed in between.
  tapCard(cards[1]);
  advance(0.5);
  EXPECT_FALSE(cards[0]->getGoMenu()->isVisible());
  EXPECT_FLOAT_EQ(cards[0]->getContent()->getScale(), 1.0f);
  EXPECT_TRUE(cards[1]->isRaised());
  // A tap outside every card lowers the raised one too.
  tap(zge::Vec2(568, 40));
  advance(0.5);
  EXPECT_FALSE(cards[1]->getGoMenu()->isVisible());
  EXPECT_TRUE(cards[1]->isTouchAllowed());
}

TEST_F(TaskCardsTest, GoCompleteStartsOneGame) {
  storeReply("gettaskbyuid", tasksReply({{"p1", "0"}}));
  NewTaskDialog* d = open();
  settle(d);
  TaskCard* card = d->getCards()[0];
  tapCard(card);
  advance(0.5);
  ASSERT_TRUE(card->getGoMenu()->isVisible());
  tap(centreOf(card->getGoItem()));
  stepFrames(2);
  tap(centreOf(card->getGoItem()));
  // Calling the handler directly goes past the menu item, so the guard against a second start has
  // to hold in the handler and not just in the button. Two taps and this call together may post
  // one message.
  card->onGoComplete(nullptr);
  EXPECT_EQ(posted("MSG_UI_ANS_CONTINUEGAME"), 1);
  EXPECT_TRUE(d->getFrame()->isClosing());
  advance(0.6);
  EXPECT_FALSE(frameUp());
}

}  // namespace
