// The waiting show of an empty table: a shuffling deck, the "matching" caption with a circling
// magnifier and six dots, and the table's music; stopped when the hand starts.
#pragma once
#include "platform/engine/Node.h"
#include "table/SceneView.h"

namespace zge {
class Sprite;
}

class CardAnim : public zge::Layer, public IShuffleAnim {
 public:
  static CardAnim* create();
  bool init() override;
  const char* kind() const override { return "CardAnim"; }

  zge::Node* node() override { return this; }
  void showShuffleCardAnim() override;
  void stopShuffleCardAnim() override;
  void showMatchAnim();
  void stopMatchAnim();
  void hideMatchAnim();
  void shuffleAnim();

  zge::Sprite* getShuffle() const { return m_pShuffle; }
  zge::Sprite* getCaption() const { return m_pCaption; }
  zge::Sprite* getDot(int i) const { return i >= 0 && i < 6 ? m_pDots[i] : nullptr; }

 private:
  zge::Sprite* m_pShuffle = nullptr;
  zge::Sprite* m_pCaption = nullptr;
  zge::Sprite* m_pSearch = nullptr;
  zge::Sprite* m_pDots[6] = {};
};
