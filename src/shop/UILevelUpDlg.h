// The level-up result: a staged scene over a shade with the server's words, the seven badges and
// the figures of the client's table for the level before the hand; "continue" goes back to a
// table, "upgrade" asks for the gift-pack offer (4/458 type 31 to 33).
#pragma once
#include "shop/ModalOfferLayer.h"
#include "zv_net/NotifyRecords.h"

class ImageButton;
namespace zge {
class ParticleSystemQuad;
}

class UILevelUpDlg : public ModalOfferLayer {
 public:
  static ShownCount isShowed;

  static UILevelUpDlg* create();
  UILevelUpDlg();
  ~UILevelUpDlg() override;
  bool init() override;
  const char* kind() const override { return "UILevelUpDlg"; }

  // Copies the record whole (the poster's lives on its stack) and starts the entrance.
  void showLevelUpDlg(const tagPCLevelReusltObj& record);
  // The level-up table by the level before the hand: kind 2, offer kind and the two figures.
  static void fillFromTable(tagPCLevelReusltObj& record, int beforeLevel);
  // The offer kind the upgrade asks for (type 30 + kind).
  static int offerKind(int beforeLevel);
  static std::string getUserLevelLab(int level, int gender);

  void onContinueGameClicked(zge::Ref* sender);
  void onUpgradeClicked(zge::Ref* sender);
  void keyBackClicked() override;
  void dissmiss();
  const tagPCLevelReusltObj& record() const { return m_record; }
  ImageButton* getContinueButton() const { return m_continue; }
  ImageButton* getUpgradeButton() const { return m_upgrade; }

 protected:
  ShownCount& shownFlag() override { return isShowed; }

 private:
  void buildScene();
  void flashLight(float dt);
  void playShengJiSound(float dt);

  tagPCLevelReusltObj m_record;
  zge::Node* m_rays = nullptr;
  zge::ParticleSystemQuad* m_back = nullptr;
  zge::ParticleSystemQuad* m_sparkles[3] = {};
  zge::Sprite* m_badges[7] = {};
  ImageButton* m_continue = nullptr;
  ImageButton* m_upgrade = nullptr;
  bool m_dismissed = false;
};
