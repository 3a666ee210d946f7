// The typed modal message box: login and registration errors, network failures, the
// new-version offer, the leave-the-game question and the missing-game offer. The type picks
// the text, the buttons and what each way of closing does. The caller adds the box to its
// own scene or layer; the box takes every touch itself.
#pragma once
#include <string>

#include "platform/engine/Node.h"
#include "zv_dialog/ShownCount.h"

namespace zge {
class LabelTTF;
class LayerColor;
class Scale9Sprite;
class Sprite;
}  // namespace zge
class ImageButton;

// Settings keys of the customer-service lines.
extern const char* const kServiceQQKey;      // "ZV_KEFU_QQ"
extern const char* const kServiceEmailKey;   // "ZV_KEFU_EMAIL"
extern const char* const kDefaultServiceQQ;
extern const char* const kDefaultServiceEmail;

// The answer posted with "MSG_UI_ANS_VERUPDATE" and "MSG_UI_ANS_DOWNLOADOTHERS": 1 yes, 0 no.
class tagUpdateObj : public zge::Ref {
 public:
  explicit tagUpdateObj(int answer) : m_answer(answer) {}
  int m_answer;
};

class PromptBox : public zge::Layer {
 public:
  // True while any box is alive.
  static ShownCount isShowed;

  static PromptBox* PromptBoxWith(const zge::Vec2& position, int type);
  static std::string getTheCharWithType(int type);
  // Which buttons a type has, and whether its text can be replaced.
  static bool hasOkButton(int type);
  static bool hasYesNoButtons(int type);
  static bool hasServiceLines(int type);
  static bool hasReplaceableText(int type);

  ~PromptBox() override;
  bool initPrompt(const zge::Vec2& position, int type);
  const char* kind() const override { return "PromptBox"; }

  void setPromptText(const std::string& text);
  int getPromptType() const { return mPromptType; }

  void registerWithTouchDispatcher() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchMoved(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void ccTouchCancelled(zge::Touch* touch, zge::Event* event) override;
  void keyBackClicked() override;

  // The three ways out; each runs at most once per box.
  void closeAction(zge::Ref* sender = nullptr);
  void okAction(zge::Ref* sender);
  void noAction(zge::Ref* sender);

  // Customer-service actions that do nothing.
  void toKefuBBS(zge::Ref*) {}
  void toKefuEmail(zge::Ref*) {}
  void toKefuTelephone(zge::Ref*) {}

  zge::Scale9Sprite* getPanel() const { return m_panel; }
  ImageButton* getCloseButton() const { return m_closeButton; }
  ImageButton* getOkButton() const { return m_okButton; }
  ImageButton* getNoButton() const { return m_noButton; }
  zge::LabelTTF* getMainLabel() const { return m_mainLabel; }

 private:
  void buildTexts(const zge::Size& win);
  void buildButtons(const zge::Size& win);
  void buildServiceLines(const zge::Size& win);
  bool begin();  // false when an answer was already given
  void removeBox();
  void postAnswer(const char* name, int answer);

  ImageButton* m_closeButton = nullptr;
  bool m_closePressed = false;
  ImageButton* m_okButton = nullptr;
  ImageButton* m_noButton = nullptr;
  bool m_okPressed = false;
  bool m_noPressed = false;
  zge::LabelTTF* m_mainLabel = nullptr;
  int mPromptType = 0;
  zge::Scale9Sprite* m_panel = nullptr;
  zge::LayerColor* m_shade = nullptr;
  bool m_counted = false;
  bool m_answered = false;
};
