// The process-wide object graph: the connection manager and the actor.
#pragma once
#include "core/BaseObject.h"

class MsgDispatch;
class Login;
class RoomFrame;

// Owns the login conversation and the game room.
class Actor {
 public:
  Actor();
  ~Actor();
  Login* getLogin() const { return m_login; }
  RoomFrame* getRoomFrame() const { return m_roomFrame; }

  Login* m_login = nullptr;
  RoomFrame* m_roomFrame = nullptr;
};

class EntityMgr : public ans::Singleton<EntityMgr, BaseObject> {
 public:
  EntityMgr();
  ~EntityMgr() override;
  Actor* createActor();
  Actor* getActor() const { return actor; }
  MsgDispatch* getDispatch() const { return dispatch; }

  Actor* actor = nullptr;
  MsgDispatch* dispatch = nullptr;

  static unsigned char m_gameTableRun;  // the card table scene exists
  static unsigned char m_RommRun;       // the lobby has been entered
  static unsigned char m_gameRun;       // nothing sets it
};
