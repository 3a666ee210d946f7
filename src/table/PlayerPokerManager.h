// The table's card layer: every card sprite of the table (the hand, each seat's played cards, the
// bottom, the point pile, the previous trick), the table header, the play, bury and concede
// buttons, the touch handling of the hand and the card effects of each phase of the hand. It reads
// the table state through its pointer and never writes the hand: the protocol layer owns the hand
// (`m_ByteHandCard`), the card layer only orders it for display. The rules are the pure functions
// of table/CardRules.h.
#pragma once
#include <cstdint>

#include "platform/engine/Node.h"
#include "table/SceneData.h"

namespace zge {
class LabelAtlas;
class LabelTTF;
class LayerColor;
class ParticleSystemQuad;
class Sprite;
class SpriteBatchNode;
}  // namespace zge
class PokerCard;

// What the card layer needs from the view hub around it; the hub fills it in.
class IPlayerPokerHost {
 public:
  virtual ~IPlayerPokerHost() = default;
  // A view-to-logic message through the table scene: 1 when its request went out, 0 when nothing
  // was sent (nothing to send, or the game connection down).
  virtual int sendViewMessage(int message) = 0;
  // The turn clock's hidenCountDown.
  virtual void hidenCountDown() {}
  // A named table effect and a voice in a seat's gender (the table's sound vocabulary).
  virtual void playSound(const char* name) { (void)name; }
  virtual void playActionSound(const char* name, int gender) {
    (void)name;
    (void)gender;
  }
};

// Where the hand is, one place for what can happen now.
enum class PokerPhase : uint8_t {
  Waiting,      // no cards yet
  Dealing,      // the deal animation runs
  Bidding,      // the hand is shown, nobody is banker yet
  BankerKnown,  // the bottom is out, the trump not yet named
  Burying,      // trump named; the banker chooses 8 cards (bury mode)
  BurySent,     // the banker's bury (or concession) went out
  Playing,      // the bottom is buried, tricks are played
  Ended,        // the hand is over
};

// The player's own play: sent and not yet reported by the server. While sent the hand is locked.
enum class OwnPlay : uint8_t { None, Sent };

class PlayerPokerManager : public zge::Layer {
 public:
  static constexpr int kHandSprites = 36;
  static constexpr int kPlayedPerSeat = 28;
  static constexpr int kBottomCards = 8;
  static constexpr int kDealCards = 92;
  static constexpr int kPointPile = 28;
  static constexpr int kTagFree = 101;
  static constexpr int kTagSelected = 100;
  static constexpr int kTagBottom = 100;  // bottom sprites 100..107

  static PlayerPokerManager* create();
  PlayerPokerManager();
  ~PlayerPokerManager() override;
  bool init() override;
  const char* kind() const override { return "PlayerPokerManager"; }
  void onExit() override;

  // Creates every sprite, label and effect of the layer, once.
  bool initPlayerPokerManager();
  void setPPMViewData(SceneData* data);
  void setHost(IPlayerPokerHost* host) { m_host = host; }
  // Set by the view hub while it restores the table from a snapshot.
  void setRestoring(bool restoring) { m_bRestoring = restoring; }

  // ---- hand display ----
  void showSelfPokers();
  void sortMyPokers();
  void sortHuaSe();
  void showGameStart();
  void showBeiLvAnim();
  void updateJiaoFen();
  void showDingZhuAnim();
  void showDiPai();
  void updateDeFen();
  void baozhu(int viewChair, int reports, int trumpCount, int pairCount);
  void showTuoLaJiAnim(int viewChair);

  // ---- rules of the selection ----
  int checkHuaSe(int count, const uint8_t* cards) const;
  int checkPaiType(int card) const;
  int getFuPaiTuoLaJiValue(int card) const;
  int getZhuPaiTuoLaJiValue(int card) const;
  bool checkTuoLaJi(int count, const uint8_t* cards) const;
  int checkOutCardType(int count, const uint8_t* cards) const;
  int checkCanOutPokers();
  void turnSelfOpera();
  bool adjustFuPai(int suitNibble);
  void playOutCardVoices(int viewChair, int count, const uint8_t* cards);

  // ---- hand interaction and played cards ----
  void selectSelfPoker(int index);
  void unSelectSelfPoker(int index);
  void showFirstOutCardBTN();
  void showOutCardBTN();
  void hidenOutCardBTN();
  void hidenAllBtn();
  void outCardBTNOpera();
  void banHeBTNOpera();
  void maiPaiBTNOpera();
  void showPlayerOutCards(int viewChair, int count, const uint8_t* cards);
  void selfOutCardsFlush(int viewChair, int count, const uint8_t* cards);
  void clearPlayerOutCards(int viewChair);
  void setHistoryData();
  void showHistoryCardBTNs();
  void showPreHistoryCard();
  void turnOverOpera();
  void lastOutCard();
  void checkScoreCard();
  void gameEndZhanPai();
  void reconnectOpera();
  void tuoGuanOpera();
  // The game connection is gone (logic-to-view message 18): nothing the player sent will be
  // reported, so the hand is released.
  void onConnectionLost();

  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;

  // ---- what is on screen (the view hub and tests read it) ----
  PokerCard* handCard(int index) const;
  PokerCard* outCard(int viewChair, int index) const;
  PokerCard* bottomCard(int index) const;
  PokerCard* scoreCard(int index) const;
  PokerCard* historyCard(int viewChair, int index) const;
  zge::Sprite* outCardButton() const { return m_pOutCardBtn; }
  zge::Sprite* banHeButton() const { return m_pBanHeBtn; }
  zge::Sprite* maiPaiButton() const { return m_pMaiPaiBtn; }
  zge::Sprite* historyArrow() const { return m_pHistoryArrow; }
  zge::LabelTTF* buryHint() const { return m_pBuryHint; }
  zge::LayerColor* historyLayer() const { return m_pHistoryLayer; }
  zge::LabelAtlas* pointsLabel() const { return m_pDeFenLabel; }
  zge::LabelAtlas* bankerScoreLabel() const { return m_pJiaoFenLabel; }
  zge::Sprite* levelBadge() const { return m_pLevelBadge; }
  PokerPhase phase() const { return m_phase; }
  bool isTouchLocked() const { return m_ownPlay == OwnPlay::Sent; }
  bool isTouchRegistered() const { return m_bTouchRegistered; }
  int selectedCount() const { return m_iSelectedCount; }
  int historyTrickCount() const { return m_iHistoryTrick; }
  int scorePokersCount() const { return m_iScorePokersCount; }
  int pointsTotal() const { return m_iPointsTotal; }

 private:
  struct Bubble {
    zge::Sprite* bg = nullptr;
    zge::LabelAtlas* trumps = nullptr;
    zge::Sprite* trumpsPic = nullptr;
    zge::LabelAtlas* pairs = nullptr;
    zge::Sprite* pairsPic = nullptr;
    zge::Sprite* none = nullptr;
  };

  bool isBanker() const;
  bool isBuryMode() const { return m_phase == PokerPhase::Burying && isBanker(); }
  bool isLeading() const;
  void setPhase(PokerPhase next);
  void registerTouch();
  void unregisterTouch();
  // Display order of the hand's slots; the trump-aware order once the trump is known.
  void orderHand();
  void raiseCard(int index);
  void lowerCard(int index);
  void emptySelection();
  void updateBuryHint();
  void setButtonLit(zge::Sprite* button, bool lit);
  bool buttonHit(zge::Sprite* button, const zge::Vec2& p) const;
  int seatGender(int viewChair) const;
  zge::Vec2 playedPlace(int viewChair, int count, int index) const;
  void placePlayed(int viewChair, int count, int index, PokerCard* card);
  // showPlayerOutCards; `pressed` for the player's own play as it is sent.
  void showPlayed(int viewChair, int count, const uint8_t* cards, bool pressed);
  void clearTrick();
  void closeScoreView();
  void fanOut(PokerCard* const* cards, int count, float y, float seconds);
  void dealBegin();
  void dealArrived();
  void stopDeal();
  void onDealSound(float dt);
  void onDealEndSound(float dt);
  void onTrickClear(float dt);
  void onPointViewAllowed(float dt);
  void tintBottomInHand();
  bool setTrumpPicture(uint8_t suit);
  // 1 when the hub sent the request.
  int sendViewMessageToHub(int message);
  void sound(const char* name);
  void voice(const char* name, int gender);

  SceneData* m_pSceneData = nullptr;
  IPlayerPokerHost* m_host = nullptr;
  float m_w = 0, m_h = 0;
  float m_fSpacing = 0;      // s = w / 23.5
  float m_fWideSpacing = 0;  // s2 = w / 19.5
  float m_fOwnLift = 0;      // 0.15 x an own played card's height

  PokerPhase m_phase = PokerPhase::Waiting;
  OwnPlay m_ownPlay = OwnPlay::None;
  bool m_bRestoring = false;
  bool m_bTrumpOrder = false;
  bool m_bTouchRegistered = false;
  bool m_bTrickClearPending = false;
  bool m_bPointViewAllowed = true;
  bool m_bPointViewOpen = false;

  // Hand sprite i shows slot m_order[i] of the hand.
  uint8_t m_order[kHandSprites] = {};
  // The selection (m_pSelfToOutPokerArray): hand sprite indices in the order they were raised.
  int m_pSelfToOutPokerArray[kHandSprites] = {};
  int m_iSelectedCount = 0;

  // The lead of the trick being played (the rules follow it).
  int m_iOutCardType = 0;
  int m_iOutCardHuaSe = 0;
  int m_pYingPaiDuiCount = 0;
  uint8_t m_leadCards[kPlayedPerSeat] = {};
  int m_iLeadCount = 0;

  int m_iScorePokersCount = 0;
  int m_iPointsTotal = 0;

  // History of finished tricks: by trick, view chair and position.
  uint8_t m_historyCard[kMaxTricks][3][kPlayedPerSeat] = {};
  uint8_t m_historyCount[kMaxTricks] = {};
  int m_iHistoryTrick = 0;  // the trick being played = finished tricks
  int m_iViewTrick = 0;

  zge::Sprite* m_pPressed = nullptr;

  PokerCard* m_pHandCards[kHandSprites] = {};
  PokerCard* m_pOutCards[3][kPlayedPerSeat] = {};
  PokerCard* m_pWinnerCopies[kPlayedPerSeat] = {};
  PokerCard* m_pScoreCards[kPointPile] = {};
  PokerCard* m_pBottomCards[kBottomCards] = {};
  PokerCard* m_pHistoryCards[3][kPlayedPerSeat] = {};
  PokerCard* m_pDealCards[kDealCards] = {};
  zge::Node* m_pBottomNode = nullptr;
  zge::SpriteBatchNode* m_pDealBatch = nullptr;
  zge::LayerColor* m_pHistoryLayer = nullptr;

  zge::Sprite* m_pTuoLaJi = nullptr;
  zge::ParticleSystemQuad* m_pTuoLaJiSmoke = nullptr;
  zge::Sprite* m_pTopLeft = nullptr;
  zge::Sprite* m_pTopRight = nullptr;
  zge::Sprite* m_pBottomFrame = nullptr;
  zge::Sprite* m_pHistoryArrow = nullptr;
  zge::Sprite* m_pOutCardBtn = nullptr;
  zge::Sprite* m_pBanHeBtn = nullptr;
  zge::Sprite* m_pMaiPaiBtn = nullptr;
  zge::LabelTTF* m_pBuryHint = nullptr;
  zge::Sprite* m_pYiShangFen = nullptr;
  zge::Sprite* m_pDiPaiCaption = nullptr;
  zge::LabelAtlas* m_pBigNumber = nullptr;
  zge::Sprite* m_pBiggestCard = nullptr;
  Bubble m_bubbles[3];
  zge::Sprite* m_pGameStart[2] = {};
  zge::LayerColor* m_pStartBand = nullptr;
  zge::Sprite* m_pCellCaption = nullptr;
  zge::LabelAtlas* m_pCellLabel = nullptr;
  zge::Sprite* m_pJiaoFenCaption = nullptr;
  zge::LabelAtlas* m_pJiaoFenLabel = nullptr;
  zge::Sprite* m_pDeFenCaption = nullptr;
  zge::LabelAtlas* m_pDeFenLabel = nullptr;
  zge::Sprite* m_pLevelBadge = nullptr;
  zge::Sprite* m_pTrumpSuit = nullptr;
  zge::ParticleSystemQuad* m_pTrumpSparkle = nullptr;
  zge::ParticleSystemQuad* m_pGaoYiBa = nullptr;
  zge::Sprite* m_pBigDeFen = nullptr;
  zge::LabelAtlas* m_pEndNumber = nullptr;
  zge::LabelAtlas* m_pBonusNumber = nullptr;
  zge::ParticleSystemQuad* m_pEndBurst[2] = {};
};
