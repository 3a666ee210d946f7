#include <memory>

#include "platform/engine/Http.h"

namespace zge {

namespace {
std::unique_ptr<HttpClient>& current() {
  static std::unique_ptr<HttpClient> c;
  return c;
}
}  // namespace

// Until the libcurl client lands, requests are kept and never answered.
HttpClient* HttpClient::getInstance() {
  if (!current()) current() = std::make_unique<RecordingHttpClient>();
  return current().get();
}

void HttpClient::install(std::unique_ptr<HttpClient> client) { current() = std::move(client); }

}  // namespace zge
