// Reader of the optional fields (tagDataDescribe + data) behind a fixed reply record.
#pragma once
#include <cstdint>
#include <cstring>

#include "zv_net/NetDefine.h"

class CRecvPacketHelper {
 public:
  CRecvPacketHelper(const void* buffer, uint16_t size)
      : m_position(0), m_size(buffer ? size : 0), m_buffer(static_cast<const uint8_t*>(buffer)) {}

  // The next field's data (null for size 0). At the end, or when a field does not fit in what
  // remains, the describe becomes {0, 0}, which ends the caller's loop.
  const void* GetData(tagDataDescribe& describe) {
    describe = tagDataDescribe{0, 0};
    if (m_size - m_position < static_cast<int>(sizeof(tagDataDescribe))) return nullptr;
    tagDataDescribe d;
    std::memcpy(&d, m_buffer + m_position, sizeof(d));
    const int after = m_position + static_cast<int>(sizeof(d));
    if (m_size - after < d.wDataSize) return nullptr;
    describe = d;
    m_position = static_cast<uint16_t>(after + d.wDataSize);
    return d.wDataSize ? m_buffer + after : nullptr;
  }

 private:
  uint16_t m_position;
  uint16_t m_size;
  const uint8_t* m_buffer;
};

// Calls fn(describe, data, size) for each optional field up to the end marker (type 0); fields
// with no data are skipped.
template <typename Fn>
void forEachDataField(const void* buffer, uint16_t size, Fn fn) {
  CRecvPacketHelper helper(buffer, size);
  tagDataDescribe desc{};
  while (true) {
    const uint8_t* data = static_cast<const uint8_t*>(helper.GetData(desc));
    if (desc.wDataDescribe == 0) break;
    if (!data) continue;
    fn(desc.wDataDescribe, data, desc.wDataSize);
  }
}

