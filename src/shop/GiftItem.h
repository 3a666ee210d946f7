// One icon of the shop's gift panel: coupons, gold, an extra count, a level or give gold.
#pragma once
#include <cstdint>

#include "platform/engine/Node.h"

struct GiftData {
  int32_t value = 0;
  int32_t kind = 0;  // 1 coupons, 2 gold, 3 extra count, 4 level, 5 give gold
};

class GiftItem : public zge::Node {
 public:
  static GiftItem* create(const GiftData& data);
  bool initWithData(const GiftData& data);
  const char* kind() const override { return "GiftItem"; }
  const GiftData& data() const { return m_data; }

 private:
  GiftData m_data;
};
