/*
 * Brings up the login server, the game servers and optionally the web services over one account
 * store, and takes them down together. Game servers start first because the login server's list
 * needs the ports they really got. If a server fails to start, stop() undoes what was already
 * running. The free functions at the end wrap one process-wide instance.
 */
#include "tools/standin/StandinServers.h"

#include <cstdio>

#include "tools/standin/WebServer.h"

namespace standin {

struct Servers::Web {
  zvstandin::WebServer server;
};

// Constructor and destructor are defined here because the unique_ptr to Web needs the complete
// type, which the header only declares.
Servers::Servers() = default;
Servers::~Servers() { stop(); }

bool Servers::start(const Options& options) {
  // Makes start() a restart: servers of an earlier call are gone before the store is opened again.
  stop();
  if (!m_accounts.open(options.database)) return false;
  std::vector<ListedServer> list;
  for (const GameServerOptions& g : options.gameServers) {
    auto server = std::make_unique<GameServer>(m_accounts, g, options.keepAliveMs);
    server->setTableOptions(options.table);
    server->setStepped(options.stepped);
    server->faults().dropAfterPlays = options.dropAfterPlays;
    if (!server->start()) {
      stop();
      return false;
    }
    // Read after start(), since a configured port of 0 is replaced by a free one.
    list.push_back({g.serverId, server->port(), g.online, g.maximum});
    m_games.push_back(std::move(server));
  }
  m_login = std::make_unique<LoginServer>(m_accounts, options.rules, options.keepAliveMs);
  m_login->setServerList(list);
  m_login->packets().setStepped(options.stepped);
  if (!m_login->start(options.loginPort)) {
    stop();
    return false;
  }
  if (options.startWeb) {
    m_web = std::make_unique<Web>();
    // The web services move the same accounts' gold as the login server.
    zvstandin::WebRules rules;
    LoginServer* login = m_login.get();
    rules.paidByLogin = [login](uint32_t order) { return login->madeOrder(order); };
    if (!m_web->server.setAccounts(&m_accounts, rules) || !m_web->server.start(options.webPort)) {
      stop();
      return false;
    }
    // The base URL is known only once the web server listens.
    m_login->setWebBaseUrl(m_web->server.baseUrl());
  }
  return true;
}

void Servers::stop() {
  if (m_login) m_login->stop();
  m_login.reset();
  for (auto& g : m_games) g->stop();
  m_games.clear();
  if (m_web) m_web->server.stop();
  m_web.reset();
  // Closed last, because the servers work on this store.
  m_accounts.close();
}

void Servers::step(double seconds) {
  if (m_login) m_login->packets().step(seconds);
  for (auto& g : m_games) g->step(seconds);
}

uint16_t Servers::loginPort() const { return m_login ? m_login->port() : 0; }

zvstandin::WebServer* Servers::web() const { return m_web ? &m_web->server : nullptr; }

namespace {
std::unique_ptr<Servers>& instance() {
  static std::unique_ptr<Servers> s;
  return s;
}
}  // namespace

bool start(const Options& options) {
  if (!instance()) instance() = std::make_unique<Servers>();
  return instance()->start(options);
}

void stop() {
  if (instance()) instance()->stop();
  // Drops the object too, so servers() gives null and loginPort() gives 0 until the next start.
  instance().reset();
}

uint16_t loginPort() { return instance() ? instance()->loginPort() : 0; }

Servers* servers() { return instance().get(); }

}  // namespace standin
