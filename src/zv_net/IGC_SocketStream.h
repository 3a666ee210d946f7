// A connected TCP stream as the packet layer sees it.
#pragma once
#include <netinet/in.h>
#include <sys/time.h>

class IGC_SocketStream {
 public:
  // Owners delete streams through this interface.
  virtual ~IGC_SocketStream() {}
  // Results: 1 success, 0 time-out, -1 error.
  virtual int SetTimeout(const timeval* timeout) = 0;
  virtual int CheckCanSend(const timeval* timeout) = 0;
  virtual int Send(const char* data, int size) = 0;
  virtual int CheckCanRecv(const timeval* timeout) = 0;
  virtual int Recv(char* buffer, int* size) = 0;
  virtual bool IsAlive() = 0;
  virtual int GetRemoteAddress(in_addr* address, unsigned short* port) = 0;
  virtual int SetUserData(void* data) = 0;
  virtual void* GetUserData() = 0;
  virtual int GetLastError() = 0;
  virtual int CloseSocket() = 0;
};
