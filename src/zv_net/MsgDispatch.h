// The connection manager: the login-server and game-server connections and their dispatch.
#pragma once
#include <cstdint>
#include <memory>

#include "core/BaseObject.h"
#include "core/GlobalUserData.h"
#include "core/GBEvent.h"
#include "platform/engine/Ref.h"
#include "zv_net/CServerListMgr.h"
#include "zv_net/ClientSock.h"
#include "zv_net/NetDefine.h"

enum enLoginState : int {
  LOGIN_STATE_LOGIN_SERVER = 0,
  LOGIN_STATE_GAME_SERVER = 1,
};

// Settings keys of the default login server (host text, port number).
extern const char* const kLoginHostKey;  // "ZV_LOGIN_HOST", default "127.0.0.1"
extern const char* const kLoginPortKey;  // "ZV_LOGIN_PORT", default 9001
constexpr int kDefaultLoginPort = 9001;
// Seconds without a send or a received packet after which the game connection counts as dead.
constexpr double kNetWatchdogSeconds = 30.0;

class MsgDispatch : public BaseObject, public zge::Ref {
 public:
  MsgDispatch();
  ~MsgDispatch() override;
  int init();

  // Per-frame poll of the current connection.
  void onDispatch(float dt);
  // Event 0: bytes read from a socket.
  void onEventSocketRecv(const SocketDataArg& arg);
  // Closes the connection of the current state and empties the reassembly buffer; false when
  // that connection was not open.
  bool closeCurrentSocket();

  // ---- connections, routing, watchdog (MsgDispatch.cpp) ----
  void setLoginState(enLoginState state) { m_loginState = state; }
  enLoginState getLoginState() const { return m_loginState; }
  // The registration request sets it; the login conversation tests and clears it.
  void setRegistering(bool on) { m_registering = on; }
  bool isRegistering() const { return m_registering; }

  // Login state 0; the alternate server of the configuration first when there is one, then the
  // default host (settings kLoginHostKey / kLoginPortKey).
  bool connectLoginServer();
  // Login state 1; the locked server or the first candidate, moving on to the next candidate
  // whenever a connect fails.
  bool connectGameServer();
  bool removeCurrentServerAndConnectNextServer();
  int resetGameServerList();

  // Watchdog on the monotonic clock.
  void openCheckNet();
  void resetCheckNet();
  bool getDelayNetStage();
  // The game connection is open and something went either way within 30 s.
  bool GetGameSocketState();

  // One packet on the login / the game connection (restarts the watchdog).
  void sendLoginSocketDate(uint16_t main, uint16_t sub, const void* body, uint16_t size);
  void sendLoginSocketDate(uint16_t main, uint16_t sub) { sendLoginSocketDate(main, sub, nullptr, 0); }
  void sendGameSocketDate(uint16_t main, uint16_t sub, const void* body, uint16_t size);
  void sendGameSocketDate(uint16_t main, uint16_t sub);
  // Main 100, the table game's messages.
  void sendGameSocketDate(uint16_t sub, const void* body, uint16_t size);
  void sendGameSocketDate(uint16_t sub);

  // Routing of a whole, deciphered login-server message by main command.
  int onEventTcpLoginRead(uint16_t socketId, const CMD_Command* command, const void* body, uint16_t size);
  int onSocketMainLogin(const CMD_Command* command, const void* body, uint16_t size);
  // Sub 103: the server list (a multiple of 68 bytes, else ignored whole).
  int onSocketMainServerList(const CMD_Command* command, const void* body, uint16_t size);
  int onSocketMainSystem(const CMD_Command* command, const void* body, uint16_t size);
  // Main 4, user services (MsgDispatchMainUser.cpp).
  int onSocketMainUser(const CMD_Command& command, const void* body, uint16_t size);
  int OnEventTcpGameRead(uint16_t socketId, const CMD_Command* command, const void* body, uint16_t size);
  void dispEntityMsg(const CMD_Command* command, const void* body, uint16_t size, GBEVENT_ID id);
  void OnSocketGameLogin(const CMD_Command* command, const void* body, uint16_t size);
  void setTcpSink(BaseObject*) {}
  uint32_t getServerOnLineCount() const { return m_serverList.getServerOnLineCount(); }

  CServerListMgr& serverList() { return m_serverList; }
  ClientSock& loginSock() { return m_loginSock; }
  ClientSock& gameSock() { return m_gameSock; }
  uint32_t bufferedBytes() const { return m_recvCount; }

  // ---- request send operations, one per request (MsgDispatchRequests.cpp) ----
  // Each gathers the signed-in user, the stored password, the device id and the configuration,
  // builds the body (zv_net/RequestBodies.h) and sends it. Login server:
  void setUserLogin(const char* account, const char* password, bool remember = false);  // 1/1
  void setUserRegister(const char* account, const char* password, int face, int gender);  // 1/3
  void findPassword(const char* account);                                                  // 1/5
  void sendGetConfigPacket();                                                              // 1/7
  void setSDKUserLogin(const char* account, const char* password);                         // 1/11
  void setMSDKUserLogin(const char* account, const char* password, const char* nickname, const char* city,
                        int sex);                                                          // 1/11
  void changeInformation(const CMD_GP_ModifyIndividual* record);                          // 4/105
  void sendMatchPacket(uint16_t sub, int matchId);  // 4/210 ranking, 4/211 sign-up, 4/212 sign-out
  void sendScoreGiftPacket(const char* account, long amount);                              // 4/400
  void sendZeVanKaPacket(const char* card, const char* password);                          // 4/410
  void sendChargePacket(int type, const char* text);                                       // 4/451
  void sendGetCZConfigPacket(unsigned long type);                                          // 4/458
  void sendGetPCConfigPacket();                                                            // 4/459
  void sendGetShopInfoPacket(unsigned long type);                                          // 4/467
  void sendLevelConfigPacket(unsigned long type);                                          // 4/468
  // False (nothing sent) when the order is not a whole decimal number.
  bool sendSMSCallBackPacket(const char* order);                                           // 4/469
  void getZFOrder(int userId, const char* payName, int money, const char* channelName);    // 4/470
  // Game server.
  void sendLoginPacket();          // 1/2
  void sendQueuePacket(int answer);  // 2/401
  // Levels by the thresholds of reply 4/453 (kept in g_GlobalUnits).
  int getLevelbyScore(int gold) const;
  float getEPPercent() const;

 private:
  ClientSock* liveSock();
  // Drops the live connection after a bad head or packet; the game connection also reports it.
  void dropLiveConnection();
  void clearRecvBuffer();

  CServerListMgr m_serverList;
  ClientSock m_loginSock;
  ClientSock m_gameSock;
  enLoginState m_loginState = LOGIN_STATE_LOGIN_SERVER;
  bool m_registering = false;
  uint8_t m_recvBuffer[SOCKET_RECV_BUFFER];
  uint32_t m_recvCount = 0;
  double m_lastActivity = 0;
  double m_lastCheck = 0;
  // The record of events 1 and 2, zeroed once: past the body it must read as zero, and only the
  // first m_msgDirty bytes of its data can hold anything else.
  std::unique_ptr<GBEventArg> m_msgArg;
  uint32_t m_msgDirty = 0;
  bool m_msgFiring = false;
};
