// A decorative lobby table with three seats; nothing in the program creates it.
#pragma once
#include "platform/engine/Sprite.h"

class RoomTable : public zge::Sprite {
 public:
  static constexpr int kSeats = 3;
  static constexpr int kFaces = 4;  // packaged faces per gender
  static RoomTable* RoomTableWith(int seatsTaken);
  const char* kind() const override { return "RoomTable"; }
  // New random faces for the taken seats, the empty picture for the others.
  void resert(int seatsTaken);
  zge::Sprite* seat(int i) const { return i >= 0 && i < kSeats ? m_seats[i] : nullptr; }

 private:
  zge::Sprite* m_seats[kSeats] = {};
};
