// The card table's scene: owns the protocol layer (SceneLogic) and the view hub (SceneView),
// resets the table state, takes the room's table events, paces the game messages through the
// global delayed message queue, watches the game connection and relays the numbered view
// messages between its two children.
//
// Two ways in: from the lobby by "GOTO_GAME" (the screen registry's table slot, which sets
// isRoomToTable; the scene then logs in to the game server once it is shown), and from the
// result screen (enterFromResult: a new table and 101/558, no login).
#pragma once
#include <cstdint>

#include "core/BaseObject.h"
#include "core/GBEvent.h"
#include "platform/engine/Node.h"
#include "table/SceneData.h"
#include "table/SceneLogic.h"

class IUserItem;
class SceneView;

class SceneControl : public zge::Scene, public BaseObject, public ISceneLogicListener {
 public:
  // Every game message waits this long behind the previous one.
  static constexpr float kMessageDelay = 0.5f;
  static constexpr int32_t kMessagePriority = 100;
  static constexpr float kConnectionCheck = 1.0f;
  // The prompts of a failed move to another server and of a login elsewhere sit above the table.
  static constexpr int kPromptZ = 40;
  static constexpr int kMatchDialogZ = 101;

  // Set by the entry from the lobby, consumed once the scene is shown.
  static bool isRoomToTable;
  // The one table state; the result screen keeps reading it after the scene has gone.
  static SceneData m_SceneData;
  static void initData();

  // Null when a child cannot be built; the caller then keeps its scene.
  static SceneControl* create();
  // The registry's table slot (the entry from the lobby): a table scene already on its way is
  // returned as it is, so a second "GOTO_GAME" before it takes over builds nothing.
  static zge::Scene* enterFromLobby();
  // The result screen's way back to the table.
  enum class ResultEntry { Entered, ConnectionDown, NotBuilt, AlreadyPending };
  static ResultEntry enterFromResult();
  // The table scene that takes over at the end of this frame, or that a running transition
  // brings in; null when none.
  static SceneControl* pending();

  // Whether a location text names a place of the province with the regional voices.
  static bool isJiangxiLocation(const char* utf8);

  SceneControl();
  ~SceneControl() override;
  bool init() override;
  const char* kind() const override { return "SceneControl"; }
  void onEnterTransitionDidFinish() override;
  void update(float dt) override;

  // Logic to view, view to logic. The second returns 1 when the request may have gone out, 0 when
  // the table could not send it (no protocol layer, the room was reset, or the connection failed).
  void sendViewMessage(int message);
  int sendLogicMessage(int message);

  // From SceneLogic.
  void onLogicUpdata(int message) override { sendViewMessage(message); }
  void playActionSound(const char* name, int gender) override;

  // Table events of the room.
  void onUpdateTable(const TableUserArg& arg);
  void onControlMessageGame(const GameMessageArg& arg);
  void onMessageScene(const GameSceneArg& arg);

  // Notifications.
  void closeSockerDialog(zge::Ref* object);
  void onconnectServerAndLogin(zge::Ref* object);
  void backToLoginLayer(zge::Ref* object);
  void onMatch(zge::Ref* object);

  SceneLogic* getSceneLogic() const { return m_pSceneLogic; }
  SceneView* getSceneView() const { return m_pSceneView; }
  bool isWatching() const { return m_watch; }
  bool isPolling() const { return m_polling; }
  bool isCheckingConnection() const;

 private:
  void registerMessager();
  void unregisterMessager();
  void checkConnection(float dt);
  void stopConnectionCheck();
  // The own user item handed to the protocol layer is still the room's: a room reset deletes it.
  bool roomStillOurs() const;
  void seatsFromRoom();
  void showPrompt(int type);

  SceneLogic* m_pSceneLogic = nullptr;
  SceneView* m_pSceneView = nullptr;
  IUserItem* m_me = nullptr;  // the room's, not owned
  bool m_watch = false;       // entered from the lobby: reacts to the connection-loss notice
  bool m_registered = false;
  bool m_polling = false;
};
