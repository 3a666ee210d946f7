// The table's delayed game messages: one handed out per poll, and only after the previous
// one's delay has passed, so each message's animations play before the next arrives.
#pragma once
#include <cstdint>

struct MessageNode {
  float delay = 0;       // seconds before the next node may be handed out
  int32_t priority = 0;  // kept, not used by the queue
  uint16_t wSubCmdID = 0;
  uint32_t size = 0;
  void* data = nullptr;  // malloc'ed; freed by the queue

  // A node with a malloc'ed copy of the body (null when it cannot be allocated).
  static MessageNode* create(float delay, int32_t priority, uint16_t sub, const void* body, uint32_t size);
  static void destroy(MessageNode* node);
};

class MessageQueue {
 public:
  static constexpr int kSlots = 512;  // at most 511 queued

  MessageQueue();
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // 1 when queued (the queue owns the node); 0 when null or full (a refused node is freed).
  int offerMessage(MessageNode* node);
  // The next node once the current delay has passed, else null. The node stays owned by the
  // queue until its slot is reused or the queue is cleared.
  MessageNode* pollMessage(float dt);
  MessageNode* pollMessage();
  void clear();

  int count() const { return (m_tail - m_head + kSlots) % kSlots; }
  bool empty() const { return m_head == m_tail; }

 private:
  void freeAll();
  int m_head = 0;
  int m_tail = 0;
  MessageNode* m_slots[kSlots] = {};
  float m_elapsed = 0;
  float m_delay = 0;
};
