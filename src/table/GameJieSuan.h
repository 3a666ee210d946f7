// The screen after every hand: the banker's board and the two others', who won and lost how much,
// the bid, the points, the multiplier and the seat fee under a banner, then a countdown back to the
// lobby unless the player taps to play on. It also keeps the count of hands played today that the
// rounds lucky draw spends (per-user store slots 4 and 5).
#pragma once
#include <cstdint>
#include <string>

#include "core/BaseObject.h"
#include "platform/engine/Label.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Touch.h"
#include "table/SceneData.h"

namespace zge {
class Menu;
class MenuItem;
}  // namespace zge
class TRQUserInfoFromSprite;
class UIRollNum;

class GameJieSuan : public zge::Layer, public BaseObject {
 public:
  static constexpr int kCountStart = 21;
  static constexpr float kTickSeconds = 2.0f;
  static constexpr int kHandsSlot = 4;
  static constexpr int kLastHandSlot = 5;
  static constexpr int kDrawPromptZ = 200;
  static constexpr int kPromptZ = 500;
  static constexpr int kConnectionLostPrompt = 22;
  // Packaged multiplier badges and result titles.
  static constexpr int kMinBadge = 2, kMaxBadge = 4;
  static constexpr int kMinLoseTitle = 1, kMaxLoseTitle = 3;
  static const char* const kDrawDialog;  // "TaskLuckDrawDialog"

  // How the screen was left, for the road and the tests.
  enum class Exit : uint8_t { None, NextHand, Lobby, Login, LuckDraw, DrawPrompt, ConnectionLost };

  static GameJieSuan* create();
  static zge::Scene* scene();
  GameJieSuan();
  ~GameJieSuan() override;
  bool init() override;
  const char* kind() const override { return "GameJieSuan"; }
  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override;

  void setData(SceneData* data);

  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;

  void luckDrawOK(zge::Ref* item);
  void luckDrawCancel(zge::Ref* item);
  void onContinueGame(zge::Ref* object);
  void onReturnToLogin(zge::Ref* object);

  // What a loss label reads: ':' and the grouped value from 1 up, else ';' and the magnitude.
  static std::string lossText(int64_t amount);
  // The gold a panel shows: the seat's gold and final amount less the fee, as the server counts.
  static int64_t newGold(int64_t gold, int64_t seatScore, int64_t tableFee);
  // "jiesuan_%d.png" / "gea_lose_%d.png" with the number held to the packaged pictures.
  static std::string badgeName(int multiple);
  static std::string loseTitleName(int level);
  // Slots 4 and 5 at a result screen's start: a new calendar day resets the count, else it grows.
  static void updateHandCount();

  int counter() const { return m_counter; }
  Exit exitTaken() const { return m_exit; }
  int continueCount() const { return m_continues; }
  int ownPanelIndex() const { return m_ownPanel; }
  TRQUserInfoFromSprite* panel(int i) const { return i >= 0 && i < 3 ? m_panels[i] : nullptr; }
  zge::Sprite* board(int i) const { return i >= 0 && i < 3 ? m_boards[i] : nullptr; }
  zge::LabelAtlas* counterLabel() const { return m_counterLabel; }
  zge::Sprite* hint() const { return m_hint; }
  zge::Sprite* bottomBar() const { return m_bottom; }
  zge::LabelTTF* feeLabel() const { return m_feeLabel; }
  zge::LabelAtlas* bidLabel() const { return m_bidLabel; }
  zge::LabelAtlas* pointsLabel() const { return m_pointsLabel; }
  zge::LabelAtlas* valueLabel() const { return m_valueLabel; }
  // The amount shown on a panel's board (a loss label or the winner's figure).
  zge::LabelAtlas* amountLabel(int i) const { return i >= 0 && i < 3 ? m_amounts[i] : nullptr; }
  // A winner's rolling amount (null for a loser's board, whose figure is its loss label).
  UIRollNum* rollNumber(int i) const { return i >= 0 && i < 3 ? m_rolls[i] : nullptr; }
  zge::Sprite* badge(int i) const { return i >= 0 && i < 3 ? m_badges[i] : nullptr; }
  zge::Sprite* ribbon() const { return m_ribbon; }
  zge::Sprite* face() const { return m_face; }
  zge::Sprite* title() const { return m_title; }
  zge::Sprite* subtitle() const { return m_subtitle; }
  zge::Sprite* light() const { return m_light; }
  zge::Sprite* goldBackground() const { return m_goldBg; }
  zge::MenuItem* backItem() const { return m_backItem; }
  bool bankerWon() const { return m_bankerWon; }

 private:
  void tick(float dt);
  void stopCountdown();
  void leaveTable();
  void playOn();
  bool offerLuckDraw();
  void continueGame();
  void goToLobby();
  void onBack(zge::Ref* sender);
  void loginLater(float dt);
  void setCallBetTimes(int multiple, bool bankerWon);
  void buildBanner(bool lost, int level);
  // A loser's label; a winner's amount rolls up instead (m_rolls).
  zge::LabelAtlas* amountOn(zge::Sprite* board, int64_t amount, bool winner, const zge::Vec2& where, int index);

  SceneData* m_pData = nullptr;
  TRQUserInfoFromSprite* m_panels[3] = {};
  zge::Sprite* m_boards[3] = {};
  zge::LabelAtlas* m_amounts[3] = {};
  UIRollNum* m_rolls[3] = {};
  zge::Sprite* m_badges[3] = {};
  int m_ownPanel = 0;
  bool m_bankerWon = false;
  zge::Sprite* m_bottom = nullptr;
  zge::Sprite* m_hint = nullptr;
  zge::LabelAtlas* m_counterLabel = nullptr;
  zge::LabelTTF* m_feeLabel = nullptr;
  zge::LabelAtlas* m_bidLabel = nullptr;
  zge::LabelAtlas* m_pointsLabel = nullptr;
  zge::LabelAtlas* m_valueLabel = nullptr;
  zge::Node* m_banner = nullptr;
  zge::Sprite *m_ribbon = nullptr, *m_light = nullptr, *m_goldBg = nullptr, *m_circle = nullptr, *m_face = nullptr,
              *m_title = nullptr, *m_subtitle = nullptr, *m_line = nullptr;
  zge::Menu* m_backMenu = nullptr;
  zge::MenuItem* m_backItem = nullptr;
  int m_counter = kCountStart;
  Exit m_exit = Exit::None;
  int m_continues = 0;
  bool m_leaving = false;  // a way out was taken: later taps and notices change nothing
};
