// The "is one of these dialogs up" test other screens read. Two boxes can be alive at once, so
// it is a count of live boxes that reads as true while any is alive.
#pragma once

class ShownCount {
 public:
  operator bool() const { return m_count > 0; }
  int count() const { return m_count; }
  void up() { ++m_count; }
  void down() {
    if (m_count > 0) --m_count;
  }

 private:
  int m_count = 0;
};
