// The libcurl client. One worker thread drives a multi handle, so a stalled server holds up only
// its own transfer; finished transfers are handed to the engine thread through the HTTP queue.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

#include "platform/engine/Director.h"
#include "platform/engine/Http.h"
#include "platform/engine/Log.h"

namespace zge {

namespace {

// The flag lets libcurl's global setup run once, before the first handle is made, however many
// workers are built.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One request on its way through the worker. curl keeps raw pointers to this object and to its
// error buffer, so it must stay at one address until its easy handle is cleaned up; the queues
// therefore move unique_ptrs, not the object.
struct Transfer {
  HttpRequest request;
  long timeoutMs = 30000;
  size_t maxBody = 0;
  std::string body;
  bool tooBig = false;
  CURL* easy = nullptr;
  char error[CURL_ERROR_SIZE] = {};
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // Compares by subtraction so that the sum cannot overflow. With maxBody 100 and 80 bytes held, a
  // chunk of 20 passes (80 > 80 is false) and a chunk of 21 is refused (80 > 79).
  if (n > t->maxBody || t->body.size() > t->maxBody - n) {
    t->tooBig = true;
    return 0;  // aborts the transfer
  }
  t->body.append(data, n);
  return n;
}

}  // namespace

// The mutex guards incoming and stopping, which both threads touch. The multi handle belongs to
// the worker thread while it runs; other threads may only wake it.
struct CurlHttpClient::Worker {
  std::mutex mutex;
  std::deque<std::unique_ptr<Transfer>> incoming;
  bool stopping = false;
  std::atomic<int> inFlight{0};
  CURLM* multi = nullptr;
  std::thread thread;

  Worker() {
    globalInit();
    multi = curl_multi_init();
    // Started last, because run() uses the multi handle at once.
    thread = std::thread([this] { run(); });
  }

  // Wakes the poll so the thread sees the flag without waiting it out, and joins before the multi
  // handle goes away. Requests still unfinished then get no callback.
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    curl_multi_wakeup(multi);
    if (thread.joinable()) thread.join();
    curl_multi_cleanup(multi);
  }

  void post(std::unique_ptr<Transfer> t) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      incoming.push_back(std::move(t));
    }
    curl_multi_wakeup(multi);
  }

  // On false, t->easy may still be set (the handle was made but could not be added), and the
  // caller must clean it up.
  bool start(Transfer* t) {
    CURL* e = curl_easy_init();
    if (!e) return false;
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    // Keeps curl from using signals for timeouts, which do not suit a process with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t->timeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t->timeoutMs);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    // Only web addresses: a server's redirect or a bad URL must not reach files or other schemes.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // The app talks to its services directly (or through the local proxy it is told about), never
    // through a proxy picked up from the environment.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    return curl_multi_add_handle(multi, e) == CURLM_OK;
  }

  // Runs on the worker thread and only queues the callback. It reads the status from t->easy, so
  // it must come before that handle's cleanup.
  void finish(Transfer* t, CURLcode code) {
    HttpResponse r;
    r.url = t->request.url;
    r.tag = t->request.tag;
    if (t->easy) curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (code == CURLE_OK) {
      // A completed exchange can still fail: a 404 arrives as CURLE_OK, keeps its body and gets
      // the error "HTTP status 404".
      r.succeed = r.status >= 200 && r.status < 300;
      r.body = std::move(t->body);
      if (!r.succeed) r.error = "HTTP status " + std::to_string(r.status);
    } else if (t->tooBig) {
      r.error = "reply larger than the limit";
    } else {
      // The buffer holds curl's detailed message or the one run() wrote; when it is empty, the
      // general text for the code is used.
      r.error = t->error[0] ? t->error : curl_easy_strerror(code);
    }
    // Moved, never copied: a copy here would retain and release what the callback holds on this
    // thread, racing the engine thread's reference counts.
    Director::getInstance()->httpQueue().post(
        [cb = std::move(t->request.callback), r = std::move(r)] {
          if (cb) cb(r);
        });
    // Lowered after the post, so a count of zero means that the finished results are already
    // queued, though perhaps not yet delivered.
    inFlight.fetch_sub(1);
  }

  void run() {
    std::list<std::unique_ptr<Transfer>> active;
    for (;;) {
      std::deque<std::unique_ptr<Transfer>> fresh;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) break;
        // Takes the whole queue in one step, so send() never waits on the lock while curl works.
        fresh.swap(incoming);
      }
      for (auto& t : fresh) {
        Transfer* raw = t.get();
        if (!start(raw)) {
          std::snprintf(raw->error, sizeof raw->error, "%s", "cannot start the transfer");
          finish(raw, CURLE_FAILED_INIT);
          if (raw->easy) curl_easy_cleanup(raw->easy);
          continue;
        }
        active.push_back(std::move(t));
      }
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
        // Copied before the handle is removed, since libcurl's message does not survive the
        // removal.
        CURLcode code = m->data.result;
        curl_multi_remove_handle(multi, m->easy_handle);
        if (!t) {
          curl_easy_cleanup(m->easy_handle);
          continue;
        }
        finish(t, code);
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
        // Destroys the transfer, so t must not be used after this.
        active.remove_if([t](const std::unique_ptr<Transfer>& p) { return p.get() == t; });
      }
      // Sleeps until a socket is ready, a wakeup comes or a second passes. A wakeup sent just
      // before the call still ends it at once, so a post made since the swap is not left waiting.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& t : active) {
      curl_multi_remove_handle(multi, t->easy);
      curl_easy_cleanup(t->easy);
    }
  }
};

CurlHttpClient::CurlHttpClient() : m_worker(std::make_unique<Worker>()) {}

CurlHttpClient::~CurlHttpClient() = default;

int CurlHttpClient::inFlight() const { return m_worker->inFlight.load(); }

void CurlHttpClient::send(HttpRequest request) {
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  double s = m_timeout > 0 ? m_timeout : 30;
  // Seconds to milliseconds, capped at one hour: 2.5 gives 2500. A value such as 0.0005 truncates
  // to 0, which curl reads as no timeout, hence the minimum of 1 below.
  t->timeoutMs = static_cast<long>(std::min(s, 3600.0) * 1000);
  if (t->timeoutMs < 1) t->timeoutMs = 1;
  t->maxBody = m_maxBody;
  // Counted before the post; otherwise a quick worker could finish first and take the count below
  // zero.
  m_worker->inFlight.fetch_add(1);
  m_worker->post(std::move(t));
}

}  // namespace zge
