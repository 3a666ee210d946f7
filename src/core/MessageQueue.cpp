#include "core/MessageQueue.h"

#include <cstdlib>
#include <cstring>

#include "platform/engine/Log.h"

MessageNode* MessageNode::create(float delay, int32_t priority, uint16_t sub, const void* body, uint32_t size) {
  MessageNode* node = new MessageNode();
  node->delay = delay;
  node->priority = priority;
  node->wSubCmdID = sub;
  if (body && size > 0) {
    node->data = std::malloc(size);
    if (!node->data) {
      delete node;
      return nullptr;
    }
    std::memcpy(node->data, body, size);
    node->size = size;
  }
  return node;
}

void MessageNode::destroy(MessageNode* node) {
  if (!node) return;
  std::free(node->data);
  delete node;
}

MessageQueue::MessageQueue() = default;

// No log line here: the queue of the global state goes away at process exit, after the log.
MessageQueue::~MessageQueue() { freeAll(); }

void MessageQueue::freeAll() {
  for (MessageNode*& slot : m_slots) {
    MessageNode::destroy(slot);
    slot = nullptr;
  }
  m_head = m_tail = 0;
  m_elapsed = m_delay = 0;
}

int MessageQueue::offerMessage(MessageNode* node) {
  if (!node) return 0;
  const int next = (m_tail + 1) % kSlots;
  if (next == m_head) {
    zge::log("消息队列-----队列已满，添加失败！");
    MessageNode::destroy(node);
    return 0;
  }
  // The slot may still hold a node handed out on an earlier pass through the ring.
  MessageNode::destroy(m_slots[m_tail]);
  m_slots[m_tail] = node;
  m_tail = next;
  return 1;
}

MessageNode* MessageQueue::pollMessage(float dt) {
  m_elapsed += dt;
  if (m_head == m_tail || m_delay > m_elapsed) return nullptr;
  return pollMessage();
}

MessageNode* MessageQueue::pollMessage() {
  if (m_head == m_tail) return nullptr;
  MessageNode* node = m_slots[m_head];
  m_elapsed = 0;
  m_delay = node ? node->delay : 0;
  m_head = (m_head + 1) % kSlots;
  return node;
}

void MessageQueue::clear() {
  zge::log("消息队列-----清空消息队列！！");
  freeAll();
}
