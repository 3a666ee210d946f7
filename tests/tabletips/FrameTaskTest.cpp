// The tips as the table drives them: the server's messages, the hand's start and its end.
#include "TipsFixture.h"

#include <filesystem>

#include "core/DownLoadFileManager.h"
#include "platform/engine/Label.h"
#include "platform/engine/Storage.h"

namespace tabletips {
namespace {

// A notice of type 64 goes to the chest's lower line after its coupon words are replaced. The
// banner rests at y equal to the window height and moves down only for a broadcast, so an
// unchanged y and an empty label show that it was left alone.
TEST_F(TipsTest, AWinTipChangesTheChestsLowerLineWithoutABanner) {
  const float top = zge::Director::getInstance()->getWinSize().height;
  fire(300, noticeBytes(64, "再赢1局可得10话费点"));
  stepFrames(20);
  EXPECT_EQ("再赢1局可得10礼券", tips->taskItem()->lowerText());
  EXPECT_TRUE(tips->hasTaskToShow());
  EXPECT_FLOAT_EQ(top, tips->messageDeal()->banner()->getPosition().y) << "no banner for a tip";
  EXPECT_EQ("", tips->messageDeal()->bannerLabel()->getString());
}

// The checks fall on both sides of each change. Sliding in takes 0.2 s, the stay ends at 3.2 s and
// the way out at 3.6 s. The banner is looked at after about 0.1 s (moving), 0.25 s (down), 3.15 s
// (still down), 3.5 s (leaving) and 3.7 s (gone).
TEST_F(TipsTest, ABroadcastSlidesInWithin02sStays3sAndLeavesIn04s) {
  const float top = zge::Director::getInstance()->getWinSize().height;
  GameGFMessageDeal* deal = tips->messageDeal();
  const float h = deal->banner()->getContentSize().height;
  fire(300, noticeBytes(16, "恭喜玩家吊丝级高手连胜三局"));
  // The label is set as soon as the notice is handled, before a frame runs, and one character of
  // the sent text is replaced on the way.
  EXPECT_EQ("恭喜玩家屌丝级高手连胜三局", deal->bannerLabel()->getString());
  EXPECT_FALSE(tips->hasTaskToShow()) << "a broadcast changes no tip";
  advance(0.1);
  EXPECT_GT(deal->banner()->getPosition().y, top - h);
  EXPECT_LT(deal->banner()->getPosition().y, top);
  advance(0.15);
  EXPECT_FLOAT_EQ(top - h, deal->banner()->getPosition().y) << "down after 0.2 s";
  advance(2.9);
  EXPECT_FLOAT_EQ(top - h, deal->banner()->getPosition().y) << "kept for 3 s";
  advance(0.35);
  EXPECT_GT(deal->banner()->getPosition().y, top - h) << "leaving";
  EXPECT_LT(deal->banner()->getPosition().y, top);
  advance(0.2);
  EXPECT_FLOAT_EQ(top, deal->banner()->getPosition().y) << "gone up after 0.4 s";
}

TEST_F(TipsTest, MalformedNoticesAndRecordsChangeNothing) {
  zge::Log::setCapture(true);
  std::vector<uint8_t> nine = noticeBytes(64, "abcde");
  // Byte 2 is the low byte of the length field. Changing it alone keeps the body at 9 bytes, so
  // only the header disagrees with the size.
  nine[2] = 6;  // the length field says 6 for 5 bytes of text
  fire(300, nine);
  std::vector<uint8_t> short411 = taskBytes(0, "赢一局");
  short411.resize(411);
  fire(411, short411);
  // The body is a well-formed broadcast, but it comes under sub 601 and so must not reach the
  // banner.
  fire(601, noticeBytes(16, "表情"));
  stepFrames(2);
  EXPECT_FALSE(tips->hasTaskToShow());
  EXPECT_FALSE(tips->getTaskComplete());
  EXPECT_EQ("", tips->taskItem()->lowerText());
  EXPECT_EQ("", tips->taskItem()->upperText());
  EXPECT_EQ("", tips->messageDeal()->bannerLabel()->getString());
  EXPECT_TRUE(zge::Log::contains("game notice refused: 9 bytes for a text of 6"));
  EXPECT_TRUE(zge::Log::contains("task record refused: 411 bytes"));
}

// Type 4 posts the message that starts the match flow, and the tips themselves stay as they were.
// Type 4096 posts nothing more, so the count is still 1 after it.
TEST_F(TipsTest, TheMatchTypePostsTheMatchFlowAndRoomClosingChangesNothing) {
  fire(300, noticeBytes(4, "match"));
  EXPECT_EQ(1, posted("MSG_UI_ANS_MATCH"));
  fire(300, noticeBytes(4096, "关闭"));
  EXPECT_EQ(1, posted("MSG_UI_ANS_MATCH"));
  EXPECT_FALSE(tips->hasTaskToShow());
  EXPECT_FALSE(tips->getTaskComplete());
}

// State 0 marks the task as the current one: its tip text becomes the upper line and no completion
// is recorded. A record of type 2 gives an empty tip text, and that must not wipe the line already
// there.
TEST_F(TipsTest, ACurrentTaskBecomesTheChestsUpperLine) {
  fire(411, taskBytes(0, "赢一。"));
  EXPECT_EQ("赢一:奖励金币100,礼券2.", tips->taskItem()->upperText());
  EXPECT_TRUE(tips->hasTaskToShow());
  EXPECT_FALSE(tips->getTaskComplete());
  // Type 2 has no text to show.
  fire(411, taskBytes(0, "别的", 1, 1, 2));
  EXPECT_EQ("赢一:奖励金币100,礼券2.", tips->taskItem()->upperText());
}

// Six finished tasks and one notice of type 128 make seven completions, but the queue holds five.
// The first five are kept, so 任务6 and the notice are dropped, and the five held are then shown
// from last to first.
TEST_F(TipsTest, SevenCompletionsQueueFiveShownNewestFirstThenOneHide) {
  recordPopups();
  for (int i = 1; i <= 6; ++i) fire(411, taskBytes(1, "任务" + std::to_string(i)));
  fire(300, noticeBytes(128, "连胜奖励3笑点"));
  ASSERT_TRUE(tips->getTaskComplete());
  ASSERT_EQ(5u, tips->wishes().size());
  tips->showWishAction();
  ASSERT_NE(nullptr, popup);
  // The completion flag is cleared as soon as the pop-up is asked for, not when its last line has
  // appeared.
  EXPECT_FALSE(tips->getTaskComplete());
  EXPECT_TRUE(played("taskover.mp3"));
  // Lines are added at 0.6, 0.9, 1.2, 1.5 and 1.8 s and the hide follows at 2.1 s. The checks come
  // at 0.55 s (none), 0.65 s (one), 1.9 s (all five, no hide yet) and 2.2 s (hidden).
  advance(0.55);
  EXPECT_TRUE(popup->added.empty()) << "the first line after 0.6 s";
  advance(0.1);
  EXPECT_EQ(1u, popup->added.size());
  advance(0.3 * 4 + 0.05);
  const std::vector<std::string> newestFirst = {"任务5:奖励金币100,礼券2.", "任务4:奖励金币100,礼券2.",
                                                "任务3:奖励金币100,礼券2.", "任务2:奖励金币100,礼券2.",
                                                "任务1:奖励金币100,礼券2."};
  EXPECT_EQ(newestFirst, popup->added);
  EXPECT_EQ(0, popup->hides);
  advance(0.3);
  EXPECT_EQ(1, popup->hides);
  // The timer is over: however long the table waits, no further hide.
  advance(10);
  EXPECT_EQ(1, popup->hides);
  EXPECT_FALSE(tips->wishTimerRunning());
  EXPECT_EQ(nullptr, tips->wishDialog());
}

TEST_F(TipsTest, TheRealPopupShowsTheWishesAndGoesAway) {
  fire(411, taskBytes(1, "第一"));
  fire(411, taskBytes(1, "第二"));
  tips->showWishAction();
  auto* dialog = dynamic_cast<TaskDialog*>(tips->wishDialog());
  ASSERT_NE(nullptr, dialog);
  // The dialog takes itself out of the scene after its hide, and its phase and parent are still
  // read after that. The test's own reference keeps it alive until the release at the end.
  dialog->retain();
  // 0.95 s is past the second line at 0.9 s and before the hide at 1.2 s.
  advance(0.6 + 0.3 + 0.05);
  EXPECT_EQ(2, dialog->lineCount());
  EXPECT_NE(nullptr, zge::findByText("第二:奖励金币100,礼券2."));
  const int before = below->touches;
  zge::tapAt(zge::Vec2(500, 300));
  EXPECT_EQ(before, below->touches) << "the pop-up takes every touch";
  advance(0.3);
  EXPECT_EQ(TaskDialog::Phase::Hiding, dialog->phase());
  EXPECT_EQ(nullptr, tips->wishDialog()) << "let go once its hide was asked";
  // The hide was asked at 1.2 s and removal follows 3 s later, at 4.2 s. The clock now stands at
  // about 4.35 s.
  advance(3.1);
  EXPECT_EQ(TaskDialog::Phase::Gone, dialog->phase());
  EXPECT_EQ(nullptr, dialog->getParent());
  advance(2);
  zge::tapAt(zge::Vec2(500, 300));
  EXPECT_EQ(before + 1, below->touches) << "the table takes touches again";
  dialog->release();
}

// Asking for the wishes without a recorded completion does nothing at all: neither a pop-up nor
// its sound.
TEST_F(TipsTest, NoWishWithoutACompletion) {
  recordPopups();
  tips->showWishAction();
  EXPECT_EQ(nullptr, popup);
  EXPECT_FALSE(played("taskover.mp3"));
}

// In each of the first three hands the chest is open at 0.3 s, has given way to the activity
// bubble at 3.3 s, and both are closed at 6.5 s. The next delayOpera() therefore starts with both
// tips shut.
TEST_F(TipsTest, TheFirstThreeHandsOpenTheTipsTheFourthDoesNot) {
  fire(411, taskBytes(0, "赢一局"));
  FrameTaskItem* chest = tips->taskItem();
  FrameTaskItem* activity = tips->activityItem();
  for (int hand = 1; hand <= 3; ++hand) {
    tips->delayOpera();
    EXPECT_TRUE(chest->isVisible());
    advance(0.3);
    EXPECT_TRUE(chest->isOpen()) << "hand " << hand;
    advance(3.0);
    EXPECT_FALSE(chest->isOpen());
    EXPECT_TRUE(activity->isOpen()) << "then the activity bubble";
    advance(3.2);
    EXPECT_FALSE(activity->isOpen());
  }
  EXPECT_EQ(3, FrameTask::taskOpenCount);
  tips->delayOpera();
  advance(1);
  EXPECT_FALSE(chest->isOpen()) << "the fourth hand does not open by itself";
  // The counter stops at 3 instead of counting on, as the fourth hand leaves it unchanged.
  EXPECT_EQ(3, FrameTask::taskOpenCount);
  // A tap on the chest still opens it, and one on the table closes it again.
  const zge::Vec2 at = chest->convertToWorldSpace(zge::Vec2(30, 30));
  zge::tapAt(at);
  advance(0.3);
  EXPECT_TRUE(chest->isOpen());
  const int before = below->touches;
  // This tap has two effects: it closes the chest and is still passed on, unlike a tap under the
  // wish pop-up, which reaches nothing below.
  zge::tapAt(zge::Vec2(900, 100));
  advance(0.3);
  EXPECT_FALSE(chest->isOpen());
  EXPECT_EQ(before + 1, below->touches) << "a tap elsewhere goes on to the table";
}

// The counter is a static of FrameTask shared by all tables, so the 1 expected here holds only if
// it stood at 0 when the test began.
TEST_F(TipsTest, NothingToShowOpensNothing) {
  tips->delayOpera();
  advance(1);
  EXPECT_FALSE(tips->taskItem()->isVisible());
  EXPECT_FALSE(tips->taskItem()->isOpen());
  EXPECT_EQ(1, FrameTask::taskOpenCount) << "the hand counts all the same";
}

// A refused reply must leave both lines empty and s_needRequestActivityData true. Only a reply
// that parses clears the flag, and once it is clear a new table takes its lines from the cached
// file.
TEST_F(TipsTest, ActivityRepliesOfTheWrongShapeChangeNothing) {
  const char* bad[] = {
      R"({"HD1":{"content":"a"}})",
      R"({"HD1":"a","HD2":{"content":"b"}})",
      R"({"HD1":{"content":"a"},"HD2":{"content":5}})",
      "not json",
  };
  for (const char* body : bad) {
    EXPECT_FALSE(tips->applyActivityReply(webreply::parseReply(body, "test"))) << body;
    EXPECT_TRUE(FrameTask::s_needRequestActivityData) << body;
    EXPECT_EQ("", tips->activityItem()->upperText()) << body;
    EXPECT_EQ("", tips->activityItem()->lowerText()) << body;
  }
  const std::string good = utf::utf8ToGb(R"({"HD1":{"content":"每局胜利送礼券"},"HD2":{"content":"连胜三局再送金币"}})");
  EXPECT_TRUE(tips->applyActivityReply(webreply::parseReply(good, "test")));
  EXPECT_FALSE(FrameTask::s_needRequestActivityData);
  EXPECT_EQ("每局胜利送礼券", tips->activityItem()->upperText());
  EXPECT_EQ("连胜三局再送金币", tips->activityItem()->lowerText());
}

// The file lies where the cache looks for this URL, in GB as the server would send it. File and
// flag both have to be in place before create(), because the cached reply is read while the
// table's tips are being built.
TEST_F(TipsTest, ALaterTableReadsTheCachedReplyOnceOneParsed) {
  const std::string url = FrameTask::activityUrl(0);
  const std::string path = cachePathForUrl(url);
  ASSERT_FALSE(path.empty());
  std::filesystem::create_directories(downloadCacheFolder());
  ASSERT_TRUE(zge::FileUtils::getInstance()->writeFileAtomically(
      path, utf::utf8ToGb(R"({"HD1":{"content":"上"},"HD2":{"content":"下"}})")));
  FrameTask::s_needRequestActivityData = false;
  // No frame is stepped between this call and the checks, so the lines must be filled by the time
  // create() returns.
  FrameTask* later = FrameTask::create();
  ASSERT_NE(nullptr, later);
  EXPECT_EQ("上", later->activityItem()->upperText());
  EXPECT_EQ("下", later->activityItem()->lowerText());
}

TEST_F(TipsTest, AnExpressionShowsTwelveFramesWithItsSound) {
  // The third argument ends the file name: 2 gives zan2 and 0 gives ku0. Kind 7 has no sound and
  // gives an empty name.
  EXPECT_EQ("sound_bq_n_zan2.mp3", GameGFMessageDeal::expressionSound(3, 1, 2, false));
  EXPECT_EQ("nc_sound_bq_v_ku0.mp3", GameGFMessageDeal::expressionSound(6, 0, 0, true));
  EXPECT_EQ("", GameGFMessageDeal::expressionSound(7, 0, 0, false));
  GameGFMessageDeal* deal = tips->messageDeal();
  // Three requests that must be refused: kinds 0 and 7 lie outside the known kinds, and slot 3 is
  // past the last of the slots 0 to 2 checked below.
  deal->showExpression(0, 1);
  deal->showExpression(7, 1);
  deal->showExpression(1, 3);
  stepFrames(1);
  for (int slot = 0; slot < 3; ++slot) EXPECT_FALSE(deal->expression(slot)->isVisible()) << slot;
  EXPECT_FALSE(played("sound_bq_"));
  deal->showExpression(3, 1);
  stepFrames(1);
  EXPECT_TRUE(deal->expression(1)->isVisible());
  EXPECT_TRUE(played("sound_bq_"));
  // 12 * 0.2 = 2.4 s in all, so the picture is still there after about 2.3 s and gone after about
  // 2.5 s.
  advance(2.3);
  EXPECT_TRUE(deal->expression(1)->isVisible()) << "12 frames of 0.2 s";
  advance(0.2);
  EXPECT_FALSE(deal->expression(1)->isVisible());
}

}  // namespace
}  // namespace tabletips
