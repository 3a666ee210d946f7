/*
 * Builds the user's own room record from the global user data. The pointer-free overload does the
 * copying; the other looks up the signed-in user, zeroes the output when there is none, and
 * otherwise delegates to it.
 */
#include "zv_net/OwnUserData.h"

#include <cstring>
#include <string>

#include "core/GlobalUnits.h"
#include "core/GlobalUserData.h"
#include "zv_net/WireText.h"

namespace {

// Continues behind each replacement, so inserted text is not searched again. The searched text
// must not be empty, or the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

// Copies a fixed text field into another, cut at a character and terminated.
template <size_t N, size_t M>
void copyText(char (&out)[N], const char (&in)[M], OwnLocation location = OwnLocation::AsSignedIn) {
  std::string text(in, wire::fieldLength(reinterpret_cast<const uint8_t*>(in), M));
  if (location == OwnLocation::AfterRegister) {
    replaceAll(text, "中南海", "湖南");
    replaceAll(text, "国宾馆", "长沙");
  }
  // The cut follows the renaming because that changes the length: each place name shrinks from 9
  // bytes to 6.
  text = wire::cutUtf8(text, N - 1);
  std::memset(out, 0, N);
  std::memcpy(out, text.data(), text.size());
}

}  // namespace

tagUserData buildOwnUserData(const tagGlobalUserData& user, OwnLocation location) {
  tagUserData me;
  std::memset(&me, 0, sizeof me);
  me.dwUserID = user.dwUserID;
  me.lGold = user.lGold;
  me.wFaceID = user.wFaceID;
  me.cbGender = user.cbGender;
  copyText(me.szAccount, user.szAccount);
  copyText(me.szNickName, user.szNickName);
  copyText(me.szLocation, user.szLocation, location);
  return me;
}

bool buildOwnUserData(tagUserData& out, OwnLocation location) {
  const tagGlobalUserData* user = g_GlobalUnits.getGolbalUserData();
  if (!user) {
    std::memset(&out, 0, sizeof out);
    return false;
  }
  out = buildOwnUserData(*user, location);
  return true;
}
