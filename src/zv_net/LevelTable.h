// The level rows of 4/453 other than row 0 (which sets the thresholds of the global state),
// kept for the whole run.
#pragma once
#include <cstdint>
#include <vector>

#include "zv_net/NotifyRecords.h"

struct LevelTable {
  std::vector<CMD_GP_UserLevelResult> rows;  // never cleared

  // Element index + 1 of the first row whose id is value, or 0 (MsgDispatch::getBaseCell).
  int getBaseCell(int value, int index) const {
    if (index < 0 || index + 1 >= 7) return 0;
    for (const auto& r : rows)
      if (r.dwRowID == static_cast<uint32_t>(value)) return r.lValues[index + 1];
    return 0;
  }
};

LevelTable& levelTable();
