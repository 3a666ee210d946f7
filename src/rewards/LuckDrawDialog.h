// The lobby's card draw in two kinds: the login draw (consecutive days) and the rounds draw
// (games played). Eight prize cards are dealt face up, turned, shuffled; the player taps one and
// wins the prize the server marked, which is moved under the finger and claimed by its id.
//
// The server decides the prizes, the winner, the draws left and the balances; a claim answer
// sets each balance only from a written number, and every failure leaves a closable window.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "rewards/DrawReplyReader.h"
#include "rewards/TaskAndActivityDialogBase.h"
#include "zv_dialog/ShownCount.h"

namespace zge {
class LabelTTF;
class Sprite;
}  // namespace zge
class ImageButton;
class LuckDrawCard;
class LuckDrawSidePanel;

// Draw kinds.
enum CHOUJIANG { CHOUJIANG_ROUNDS = 1, CHOUJIANG_LOGIN = 2 };

class LuckDrawDialog : public zge::Layer, public TaaEntrance {
 public:
  static ShownCount isShowed;
  static constexpr int kRoundsSlot = 4;

  static LuckDrawDialog* create(int kind, const std::string& url);
  LuckDrawDialog();
  ~LuckDrawDialog() override;
  const char* kind() const override { return "LuckDrawDialog"; }
  bool initWith(int kind, const std::string& url);
  void show();

  int getCiShu() const { return m_giftTimes; }
  bool getAllowClick() const { return m_allowClick; }
  void setDjBtnEnable(bool flag);
  void setChouJiangCiShu(int n);

  // The shuffle's passes over slots 0..7 (each a cyclic permutation); pure, for the tests.
  static std::vector<std::array<int, 8>> shufflePasses(long seed);
  // The prize under the tapped card: unless it has flag 1, the first flag-1 card of the list
  // trades records with it. Returns the index in `list` that gave its record, or -1.
  static int exchangeCardData(std::vector<luckDrawCardData>& list, int tapped);

  // Buttons and answers.
  void btn(zge::Ref* sender);
  void cardTapped(LuckDrawCard* card);
  void luckDrawResult(zge::Ref* url);
  void beginCardTouch(zge::Ref* sender);
  void getLuckDrawCallBack(zge::Ref* url);
  void rearrangeCardDataCallBack(zge::Ref* url);
  void onToGoldDraw(zge::Ref* sender);
  void downLoadError(zge::Ref* url);
  void levelTabClicked(int tag);

  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override;

  // TaaEntrance
  void entranceReveal() override;
  bool entranceHasLight() const override { return true; }
  void entranceAfterLight() override;

  // State for the tests.
  TaskAndActivityDialogBase* getFrame() const { return m_frame; }
  const std::vector<LuckDrawCard*>& getCards() const { return m_cards; }
  const drawreply::DrawReply& getReply() const { return m_reply; }
  LuckDrawSidePanel* getSidePanel() const { return m_side; }
  ImageButton* getDrawButton() const { return m_drawButton; }
  ImageButton* getAgainButton() const { return m_againButton; }
  zge::LabelTTF* getHint() const { return m_hint; }
  int64_t getClaimedId() const { return m_claimedId; }
  LuckDrawCard* getWonCard() const { return m_won; }
  bool isRedealPending() const { return m_redealPending; }
  static int64_t (*s_clock)();

 private:
  void analysisData(const std::string& url);
  void initCards(bool faceUp);
  void slideIn(bool faceUp);
  void btnAnimation();
  void shuffleCardAnimation();
  void cardTouch();
  void wonCardShow();
  void cardTurnOver();
  void beginOnce();
  void flyRewards();
  void rewardsLanded();
  void cardMove();
  void redealCheck(float dt);
  void ChongXin();
  void rearrangeCard();
  void unlockAll();
  void requestDraw(int slevel, zge::SEL_CallFuncO answer);
  void resetRoundsCount();
  int userLevel() const;
  bool goldDrawAllowed() const;
  void showNoDraws();
  zge::Vec2 slot(int i) const;

  TaskAndActivityDialogBase* m_frame = nullptr;
  int m_kind = CHOUJIANG_LOGIN;
  drawreply::DrawReply m_reply;
  std::array<luckDrawCardData, 8> m_cardData{};
  std::vector<LuckDrawCard*> m_cards;  // slot order at deal, the shuffled order after
  int m_giftTimes = 3;
  bool m_allowClick = false;
  bool m_redealPending = false;
  bool m_postChain = true;
  bool m_levelInFlight = false;
  bool m_counted = false;
  LuckDrawSidePanel* m_side = nullptr;
  ImageButton* m_drawButton = nullptr;
  ImageButton* m_againButton = nullptr;
  ImageButton* m_toGold = nullptr;
  zge::LabelTTF* m_hint = nullptr;
  zge::Node* m_counters[2] = {};
  LuckDrawCard* m_won = nullptr;
  int64_t m_claimedId = 0;
};
