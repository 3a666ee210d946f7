// The lobby's announcement box: a title and a text, or the downloaded announcement picture, with
// one action button whose effect the configuration chooses (details page, shop, start a game).
#pragma once
#include <climits>
#include <cstdint>
#include <string>

#include "platform/engine/Node.h"

namespace zge {
class LabelTTF;
class LayerColor;
class Menu;
class MenuItem;
class Scale9Sprite;
}  // namespace zge
class HttpGetImg;

class TaskTishiBox : public zge::Layer {
 public:
  static constexpr int kTextMode = 100;
  static constexpr int kPictureMode = 101;
  static constexpr int kTouchPriority = INT_MIN;
  static constexpr int kLobbyZ = 106;
  static constexpr int kGameId = 370;
  enum class Phase : uint8_t { Shown, Closed };

  // Centred on position (the layer's own position; the shade covers the window around it).
  static TaskTishiBox* TaskTishiBoxWith(const zge::Vec2& position, const std::string& title, const std::string& text);
  ~TaskTishiBox() override;
  bool initWith(const zge::Vec2& position, const std::string& title, const std::string& text);
  const char* kind() const override { return "TaskTishiBox"; }

  // The action button's frame for an announcement kind.
  static const char* actionFrame(int flagXj);
  // The details page: user id, game 370 and the twice-hashed stored password, encoded.
  static std::string detailsUrl(uint32_t userId, const std::string& storedPassword);

  void closeBox();
  void openXiangqing();
  void onClose(zge::Ref* sender);
  void onAction(zge::Ref* sender);

  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;
  void keyBackClicked() override;

  static bool isShowed;
  int mode() const { return m_mode; }
  Phase phase() const { return m_phase; }
  zge::Scale9Sprite* panel() const { return m_panel; }
  zge::Menu* closeMenu() const { return m_closeMenu; }
  zge::Menu* actionMenu() const { return m_actionMenu; }
  zge::MenuItem* closeItem() const { return m_closeItem; }
  zge::MenuItem* actionItem() const { return m_actionItem; }
  zge::LabelTTF* titleLabel() const { return m_title; }
  zge::LabelTTF* bodyLabel() const { return m_body; }
  HttpGetImg* picture() const { return m_picture; }

 private:
  bool inside(const zge::Node* node, const zge::Vec2& world) const;
  void finishClose();

  int m_mode = kTextMode;
  Phase m_phase = Phase::Shown;
  zge::Scale9Sprite* m_panel = nullptr;
  zge::Menu* m_closeMenu = nullptr;
  zge::Menu* m_actionMenu = nullptr;
  zge::MenuItem* m_closeItem = nullptr;
  zge::MenuItem* m_actionItem = nullptr;
  zge::LabelTTF* m_title = nullptr;
  zge::LabelTTF* m_body = nullptr;
  HttpGetImg* m_picture = nullptr;
  zge::LayerColor* m_details = nullptr;
  bool m_closeTook = false;
  bool m_actionTook = false;
};
