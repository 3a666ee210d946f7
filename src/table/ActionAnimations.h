// The banner that says how a hand ended (bottom captured, banker swept, won, lost or conceded),
// with its voice and effect.
#pragma once
#include <cstdint>

#include "platform/engine/Node.h"
#include "table/SceneView.h"

namespace zge {
class Sprite;
}

class ActionAnimations : public zge::Layer, public IEndAnimations {
 public:
  enum Kind : int32_t {
    kNone = 0,
    kConceded = 100,
    kBankerLost = 101,
    kSmallCut = 102,
    kBigCut = 103,
    kWonLevel1 = 104,
    kWonLevel2 = 105,
    kWonLevel3 = 106,
  };
  // Pictures and voices exist for loss levels 1 to 6 only.
  static constexpr int kMinLossLevel = 1;
  static constexpr int kMaxLossLevel = 6;
  static constexpr float kBottomSeconds = 2.5f;

  static ActionAnimations* create();
  bool init() override;
  const char* kind() const override { return "ActionAnimations"; }

  zge::Node* node() override { return this; }
  void setAAViewData(SceneData* data) override { m_pSceneData = data; }
  void showGameResult() override;

  // The end sounds of a kind: the voice in the banker's gender, then the effect.
  static void playEndSounds(int kind, int level, int gender);
  static int clampLossLevel(int level);

  int32_t resultKind() const { return m_iKind; }
  zge::Sprite* ribbon() const { return m_pRibbon; }
  zge::Sprite* face() const { return m_pFace; }
  zge::Sprite* title() const { return m_pTitle; }
  zge::Sprite* subtitle() const { return m_pSubtitle; }
  zge::Sprite* circle() const { return m_pCircle; }

 private:
  void showBottomBanner();
  void showResultBanner();

  SceneData* m_pSceneData = nullptr;
  int32_t m_iKind = kNone;
  int m_iLevel = 0;
  bool m_resultShown = false;
  zge::Sprite* m_pRibbon = nullptr;
  zge::Sprite* m_pLight = nullptr;
  zge::Sprite* m_pGoldBg = nullptr;
  zge::Sprite* m_pCircle = nullptr;
  zge::Sprite* m_pFace = nullptr;
  zge::Sprite* m_pLine = nullptr;
  zge::Sprite* m_pTitle = nullptr;
  zge::Sprite* m_pSubtitle = nullptr;
};
