// The visible half of the table scene: builds every table layer, keeps the seat panels up to date
// from room events until the deal, and turns each logic-to-view message into the calls of the
// layers that must react, with the countdown of each phase. It owns the end-of-hand sequence that
// leads to the result screen, the Back key and back button, the lost-connection prompt and the
// switch into and out of automatic play.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/BaseObject.h"
#include "platform/engine/Node.h"
#include "table/CallBet.h"
#include "table/PlayerPokerManager.h"
#include "table/SceneData.h"

namespace zge {
class Menu;
class MenuItem;
class Sprite;
}  // namespace zge
class TRQUserInfoFromSprite;
struct tagUserData;

// ---- table layers whose classes come later ----
// What the hub needs of each: a node it adds to its tree and the calls it makes. A class that is
// built implements its interface and fills its slot of tableLayerSlots(); until then the hub does
// without that layer.

class IBankerMarker {  // ZhuangJiaTag
 public:
  virtual ~IBankerMarker() = default;
  virtual zge::Node* node() = 0;
  virtual void setZZTViewData(SceneData* data) = 0;
  virtual void showZhuangJiaTag() = 0;
};

// TrusteeLayer: node()->setVisible switches its touch handling too.
class ITrusteeOverlay {
 public:
  virtual ~ITrusteeOverlay() = default;
  virtual zge::Node* node() = 0;
  virtual void resert() = 0;
};

class ITurnTimer {  // GameTimer
 public:
  virtual ~ITurnTimer() = default;
  virtual zge::Node* node() = 0;
  virtual void playerCountDown(int viewChair, int seconds, bool flag) = 0;
  virtual void dingZhuCountDown(int seconds) = 0;
  virtual void updateTimerPosition() = 0;
  virtual void hidenCountDown() = 0;
  // The own clock freezes while the server plays for the seat.
  virtual void setTuoGuan(bool on) = 0;
};

class IShuffleAnim {  // CardAnim
 public:
  virtual ~IShuffleAnim() = default;
  virtual zge::Node* node() = 0;
  virtual void showShuffleCardAnim() = 0;
  virtual void stopShuffleCardAnim() = 0;
};

class IEndAnimations {  // ActionAnimations
 public:
  virtual ~IEndAnimations() = default;
  virtual zge::Node* node() = 0;
  virtual void setAAViewData(SceneData* data) = 0;
  virtual void showGameResult() = 0;
};

class IBreakThrough {  // ChongGuan
 public:
  virtual ~IBreakThrough() = default;
  virtual zge::Node* node() = 0;
  virtual void showAnim(SceneData* data) = 0;
};

class ITableTips {  // FrameTask
 public:
  virtual ~ITableTips() = default;
  virtual zge::Node* node() = 0;
  // The tips hold a current task or a win tip to show at the hand's start.
  virtual bool hasTaskToShow() = 0;
  virtual void showTask() = 0;
  virtual void delayOpera() = 0;
  virtual bool getTaskComplete() = 0;
  virtual void showWishAction() = 0;
};

struct TableLayerSlots {
  std::function<IBankerMarker*()> bankerMarker;
  std::function<ITrusteeOverlay*()> trusteeOverlay;
  // Built on the three seat panels (own, left, right) and the card layer.
  std::function<ITurnTimer*(TRQUserInfoFromSprite* own, TRQUserInfoFromSprite* left, TRQUserInfoFromSprite* right,
                            PlayerPokerManager* cards)>
      turnTimer;
  std::function<IShuffleAnim*()> shuffleAnim;
  std::function<IEndAnimations*()> endAnimations;
  std::function<IBreakThrough*(int viewChair)> breakThrough;
  std::function<ITableTips*()> tableTips;
  // The result screen's layer, given the table state (GameJieSuan::create, then setData); the hub
  // puts it into a new scene.
  std::function<zge::Node*(SceneData* data)> resultScreen;
  // The match-queue dialog (MatchError::MatchErrorWith).
  std::function<zge::Node*()> matchDialog;
  // The login screen opens on another account (LoginLayer::isChangeAcount = true).
  std::function<void()> changeAccount;
};
TableLayerSlots& tableLayerSlots();

// ---- the hub ----

class SceneView : public zge::Layer, public BaseObject, public IPlayerPokerHost, public CallBetHub {
 public:
  // Countdowns of the phases, seconds.
  static constexpr int kBidSeconds = 16;
  static constexpr int kTurnSeconds = 15;
  static constexpr int kBurySeconds = 40;
  // The end of a hand: the card show and banner, shorter when no card was played; then the task
  // wish and the break-through show, each when there is one.
  static constexpr float kEndShowSeconds = 7.0f;
  static constexpr float kEndConcededSeconds = 4.5f;
  static constexpr float kWishSeconds = 5.0f;
  static constexpr float kBreakThroughSeconds = 5.0f;
  static constexpr float kReturnToLoginDelay = 0.01f;
  static constexpr int kPromptZ = 17;
  static constexpr int kBackButtonZ = 11;
  static constexpr int kLamps = 4;
  // Names of what tests and the road find.
  static const char* const kBackItemName;  // "back"

  // Where the hand is, as the hub follows it.
  enum class Stage : uint8_t {
    Seating,  // seat panels follow the room
    Dealt,    // the own cards are dealt; seats no longer change
    Ending,   // the end-of-hand sequence runs
    Leaving,  // the result or login screen was asked for
  };
  // The steps of the end-of-hand sequence.
  enum class EndStep : uint8_t { None, Show, Wish, BreakThrough, Result };

  static SceneView* create();
  SceneView();
  ~SceneView() override;
  bool init() override;
  const char* kind() const override { return "SceneView"; }
  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override;

  void setSceneViewData(SceneData* data);
  SceneData* sceneData() const { return m_pSceneData; }

  // The router of logic-to-view messages; 19 and above (and below 0) are ignored.
  void onLogicUpdata(int message);
  // A view-to-logic message through the table scene (for the card layer and the bidding panel):
  // 1 when its request may have gone out, 0 when the table could not send it.
  int sendViewMessage(int message) override;
  void hidenCountDown() override;
  void playSound(const char* name) override;
  void playActionSound(const char* name, int gender) override;

  // Seat update from a room event or the own seat at creation.
  void SetUserState(int status, uint16_t viewChair, const std::string& face, const tagUserData* user,
                    uint32_t userId);
  void setUserInfo(const std::string& nickname, int gender, int gold, const std::string& location, int level,
                   uint16_t viewChair);
  void setUserFaceID(uint16_t viewChair, const std::string& face);
  void showUserInfo(uint16_t viewChair, bool shown);

  // Multiplier lamps: levels above 4 change nothing; 0 shows the background only.
  void setTimes(int level) override;
  void showTimes() {}

  void startTuoGuan();
  // Event 12: the player leaves automatic play.
  void cannelTuoGuan();
  void onReturnToLogin(zge::Ref* object);

  uint16_t switchViewChairID(unsigned chair) const;

  // Nothing calls these.
  void autoOutPokers() {}
  void actionMoveDoneAndRemove(zge::Node* node);
  void setLabelColor(uint16_t viewChair, const zge::Color3B& nickname, const zge::Color3B& gold,
                     const zge::Color3B& location);

  // Genders of the three seats.
  static int m_iSelfGender;
  static int m_iLeftPlayerGender;
  static int m_iRightPlayerGender;

  // What is on screen (tests and the road read it).
  Stage stage() const { return m_stage; }
  EndStep endStep() const { return m_endStep; }
  bool isAutoPlay() const { return m_autoPlay; }
  bool finalTrickShown() const { return m_finalTrick; }
  TRQUserInfoFromSprite* seatPanel(uint16_t viewChair) const { return viewChair < 3 ? m_pSeats[viewChair] : nullptr; }
  PlayerPokerManager* cardLayer() const { return m_pCards; }
  CallBet* biddingPanel() const { return m_pCallBet; }
  zge::Menu* backMenu() const { return m_pBackMenu; }
  zge::MenuItem* backItem() const { return m_pBackItem; }
  zge::Sprite* lampBackground() const { return m_pLampBg; }
  zge::Sprite* lamp(int n) const { return n >= 1 && n <= kLamps ? m_pLamps[n - 1] : nullptr; }
  // The game connection as the table has shown it: the lost-connection prompt comes once.
  enum class Link : uint8_t { Up, LostShown };
  Link link() const { return m_link; }
  IBankerMarker* bankerMarker() const { return m_pBanker; }
  ITrusteeOverlay* trusteeOverlay() const { return m_pTrustee; }
  ITurnTimer* turnTimer() const { return m_pTimer; }
  IShuffleAnim* shuffleAnim() const { return m_pShuffle; }
  IEndAnimations* endAnimations() const { return m_pEndAnims; }
  ITableTips* tableTips() const { return m_pTips; }

 private:
  bool buildSeats();
  bool buildLamps();
  bool buildBackButton();
  // Adds a later layer's node; null when the slot gave nothing.
  template <typename Part>
  Part* adopt(Part* part, int z);

  void onDeal();
  void onBidTurn();
  void onBanker();
  void onTrump();
  void onBuried();
  void onPlayBegins();
  void onPlayed();
  void onThrowCut();
  void onPoints();
  void onLastTrick();
  void onTrustee();
  void onRestore();
  void onConnectionLost();
  void restoreTrick();
  void followButtons();
  void countDown(int seconds);

  // End of the hand.
  void onHandEnd();
  void endAfterShow(float dt);
  void endAfterWish(float dt);
  void endBreakThrough();
  void endAfterBreakThrough(float dt);
  void openResult();

  void removeBiddingPanel();
  void setRestoringLayers(bool callBet, bool cards);
  void onBackButton(zge::Ref* sender);
  void showLeavePrompt();
  void returnToLogin(float dt);

  SceneData* m_pSceneData = nullptr;
  Stage m_stage = Stage::Seating;
  EndStep m_endStep = EndStep::None;
  bool m_autoPlay = false;
  bool m_finalTrick = false;
  Link m_link = Link::Up;

  TRQUserInfoFromSprite* m_pSeats[3] = {};
  PlayerPokerManager* m_pCards = nullptr;
  CallBet* m_pCallBet = nullptr;
  IBankerMarker* m_pBanker = nullptr;
  ITrusteeOverlay* m_pTrustee = nullptr;
  ITurnTimer* m_pTimer = nullptr;
  IShuffleAnim* m_pShuffle = nullptr;
  IEndAnimations* m_pEndAnims = nullptr;
  ITableTips* m_pTips = nullptr;
  IBreakThrough* m_pBreakThrough = nullptr;
  zge::Sprite* m_pBackground = nullptr;
  zge::Sprite* m_pLampBg = nullptr;
  zge::Sprite* m_pLamps[kLamps] = {};
  zge::Menu* m_pBackMenu = nullptr;
  zge::MenuItem* m_pBackItem = nullptr;
  zge::Node* m_pResult = nullptr;      // the result screen, once created
};
