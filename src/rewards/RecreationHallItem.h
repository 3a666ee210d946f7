// One card of the recreation hall: a draw's picture, title, caption and text.
#pragma once
#include "platform/engine/Node.h"

class ImageButton;
class RecreationHallDialog;

enum recreationHallItemType { RH_GOLD_DRAW = 0, RH_LOGIN_DRAW = 1, RH_ROUNDS_DRAW = 2 };

class RecreationHallItem : public zge::Layer {
 public:
  static RecreationHallItem* create(int kind, RecreationHallDialog* hall);
  const char* kind() const override { return "RecreationHallItem"; }
  bool init(int kind, RecreationHallDialog* hall);
  void clickCallBack(zge::Ref* sender);
  // The notification a kind's card posts; null for an unknown kind.
  static const char* notificationOf(int kind);
  int getKind() const { return m_kind; }
  ImageButton* getButton() const { return m_button; }

 private:
  int m_kind = RH_LOGIN_DRAW;
  RecreationHallDialog* m_hall = nullptr;  // the hall outlives its cards
  ImageButton* m_button = nullptr;
};
