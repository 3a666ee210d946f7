// The player's own profile card: face on a chair, nickname, age, level badges, location, gold and
// coupons, statistics, an edit page (nickname, gender, face, phone, e-mail, QQ) and a password
// page. OK sends the whole profile as 4/105, built from a copy with the password's digest.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/GlobalUserData.h"
#include "platform/engine/EditBox.h"
#include "platform/engine/Engine.h"

class SetRoomUserInfoDlg : public zge::Layer, public zge::EditBoxDelegate {
 public:
  static bool isShowed;

  static SetRoomUserInfoDlg* setRoomUserInfoDlgWith();
  SetRoomUserInfoDlg();
  ~SetRoomUserInfoDlg() override;
  const char* kind() const override { return "SetRoomUserInfoDlg"; }

  // ---- rules, pure ----
  // "999,999 金币", "100.00万 金币", "1.235亿 金币".
  static std::string goldText(long gold);
  static int faceLeft(int face, int gender);
  static int faceRight(int face, int gender);
  // Gender 1 <-> 2 with the face moved between the two ranges.
  static void toggleGender(CMD_GP_ModifyIndividual& record);
  // A UTF-8 text as GB2312 into a field: converted whole, then cut at a character boundary so
  // that it and its NUL fit.
  static void gbField(char* out, size_t size, const std::string& utf8);
  // A UTF-8 text into an edited (UTF-8) field, cut at a character boundary.
  static void utf8Field(char* out, size_t size, const std::string& utf8);
  // The record as built when the dialog opens: user data and the remembered password (2 to 32
  // characters; longer would leave no terminator).
  static void resetInformationStruct(CMD_GP_ModifyIndividual& record, const tagGlobalUserData* user,
                                     const std::string& rememberedPassword);
  // The record to send: texts in GB2312, the password field its MD5 hex.
  static CMD_GP_ModifyIndividual recordToSend(const CMD_GP_ModifyIndividual& edited);
  // The prompt type for two new-password entries (0: accepted), with its text.
  static int checkNewPassword(std::string& first, std::string& second, std::string* text);
  // The password a sent record changes to, until the server's answer (the lobby's notice).
  static const std::string& pendingPassword();

  void changeFaceIdLeft(zge::Ref* sender);
  void changeFaceIdRight(zge::Ref* sender);
  void changepassword(zge::Ref* sender);
  void onBackSetPassword(zge::Ref* sender);
  void optOk(zge::Ref* sender);
  void dissmissAndClear();
  void setValue(long gold, long coupons);
  // Called with 0 when the card closes (the opener shows its user panel again).
  void setCloseHook(std::function<void(int)> hook) { m_onClose = std::move(hook); }

  zge::EditBox* nicknameBox() const { return m_nick; }
  zge::EditBox* phoneBox() const { return m_phone; }
  zge::EditBox* newPasswordBox(int i) const { return i == 0 ? m_pass1 : m_pass2; }
  zge::Node* genderField() const { return m_genderField; }
  const zge::Size& cardSize() const { return m_cardSize; }

  void update(float dt) override;
  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;
  void editBoxReturn(zge::EditBox*) override {}

 private:
  bool initSetRoomUserInfoDlg();
  void refreshFace();
  void prompt(int type, const std::string& text);

  zge::Scale9Sprite* m_card = nullptr;
  zge::Scale9Sprite* m_strip = nullptr;
  zge::Sprite* m_chair = nullptr;
  zge::Sprite* m_face = nullptr;
  zge::Sprite* m_genderIcon = nullptr;
  zge::LabelTTF* m_genderLabel = nullptr;
  zge::LabelTTF* m_goldLabel = nullptr;
  zge::LabelTTF* m_couponLabel = nullptr;
  zge::Node* m_infoPage = nullptr;
  zge::Node* m_passwordPage = nullptr;
  zge::Node* m_genderField = nullptr;
  zge::EditBox* m_nick = nullptr;
  zge::EditBox* m_phone = nullptr;
  zge::EditBox* m_email = nullptr;
  zge::EditBox* m_qq = nullptr;
  zge::EditBox* m_pass1 = nullptr;
  zge::EditBox* m_pass2 = nullptr;
  zge::Menu* m_arrows = nullptr;
  zge::Menu* m_statsMenu = nullptr;
  zge::Menu* m_passwordMenu = nullptr;
  zge::Size m_cardSize{290, 240};
  float m_stripWidth = 316;
  bool m_took[10] = {};
  bool m_closed = false;
  std::function<void(int)> m_onClose;
};
