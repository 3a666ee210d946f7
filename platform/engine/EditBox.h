// Edit boxes. Headless there is no keyboard: text arrives through typeText (tests, the desktop
// program), between beginEditing and endEditing, and obeys the box's rules:
// - the maximum length counts characters (code points); typing stops there;
// - numeric and phone-number modes keep digits (phone also "+*#-"), decimal keeps digits and
//   one '.', single-line drops line breaks; the other modes keep everything but line breaks
//   and control characters except "any", which keeps line breaks;
// - a password box shows one '*' per character, also in scene dumps and pictures.
// setText replaces the text without delegate events and without the length rule.
#pragma once
#include <string>

#include "platform/engine/Node.h"

namespace zge {

class EditBox;
class LabelTTF;
class Scale9Sprite;

enum class EditBoxInputMode { Any, EmailAddr, Numeric, PhoneNumber, Url, Decimal, SingleLine };
enum class EditBoxInputFlag { Password, Sensitive, InitialCapsWord, InitialCapsSentence, InitialCapsAllCharacters };
enum class KeyboardReturnType { Default, Done, Send, Search, Go };

class EditBoxDelegate {
 public:
  virtual ~EditBoxDelegate() = default;
  virtual void editBoxEditingDidBegin(EditBox* box) { (void)box; }
  virtual void editBoxEditingDidEnd(EditBox* box) { (void)box; }
  virtual void editBoxTextChanged(EditBox* box, const std::string& text) { (void)box, (void)text; }
  virtual void editBoxReturn(EditBox* box) = 0;
};

class EditBox : public Node, public TouchDelegate {
 public:
  static EditBox* create(const Size& size, Scale9Sprite* background);
  ~EditBox() override;
  const char* kind() const override { return "EditBox"; }
  std::string describe() const override { return displayText(); }
  void onEnter() override;
  void onExit() override;

  void setText(const std::string& text);
  const std::string& getText() const { return m_text; }
  void setPlaceHolder(const std::string& p);
  const std::string& getPlaceHolder() const { return m_placeholder; }
  void setMaxLength(int n) { m_maxLength = n; }
  int getMaxLength() const { return m_maxLength; }
  void setInputMode(EditBoxInputMode m) { m_mode = m; }
  EditBoxInputMode getInputMode() const { return m_mode; }
  void setInputFlag(EditBoxInputFlag f) { m_flag = f; }
  EditBoxInputFlag getInputFlag() const { return m_flag; }
  bool isPassword() const { return m_flag == EditBoxInputFlag::Password; }
  void setReturnType(KeyboardReturnType r) { m_return = r; }
  void setDelegate(EditBoxDelegate* d) { m_delegate = d; }
  EditBoxDelegate* getDelegate() const { return m_delegate; }
  void setFont(const std::string& name, float size);
  void setFontColor(const Color3B& c);
  void setPlaceholderFontColor(const Color3B& c) { m_placeholderColor = c; refresh(); }
  void setTouchPriority(int p);
  int getTouchPriority() const { return m_touchPriority; }
  void setEnabled(bool e) { m_enabled = e; }
  bool isEnabled() const { return m_enabled; }
  // What the box shows: the placeholder when empty, stars for a password.
  std::string displayText() const;
  LabelTTF* getLabel() const { return m_label; }

  // The keyboard's side.
  void beginEditing();
  // Returns what was accepted of the text.
  std::string typeText(const std::string& text);
  void deleteBackward();
  void pressReturn();
  void endEditing();
  bool isEditing() const { return m_editing; }
  // The filter of the box's mode and the length rule, as a pure function.
  static std::string acceptInput(const std::string& current, const std::string& typed, EditBoxInputMode mode,
                                 int maxLength);

  bool ccTouchBegan(Touch* touch, Event* event) override;
  void ccTouchEnded(Touch* touch, Event* event) override;

 private:
  void refresh();
  std::string m_text, m_placeholder;
  int m_maxLength = -1;
  EditBoxInputMode m_mode = EditBoxInputMode::SingleLine;
  EditBoxInputFlag m_flag = EditBoxInputFlag::InitialCapsAllCharacters;
  KeyboardReturnType m_return = KeyboardReturnType::Default;
  EditBoxDelegate* m_delegate = nullptr;
  Scale9Sprite* m_background = nullptr;
  LabelTTF* m_label = nullptr;
  Color3B m_fontColor = Color3B::white(), m_placeholderColor{128, 128, 128};
  int m_touchPriority = 1;
  bool m_editing = false, m_enabled = true, m_registered = false;
};

}  // namespace zge
