// The stand-in table names the cell score at the start of every hand, in the shape the client reads.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "table/TableProto.h"
#include "tools/standin/table/TableGame.h"

namespace {

TEST(StandinCellScore, EveryChairGetsTheCellScoreAtTheHandStart) {
  for (int32_t cell : {10, 1, 250000}) {
    standin::TableOptions o;
    o.cellScore = cell;
    standin::TableGame game(o);
    for (unsigned c = 0; c < 3; ++c) game.setClient(c, true);
    game.start();
    const std::vector<standin::TableMessage> out = game.takeOutgoing();
    for (uint16_t chair = 0; chair < 3; ++chair) {
      const standin::TableMessage* first = nullptr;
      for (const standin::TableMessage& m : out)
        if (m.seat == chair && m.sub != SUB_DEAL && m.sub != SUB_BID) {
          first = &m;
          break;
        }
      ASSERT_NE(nullptr, first);
      EXPECT_EQ(SUB_CELL, first->sub);
      // More than 16 bytes, or the client drops it; kind 0 reads the score at offset 4.
      ASSERT_GT(first->body.size(), 16u);
      uint16_t kind = 0xFFFF;
      uint32_t got = 0;
      std::memcpy(&kind, first->body.data(), 2);
      std::memcpy(&got, first->body.data() + 4, 4);
      EXPECT_EQ(0, kind);
      EXPECT_EQ(static_cast<uint32_t>(cell), got);
    }
  }
}

}  // namespace
