// A loopback TCP server speaking the client's framing and cipher, with its own io thread: the base
// of the stand-in login and game servers.
//
// Handlers and callbacks run on the io thread. `Connection::send`, `Connection::close` and the
// server's accessors may be called from any thread, handlers included; `stop()` and the destructor
// must not be called from a handler.
//
// Stepped mode (setStepped before start): no io thread and no real-time timer. The owner's thread
// calls step(dt) (every frame of the client in the same process): it runs whatever the sockets
// have ready, lets dt seconds pass for the keep-alives, and runs again, so that what the handlers
// and the keep-alives queued is written before it returns. Handlers then run inside step().
// Every read is acknowledged at once, so a client's small packets held back by Nagle follow
// within the same step instead of after a delayed acknowledgement of real time.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zvstandin {

class PacketServer {
 public:
  class Connection {
   public:
    virtual ~Connection() = default;
    // Unique per server, from 1.
    virtual uint64_t id() const = 0;
    // Frames, enciphers and queues one packet. False when the connection is closed, the body is
    // larger than 8176 bytes or the client has not sent its first packet yet (no key).
    virtual bool send(uint16_t main, uint16_t sub, const void* body, size_t size) = 0;
    bool send(uint16_t main, uint16_t sub) { return send(main, sub, nullptr, 0); }
    // Enciphers one packet without sending it (the cipher state advances): tests cut the bytes
    // up and hand them to sendRaw. Empty on the same failures as send.
    virtual std::vector<uint8_t> encode(uint16_t main, uint16_t sub, const void* body, size_t size) = 0;
    // Queues bytes as they are.
    virtual bool sendRaw(const void* data, size_t size) = 0;
    // Closes the connection (after nothing else); the disconnect callback follows on the io thread.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // True once the client's first packet was read.
    virtual bool keyed() const = 0;
    // Keep-alive echoes (0/1) received from the client.
    virtual uint32_t keepAliveEchoes() const = 0;
    // Packets received from the client, keep-alive echoes included.
    virtual uint32_t packetsReceived() const = 0;
  };

  using Handler = std::function<void(Connection&, uint16_t main, uint16_t sub, const std::vector<uint8_t>& body)>;
  using ConnectionCallback = std::function<void(Connection&)>;
  // Raw bytes as they arrive, before reassembly (tests).
  using RawCallback = std::function<void(Connection&, const uint8_t* data, size_t size)>;

  PacketServer();
  ~PacketServer();
  PacketServer(const PacketServer&) = delete;
  PacketServer& operator=(const PacketServer&) = delete;

  // Set before start().
  void setHandler(Handler h) { m_handler = std::move(h); }
  void setOnConnect(ConnectionCallback cb) { m_onConnect = std::move(cb); }
  void setOnDisconnect(ConnectionCallback cb) { m_onDisconnect = std::move(cb); }
  void setOnRaw(RawCallback cb) { m_onRaw = std::move(cb); }
  // Keep-alive 0/1 (4-byte counter body) sent on every keyed connection at this interval; zero
  // turns it off. Default 10 s. Takes effect for connections keyed afterwards.
  void setKeepAliveInterval(std::chrono::milliseconds interval) { m_keepAlive = interval; }
  // Whether the client's keep-alive echoes reach the handler (default: no, they are only counted).
  void setDeliverKeepAlive(bool on) { m_deliverKeepAlive = on; }
  // Stepped mode (above); set before start().
  void setStepped(bool on) { m_stepped = on; }
  bool stepped() const { return m_stepped; }
  // Stepped mode only (does nothing otherwise): runs what is ready, lets `seconds` pass on the
  // keep-alive clock and writes what that queued. Never waits.
  void step(double seconds);

  // Listens on 127.0.0.1 at the port (0: a free one) and starts the io thread (stepped: none).
  bool start(uint16_t port = 0);
  uint16_t port() const { return m_port; }
  // Closes every connection and the listener and joins the io thread. Idempotent.
  void stop();
  bool running() const { return m_running; }

  size_t connectionCount() const;
  // Every connection accepted so far, in order (closed ones included).
  uint64_t acceptedCount() const { return m_accepted; }
  // The open connection with this id, or null.
  std::shared_ptr<Connection> connection(uint64_t id) const;
  // The most recently accepted open connection, or null.
  std::shared_ptr<Connection> lastConnection() const;
  // Closes every open connection.
  void closeAll();

  struct Impl;

 private:
  Handler m_handler;
  ConnectionCallback m_onConnect;
  ConnectionCallback m_onDisconnect;
  RawCallback m_onRaw;
  std::chrono::milliseconds m_keepAlive{10000};
  bool m_deliverKeepAlive = false;
  bool m_stepped = false;
  std::atomic<uint16_t> m_port{0};
  std::atomic<bool> m_running{false};
  std::atomic<uint64_t> m_accepted{0};
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zvstandin
