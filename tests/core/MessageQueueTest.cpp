// The delayed message queue: pacing and the ring.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/GlobalUnits.h"
#include "core/MessageQueue.h"
#include "platform/engine/Log.h"

namespace {

// Feeds small nodes into the delayed queue and polls it with hand-picked time steps, so pacing is
// tested without a real clock. A poll adds its step to the waiting time and hands out at most one
// node; the first comes at once, later ones after a delay. The node stays the queue's to free, so
// the tests read it after the poll and do not delete it.
MessageNode* node(uint16_t sub, float delay = 0.5f) {
  const uint8_t body[3] = {1, 2, 3};
  return MessageNode::create(delay, 100, sub, body, sizeof body);
}

TEST(MessageQueue, EmptyQueueGivesNothingWhateverTheTime) {
  MessageQueue q;
  EXPECT_EQ(q.pollMessage(0.0f), nullptr);
  EXPECT_EQ(q.pollMessage(100.0f), nullptr);
  EXPECT_EQ(q.pollMessage(), nullptr);
}

TEST(MessageQueue, FirstNodeAtOnceThenAfterTheDelay) {
  MessageQueue q;
  ASSERT_EQ(q.offerMessage(node(1)), 1);
  ASSERT_EQ(q.offerMessage(node(2)), 1);
  MessageNode* first = q.pollMessage(0.0f);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->wSubCmdID, 1);
  EXPECT_EQ(first->size, 3u);
  // The array in node() is out of scope by now, so this reads the bytes the node itself holds.
  EXPECT_EQ(static_cast<uint8_t*>(first->data)[2], 3);
  // The steps add up: 0.2 and 0.4 are short of the 0.5 delay, and the third poll reaches 0.6.
  EXPECT_EQ(q.pollMessage(0.2f), nullptr);
  EXPECT_EQ(q.pollMessage(0.2f), nullptr);
  MessageNode* second = q.pollMessage(0.2f);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->wSubCmdID, 2);
}

TEST(MessageQueue, AtOneFrameIn35TheSecondComesOnTheEighteenthFrame) {
  MessageQueue q;
  q.offerMessage(node(1));
  q.offerMessage(node(2));
  q.offerMessage(node(3));
  ASSERT_NE(q.pollMessage(1.0f / 35), nullptr);
  int frames = 0;
  MessageNode* next = nullptr;
  // 17 frames make 17/35 = 0.486 seconds, 18 make 0.514, the first sum past 0.5. The cap of 100
  // ends the loop if no node ever comes.
  while (!next && frames < 100) {
    ++frames;
    next = q.pollMessage(1.0f / 35);
  }
  EXPECT_EQ(frames, 18);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->wSubCmdID, 2);
}

TEST(MessageQueue, OneNodePerPollEvenAfterALongPause) {
  MessageQueue q;
  q.offerMessage(node(1, 0.0f));
  q.offerMessage(node(2, 0.0f));
  EXPECT_NE(q.pollMessage(5.0f), nullptr);
  // Five seconds do not release both nodes, although neither has a delay.
  EXPECT_EQ(q.count(), 1);
  EXPECT_NE(q.pollMessage(0.0f), nullptr);
  EXPECT_TRUE(q.empty());
}

TEST(MessageQueue, The512thOfferIsRefusedAndLogged) {
  zge::Log::setCapture(true);
  MessageQueue q;
  for (int i = 0; i < 511; ++i) ASSERT_EQ(q.offerMessage(node(static_cast<uint16_t>(i))), 1) << i;
  EXPECT_EQ(q.count(), 511);
  EXPECT_EQ(q.offerMessage(node(999)), 0);
  EXPECT_TRUE(zge::Log::contains("消息队列-----队列已满，添加失败！"));
  EXPECT_EQ(q.offerMessage(nullptr), 0);
  // Handing one out makes room again.
  ASSERT_NE(q.pollMessage(0.0f), nullptr);
  EXPECT_EQ(q.offerMessage(node(1000)), 1);
}

TEST(MessageQueue, HandedOutNodesAreFreedWhenTheirSlotIsReused) {
  // Run through the ring more than once; the sanitizer build reports any leak or double free.
  MessageQueue q;
  for (int round = 0; round < 3 * MessageQueue::kSlots; ++round) {
    ASSERT_EQ(q.offerMessage(node(static_cast<uint16_t>(round), 0.0f)), 1);
    // The pointer is good until the ring comes round to its slot, so it is read before the next
    // offer.
    MessageNode* n = q.pollMessage(0.0f);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->wSubCmdID, static_cast<uint16_t>(round));
  }
}

TEST(MessageQueue, ClearFreesEverythingAndRestartsPacing) {
  zge::Log::setCapture(true);
  MessageQueue q;
  q.offerMessage(node(1, 10.0f));
  q.offerMessage(node(2));
  ASSERT_NE(q.pollMessage(0.0f), nullptr);
  // The wait is set by the node handed out before, not by the one waiting: 1.0 would satisfy the
  // 0.5 of node 2, but not the 10 of node 1.
  EXPECT_EQ(q.pollMessage(1.0f), nullptr);
  q.clear();
  EXPECT_TRUE(zge::Log::contains("消息队列-----清空消息队列！！"));
  EXPECT_TRUE(q.empty());
  q.offerMessage(node(3));
  // Without the restart, node 3 would still be held back by the 10 seconds of node 1.
  MessageNode* n = q.pollMessage(0.0f);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->wSubCmdID, 3);
}

TEST(MessageQueue, NodeWithoutBody) {
  MessageQueue q;
  MessageNode* n = MessageNode::create(0.5f, 100, 7, nullptr, 0);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->data, nullptr);
  EXPECT_EQ(q.offerMessage(n), 1);
  EXPECT_EQ(q.pollMessage(0.0f), n);
}

TEST(MessageQueue, TheGlobalStateOwnsTheTablesQueue) {
  EXPECT_TRUE(g_GlobalUnits.m_messageQueue.empty());
  g_GlobalUnits.m_messageQueue.offerMessage(node(5));
  // This queue outlives the test, so the node is taken out again and later users find it empty.
  EXPECT_EQ(g_GlobalUnits.m_messageQueue.pollMessage(0.0f)->wSubCmdID, 5);
}

}  // namespace
