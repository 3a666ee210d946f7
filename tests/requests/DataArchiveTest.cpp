/*
 * Checks that CDataArchive, a cursor over a buffer the caller owns, moves only when a whole read,
 * write or seek fits. Write and Read answer 1 or 0; Seek and SeekTo answer the position before the
 * move, or -1.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "zv_net/CDataArchive.h"

TEST(DataArchive, RefusesAWriteOneByteTooLongAndKeepsItsPosition) {
  uint8_t buffer[2048];
  static uint8_t big[2049];
  CDataArchive a(buffer, sizeof buffer);
  EXPECT_EQ(a.Write(big, 2049), 0);
  EXPECT_EQ(a.GetBufferOffset(), 0);
  EXPECT_EQ(a.Write(big, 2048), 1);
  EXPECT_EQ(a.GetBufferOffset(), 2048);
  EXPECT_EQ(a.GetLeftBufferLen(), 0);
  EXPECT_EQ(a.Write(big, 1), 0);
}

TEST(DataArchive, BoundsDoNotWrapForHugeLengthsOrDeltas) {
  uint8_t buffer[16] = {};
  uint8_t src[16] = {1, 2, 3, 4};
  CDataArchive a(buffer, sizeof buffer);
  ASSERT_EQ(a.Write(src, 4), 1);
  // Adding INT_MAX to the position of 4 would overflow an int, so the length has to be compared
  // with the room left.
  EXPECT_EQ(a.Write(src, INT_MAX), 0);
  EXPECT_EQ(a.Read(src, INT_MAX), 0);
  EXPECT_EQ(a.Seek(INT_MAX), -1);
  EXPECT_EQ(a.Seek(INT_MIN), -1);
  EXPECT_EQ(a.GetBufferOffset(), 4);
}

TEST(DataArchive, RejectsBadArguments) {
  uint8_t buffer[8];
  uint8_t src[8] = {};
  struct Case {
    void* buf;
    int size;
    const void* source;
    int length;
  } cases[] = {{buffer, 8, src, 0}, {buffer, 8, src, -1}, {buffer, 8, nullptr, 4}, {nullptr, 8, src, 4},
               {buffer, 0, src, 1}, {buffer, -5, src, 1}};
  for (const Case& c : cases) {
    CDataArchive a(c.buf, c.size);
    EXPECT_EQ(a.Write(c.source, c.length), 0);
    EXPECT_EQ(a.GetBufferOffset(), 0);
  }
  // A null buffer counts as having no room, whatever size is given.
  CDataArchive none(nullptr, 8);
  EXPECT_EQ(none.GetLeftBufferLen(), 0);
  EXPECT_EQ(none.GetBuffer(), nullptr);
}

TEST(DataArchive, SeekReadAndBufferFollowThePosition) {
  uint8_t buffer[8] = {};
  const uint8_t src[4] = {9, 8, 7, 6};
  CDataArchive a(buffer, sizeof buffer);
  ASSERT_EQ(a.Write(src, 4), 1);
  EXPECT_EQ(a.GetBuffer(), buffer + 4);
  EXPECT_EQ(a.SeekTo(0), 4);
  uint8_t out[4] = {};
  ASSERT_EQ(a.Read(out, 4), 1);
  EXPECT_EQ(std::memcmp(out, src, 4), 0);
  EXPECT_EQ(a.Seek(-2), 4);
  EXPECT_EQ(a.GetBufferOffset(), 2);
  // 2 - 3 lies before the start; the position stays at 2, as the next answer shows.
  EXPECT_EQ(a.Seek(-3), -1);
  // The end itself is a valid position, though nothing can be read there.
  EXPECT_EQ(a.SeekTo(8), 2);
  EXPECT_EQ(a.SeekTo(9), -1);
  EXPECT_EQ(a.Read(out, 1), 0);
}
