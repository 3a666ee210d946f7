/*
 * Runs a small HTTP/1.1 server on the loopback address that answers GET requests from a table of
 * handlers and can be told to fail in chosen ways. One background thread runs the asio loop: it
 * accepts a connection, reads the head, records the parsed request, picks the failure mode and
 * route, then writes one reply and closes. Other threads change routes, modes and the request log
 * through the public methods, so that state sits behind one mutex, which is not recursive. Replies
 * are written as UTF-8 and converted to GB2312 when built, and a mode may spoil them just before
 * sending.
 */
#include "tools/standin/WebServer.h"

#include <iconv.h>
#include <json/json.h>

#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <istream>
#include <thread>

#include "tools/standin/WebRoutes.h"
#include "tools/standin/web/LobbyRoutes.h"

namespace zvstandin {

namespace {

using Reply = WebServer::Reply;

struct PathMode {
  WebServer::Mode mode;
  int left;  // requests it still applies to; below 0: all
};

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Length of the UTF-8 sequence that starts with b (1 for a stray byte).
size_t utf8Length(unsigned char b) {
  if (b >= 0xF0 && b < 0xF8) return 4;
  if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
  if (b >= 0xC0) return 2;
  return 1;
}

// Returns -1 for a character that is no hex digit, which percentDecode takes as a broken escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX decoded; a broken escape stays as it is.
std::string percentDecode(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // An escape needs two characters after the '%', so "%4" at the end is copied as it stands,
    // while "%41" becomes "A". A '+' is not turned into a space.
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::string encodeJson(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  b["emitUTF8"] = true;
  return WebServer::toGb2312(Json::writeString(b, v));
}

// True for an optional minus and digits. The limit of 18 characters keeps the value within 64
// bits, so std::stoll in numbersNotText cannot overflow. A lone "-" fails at the digit check.
bool isDecimalText(const std::string& s) {
  size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
  if (i == s.size() || s.size() > 18) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Copies the value, turning strings such as "120" into the number 120 at every depth. Keys and
// other values stay as they are, and leading zeros are lost: "007" becomes 7.
Json::Value numbersNotText(const Json::Value& v) {
  if (v.isString() && isDecimalText(v.asString())) return Json::Value(static_cast<Json::Int64>(std::stoll(v.asString())));
  if (v.isObject()) {
    Json::Value out(Json::objectValue);
    for (const std::string& k : v.getMemberNames()) out[k] = numbersNotText(v[k]);
    return out;
  }
  if (v.isArray()) {
    Json::Value out(Json::arrayValue);
    for (const Json::Value& e : v) out.append(numbersNotText(e));
    return out;
  }
  return v;
}

// The switches that run the route and spoil its reply.
void spoil(Reply& r, WebServer::Mode m) {
  switch (m) {
    case WebServer::Mode::WrongShape:
      r.body = "[" + r.body + "]";
      return;
    case WebServer::Mode::NumbersNotText:
      // Works from the kept JSON value, not the encoded body, so replies made as text or bytes
      // pass unchanged.
      if (r.json) r.body = encodeJson(numbersNotText(*r.json));
      return;
    case WebServer::Mode::NotGb2312: {
      // The byte lands just inside the first quoted string, so {"a":1} gets it before the a. A
      // body without quotes gets it at the front.
      size_t q = r.body.find('"');
      r.body.insert(q == std::string::npos ? 0 : q + 1, 1, '\xff');
      return;
    }
    default:
      return;
  }
}

}  // namespace

// The first parameter of that name wins. A missing one and an empty one both give an empty string;
// hasParam tells them apart.
std::string WebServer::Request::param(const std::string& name) const {
  for (auto& p : params)
    if (p.first == name) return p.second;
  return {};
}

bool WebServer::Request::hasParam(const std::string& name) const {
  for (auto& p : params)
    if (p.first == name) return true;
  return false;
}

WebServer::Reply WebServer::Reply::ofText(const std::string& utf8) {
  Reply r;
  r.body = toGb2312(utf8);
  return r;
}

// Keeps the value beside the encoded body so that spoil can encode it again in another form.
WebServer::Reply WebServer::Reply::ofJson(const Json::Value& value) {
  Reply r;
  r.json = std::make_shared<const Json::Value>(value);
  r.body = encodeJson(value);
  return r;
}

struct WebServer::Impl {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor{io};
  std::thread thread;
  std::atomic<uint16_t> port{0};
  std::atomic<bool> running{false};

  // Guards the fields below it. The acceptor and the sessions' sockets are instead left to the io
  // thread while it runs, and port and running are atomic so they can be read without the lock.
  mutable std::mutex mutex;
  std::map<std::string, Handler> routes;
  std::map<std::string, PathMode> pathModes;
  std::vector<std::string> proxyHosts;
  std::vector<Request> requests;
  Mode mode = Mode::Normal;
  int failStatus = 500;
  WebRules rules;
  // Stalled connections stay open until stop().
  std::vector<std::shared_ptr<asio::ip::tcp::socket>> stalled;

  // The switch for a request of the path; a counted one is used up.
  Mode modeFor(const std::string& path) {
    // The caller must hold the mutex. A path's own mode replaces the server-wide one, so a path
    // set to Normal still works while the rest of the server fails.
    auto pm = pathModes.find(path);
    if (pm == pathModes.end()) return mode;
    Mode m = pm->second.mode;
    // With left at 2, the first request lowers it to 1 and the second to 0, which erases the
    // entry; the third gets the server-wide mode. A negative count is not touched. The mode is
    // copied first because erase destroys the entry.
    if (pm->second.left > 0 && --pm->second.left == 0) pathModes.erase(pm);
    return m;
  }

  // One connection and its single request. Only the pending asio handlers own a session, each
  // through a shared pointer, so it goes away when the last of them is done.
  struct Session : std::enable_shared_from_this<Session> {
    Impl* owner;
    asio::ip::tcp::socket socket;
    // The size caps the request head: when 16384 bytes hold no blank line, the read ends with
    // not_found and the client gets a 400.
    asio::streambuf buffer{16384};
    std::string out;
    Session(Impl* o, asio::ip::tcp::socket s) : owner(o), socket(std::move(s)) {}

    // Kept apart from the constructor because shared_from_this works only once a shared_ptr owns
    // the object.
    void start() {
      auto self = shared_from_this();
      asio::async_read_until(socket, buffer, "\r\n\r\n", [self](std::error_code ec, size_t) {
        if (ec) {
          // Too long a head, or the client went away.
          if (ec == asio::error::not_found) self->answer(400, "bad request", "text/plain");
          return;
        }
        self->handle();
      });
    }

    void handle() {
      std::istream in(&buffer);
      std::string method, target, version;
      in >> method >> target >> version;
      // Just the request line is read; headers are ignored. Other methods are refused before the
      // request is logged, and do not use up a counted path mode.
      if (method != "GET") {
        answer(method.empty() ? 400 : 405, "GET only", "text/plain");
        return;
      }
      // parse takes the mutex itself, so it must run before the lock below.
      Request req = owner->parse(target);
      Mode m;
      Handler route;
      int failStatus;
      {
        std::lock_guard<std::mutex> lock(owner->mutex);
        // Logged before any reply, so a client that has its answer will find the request in the
        // log, and dropped or stalled ones are there too.
        owner->requests.push_back(req);
        m = owner->modeFor(req.path);
        auto it = owner->routes.find(req.path);
        // The handler is copied so that it can run without the lock. It may then call setHandler
        // without a deadlock, and replacing the route does not destroy a handler in use.
        if (it != owner->routes.end()) route = it->second;
        failStatus = owner->failStatus;
      }
      // These modes end the request before the route runs, so its handler has no effect on stored
      // data, and they also apply to paths without a route. The remaining modes need a real reply
      // and are applied by spoil.
      switch (m) {
        case Mode::Drop: {
          std::error_code ignored;
          socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
          socket.close(ignored);
          return;
        }
        case Mode::Stall: {
          std::lock_guard<std::mutex> lock(owner->mutex);
          // Moving the socket out keeps the connection open after this session ends, so the client
          // waits without an answer.
          owner->stalled.push_back(std::make_shared<asio::ip::tcp::socket>(std::move(socket)));
          return;
        }
        case Mode::Fail:
          answer(failStatus, "service failed", "text/plain");
          return;
        case Mode::Malformed:
          // Half a JSON object and a byte pair that is no GB2312 character.
          answer(200, std::string("{\"task1\":{\"name\":\"") + "\xff\xfe", "text/html; charset=gb2312");
          return;
        default:
          break;
      }
      if (!route) {
        answer(404, "not found", "text/plain");
        return;
      }
      Reply reply;
      // An exception that left this handler would come out of io.run() and end the process, so a
      // failing route becomes a 500.
      try {
        reply = route(req);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "standin web: %s failed: %s\n", req.path.c_str(), e.what());
        answer(500, "service failed", "text/plain");
        return;
      }
      spoil(reply, m);
      answer(reply.status, reply.body, reply.contentType);
    }

    void answer(int status, const std::string& body, const std::string& type) {
      // The text is held in a member because asio::buffer only points at it and the write finishes
      // after this method returns. Content-Length counts the encoded bytes, after any spoiling.
      out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\nContent-Type: " + type +
            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      auto self = shared_from_this();
      asio::async_write(socket, asio::buffer(out), [self](std::error_code, size_t) {
        std::error_code ignored;
        self->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        self->socket.close(ignored);
      });
    }
  };

  // Splits a target into path, query and parameters. For "/h/a.asp?x=1&y" with "h" a proxy host,
  // proxyHost is "h", path "/a.asp", x is "1" and y is empty. The target itself is kept as
  // received.
  Request parse(const std::string& target) {
    Request r;
    r.target = target;
    std::string path = target;
    size_t q = path.find('?');
    if (q != std::string::npos) {
      r.query = path.substr(q + 1);
      path.erase(q);
    }
    size_t at = 0;
    while (at <= r.query.size() && !r.query.empty()) {
      size_t amp = r.query.find('&', at);
      std::string pair = r.query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
      if (!pair.empty()) {
        size_t eq = pair.find('=');
        // Decoding comes after the split, so an escaped "%26" or "%3D" stays part of its name or
        // value.
        r.params.emplace_back(percentDecode(pair.substr(0, eq)),
                              eq == std::string::npos ? std::string() : percentDecode(pair.substr(eq + 1)));
      }
      if (amp == std::string::npos) break;
      at = amp + 1;
    }
    if (path.size() > 1 && path[0] == '/') {
      size_t next = path.find('/', 1);
      std::string first = path.substr(1, next == std::string::npos ? std::string::npos : next - 1);
      std::lock_guard<std::mutex> lock(mutex);
      for (auto& h : proxyHosts) {
        // Only the first segment is tested, and it must match exactly. Routes, modes and counts
        // then see the same path whether or not the request came by way of a proxy host.
        if (h == first) {
          r.proxyHost = first;
          path = next == std::string::npos ? "/" : path.substr(next);
          break;
        }
      }
    }
    r.path = path;
    return r;
  }

  void accept() {
    // Each accepted connection arms the next accept; an error ends the chain until start() begins
    // a new one.
    acceptor.async_accept([this](std::error_code ec, asio::ip::tcp::socket s) {
      if (ec) return;  // the listener was closed
      std::make_shared<Session>(this, std::move(s))->start();
      accept();
    });
  }
};

WebServer::WebServer() : m_impl(std::make_unique<Impl>()) {
  // What the services answer when a test sets nothing else.
  setText("/note/plaza.asp", "欢迎来到霜月令，今晚八点比赛场开放。");
  setText("/note/login.asp", "新春活动开启|充值送金币");
  setText("/cmcnotify/notify.asp", "OK");
  webroutes::installFixedRoutes(*this);
  webroutes::installLobbyRoutes(*this);
}

// The thread uses the Impl, so it must be joined before that is destroyed.
WebServer::~WebServer() { stop(); }

// Port 0 lets the system choose a free port, which port() then reports. When already running it
// returns true and ignores the argument.
bool WebServer::start(uint16_t port) {
  if (m_impl->running) return true;
  std::error_code ec;
  asio::ip::tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port);
  m_impl->acceptor.open(ep.protocol(), ec);
  // Allows a quick restart on the same port while old connections are still winding down.
  if (!ec) m_impl->acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) m_impl->acceptor.bind(ep, ec);
  if (!ec) m_impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::error_code ignored;
    // Closes a half-opened acceptor so that a later start() can open it again.
    m_impl->acceptor.close(ignored);
    return false;
  }
  m_impl->port = m_impl->acceptor.local_endpoint().port();
  // stop() leaves the io_context stopped, and run() would then return at once. The accept must
  // also be queued before the thread starts, as run() ends when it has no work.
  m_impl->io.restart();
  m_impl->accept();
  m_impl->running = true;
  m_impl->thread = std::thread([this] { m_impl->io.run(); });
  return true;
}

// Must not be called from a route: routes run on the io thread, which would then be joining
// itself.
void WebServer::stop() {
  if (!m_impl->running) return;
  // Posted so that the sockets are closed on the thread that uses them. The join below then waits
  // until no handler is running.
  asio::post(m_impl->io, [this] {
    std::error_code ignored;
    m_impl->acceptor.close(ignored);
    std::vector<std::shared_ptr<asio::ip::tcp::socket>> stalled;
    {
      std::lock_guard<std::mutex> lock(m_impl->mutex);
      stalled.swap(m_impl->stalled);
    }
    for (auto& s : stalled) s->close(ignored);
    m_impl->io.stop();
  });
  if (m_impl->thread.joinable()) m_impl->thread.join();
  m_impl->running = false;
  m_impl->port = 0;
}

uint16_t WebServer::port() const { return m_impl->port; }
bool WebServer::running() const { return m_impl->running; }
std::string WebServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port()); }

// An empty handler removes the route. A change applies from the next request on; one already being
// answered keeps its copy.
void WebServer::setHandler(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  if (handler)
    m_impl->routes[path] = std::move(handler);
  else
    m_impl->routes.erase(path);
}

void WebServer::setText(const std::string& path, const std::string& utf8) {
  Reply r = Reply::ofText(utf8);
  // The text is encoded once, and each request gets its own copy, so spoiling one reply leaves the
  // stored one intact.
  setHandler(path, [r](const Request&) { return r; });
}

// The bytes are sent without conversion, so the caller supplies them in the encoding that
// contentType names.
void WebServer::setBytes(const std::string& path, const std::string& bytes, const std::string& contentType) {
  Reply r;
  r.body = bytes;
  r.contentType = contentType;
  setHandler(path, [r](const Request&) { return r; });
}

void WebServer::removeReply(const std::string& path) { setHandler(path, nullptr); }

bool WebServer::setAccounts(standin::AccountStore* store, const WebRules& rules) {
  {
    // The lock ends with this block because setHandler takes the same mutex. The rules are stored
    // even when installing the routes fails.
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->rules = rules;
  }
  if (!store) {
    webroutes::removeAccountRoutes(*this);
    return true;
  }
  return webroutes::installAccountRoutes(*this, *store, rules);
}

WebRules WebServer::rules() const {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  return m_impl->rules;
}

void WebServer::setMode(Mode mode) {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->mode = mode;
}

void WebServer::setPathMode(const std::string& path, Mode mode, int times) {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  // Zero removes the path's mode, and any negative count is stored as -1, which applies to all
  // requests. Setting a path again replaces its mode and what was left of its count.
  if (times == 0) {
    m_impl->pathModes.erase(path);
    return;
  }
  m_impl->pathModes[path] = PathMode{mode, times < 0 ? -1 : times};
}

void WebServer::clearPathModes() {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->pathModes.clear();
}

void WebServer::setFailStatus(int status) {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->failStatus = status;
}

void WebServer::addProxyHost(const std::string& host) {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->proxyHosts.push_back(host);
}

// Leaves mode untouched when the name is unknown, so callers must check the result first.
bool WebServer::modeFromName(const std::string& name, Mode& mode) {
  static const std::pair<const char*, Mode> names[] = {
      {"normal", Mode::Normal},   {"error", Mode::Fail},           {"drop", Mode::Drop},
      {"stall", Mode::Stall},     {"malformed", Mode::Malformed},  {"shape", Mode::WrongShape},
      {"numbers", Mode::NumbersNotText}, {"notgb", Mode::NotGb2312},
  };
  for (auto& n : names)
    if (name == n.first) {
      mode = n.second;
      return true;
    }
  return false;
}

// Takes "drop" for the whole server, "/note/login.asp=drop" for one path, or
// "/note/login.asp=drop:2" for its next two requests. Everything is checked before a mode is set,
// so a refused option changes nothing.
bool WebServer::applySwitch(const std::string& option) {
  size_t eq = option.find('=');
  Mode mode;
  if (eq == std::string::npos) {
    if (!modeFromName(option, mode)) return false;
    setMode(mode);
    return true;
  }
  std::string path = option.substr(0, eq);
  std::string rest = option.substr(eq + 1);
  // A '?' is refused because request paths have their query cut off, so such an entry could not
  // match.
  if (path.empty() || path[0] != '/' || path.find('?') != std::string::npos) return false;
  int times = -1;
  size_t colon = rest.find(':');
  if (colon != std::string::npos) {
    std::string count = rest.substr(colon + 1);
    // At most six digits, so std::stoi stays in range. Zero is refused below because setPathMode
    // would take it as a removal.
    if (count.empty() || count.size() > 6 || count.find_first_not_of("0123456789") != std::string::npos) return false;
    times = std::stoi(count);
    if (times == 0) return false;
    rest.erase(colon);
  }
  if (!modeFromName(rest, mode)) return false;
  setPathMode(path, mode, times);
  return true;
}

std::vector<WebServer::Request> WebServer::requests() const {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  return m_impl->requests;
}

// Compares with the path after a proxy host is taken off, without the query.
size_t WebServer::requestCount(const std::string& path) const {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  size_t n = 0;
  for (auto& r : m_impl->requests)
    if (r.path == path) ++n;
  return n;
}

void WebServer::clearRequests() {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->requests.clear();
}

std::string WebServer::toGb2312(const std::string& utf8) {
  iconv_t cd = iconv_open("GB2312", "UTF-8");
  // Without a converter the text goes out as UTF-8.
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  std::string out;
  char buf[1024];
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    if (r == static_cast<size_t>(-1)) {
      // A full buffer is no failure: its bytes are already appended, and in and inLeft have moved
      // on, so the loop carries on from there.
      if (errno == E2BIG) continue;
      // A character GB2312 lacks, or a broken sequence: one '?' for it.
      size_t skip = std::min(inLeft, utf8Length(static_cast<unsigned char>(*in)));
      in += skip;
      inLeft -= skip;
      out += '?';
      // Puts the converter back in its initial state before it goes on after the skipped bytes.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace zvstandin
