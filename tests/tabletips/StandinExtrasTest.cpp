// The stand-in table game's extras: what it sends beside the hand when they are switched on.
#include <gtest/gtest.h>

#include <cstring>

#include "core/UtfConvert.h"
#include "table/SceneData.h"
#include "table/TableProto.h"
#include "tools/standin/table/TableGame.h"

namespace {

using standin::TableGame;
using standin::TableMessage;
using standin::TableOptions;

// Copies out the messages sent to one seat under one sub id, in sending order. An empty result
// means none was sent, which is what the off-by-default test looks for.
std::vector<TableMessage> forChair(const std::vector<TableMessage>& all, uint16_t chair, uint16_t sub) {
  std::vector<TableMessage> out;
  for (const TableMessage& m : all)
    if (m.seat == chair && m.sub == sub) out.push_back(m);
  return out;
}

// Plays the hand to its end with bots in every chair.
std::vector<TableMessage> playOut(TableGame& g) {
  std::vector<TableMessage> all;
  // The cap of 20000 half-second ticks keeps a hand that never ends from hanging the test; the
  // callers' finished() check then reports it.
  for (int i = 0; i < 20000 && !g.finished(); ++i) {
    g.tick(0.5);
    for (auto& m : g.takeOutgoing()) all.push_back(m);
  }
  return all;
}

TEST(StandinExtras, OffByDefault) {
  TableOptions o;
  o.botDelay = 0.1;
  TableGame g(o);
  g.start();
  // Taken before playOut so that what start() sends is counted as well.
  std::vector<TableMessage> all = g.takeOutgoing();
  for (auto& m : playOut(g)) all.push_back(m);
  ASSERT_TRUE(g.finished());
  EXPECT_TRUE(forChair(all, 0, 300).empty());
  EXPECT_TRUE(forChair(all, 0, 411).empty());
  EXPECT_EQ(1u, forChair(all, 0, SUB_CELL).size()) << "only the cell score";
}

TEST(StandinExtras, NoticesTasksBreakThroughAndReturnKind) {
  TableOptions o;
  o.botDelay = 0.1;
  o.extras = standin::TableExtras::all();
  o.extras.endKind = 7;
  TableGame g(o);
  g.start();
  // Held apart from what playOut gathers, so the counts below tell opening messages from closing
  // ones.
  const std::vector<TableMessage> start = g.takeOutgoing();
  const auto notices = forChair(start, 0, 300);
  ASSERT_EQ(2u, notices.size());
  // A notice body opens with two 16-bit values, type and length. The length counts the text alone,
  // so the body is 4 bytes longer.
  uint16_t type = 0, length = 0;
  std::memcpy(&type, notices[0].body.data(), 2);
  std::memcpy(&length, notices[0].body.data() + 2, 2);
  EXPECT_EQ(1, type);
  EXPECT_EQ(notices[0].body.size(), length + 4u);
  const auto tasks = forChair(start, 0, 411);
  ASSERT_EQ(1u, tasks.size());
  ASSERT_EQ(412u, tasks[0].body.size());
  // Begins at -1 so that the 0 expected below can only come from the message.
  int32_t state = -1;
  std::memcpy(&state, tasks[0].body.data() + 20, 4);
  EXPECT_EQ(0, state);
  EXPECT_EQ("赢得一局。", utf::gbToUtf8(reinterpret_cast<const char*>(tasks[0].body.data() + 28)));

  const std::vector<TableMessage> end = playOut(g);
  ASSERT_TRUE(g.finished());
  const auto endTasks = forChair(end, 0, 411);
  ASSERT_EQ(1u, endTasks.size());
  std::memcpy(&state, endTasks[0].body.data() + 20, 4);
  EXPECT_EQ(1, state);
  EXPECT_EQ(3u, forChair(end, 0, 300).size());
  const auto ends = forChair(end, 0, SUB_HAND_END);
  ASSERT_EQ(1u, ends.size());
  CMD_TableHandEnd e{};
  ASSERT_EQ(sizeof e, ends[0].body.size());
  std::memcpy(&e, ends[0].body.data(), sizeof e);
  EXPECT_EQ(3, e.seat[0].cbSpecialCount);
  EXPECT_EQ(3000, e.seat[0].lAmount);
  int cards = 0;
  // Each comparison adds 0 or 1, so this counts the filled card slots, not the card values.
  for (uint8_t c : e.seat[0].cbCards) cards += c != 0;
  EXPECT_EQ(28, cards);
  EXPECT_EQ(0, e.seat[1].cbSpecialCount);
  const auto kinds = forChair(end, 0, SUB_CELL);
  ASSERT_EQ(1u, kinds.size());
  uint16_t kind = 0;
  uint32_t cell = 0;
  // The kind fills bytes 0 and 1 and the cell score starts at byte 4; the 7 expected is the
  // endKind set in the options above.
  std::memcpy(&kind, kinds[0].body.data(), 2);
  std::memcpy(&cell, kinds[0].body.data() + 4, 4);
  EXPECT_EQ(7, kind);
  EXPECT_EQ(static_cast<uint32_t>(o.cellScore), cell);
}

}  // namespace
