// The table's turn clock: one face that jumps to the seat whose turn it is, counts the seconds
// down, warns in the last seconds, turns red at five and fills a ring as the time runs out. It
// only shows time: nothing is sent when the time is up.
#pragma once
#include <cstdint>

#include "platform/engine/Node.h"
#include "table/SceneView.h"

namespace zge {
class LabelAtlas;
class ProgressTimer;
class Sprite;
}  // namespace zge
class PlayerPokerManager;
class TRQUserInfoFromSprite;

class GameTimer : public zge::Layer, public ITurnTimer {
 public:
  static GameTimer* create(TRQUserInfoFromSprite* own, TRQUserInfoFromSprite* left, TRQUserInfoFromSprite* right,
                           PlayerPokerManager* cards);
  bool initWith(TRQUserInfoFromSprite* own, TRQUserInfoFromSprite* left, TRQUserInfoFromSprite* right,
                PlayerPokerManager* cards);
  const char* kind() const override { return "GameTimer"; }

  zge::Node* node() override { return this; }
  void playerCountDown(int viewChair, int seconds, bool flag) override;
  void dingZhuCountDown(int seconds) override;
  void updateTimerPosition() override;
  void hidenCountDown() override;
  void setTuoGuan(bool on) override { m_autoPlay = on; }

  int getRemaining() const { return m_remain; }
  zge::Sprite* getFace() const { return m_pFace; }
  zge::ProgressTimer* getRing() const { return m_pRing; }
  zge::LabelAtlas* getLabel() const { return m_pLabel; }

 private:
  void startCountDown(int seconds);
  void showMarker(int viewChair);
  void tick(float dt);

  TRQUserInfoFromSprite* m_pSeat[3] = {nullptr, nullptr, nullptr};
  PlayerPokerManager* m_pCards = nullptr;  // kept for the hand display, not used
  zge::Sprite* m_pFace = nullptr;
  zge::ProgressTimer* m_pRing = nullptr;
  zge::LabelAtlas* m_pLabel = nullptr;
  int32_t m_remain = 15;
  bool m_own = false;
  bool m_autoPlay = false;
  float m_ownHeight = 0.7f;
  float m_sideOffset = 0.06f;
};
