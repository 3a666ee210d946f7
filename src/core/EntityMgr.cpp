/*
 * Creates the connection manager at construction but the actor only on the first createActor();
 * later calls return the same actor.
 */
#include "core/EntityMgr.h"

#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/RoomFrame.h"

unsigned char EntityMgr::m_gameTableRun = 0;
unsigned char EntityMgr::m_RommRun = 0;
unsigned char EntityMgr::m_gameRun = 0;

Actor::Actor() : m_login(new Login()), m_roomFrame(new RoomFrame()) {}

Actor::~Actor() {
  delete m_login;
  m_login = nullptr;
  delete m_roomFrame;
  m_roomFrame = nullptr;
}

EntityMgr::EntityMgr() {
  dispatch = new MsgDispatch();
  dispatch->init();
}

// The actor goes first, so its destructor runs while this object still holds the dispatcher.
EntityMgr::~EntityMgr() {
  delete actor;
  if (dispatch) dispatch->release();
}

Actor* EntityMgr::createActor() {
  if (!actor) actor = new Actor();
  return actor;
}
