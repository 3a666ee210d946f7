/*
 * Accepts TCP clients on the loopback address, cuts their byte streams into packets, deciphers
 * them and hands each to the owner's handler. Replies are encoded, queued per connection and
 * written one at a time. Socket work runs on one io_context, driven by its own thread or, in
 * stepped mode, by calls to step() and by stop(). Callbacks and settings are copied in start(), so
 * later changes wait for the next start. Encoded sending works only once the connection's codec is
 * keyed. close() lets queued data go out first, while shutdown() drops it.
 */
#include "PacketServer.h"

#include <array>
#include <asio.hpp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "ServerCodec.h"

namespace zvstandin {

namespace {

// Declared ahead because Impl stores pointers to connections, while the connection's own code
// needs the complete Impl.
class ConnectionImpl;

}  // namespace

// Everything that belongs to one run of the server: created by start(), destroyed by stop(). The
// connection map is also read by callers on other threads, so access goes through mapMutex.
struct PacketServer::Impl {
  PacketServer* owner = nullptr;
  asio::io_context io;
  // Keeps io.run() from returning while nothing is pending; stop() releases it so that the thread
  // can finish.
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  asio::ip::tcp::acceptor acceptor{io};
  std::thread thread;
  mutable std::mutex mapMutex;
  std::map<uint64_t, std::shared_ptr<ConnectionImpl>> connections;
  uint64_t lastId = 0;
  // Copied from the owner at start, read on the io thread.
  PacketServer::Handler handler;
  PacketServer::ConnectionCallback onConnect;
  PacketServer::ConnectionCallback onDisconnect;
  PacketServer::RawCallback onRaw;
  std::chrono::milliseconds keepAlive{0};
  bool deliverKeepAlive = false;
  bool stepped = false;

  void accept();
  void forget(uint64_t id);
};

namespace {

// One client. m_mutex guards the codec, the output queue and the state flags, since sending and
// closing may come from other threads; the socket, the input buffers and the timer belong to the
// io side. Pending operations hold a shared pointer to the connection, so it outlives its removal
// from the map until they have ended.
class ConnectionImpl : public PacketServer::Connection, public std::enable_shared_from_this<ConnectionImpl> {
 public:
  ConnectionImpl(PacketServer::Impl* server, asio::ip::tcp::socket sock, uint64_t id)
      : m_server(server), m_sock(std::move(sock)), m_timer(server->io), m_id(id) {}

  uint64_t id() const override { return m_id; }

  // Encodes and queues under one lock, so packets leave in the order they were encoded. True means
  // queued, not delivered; false comes back when the connection is closed or closing, not keyed
  // yet, or when encoding yields nothing.
  bool send(uint16_t main, uint16_t sub, const void* body, size_t size) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open || m_closing || !m_codec.keyed()) return false;
    std::vector<uint8_t> bytes = m_codec.encode(main, sub, body, size);
    if (bytes.empty()) return false;
    queueLocked(std::move(bytes));
    return true;
  }

  // Returns the encoded bytes without queueing them. Unlike send(), this still works while the
  // connection is closing.
  std::vector<uint8_t> encode(uint16_t main, uint16_t sub, const void* body, size_t size) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open || !m_codec.keyed()) return {};
    return m_codec.encode(main, sub, body, size);
  }

  // Queues bytes as they are, so no key is needed. The data is copied, and the caller's buffer may
  // go as soon as this returns.
  bool sendRaw(const void* data, size_t size) override {
    if (!data || size == 0) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open || m_closing) return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    queueLocked(std::vector<uint8_t>(p, p + size));
    return true;
  }

  void close() override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_open || m_closing) return;
      m_closing = true;
      if (m_writing) return;  // the write chain closes once the queue is out
    }
    // With nothing being written, no write chain would notice the flag, so the shutdown is posted.
    // That also keeps the socket on the io thread when close() is called from another one.
    auto self = shared_from_this();
    asio::post(m_server->io, [self] { self->shutdown(); });
  }

  bool isOpen() const override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open && !m_closing;
  }
  bool keyed() const override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_codec.keyed();
  }
  uint32_t keepAliveEchoes() const override { return m_echoes; }
  uint32_t packetsReceived() const override { return m_received; }

  // Stepped mode: the keep-alive clock moves by what the owner's step() says.
  void advance(double seconds) {
    if (!m_keepAliveArmed || !stillOpen()) return;
    m_keepAliveWait -= seconds;
    if (m_keepAliveWait > 0) return;
    // With an interval of 5 s and 1 s left, a step of 3 s leaves -2, so the next one is due in 3
    // s. A step of 12 s leaves -11, still negative after adding 5, so the wait restarts at the
    // full 5 s.
    const double interval = std::chrono::duration<double>(m_server->keepAlive).count();
    // One keep-alive per step even after a long one, as a timer would fire once.
    m_keepAliveWait = m_keepAliveWait + interval > 0 ? m_keepAliveWait + interval : interval;
    sendKeepAlive();
  }

  // io thread from here on.
  void start() {
    ackNow();
    // Called before the first read, so the owner knows the connection before any of its packets
    // arrive.
    if (m_server->onConnect) m_server->onConnect(*this);
    read();
  }

  void shutdown() {
    {
      // Clearing m_open under the lock makes the rest run once, although a failed read, a failed
      // write and stop() can each lead here.
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_open) return;
      m_open = false;
      m_outq.clear();
    }
    asio::error_code ec;
    m_timer.cancel();
    m_sock.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    m_sock.close(ec);
    // Called after m_mutex is released, so the connection's lock and the map's lock are never held
    // together. By the time onDisconnect runs, the connection is no longer counted or found by id.
    m_server->forget(m_id);
    if (m_server->onDisconnect) m_server->onDisconnect(*this);
  }

 private:
  // The caller must hold m_mutex. m_writing marks a running write chain, and only the first packet
  // starts one: two overlapping async_write calls on a socket could mix their bytes.
  void queueLocked(std::vector<uint8_t> bytes) {
    m_outq.push_back(std::move(bytes));
    if (m_writing) return;
    m_writing = true;
    auto self = shared_from_this();
    asio::post(m_server->io, [self] { self->writeNext(); });
  }

  void writeNext() {
    const std::vector<uint8_t>* front = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_open) {
        m_writing = false;
        return;
      }
      if (m_outq.empty()) {
        m_writing = false;
        if (!m_closing) return;
      } else {
        // The pointer is used after the lock is released. Other threads may append meanwhile,
        // which does not move existing elements of a deque.
        front = &m_outq.front();
      }
    }
    // Reached only with an empty queue on a closing connection: the last reply is out. shutdown()
    // takes m_mutex itself, so it has to be called outside the block above.
    if (!front) {
      shutdown();
      return;
    }
    auto self = shared_from_this();
    asio::async_write(m_sock, asio::buffer(*front), [self](const asio::error_code& ec, size_t) {
      if (ec) {
        self->shutdown();
        return;
      }
      {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (!self->m_outq.empty()) self->m_outq.pop_front();
      }
      self->writeNext();
    });
  }

  void read() {
    auto self = shared_from_this();
    m_sock.async_read_some(asio::buffer(m_rbuf), [self](const asio::error_code& ec, size_t n) {
      if (ec) {
        self->shutdown();
        return;
      }
      self->received(n);
      // A closing connection reads nothing more: what the client sends after the close is not
      // handled, and does not pile up while the last replies go out.
      if (self->isOpen()) self->read();
    });
  }

  bool stillOpen() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
  }

  // Acknowledges what was read at once. A client that leaves Nagle on holds a small packet back
  // until its previous one is acknowledged, and a delayed acknowledgement waits 40 ms of real
  // time: far too long for a stepped run, where that is hundreds of frames.
  void ackNow() {
    // Linux does not keep quick acknowledgement on permanently, so this is set again with each
    // read. A failure only costs speed and is ignored.
    const int one = 1;
    ::setsockopt(m_sock.native_handle(), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
  }

  // Appends the new bytes to m_stream and handles each complete packet in it. If 70 bytes arrive
  // holding a 50-byte packet, that one is handled and the other 20 wait for the next read.
  void received(size_t n) {
    ackNow();
    if (m_server->onRaw) m_server->onRaw(*this, m_rbuf.data(), n);
    m_stream.insert(m_stream.end(), m_rbuf.begin(), m_rbuf.begin() + static_cast<std::ptrdiff_t>(n));
    size_t used = 0;
    // A handler that closed the connection has had the last word: later packets are dropped.
    while (isOpen()) {
      size_t packetSize = 0;
      bool wasKeyed;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Remembered before decoding, since the first packet changes it. It selects the size limit
        // for the frame and, further down, starts the keep-alive exactly once.
        wasKeyed = m_codec.keyed();
      }
      const FrameStatus st = peekFrame(m_stream.data() + used, m_stream.size() - used,
                                       wasKeyed ? kMaxPacket : kMaxFirstPacket, &packetSize);
      if (st == FrameStatus::NeedMore) break;
      if (st == FrameStatus::Malformed) {
        std::fprintf(stderr, "standin: connection %llu sent a malformed head, closing\n",
                     static_cast<unsigned long long>(m_id));
        shutdown();
        return;
      }
      // Deciphering works in place, so the packet is copied to a buffer of fixed capacity and the
      // following bytes in m_stream stay untouched.
      std::memcpy(m_packet.data(), m_stream.data() + used, packetSize);
      used += packetSize;
      size_t plain;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        plain = m_codec.decodeClientPacket(m_packet.data(), packetSize, m_packet.size());
      }
      if (plain == 0) {
        std::fprintf(stderr, "standin: connection %llu sent a packet that does not decipher, closing\n",
                     static_cast<unsigned long long>(m_id));
        shutdown();
        return;
      }
      if (!wasKeyed) startKeepAlive();
      ++m_received;
      // Both numbers are little-endian. The bytes 04 00 D3 01 at offset 4 give main 4 and sub 467.
      const uint16_t main = static_cast<uint16_t>(m_packet[4] | m_packet[5] << 8);
      const uint16_t sub = static_cast<uint16_t>(m_packet[6] | m_packet[7] << 8);
      // Keep-alive answers count as received packets too, but reach the handler only if the owner
      // asked for them.
      if (main == 0 && sub == 1) {
        ++m_echoes;
        if (!m_server->deliverKeepAlive) continue;
      }
      std::vector<uint8_t> body(m_packet.begin() + kHeadSize, m_packet.begin() + static_cast<std::ptrdiff_t>(plain));
      // Runs without m_mutex, because a handler normally answers through send(), which locks it.
      if (m_server->handler) m_server->handler(*this, main, sub, body);
    }
    // Handled packets are removed together after the loop, which moves the remaining bytes once
    // instead of once per packet.
    if (used > 0 && used <= m_stream.size()) m_stream.erase(m_stream.begin(), m_stream.begin() + static_cast<std::ptrdiff_t>(used));
  }

  // An interval of zero or less turns keep-alives off. Stepped mode only arms the countdown that
  // advance() moves; otherwise a timer fires once and is set again after each send.
  void startKeepAlive() {
    const auto interval = m_server->keepAlive;
    if (interval.count() <= 0) return;
    if (m_server->stepped) {
      m_keepAliveArmed = true;
      m_keepAliveWait = std::chrono::duration<double>(interval).count();
      return;
    }
    m_timer.expires_after(interval);
    auto self = shared_from_this();
    m_timer.async_wait([self](const asio::error_code& ec) {
      if (ec || !self->stillOpen()) return;
      self->sendKeepAlive();
      self->startKeepAlive();
    });
  }

  void sendKeepAlive() {
    uint8_t body[4];
    // The body is a running number starting at 1.
    const uint32_t n = ++m_keepAliveSent;
    std::memcpy(body, &n, 4);
    send(0, 1, body, sizeof body);
  }

  PacketServer::Impl* m_server;
  asio::ip::tcp::socket m_sock;
  asio::steady_timer m_timer;
  const uint64_t m_id;
  mutable std::mutex m_mutex;
  ServerCodec m_codec;
  std::deque<std::vector<uint8_t>> m_outq;
  bool m_writing = false;
  bool m_open = true;
  bool m_closing = false;
  std::array<uint8_t, 4096> m_rbuf{};
  std::vector<uint8_t> m_stream;
  std::array<uint8_t, kPacketBufferSize> m_packet{};
  std::atomic<uint32_t> m_echoes{0};
  std::atomic<uint32_t> m_received{0};
  uint32_t m_keepAliveSent = 0;
  bool m_keepAliveArmed = false;  // stepped mode
  double m_keepAliveWait = 0;     // stepped mode: seconds to the next keep-alive
};

}  // namespace

void PacketServer::Impl::accept() {
  acceptor.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket sock) {
    if (ec) {
      // A closed acceptor ends the loop; after other errors accepting goes on.
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      accept();
      return;
    }
    asio::error_code ignored;
    sock.set_option(asio::ip::tcp::no_delay(true), ignored);
    std::shared_ptr<ConnectionImpl> conn;
    {
      std::lock_guard<std::mutex> lock(mapMutex);
      conn = std::make_shared<ConnectionImpl>(this, std::move(sock), ++lastId);
      // Listed before start(), so that onConnect can already look the connection up by its id.
      connections[conn->id()] = conn;
    }
    ++owner->m_accepted;
    conn->start();
    accept();
  });
}

void PacketServer::Impl::forget(uint64_t id) {
  std::lock_guard<std::mutex> lock(mapMutex);
  connections.erase(id);
}

PacketServer::PacketServer() = default;

PacketServer::~PacketServer() { stop(); }

// Returns false if already running or if the port cannot be opened. Port 0 lets the system choose
// a free one, and the real number is then read back into m_port.
bool PacketServer::start(uint16_t port) {
  if (m_running) return false;
  m_impl = std::make_unique<Impl>();
  m_impl->owner = this;
  m_impl->handler = m_handler;
  m_impl->onConnect = m_onConnect;
  m_impl->onDisconnect = m_onDisconnect;
  m_impl->onRaw = m_onRaw;
  m_impl->keepAlive = m_keepAlive;
  m_impl->deliverKeepAlive = m_deliverKeepAlive;
  m_impl->stepped = m_stepped;
  asio::error_code ec;
  const asio::ip::tcp::endpoint ep(asio::ip::make_address_v4("127.0.0.1"), port);
  m_impl->acceptor.open(ep.protocol(), ec);
  if (!ec) m_impl->acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) m_impl->acceptor.bind(ep, ec);
  if (!ec) m_impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::fprintf(stderr, "standin: cannot listen on port %u: %s\n", port, ec.message().c_str());
    m_impl.reset();
    return false;
  }
  m_port = m_impl->acceptor.local_endpoint().port();
  m_impl->accept();
  m_running = true;
  Impl* impl = m_impl.get();
  if (!m_stepped) m_impl->thread = std::thread([impl] { impl->io.run(); });
  return true;
}

// Polling runs what is ready and never waits. The connections are copied so that no lock is held
// while they advance, and the second poll starts writing the keep-alives just queued. Zero or
// negative seconds only poll.
void PacketServer::step(double seconds) {
  if (!m_impl || !m_impl->stepped) return;
  m_impl->io.poll();
  if (seconds <= 0) return;
  std::vector<std::shared_ptr<ConnectionImpl>> all;
  {
    std::lock_guard<std::mutex> lock(m_impl->mapMutex);
    for (auto& kv : m_impl->connections) all.push_back(kv.second);
  }
  for (auto& c : all) c->advance(seconds);
  m_impl->io.poll();
}

// Must not be called from a handler on the io thread, which would then wait for itself to end.
void PacketServer::stop() {
  if (!m_impl) return;
  Impl* impl = m_impl.get();
  asio::post(impl->io, [impl] {
    asio::error_code ec;
    impl->acceptor.close(ec);
    std::map<uint64_t, std::shared_ptr<ConnectionImpl>> all;
    {
      std::lock_guard<std::mutex> lock(impl->mapMutex);
      // A copy is needed because shutdown() removes each connection from this map and takes the
      // same lock.
      all = impl->connections;
    }
    for (auto& kv : all) kv.second->shutdown();
  });
  impl->work.reset();
  if (impl->thread.joinable()) impl->thread.join();
  // Stepped: the closing runs here; with no timer armed every pending operation ends.
  if (impl->stepped) impl->io.run();
  m_running = false;
  m_impl.reset();
}

// A closing connection still counts until its queued data is out and shutdown() has run.
size_t PacketServer::connectionCount() const {
  if (!m_impl) return 0;
  std::lock_guard<std::mutex> lock(m_impl->mapMutex);
  return m_impl->connections.size();
}

std::shared_ptr<PacketServer::Connection> PacketServer::connection(uint64_t id) const {
  if (!m_impl) return nullptr;
  std::lock_guard<std::mutex> lock(m_impl->mapMutex);
  auto it = m_impl->connections.find(id);
  return it == m_impl->connections.end() ? nullptr : it->second;
}

std::shared_ptr<PacketServer::Connection> PacketServer::lastConnection() const {
  if (!m_impl) return nullptr;
  std::lock_guard<std::mutex> lock(m_impl->mapMutex);
  if (m_impl->connections.empty()) return nullptr;
  // Ids only grow and the map is sorted by them, so the last entry is the newest connection still
  // listed.
  return m_impl->connections.rbegin()->second;
}

// Closes the present connections gently, after their queued data; the server keeps listening for
// new ones.
void PacketServer::closeAll() {
  if (!m_impl) return;
  std::vector<std::shared_ptr<ConnectionImpl>> all;
  {
    std::lock_guard<std::mutex> lock(m_impl->mapMutex);
    for (auto& kv : m_impl->connections) all.push_back(kv.second);
  }
  for (auto& c : all) c->close();
}

}  // namespace zvstandin
