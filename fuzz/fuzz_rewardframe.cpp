// The activity and task replies from arbitrary bytes: only object members become rows or cards,
// the counts stay bounded, and the card row keeps its fillers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ReplyReader.h"
#include "rewards/ActivityDialog.h"
#include "rewards/NewTaskDialog.h"

// Parses the input once and hands the same root to the activity reader, with sharing on and off,
// and then to the task reader, whose tasks go on to the card arrangement. A broken rule aborts, so
// the fuzzer records the input; bytes that do not parse return early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  webreply::Reply r = webreply::parseReply(bytes, "fuzz");
  if (!r.ok()) return 0;
  for (bool sharingOff : {false, true}) {
    ActivityList list = ActivityDialog::readList(r.root, sharingOff);
    if (list.rows.size() > ActivityDialog::kMaxRows) std::abort();
    if (!list.hasBanner && !list.rows.empty()) std::abort();
    for (const activityData& row : list.rows) {
      if (sharingOff && row.type == ACTIVITY_SHARE) std::abort();
      (void)ActivityItem::pageUrl(row.url);
    }
  }
  TaskList tasks = NewTaskDialog::readTasks(r.root);
  if (tasks.tasks.size() > NewTaskDialog::kMaxTasks) std::abort();
  for (const taskCardData& t : tasks.tasks)
    if (t.hfd < 0 || t.score < 0) std::abort();
  // Starts at -2 so that an arrange() call which leaves b unwritten fails the check below, where
  // -1 is the lowest value accepted.
  int b = -2;
  auto cards = NewTaskDialog::arrange(tasks.tasks, &b);
  if (b < -1 || cards.size() < 3) std::abort();
  // At least three cards must follow the one at b: b = 0 needs 4 cards, b = 2 needs 6.
  if (b >= 0 && (cards[b].flag != TASK_IN_PROGRESS || cards.size() - static_cast<size_t>(b) < 4)) std::abort();
  for (const taskCardData& c : cards)
    if (c.flag != TASK_DONE && c.flag != TASK_IN_PROGRESS && c.flag != TASK_NOT_OPEN) std::abort();
  return 0;
}
