/*
 * Builds a see-through table picture with three seat sprites on it, then has resert fill the taken
 * seats, counted from seat 0, with random faces; a later resert redraws the seats but keeps the
 * table picture.
 */
#include "lobby/RoomTable.h"

#include <cstdio>
#include <cstdlib>

#include "core/GlobalMath.h"

RoomTable* RoomTable::RoomTableWith(int seatsTaken) {
  auto* t = new RoomTable();
  const bool full = seatsTaken >= kSeats;
  if (!t->initWithSpriteFrame(spriteFrame(full ? "ui_fangjmz.png" : "ui_fangjpz.png"))) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  t->setOpacity(76);
  const zge::Size s = t->getContentSize();
  const zge::Vec2 places[kSeats] = {{s.width * 0.15f, s.height * 0.6f}, {s.width * 0.85f, s.height * 0.6f},
                                    {s.width / 2, s.height - 14}};
  for (int i = 0; i < kSeats; ++i) {
    t->m_seats[i] = zge::Sprite::createWithSpriteFrame(spriteFrame("dating_tx_b1.png"));
    t->m_seats[i]->setPosition(places[i]);
    t->addChild(t->m_seats[i]);
  }
  t->resert(seatsTaken);
  return t;
}

void RoomTable::resert(int seatsTaken) {
  // With seatsTaken 2, seats 0 and 1 get faces and seat 2 the empty picture; zero or less empties
  // all three, and anything above 3 fills them.
  for (int i = 0; i < kSeats; ++i) {
    char name[32];
    if (i < seatsTaken)
      std::snprintf(name, sizeof name, lrand48() % 2 ? "dating_tx_b%d.png" : "dating_tx_g%d.png",
                    static_cast<int>(lrand48() % kFaces) + 1);
    else
      std::snprintf(name, sizeof name, "%s", "ui_fangjwjtx2.png");
    m_seats[i]->setDisplayFrame(spriteFrame(name));
  }
}
