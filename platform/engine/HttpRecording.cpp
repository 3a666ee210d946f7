/*
 * Answers held requests by hand: respond() and fail() build a response, and answer() matches it to
 * a pending request and posts the callback to the HTTP queue, so it does not run inside the call.
 */
#include "platform/engine/Director.h"
#include "platform/engine/Http.h"

namespace zge {

std::vector<std::string> RecordingHttpClient::urls() const {
  std::vector<std::string> out;
  for (auto& r : m_pending) out.push_back(r.url);
  return out;
}

namespace {
// Takes the first pending request whose URL contains the text, so repeated calls answer equal URLs
// in list order. Without a match it returns false and posts nothing.
bool answer(std::vector<HttpRequest>& pending, const std::string& urlContains, HttpResponse resp) {
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    if (it->url.find(urlContains) == std::string::npos) continue;
    HttpRequest req = std::move(*it);
    pending.erase(it);
    resp.url = req.url;
    resp.tag = req.tag;
    auto cb = std::move(req.callback);
    Director::getInstance()->httpQueue().post([cb, resp] {
      if (cb) cb(resp);
    });
    return true;
  }
  return false;
}
}  // namespace

bool RecordingHttpClient::respond(const std::string& urlContains, long status, const std::string& body) {
  HttpResponse r;
  r.status = status;
  r.succeed = status >= 200 && status < 300;
  r.body = body;
  return answer(m_pending, urlContains, r);
}

bool RecordingHttpClient::fail(const std::string& urlContains, const std::string& error) {
  HttpResponse r;
  r.error = error;
  return answer(m_pending, urlContains, r);
}

}  // namespace zge
