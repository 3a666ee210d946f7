// Opens blocking TCP connections, directly or through the local HTTP CONNECT proxy.
#pragma once
#include <netinet/in.h>

#include "zv_net/IGC_SocketStream.h"

// The local proxy port set from the Java part; 0 connects directly. Defined with the connector.
extern int iSocketPort;

class GC_SocketConnector {
 public:
  GC_SocketConnector();
  // A connected stream (owned by the caller), or null with the socket closed.
  IGC_SocketStream* Connect(const char* host, int port);
  // The proxy path: asks the proxy on 127.0.0.1:iSocketPort for a tunnel to host:port.
  IGC_SocketStream* tcpConnect(int socket, const char* host, int port);
  // Sends all bytes; the size, or the result of a send that returned 0 or less.
  static int tcpSend(int socket, const char* data, int size);

  // Connect and proxy time-out in milliseconds: the setting "ZV_CONNECT_TIMEOUT_MS", 15000 when
  // unset or not positive.
  static int timeoutMillis();
  // A host name or IPv4 literal of letters, digits, '.' and '-' (1 to 253 characters), and a
  // port from 1 to 65535.
  static bool isAcceptableTarget(const char* host, int port);

 private:
  sockaddr_in m_local;
};

extern const char* const kConnectTimeoutKey;  // "ZV_CONNECT_TIMEOUT_MS"
