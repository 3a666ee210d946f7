// The card-shuffle dialog: eight cards in two rows of four swap places in three random rounds
// when the button is pressed; a tapped card turns over. Nothing in the system opens it.
#pragma once
#include <vector>

#include "platform/engine/Node.h"

class ModelDialog;
class MoveSprite;

class UIExtractCard : public zge::Layer {
 public:
  static constexpr int kCards = 8;
  static const int kStartTable[kCards];  // 5, 4, 7, 0, 2, 1, 3, 6

  static UIExtractCard* create();
  UIExtractCard();
  ~UIExtractCard() override;
  const char* kind() const override { return "UIExtractCard"; }
  bool init() override;
  void show();
  void dismiss();
  void onMenuCloseClicked(zge::Ref* sender);
  void showCardRandomAni(zge::Ref* sender);

  // floor(r / 2^31 x n), at most n - 1, for a draw r of lrand48.
  static size_t randomIndex(long r, size_t n);
  // Appends one value drawn from `list` to `route` and removes its first occurrence.
  static void getRandomNum(std::vector<int>& list, std::vector<int>& route, long r);
  // The first leg of a move from slot a to slot b: the slot in the other row of a's column when
  // a and b differ in row and column, else b itself.
  static int viaSlot(int from, int to);

  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;

  const std::vector<zge::Vec2>& slots() const { return m_slots; }
  MoveSprite* card(int i) const { return i >= 0 && i < kCards ? m_cards[i] : nullptr; }
  const std::vector<int>& route(int k) const { return m_routes[k]; }
  ModelDialog* getHost() const { return m_host; }

 private:
  void runMoveAction(int card, int step);
  std::vector<int> legs(int card) const;

  ModelDialog* m_host = nullptr;
  MoveSprite* m_cards[kCards] = {};
  zge::Node* m_cardLayer = nullptr;
  std::vector<zge::Vec2> m_slots;
  std::vector<int> m_routes[3];
};
