// The engine's HTTP client: GET requests whose replies are delivered on the engine thread
// (at the start of a frame, with the other queued calls).
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zge {

struct HttpResponse {
  bool succeed = false;  // transfer finished with a 2xx status
  long status = 0;       // HTTP status, 0 when no reply came
  std::string body;
  std::string url;
  std::string tag;
  std::string error;  // why it failed, when it did
};

using HttpCallback = std::function<void(const HttpResponse&)>;

struct HttpRequest {
  std::string url;
  std::string tag;
  HttpCallback callback;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // The client in use; the real one unless a test installed another.
  static HttpClient* getInstance();
  // The client in use, or null while nothing has asked for one (none is made).
  static HttpClient* existing();
  static void install(std::unique_ptr<HttpClient> client);
  virtual void send(HttpRequest request) = 0;
  void get(const std::string& url, const std::string& tag, HttpCallback callback) {
    send(HttpRequest{url, tag, std::move(callback)});
  }
  void setTimeoutSeconds(double s) { m_timeout = s; }
  double getTimeoutSeconds() const { return m_timeout; }

 protected:
  double m_timeout = 30;
};

// Keeps every request until a test answers it (delivered on the engine thread like real replies).
class RecordingHttpClient : public HttpClient {
 public:
  void send(HttpRequest request) override { m_pending.push_back(std::move(request)); }
  std::vector<HttpRequest>& pending() { return m_pending; }
  std::vector<std::string> urls() const;
  // Answers the oldest request whose URL contains the text; false when none matches.
  bool respond(const std::string& urlContains, long status, const std::string& body);
  bool fail(const std::string& urlContains, const std::string& error);

 private:
  std::vector<HttpRequest> m_pending;
};

// The real client: libcurl transfers on one worker thread (several at once), http and https
// only, each reply posted to the director's HTTP queue so it arrives on the engine thread at the
// start of the next frame. A reply longer than the body limit fails. The destructor stops the
// worker; transfers still running then are dropped without a reply.
class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;
  void send(HttpRequest request) override;
  void setMaxBodyBytes(size_t n) { m_maxBody = n; }
  size_t getMaxBodyBytes() const { return m_maxBody; }
  // Requests sent whose reply has not been posted yet.
  int inFlight() const;

  struct Worker;

 private:
  size_t m_maxBody = 8u << 20;
  std::unique_ptr<Worker> m_worker;
};

}  // namespace zge
