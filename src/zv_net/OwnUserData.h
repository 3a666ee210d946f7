// The own room record that the screens hand to RoomFrame::setMeUserItem before they connect to
// a game server, built from the signed-in user.
#pragma once
#include "zv_net/UserItem.h"

struct tagGlobalUserData;

enum class OwnLocation {
  AsSignedIn,     // the lobby's quick start
  AfterRegister,  // the registration flow renames two places first
};

// Zero-filled, then user id, gold, face, gender, account, nickname and location of the user;
// texts cut to their fields and terminated. The table, chair and status stay 0.
tagUserData buildOwnUserData(const tagGlobalUserData& user, OwnLocation location = OwnLocation::AsSignedIn);
// The same from g_GlobalUnits' user; false (out zero-filled) when nobody is signed in.
bool buildOwnUserData(tagUserData& out, OwnLocation location = OwnLocation::AsSignedIn);
