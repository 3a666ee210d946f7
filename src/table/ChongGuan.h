// The break-through show: an arrow flies to the breaking seat, its cards come up in a row, the
// points it takes and the other two pay are shown, and its break-through number drops in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "table/SceneView.h"

namespace zge {
class LabelAtlas;
class Sprite;
}  // namespace zge
class PokerCard;

class ChongGuan : public zge::Layer, public IBreakThrough {
 public:
  static constexpr int kMaxCards = 28;
  static constexpr float kCardScale = 0.45f;

  // viewSeat: 0 self, 1 left, 2 right.
  static ChongGuan* create(int viewSeat);
  bool init(int viewSeat);
  const char* kind() const override { return "ChongGuan"; }

  zge::Node* node() override { return this; }
  void showAnim(SceneData* data) override;

  // The non-zero card bytes of a seat record, in order, at most kMaxCards.
  static std::vector<uint8_t> shownCards(const tagSeatEndRecord& record);
  // "<glyph><magnitude grouped by three with '<'>", ':' plus or ';' minus.
  static std::string scoreText(bool plus, uint64_t magnitude);

  int breakingSeat() const { return m_seat; }
  const std::vector<PokerCard*>& cards() const { return m_cards; }
  zge::LabelAtlas* scoreLabel(int viewSeat) const { return viewSeat >= 0 && viewSeat < 3 ? m_pScores[viewSeat] : nullptr; }
  zge::LabelAtlas* numberLabel() const { return m_pNumber; }

 private:
  void flyToSeat();
  void showBackground();
  void showCardsAndScores();
  void showNumber();
  void clearShow();

  SceneData* m_pSceneData = nullptr;
  int m_seat = 0;
  float m_cardSpacing = 0;
  int m_cardCount = 0;
  std::vector<PokerCard*> m_cards;
  zge::LabelAtlas* m_pScores[3] = {};
  zge::Sprite* m_pArrow = nullptr;
  zge::Sprite* m_pChong = nullptr;
  zge::Sprite* m_pGuan = nullptr;
  zge::Sprite* m_pLight = nullptr;
  zge::Sprite* m_pBackground = nullptr;
  zge::LabelAtlas* m_pNumber = nullptr;
};
