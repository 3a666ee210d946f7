// Bounded reader/writer over a caller's buffer; the position is the body length.
#pragma once
#include <cstdint>

class CDataArchive {
 public:
  // A null buffer or a size of 0 or less makes every write and read fail.
  CDataArchive(void* buffer, int size);
  virtual ~CDataArchive() {}

  // 1 when length > 0, source is not null and the bytes fit; otherwise 0 and nothing changes.
  virtual int Write(const void* source, int length);
  virtual int Read(void* destination, int length);
  virtual uint8_t* GetBuffer();
  // The old position, or -1 (no change) when the new one would leave 0..size.
  virtual int Seek(int delta);
  virtual int SeekTo(int position);
  virtual int GetBufferOffset();
  virtual int GetLeftBufferLen();

 private:
  int m_position = 0;
  uint8_t* m_buffer = nullptr;
  int m_size = 0;
};
