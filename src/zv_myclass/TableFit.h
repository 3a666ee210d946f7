// The engine's table view keeps a list shorter than its view at the bottom of the view; our
// lists fill from the top, so a short list gets a view as high as its rows, moved up to the top
// of the box the list owns.
#pragma once
#include <algorithm>

#include "platform/engine/ScrollView.h"

inline void fitTableToTop(zge::TableView* table, const zge::Vec2& boxOrigin, const zge::Size& box, float rowsHeight) {
  if (!table) return;
  float h = rowsHeight > 0 ? std::min(box.height, rowsHeight) : box.height;
  table->setViewSize(zge::Size(box.width, h));
  table->setPosition(boxOrigin.x, boxOrigin.y + box.height - h);
  table->reloadData();
}
