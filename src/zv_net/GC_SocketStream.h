// Blocking TCP stream over POSIX sockets, with readiness waits and time-outs.
#pragma once
#include "zv_net/IGC_SocketStream.h"

class GC_SocketStream : public IGC_SocketStream {
 public:
  GC_SocketStream(int socket, const sockaddr_in& remote);
  ~GC_SocketStream() override;

  int SetTimeout(const timeval* timeout) override;
  int CheckCanSend(const timeval* timeout) override;
  // Sends every byte, looping over partial writes, within the stored time-out as a whole.
  // 1: all sent; 0: time-out (some bytes may be out); -1: error, or data null, the socket closed
  // or size above 65500.
  int Send(const char* data, int size) override;
  int CheckCanRecv(const timeval* timeout) override;
  // One read of at most *size bytes into buffer; *size becomes the count read.
  int Recv(char* buffer, int* size) override;
  bool IsAlive() override;
  int GetRemoteAddress(in_addr* address, unsigned short* port) override;
  int SetUserData(void* data) override;
  void* GetUserData() override;
  int GetLastError() override;
  int CloseSocket() override;

  int socket() const { return m_socket; }

 private:
  int waitFor(short events, const timeval* timeout);

  int m_socket;
  timeval m_timeout;
  sockaddr_in m_remote;
  void* m_userData = nullptr;
  int m_lastError = 0;
};

// Sets SO_LINGER {on, 0} so that closing resets the connection, then closes it.
int abortSocket(int socket);
