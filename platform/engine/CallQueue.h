// Hands calls from other threads to the engine thread; drained at the start of a frame.
#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace zge {

class CallQueue {
 public:
  void post(std::function<void()> call) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(std::move(call));
  }
  // Runs what was queued before the drain began, in arrival order.
  void drain() {
    std::vector<std::function<void()>> calls;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      calls.swap(m_calls);
    }
    for (auto& c : calls) c();
  }
  bool empty() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls.empty();
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::function<void()>> m_calls;
};

}  // namespace zge
