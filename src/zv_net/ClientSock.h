// One framed, enciphered TCP connection to a server of the operator.
#pragma once
#include <cstdint>
#include <memory>

#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "zv_net/IGC_SocketStream.h"
#include "zv_net/NetDefine.h"

class ClientSock : public BaseObject {
 public:
  ClientSock();
  ~ClientSock() override;

  // Closes an open stream first, then connects; the cipher starts afresh.
  bool connectServer(const char* host, uint16_t port);
  bool isConectServer() const { return m_stream != nullptr; }
  bool isOpen() const { return m_stream != nullptr; }
  void closeSocket();
  // Frames, enciphers and sends one packet. A body above 8176 bytes or a closed connection sends
  // nothing; a packet that cannot go out whole closes the connection and posts
  // "MSG_UI_ANS_NETWORKSHUT".
  void sendData(uint16_t main, uint16_t sub, const void* body, uint32_t size);
  void sendData(uint16_t main, uint16_t sub) { sendData(main, sub, nullptr, 0); }
  // Per-frame poll: fires event 0 for every read of up to 4096 bytes that is ready now. When it
  // stops with no stream (a read failed, the peer closed, or a handler closed the connection
  // during an event) it closes and posts "MSG_UI_ANS_NETWORKSHUT".
  void update();

  // Deciphers one whole received packet in place; returns its size, or 0 when it must be
  // rejected. The buffer must have 3 bytes of room beyond `size`.
  unsigned short crevasseBuffer(unsigned char* packet, unsigned short size);
  // Enciphers a framed packet of `size` bytes in place; returns the bytes to send (0 when the
  // capacity cannot hold the padding and, on a first packet, the key).
  unsigned short encryptBuffer(unsigned char* packet, unsigned short size, unsigned short capacity);

  static unsigned char MapSendByte(unsigned char b, unsigned char roll);
  static unsigned char MapRecvByte(unsigned char b, unsigned char roll);
  static unsigned short SeedRandMap(unsigned short w);

  // Resets the rolls (after a connect).
  void reset();

  uint32_t sendPacketCount() const { return m_dwSendPacketCount; }
  uint32_t recvKey() const { return m_dwRecvXorKey; }
  uint32_t sendKey() const { return m_dwSendXorKey; }
  IGC_SocketStream* stream() const { return m_stream; }
  // True while update() hands a read to event 0; a close then is reported by update itself.
  bool isPolling() const { return m_firing; }
  // Takes an already connected stream (tests, and the fuzz target); the cipher starts afresh.
  void attachStream(IGC_SocketStream* stream);

 private:
  // One read into the event record and event 0; false when the read failed.
  bool readAndFire();

  IGC_SocketStream* m_stream = nullptr;
  uint8_t m_cbSendRound = 0;
  uint8_t m_cbRecvRound = 0;
  uint32_t m_dwSendXorKey = 0;
  uint32_t m_dwRecvXorKey = 0;
  uint32_t m_dwSendPacketCount = 0;
  // The record of event 0, zeroed once: past the bytes of a read it must read as zero, and only
  // the first m_recvDirty bytes can hold anything else.
  std::unique_ptr<SocketDataArg> m_recvArg;
  uint32_t m_recvDirty = 0;
  bool m_firing = false;
};
