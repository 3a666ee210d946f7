/*
 * Copies bytes into and out of memory that the caller owns and must keep alive. Write and Read
 * advance one shared position, so reading back what was written needs a seek first. The position
 * stays within 0..size, which keeps the room left from going negative.
 */
#include "zv_net/CDataArchive.h"

#include <cstring>

CDataArchive::CDataArchive(void* buffer, int size) {
  if (buffer && size > 0) {
    m_buffer = static_cast<uint8_t*>(buffer);
    m_size = size;
  }
}

// The checks compare against what is left, so a huge length cannot wrap around.
int CDataArchive::Write(const void* source, int length) {
  if (!m_buffer || !source || length <= 0 || length > m_size - m_position) return 0;
  std::memcpy(m_buffer + m_position, source, static_cast<size_t>(length));
  m_position += length;
  return 1;
}

int CDataArchive::Read(void* destination, int length) {
  if (!m_buffer || !destination || length <= 0 || length > m_size - m_position) return 0;
  std::memcpy(destination, m_buffer + m_position, static_cast<size_t>(length));
  m_position += length;
  return 1;
}

// Points at the current position, not at the start of the buffer.
uint8_t* CDataArchive::GetBuffer() { return m_buffer ? m_buffer + m_position : nullptr; }

int CDataArchive::Seek(int delta) {
  // Summed in 64 bits, as position + delta could overflow an int.
  const long long target = static_cast<long long>(m_position) + delta;
  if (target < 0 || target > m_size) return -1;
  const int old = m_position;
  m_position = static_cast<int>(target);
  return old;
}

int CDataArchive::SeekTo(int position) {
  if (position < 0 || position > m_size) return -1;
  const int old = m_position;
  m_position = position;
  return old;
}

int CDataArchive::GetBufferOffset() { return m_position; }
int CDataArchive::GetLeftBufferLen() { return m_size - m_position; }
