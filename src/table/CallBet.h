// The table layer of a hand's first phase: the bidding bar on which the player lowers the called
// score, the other seats' bids, the bottom cards shown and carried to the banker, the banker's
// trump choice or concession, and the notices of what the banker is doing. It sends the bid, the
// trump suit and the concession through the view hub as view messages 2, 3 and 4.
//
// Modes: 101 waiting (another seat acts, or the choice is made), 102 the player's bid turn, 103
// the banker's trump choice. A choice sent puts the panel back to 101 until the next turn
// message, so one turn gives one request. Only elements that are shown answer a touch.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Label.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "table/SceneData.h"

class GraySprite;
class PokerCard;

// What the panel asks of the view hub: the view-to-logic channel (1 when the request went out)
// and the multiplier lamps. A parent that implements it is the hub unless one is set.
class CallBetHub {
 public:
  virtual ~CallBetHub() = default;
  virtual int sendViewMessage(int message) = 0;
  virtual void setTimes(int level) = 0;
};

class CallBet : public zge::Layer {
 public:
  enum Mode : int { kModeWaiting = 101, kModeBidding = 102, kModeTrump = 103 };
  // Title pictures by the title's tag.
  enum TitleTag : int { kTitleBid = 100, kTitleWait = 101, kTitleTrump = 102 };
  // The result of a touch that chooses no score (above the bar, or outside every column).
  static constexpr int kNoScore = 200;

  static CallBet* create();
  CallBet();
  ~CallBet() override;
  bool init() override;
  const char* kind() const override { return "CallBet"; }

  void setCBViewData(SceneData* data) { m_data = data; }
  // Not retained: the hub owns the panel. Null: the parent, when it is a hub.
  void setHub(CallBetHub* hub) { m_hub = hub; }
  CallBetHub* hub() const;
  // Set by the view hub during a restore: the bottom-card show is skipped.
  void setRestoring(bool restoring) { m_bRestoring = restoring; }
  bool isRestoring() const { return m_bRestoring; }

  // Called by the view hub.
  void updateBet();
  void delayChooseFaceCard();
  void dingZhu();
  void hideUIOperator(int status);

  // Steps of the panel's animations.
  void showDiPaiAnim();
  void shouQiDiPaiAnim();
  void chooseFaceCard();
  void updateQXJF();
  void jiaoFenXiaoShiSound();
  void dingZhuSound();

  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;

  // The marker picture for a drawn score, or null when the marker keeps its picture.
  static const char* markerFrameFor(int score);

  int getMode() const { return m_mode; }
  int getBound() const { return m_bound; }
  int getSelectedScore() const { return m_selected; }
  bool isShown() const { return m_bShown; }
  zge::Node* getBar() const { return m_bar; }
  zge::Sprite* getBarPicture() const { return m_barPicture; }
  zge::LayerColor* getRedFill() const { return m_redFill; }
  zge::LabelAtlas* getCell(int index) const { return index >= 0 && index < 20 ? m_cells[index] : nullptr; }
  zge::Sprite* getCellCircle() const { return m_cellCircle; }
  zge::Sprite* getMarker() const { return m_marker; }
  zge::Sprite* getRedLine() const { return m_redLine; }
  GraySprite* getBigCircle() const { return m_bigCircle; }
  zge::Sprite* getTitle() const { return m_title; }
  zge::LabelAtlas* getBigNumber() const { return m_number; }
  zge::Sprite* getLineTip() const { return m_lineTip; }
  zge::Sprite* getTrumpTip() const { return m_trumpTip; }
  // 0 spades, 1 hearts, 2 clubs, 3 diamonds.
  zge::Sprite* getTrumpCell(int index) const { return index >= 0 && index < 4 ? m_suitCells[index] : nullptr; }
  // 1 left, 2 right.
  zge::Sprite* getBubble(int view) const { return view == 1 || view == 2 ? m_bubbles[view - 1] : nullptr; }
  zge::Node* getBubbleContent(int view) const { return view == 1 || view == 2 ? m_holders[view - 1] : nullptr; }
  zge::Sprite* getChoosingNotice() const { return m_choosingNotice; }
  zge::Sprite* getBuryingNotice() const { return m_buryingNotice; }
  zge::Sprite* getFreeNotice() const { return m_freeNotice; }
  zge::Sprite* getSlideHint() const { return m_slideHint; }
  GraySprite* getPassButton() const { return m_pass; }
  GraySprite* getZeroButton() const { return m_zero; }
  GraySprite* getConcedeButton() const { return m_concede; }
  zge::LayerColor* getBand() const { return m_band; }
  const std::vector<PokerCard*>& getBottomCards() const { return m_bottom; }

 private:
  enum class Stage { Bidding, BankerKnown, TrumpNamed };
  struct BubbleParts {
    zge::LabelAtlas* score = nullptr;
    zge::Sprite* fen = nullptr;
    zge::Sprite* pass = nullptr;
  };

  bool buildBar();
  bool buildCircle();
  bool buildBubbles();
  bool buildNotices();
  bool buildButtons();
  zge::Sprite* addNotice(const char* frame, const zge::Vec2& where, bool dots);

  int checkScore(const zge::Vec2& location);
  int columnAt(float x) const;
  void scaleRedLine(int score);
  void _callBet_sendServer(int score);
  void playJiaoFenSound(int score, unsigned bidder);
  void showBidBubble(int score, unsigned bidder);
  void turnTitle(int tag);
  void resetTitleAndNumber();
  void setBarPicture(const char* frame);
  void runSlideHint(float toX);
  void stopSlideHint();
  void showNotice(zge::Sprite* notice);
  void removeBottomCards();
  void foldLargeCircle();
  void sendToHub(int message);
  int viewGender(unsigned view) const;
  zge::Vec2 cellPoint(int index) const;
  zge::Vec2 bankerPoint() const;

  SceneData* m_data = nullptr;
  CallBetHub* m_hub = nullptr;
  float m_w = 0, m_h = 0;
  int m_mode = kModeWaiting;
  int m_touchMode = 0;  // the mode the touch now down began in
  Stage m_stage = Stage::Bidding;
  int m_bound = 105;
  int m_selected = 100;
  bool m_bShown = false;
  bool m_bRestoring = false;
  bool m_concedePressed = false;

  zge::LayerColor* m_band = nullptr;
  zge::Node* m_bar = nullptr;
  zge::Sprite* m_barPicture = nullptr;
  zge::LayerColor* m_redFill = nullptr;
  zge::LabelAtlas* m_cells[20] = {};
  zge::Sprite* m_cellCircle = nullptr;
  zge::Sprite* m_marker = nullptr;
  zge::Sprite* m_redLine = nullptr;
  zge::Sprite* m_suitCells[4] = {};
  GraySprite* m_bigCircle = nullptr;
  zge::Sprite* m_title = nullptr;
  zge::LabelAtlas* m_number = nullptr;
  zge::Sprite* m_lineTip = nullptr;
  zge::Sprite* m_trumpTip = nullptr;
  zge::Sprite* m_bubbles[2] = {};
  zge::Node* m_holders[2] = {};
  BubbleParts m_bubbleParts[2];
  zge::Sprite* m_freeNotice = nullptr;
  zge::Sprite* m_choosingNotice = nullptr;
  zge::Sprite* m_buryingNotice = nullptr;
  zge::Sprite* m_slideHint = nullptr;
  GraySprite* m_pass = nullptr;
  GraySprite* m_zero = nullptr;
  GraySprite* m_concede = nullptr;
  std::vector<PokerCard*> m_bottom;
};
