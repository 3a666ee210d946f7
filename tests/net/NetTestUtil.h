// Helpers of the connection tests: event sinks, a socket pair as a stream, pumping with real time.
#pragma once
#include "support/Fixture.h"
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "platform/engine/NotificationCenter.h"
#include "zv_net/GC_SocketStream.h"

namespace nettest {

// Records every event 1 and 2.
class EventSink : public BaseObject {
 public:
  struct Msg {
    GBEVENT_ID id;
    uint16_t main, sub;
    std::vector<uint8_t> body;
  };
  EventSink() {
    GBEvent::instance()->regist(GBEVENT_LOGIN_SERVER_MSG, this, GBEVENT_ARG_HANDLER(EventSink::onLogin));
    GBEvent::instance()->regist(GBEVENT_GAME_SERVER_MSG, this, GBEVENT_ARG_HANDLER(EventSink::onGame));
  }
  ~EventSink() override {
    GBEvent::instance()->unregist(GBEVENT_LOGIN_SERVER_MSG, this, GBEVENT_ARG_HANDLER(EventSink::onLogin));
    GBEvent::instance()->unregist(GBEVENT_GAME_SERVER_MSG, this, GBEVENT_ARG_HANDLER(EventSink::onGame));
  }
  void onLogin(const GBEventArg& a) { add(GBEVENT_LOGIN_SERVER_MSG, a); }
  void onGame(const GBEventArg& a) { add(GBEVENT_GAME_SERVER_MSG, a); }
  std::vector<Msg> msgs;
  std::function<void(const Msg&)> onMsg;

 private:
  void add(GBEVENT_ID id, const GBEventArg& a) {
    msgs.push_back({id, a.command.wMainCmdID, a.command.wSubCmdID, std::vector<uint8_t>(a.data, a.data + a.size)});
    if (onMsg) onMsg(msgs.back());
  }
};

inline int countPosted(const std::string& name) {
  int n = 0;
  for (const auto& p : zge::NotificationCenter::getInstance()->postedNames())
    if (p == name) ++n;
  return n;
}
inline int netShutCount() { return countPosted("MSG_UI_ANS_NETWORKSHUT"); }

// Calls step until done() or the real time is up.
inline bool pumpUntil(const std::function<void()>& step, const std::function<bool()>& done, double seconds = 3.0) {
  return zvtest::pumpRealTime(step, done, seconds);
}

// A connected pair: `stream` for the client side, `peer` the raw other end.
struct Pair {
  GC_SocketStream* stream = nullptr;
  int peer = -1;
  Pair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      sockaddr_in none{};
      stream = new GC_SocketStream(fds[0], none);
      timeval t{2, 0};
      stream->SetTimeout(&t);
      peer = fds[1];
    }
  }
  ~Pair() {
    if (peer >= 0) ::close(peer);
  }
  // Everything readable on the peer side now.
  std::vector<uint8_t> drain() {
    std::vector<uint8_t> out;
    uint8_t buf[65536];
    for (;;) {
      ssize_t n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }
};

}  // namespace nettest
