// The lobby's user panel: face on a chair, nickname, age, level badge, location, gold with the
// level-progress bar, coupons, and the gift, exchange and profile buttons. It follows the
// signed-in user's gold and coupons ("MSG_UI_ROOM_REFRESH_SCORE").
#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/Node.h"

namespace zge {
class LabelTTF;
class Menu;
class MenuItemSprite;
class Sprite;
}  // namespace zge

class RoomUserInfoNew : public zge::Layer {
 public:
  static constexpr float kWidth = 290, kHeight = 294;
  static constexpr int kProfileDialogTag = 101;
  static const char* const kProfileDialog;  // "SetRoomUserInfoDlg"

  static RoomUserInfoNew* RoomUserInfoNewWith();
  RoomUserInfoNew();
  ~RoomUserInfoNew() override;
  const char* kind() const override { return "RoomUserInfoNew"; }
  bool initRoomUserInfoNew();

  // The gold label's text when the panel is built, and after a refresh notification.
  static std::string goldTextAtBuild(int64_t gold);
  static std::string goldTextAfterRefresh(int64_t gold);

  void setSoonRechargeBtn(zge::Node* menu);
  void setValue(int64_t gold, int64_t coupons);
  void updateUserinfor(bool withNickname);
  void refreshCoinAndXiaoDian(zge::Ref* sender);
  void resetInformationStruct();

  void xxxxOpt(zge::Ref* sender);
  void onDaoJu(zge::Ref* sender);
  void onDuiHuan(zge::Ref* sender);

  zge::LabelTTF* goldLabel() const { return m_goldLabel; }
  zge::LabelTTF* couponLabel() const { return m_couponLabel; }
  zge::LabelTTF* nicknameLabel() const { return m_nickname; }
  zge::Sprite* faceSprite() const { return m_face; }
  zge::MenuItemSprite* levelItem() const { return m_levelItem; }
  zge::Node* exchangeButton() const { return m_exchange; }
  zge::Node* profileButton() const { return m_profile; }
  zge::Node* giftButton() const { return m_gift; }
  int level() const { return m_level; }

 private:
  void setLevelBadge();
  zge::Node* m_background = nullptr;
  zge::Node* m_goldBg = nullptr;
  zge::Sprite* m_face = nullptr;
  zge::LabelTTF* m_nickname = nullptr;
  zge::Menu* m_levelMenu = nullptr;
  zge::MenuItemSprite* m_levelItem = nullptr;
  zge::LabelTTF* m_goldLabel = nullptr;
  zge::LabelTTF* m_couponLabel = nullptr;
  zge::Node* m_exchange = nullptr;
  zge::Node* m_profile = nullptr;
  zge::Node* m_gift = nullptr;
  int m_level = 0;
  // The panel's copy of the signed-in user.
  uint32_t m_userId = 0;
  char m_nick[32] = {};
  uint8_t m_gender = 1;
  uint16_t m_faceId = 0;
};
