// A loopback HTTP/1.1 server standing in for the operator's web services (notices, activity
// hints, the SMS notification and every file the client downloads). GET only, one request per
// connection. Texts are set in UTF-8 and served in GB2312, as the real services send them.
//
// Besides serving, it can misbehave on purpose: fail with a status, drop the connection without a
// reply, stall (accept and never answer until stop()), or send a malformed body. A mode set for a
// path wins over the server-wide mode.
//
// Proxy form: the client's local proxy puts the real host in front of the path
// ("/host/a/b.asp"). A first segment registered with addProxyHost() is taken off before the
// path is looked up, and the host is recorded with the request.
//
// All members may be called from any thread; stop() and the destructor join the io thread.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zvstandin {

class WebServer {
 public:
  enum class Mode {
    Normal,
    Fail,       // answers with the failure status (default 500) and a short body
    Drop,       // closes the connection without a byte of reply
    Stall,      // keeps the connection open without answering until stop()
    Malformed,  // 200 with a body that is neither valid GB2312 nor valid JSON
  };

  struct Request {
    std::string target;     // as received, query included
    std::string path;       // without the query and the proxy host
    std::string query;      // without the '?'
    std::string proxyHost;  // the host segment taken off, or empty
  };

  WebServer();
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Listens on 127.0.0.1 (port 0: a free one) and starts the io thread. False when it cannot.
  bool start(uint16_t port = 0);
  // Closes stalled connections and the listener and joins the io thread. Idempotent.
  void stop();
  uint16_t port() const;
  bool running() const;
  // "http://127.0.0.1:<port>"
  std::string baseUrl() const;

  // The reply for a path (no query): a UTF-8 text served in GB2312, or bytes served unchanged.
  void setText(const std::string& path, const std::string& utf8);
  void setBytes(const std::string& path, const std::string& bytes, const std::string& contentType);
  void removeReply(const std::string& path);
  // Server-wide mode, and a per-path mode that overrides it.
  void setMode(Mode mode);
  void setPathMode(const std::string& path, Mode mode);
  void clearPathModes();
  void setFailStatus(int status);
  void addProxyHost(const std::string& host);

  // Every request read so far, in order.
  std::vector<Request> requests() const;
  size_t requestCount(const std::string& path) const;
  void clearRequests();

  // UTF-8 to GB2312 (iconv); characters GB2312 lacks become '?'.
  static std::string toGb2312(const std::string& utf8);

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zvstandin
