// The gold-coin draw: one draw for a fixed price among eight face-up prize cards, a highlight
// that runs three fast laps and then slows down to the server's prize, the claim and its reward.
//
// The server decides the price, the cards, the prize and the balances. The draw is offered only
// on a parsed reply with exactly one prize card and a price of 0 or more; the reward flies from
// the card that was claimed; the frame becomes closable again after every failure.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "rewards/DrawReplyReader.h"
#include "rewards/TaskAndActivityDialogBase.h"
#include "zv_dialog/ShownCount.h"

namespace zge {
class Sprite;
class Menu;
}  // namespace zge
class ImageButton;
class JinBiChouJiangCard;
class DrawListTable;
using JinBiChouJiangCardData = luckDrawCardData;

class JinBiChouJiangDialog : public zge::Layer, public TaaEntrance {
 public:
  static ShownCount isShowed;
  static constexpr const char* kStemDraw = "getgiftbyuid1";
  static constexpr const char* kStemClaim = "updategift";

  static JinBiChouJiangDialog* create(const std::string& url);
  JinBiChouJiangDialog();
  ~JinBiChouJiangDialog() override;
  const char* kind() const override { return "JinBiChouJiangDialog"; }
  bool initWithUrl(const std::string& url);
  void show();

  // The marquee's card at a position: 0..3 themselves, 4..7 visit 7, 6, 5, 4.
  static int cardAtPosition(int pos) { return pos <= 3 ? pos : 11 - pos; }
  // The lap marker for the prize index.
  static int lapMarker(int prizeIndex);
  // The price's digits on the button, and whether the ten-thousand sign follows.
  static std::string priceText(int64_t price, bool* tenThousands);

  virtual bool getAllowClick() const { return m_allowClick; }
  void update(float dt) override;
  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override;

  // Buttons and answers (public for the tests' and the lobby's reach).
  void jbcjBtnClickCallBack(zge::Ref* sender);
  void chouJiangResult(zge::Ref* url);
  void jinBiChouJiangCallBack(zge::Ref* url);
  void onSoonRechage(zge::Ref* record);
  void downLoadError(zge::Ref* url);
  void rewardDone();

  // State for the tests.
  TaskAndActivityDialogBase* getFrame() const { return m_frame; }
  const std::vector<JinBiChouJiangCard*>& getCards() const { return m_cards; }
  const drawreply::DrawReply& getReply() const { return m_reply; }
  bool canDraw() const { return m_drawable; }
  bool isMarqueeRunning() const { return m_marqueeRunning; }
  int getMarqueePos() const { return m_marqueePos; }
  int getLapCount() const { return m_lapCount; }
  float getStepInterval() const { return m_stepInterval; }
  int getPrizeIndex() const { return m_prizeIndex; }
  int getClaimIndex() const { return m_claimIndex; }
  int64_t getGiftScore() const { return m_giftScore; }
  ImageButton* getDrawButton() const { return m_drawButton; }
  zge::Sprite* getHighlight() const { return m_highlight; }
  // Which card the marquee visited, in order (the tests read the path).
  const std::vector<int>& visited() const { return m_visited; }
  // The prize placement's time source; the tests fix it.
  static int64_t (*s_clock)();

  // TaaEntrance
  void entranceReveal() override;

 private:
  void analysisData(const std::string& url);
  void setButtonContent();
  void initCards();
  void slideCardsIn();
  void readyToDraw();
  void kaiShiChouJiang();
  void chouJiangFinish(int b);
  void cardFadeOut();
  void allCardMoveBy();
  void ChongXin();
  void resetGuangQuan();
  void failClosed(const std::string& text);
  void tabMenuClick(zge::Ref* item);
  void onDuiHuan(zge::Ref* sender);
  void placeHighlight(int card);
  bool gateHolds() const;

  TaskAndActivityDialogBase* m_frame = nullptr;
  std::vector<JinBiChouJiangCard*> m_cards;
  std::array<JinBiChouJiangCardData, 8> m_cardData{};
  drawreply::DrawReply m_reply;
  int m_animStep = 0;
  int m_marqueePos = 0;
  int m_prizeIndex = -1;
  int m_claimIndex = -1;
  bool m_marqueeRunning = false;
  int m_lapCount = 0;
  float m_stepInterval = 0;
  float m_stepElapsed = 0;
  ImageButton* m_drawButton = nullptr;
  zge::Sprite* m_highlight = nullptr;
  int64_t m_giftScore = 0;
  bool m_drawable = false;
  bool m_ready = false;
  bool m_claiming = false;
  zge::Node* m_buttonContent = nullptr;
  DrawListTable* m_list = nullptr;
  zge::Node* m_listPanel = nullptr;
  zge::Menu* m_tabs = nullptr;
  bool m_showList2 = true;
  bool m_allowClick = true;
  bool m_counted = false;
  std::vector<int> m_visited;
};
