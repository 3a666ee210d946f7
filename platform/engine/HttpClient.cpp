/*
 * Holds the one HTTP client in use: getInstance() builds a curl client if none is set, existing()
 * may return null, and install() destroys the previous client.
 */
#include <memory>

#include "platform/engine/Http.h"

namespace zge {

namespace {
std::unique_ptr<HttpClient>& current() {
  static std::unique_ptr<HttpClient> c;
  return c;
}
}  // namespace

HttpClient* HttpClient::getInstance() {
  if (!current()) current() = std::make_unique<CurlHttpClient>();
  return current().get();
}

HttpClient* HttpClient::existing() { return current().get(); }

void HttpClient::install(std::unique_ptr<HttpClient> client) { current() = std::move(client); }

}  // namespace zge
