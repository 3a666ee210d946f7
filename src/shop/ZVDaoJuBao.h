// Gold gift to another account: the receiving account typed twice, checked, sent as 4/400 with
// the fixed gift amount.
#pragma once
#include <string>

#include "platform/engine/EditBox.h"
#include "platform/engine/Engine.h"

class ZVDaoJuBao : public zge::Layer, public zge::EditBoxDelegate {
 public:
  static constexpr long kGiftAmount = 2000000;  // what every gift moves, whatever the box shows
  static bool isShowed;

  static ZVDaoJuBao* create();
  ZVDaoJuBao();
  ~ZVDaoJuBao() override;
  const char* kind() const override { return "ZVDaoJuBao"; }
  void showLayer();
  void dismissLayer();

  // Display length: letters and digits count 1, every third other byte counts 2.
  static float checkLength(const std::string& text);
  // The prompt type and text a pair of entries gets; type 0 when they pass.
  static int checkEntries(const std::string& first, const std::string& second, std::string* text);

  void onCloseOpera(zge::Ref* sender);
  void giveGiftOpera(zge::Ref* sender);

  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;
  void editBoxReturn(zge::EditBox*) override {}

  zge::EditBox* firstBox() const { return m_box1; }
  zge::EditBox* secondBox() const { return m_box2; }

 private:
  void initZVDaoJuBao();
  void prompt(int type, const std::string& text);

  zge::LayerColor* m_shade = nullptr;
  zge::Node* m_panel = nullptr;
  zge::Node* m_rays = nullptr;
  zge::Menu* m_closeMenu = nullptr;
  zge::Menu* m_giveMenu = nullptr;
  zge::EditBox* m_box1 = nullptr;
  zge::EditBox* m_box2 = nullptr;
  bool m_took[4] = {};
  bool m_closing = false;
  bool m_wait = false;
};
