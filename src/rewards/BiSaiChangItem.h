// One match card of the match hall: kind, name, time, reward or conditions, the sign-up or quit
// button and the details panel that slides out of it.
#pragma once
#include <ctime>
#include <string>

#include "core/GlobalUnits.h"
#include "platform/engine/Node.h"

namespace zge {
class LabelTTF;
class Sprite;
}  // namespace zge
class BiSaiChangDialog;
class ImageButton;
class MatchDetailTabLayer;
class UIMessageBox;

// Card states; only 0 and 1 are ever set by the hall itself.
enum bsState { BS_OPEN = 0, BS_SIGNED_UP = 1, BS_MAY_ENTER = 2, BS_FINISHED = 3 };

class BiSaiChangItem : public zge::Layer {
 public:
  // Match requests of main 4.
  static constexpr int kSubRanking = 210, kSubSignUp = 211, kSubQuit = 212;
  // The outcome of the sign-up check, in the order the conditions are tested.
  enum SignUp { SIGN_OK, SIGN_AGE, SIGN_GOLD, SIGN_COUPONS, SIGN_LEVEL };

  static BiSaiChangItem* create(const tagGameMatchServer* match, BiSaiChangDialog* hall);
  BiSaiChangItem();
  ~BiSaiChangItem() override;
  const char* kind() const override { return "BiSaiChangItem"; }
  bool init(const tagGameMatchServer* match, BiSaiChangDialog* hall);

  void setData(const tagGameMatchServer* match);
  int getBiSaiState() const { return m_state; }
  void setBiSaiState(int state);
  // 0 not yet, 1 running, 2 over, against the local time now.
  int getBiSaiTimeState() const;
  static int timeStateAt(const tagGameMatchServer& match, const std::tm& now);
  // Age against the user's, gold condition against the gold, coupon condition against the
  // coupons, level against the user's level.
  static SignUp signUpCheck(const tagGameMatchServer& match, int age, int gold, int coupons, int level);
  static const char* refusalText(SignUp s);
  // Whether a refusal's button leads to the shop.
  static bool refusalOpensShop(SignUp s) { return s == SIGN_GOLD || s == SIGN_LEVEL; }

  // Locks the screen, connects and sends; false (a prompt on the card) when no connection.
  bool matchRankingSignupSignOutReq(int sub);
  void onBtnClickCallBack(zge::Ref* sender);
  void onDetailClickCallBack(zge::Ref* sender);
  void baoMing();

  const tagGameMatchServer& match() const { return m_match; }
  bool showsConditions() const { return m_showConditions; }
  ImageButton* getActionButton() const { return m_actionButton; }
  ImageButton* getDetailButton() const { return m_detailButton; }
  zge::Sprite* getCardBackground() const { return m_cardBg; }
  zge::Node* getBottomNode() const { return m_bottom; }
  MatchDetailTabLayer* getDetailPanel() const { return m_detail; }
  UIMessageBox* getMessageBox() const { return m_box; }

 private:
  void refreshBiSaiState();
  void refreshBottom();
  void showBox(SignUp s);
  void fillBox(zge::Node* content);
  void onBoxButton(zge::Ref* sender);
  void onSignResult(zge::Ref* object);

  tagGameMatchServer m_match;
  BiSaiChangDialog* m_hall = nullptr;  // the hall outlives its cards
  int m_state = BS_OPEN;
  bool m_showConditions = false;
  bool m_detailOpen = false;
  SignUp m_boxKind = SIGN_OK;
  zge::Sprite* m_cardBg = nullptr;
  zge::Sprite* m_inner = nullptr;
  zge::Sprite* m_titlePlate = nullptr;
  zge::LabelTTF* m_titleLabel = nullptr;
  zge::Sprite* m_kindTip = nullptr;
  zge::Sprite* m_kindCaption = nullptr;
  zge::Node* m_timePanel = nullptr;
  zge::Node* m_bottom = nullptr;
  ImageButton* m_detailButton = nullptr;
  ImageButton* m_actionButton = nullptr;
  zge::Sprite* m_signedMark = nullptr;
  zge::Sprite* m_finishedMark = nullptr;
  MatchDetailTabLayer* m_detail = nullptr;
  UIMessageBox* m_box = nullptr;
};
