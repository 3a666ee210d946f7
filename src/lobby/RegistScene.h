// The registration screen: account, password and identity-card boxes, the gender and face
// chooser, the agreement, and on success a reward animation before the lobby, the hall or,
// for a device's first account when the configuration asks for it, a table.
#pragma once
#include <string>

#include "core/GBEvent.h"
#include "zv_myclass/BaseLayer.h"

namespace zge {
class EditBox;
class LabelTTF;
class MenuItemSprite;
class ProgressTimer;
class Sprite;
}  // namespace zge
class DoLoginWaitting;
class SelectButton;

class RegistScene : public BaseLayer {
 public:
  static constexpr float kRegisterSeconds = 15;
  static constexpr int kCoins = 20;

  static zge::Scene* scene();
  static RegistScene* create();
  RegistScene();
  ~RegistScene() override;
  bool init() override;
  const char* kind() const override { return "RegistScene"; }
  void onEnter() override;
  void onExit() override;
  void keyBackClicked() override;

  // The random proposals (lrand48, drawn in the order the rules give).
  static std::string createAccount();
  static std::string createPassword();
  // Display length: letters and digits 1, every three other bytes 2.
  static float checkLength(const std::string& text);
  // Seeds lrand48 from the time once per process: reseeding each round would draw the same
  // proposals for every round within one second.
  static void seedOnce();

  void toRegiset(zge::Ref* sender);
  void toUserPortion(zge::Ref* sender);
  void backPreScene(zge::Ref* sender);
  void onRegisterSucc();
  void onRegisterFaild(const RegisterFailedArg& arg);
  void onLoginFaild(float dt);
  void showRegisterOver();
  void progressOver();
  void bianDaAnimation(zge::Node* icon);

  zge::EditBox* accountBox() const { return m_account; }
  zge::EditBox* passwordBox() const { return m_password; }
  SelectButton* chooser() const { return m_select; }
  bool registrationOver() const { return m_over; }
  DoLoginWaitting* waiting() const { return m_waiting; }

 private:
  void addPrompt(int type, const std::string& text = std::string(), int z = 1000);
  void removeWaiting();
  void closeLogin();
  void flyTo(zge::Node* icon, const char* frameFormat, float startX, int i);

  zge::LabelTTF* m_labels[3] = {};
  zge::EditBox* m_account = nullptr;
  zge::EditBox* m_password = nullptr;
  zge::EditBox* m_card = nullptr;
  zge::MenuItemSprite* m_agreement = nullptr;
  zge::MenuItemSprite* m_register = nullptr;
  zge::Node* m_panel = nullptr;
  SelectButton* m_select = nullptr;
  DoLoginWaitting* m_waiting = nullptr;
  bool m_over = false;
  zge::LabelTTF* m_message = nullptr;
  zge::Sprite* m_line = nullptr;
  zge::ProgressTimer* m_progress = nullptr;
};
