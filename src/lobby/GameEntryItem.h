// One entry tile of the lobby: its button, an optional badge with title and countdown, and its
// decoration animation.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/engine/Node.h"

namespace zge {
class LabelTTF;
class Sprite;
}  // namespace zge
class ImageButton;

// One row of the entry list.
struct GameEntryItemData {
  int32_t kind;   // 0 match hall, 1 quick start, 2 leisure hall
  int32_t badge;  // 0 none, 1 new, 2 hot, 3 prize
  const char* title;
  int32_t year, month, day, hour, minute, second;
};

class GameEntryItem : public zge::Layer {
 public:
  using zge::Layer::init;
  static constexpr float kClickGuardSeconds = 2.0f;
  static const char* const kMatchHall;       // "BiSaiChangDialog"
  static const char* const kRecreationHall;  // "RecreationHallDialog"

  static GameEntryItem* create(const GameEntryItemData& row);
  bool init(const GameEntryItemData& row);
  const char* kind() const override { return "GameEntryItem"; }
  void onEnter() override;
  void onExit() override;

  void setData(const GameEntryItemData& row);
  void updateTime(float dt);
  void itemClickCallBack(zge::Ref* sender);
  void btnCanClick(float dt);

  // The countdown text for a target and the current time (both local).
  static std::string countdownText(const GameEntryItemData& row, std::time_t now);

  ImageButton* button() const { return m_button; }
  zge::Node* decoration() const { return m_decoration; }
  zge::Sprite* badgeSprite() const { return m_tip; }
  zge::LabelTTF* countdownLabel() const { return m_countdown; }
  const GameEntryItemData& row() const { return m_row; }

 private:
  void decorate();
  void piaoFu(zge::Node* node);
  GameEntryItemData m_row{};
  ImageButton* m_button = nullptr;
  zge::Sprite* m_tip = nullptr;
  zge::LabelTTF* m_tipLabel = nullptr;
  zge::Sprite* m_plate = nullptr;
  zge::LabelTTF* m_title = nullptr;
  zge::LabelTTF* m_countdown = nullptr;
  zge::Node* m_decoration = nullptr;
};
