/*
 * Keeps the string of a text field and sets its label from that string through refresh. A touch
 * released inside the box opens an editing session; typeText, deleteBackward and pressReturn do
 * nothing outside one, and endEditing or leaving the scene closes it. Typed text passes through
 * acceptInput before it is appended, while setText stores its argument as given. The delegate is
 * called once the box's own state is up to date.
 */
#include "platform/engine/EditBox.h"

#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"

namespace zge {

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
  auto* e = new EditBox();
  e->m_anchorPoint = Vec2(0.5f, 0.5f);
  e->setContentSize(size);
  if (background) {
    e->m_background = background;
    background->retain();
    background->setPreferredSize(size);
    background->setPosition(size.width / 2, size.height / 2);
    e->addChild(background);
  }
  // The first font size follows the box height, so a box 40 high gets size 24 until setFont
  // replaces it.
  e->m_label = LabelTTF::create("", "", size.height * 0.6f, Size(size.width, 0), TextHAlignment::Left);
  e->m_label->retain();
  e->m_label->setAnchorPoint(Vec2(0, 0.5f));
  e->m_label->setPosition(0, size.height / 2);
  e->addChild(e->m_label, 1);
  e->refresh();
  e->autorelease();
  return e;
}

EditBox::~EditBox() {
  if (m_label) m_label->release();
  if (m_background) m_background->release();
}

void EditBox::onEnter() {
  Node::onEnter();
  if (!m_registered) {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, m_touchPriority, true);
    m_registered = true;
  }
}

void EditBox::onExit() {
  if (m_registered) {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    m_registered = false;
  }
  // Ending the session here gives the delegate its closing call and leaves m_editing false if the
  // box enters a scene again.
  if (m_editing) endEditing();
  Node::onExit();
}

void EditBox::setTouchPriority(int p) {
  m_touchPriority = p;
  // Before registration the value is only stored; onEnter passes it on when it registers the box.
  if (m_registered) Director::getInstance()->getTouchDispatcher()->setPriority(p, this);
}

void EditBox::setText(const std::string& t) {
  m_text = t;
  refresh();
}

void EditBox::setPlaceHolder(const std::string& p) {
  m_placeholder = p;
  refresh();
}

void EditBox::setFont(const std::string& name, float size) {
  m_label->setFontName(name);
  m_label->setFontSize(size);
}

void EditBox::setFontColor(const Color3B& c) {
  m_fontColor = c;
  refresh();
}

std::string EditBox::displayText() const {
  if (m_text.empty()) return m_placeholder;
  // Counting decoded characters instead of bytes gives "é" one star, although UTF-8 stores it in
  // two bytes.
  if (isPassword()) return std::string(utf8Decode(m_text).size(), '*');
  return m_text;
}

void EditBox::refresh() {
  if (!m_label) return;
  m_label->setString(displayText());
  m_label->setColor(m_text.empty() ? m_placeholderColor : m_fontColor);
}

// Returns just the part to append. With current "12", typed "a3.45", Decimal and a limit of 4, 'a'
// is dropped, '3' and '.' are kept, and the loop stops at '4' because 2 + 2 reaches the limit: the
// result is "3.".
std::string EditBox::acceptInput(const std::string& current, const std::string& typed, EditBoxInputMode mode,
                                 int maxLength) {
  size_t have = utf8Decode(current).size();
  bool hasDot = current.find('.') != std::string::npos;
  std::vector<uint32_t> out;
  for (uint32_t c : utf8Decode(typed)) {
    // A negative limit means no limit. Rejected characters use up no room, since only kept ones
    // are counted.
    if (maxLength >= 0 && have + out.size() >= static_cast<size_t>(maxLength)) break;
    bool digit = c >= '0' && c <= '9';
    bool keep;
    switch (mode) {
      case EditBoxInputMode::Numeric:
        keep = digit;
        break;
      case EditBoxInputMode::PhoneNumber:
        keep = digit || c == '+' || c == '*' || c == '#' || c == '-';
        break;
      case EditBoxInputMode::Decimal:
        keep = digit || (c == '.' && !hasDot);
        if (c == '.') hasDot = true;
        break;
      case EditBoxInputMode::Any:
        keep = c >= 0x20 || c == '\n';
        break;
      default:
        keep = c >= 0x20 && c != 0x7F;
        break;
    }
    if (keep) out.push_back(c);
  }
  return utf8Encode(out);
}

void EditBox::beginEditing() {
  if (m_editing || !m_enabled) return;
  m_editing = true;
  // The reference keeps the box alive until the callback returns, even if the delegate drops the
  // last other one.
  RefPtr<EditBox> keep(this);
  if (m_delegate) m_delegate->editBoxEditingDidBegin(this);
}

std::string EditBox::typeText(const std::string& text) {
  if (!m_editing) return {};
  std::string ok = acceptInput(m_text, text, m_mode, m_maxLength);
  if (ok.empty()) return ok;
  m_text += ok;
  refresh();
  RefPtr<EditBox> keep(this);
  if (m_delegate) m_delegate->editBoxTextChanged(this, m_text);
  return ok;
}

void EditBox::deleteBackward() {
  if (!m_editing || m_text.empty()) return;
  auto cps = utf8Decode(m_text);
  // Removing a decoded character instead of a byte keeps the stored text valid UTF-8.
  cps.pop_back();
  m_text = utf8Encode(cps);
  refresh();
  RefPtr<EditBox> keep(this);
  if (m_delegate) m_delegate->editBoxTextChanged(this, m_text);
}

void EditBox::pressReturn() {
  if (!m_editing) return;
  RefPtr<EditBox> keep(this);
  if (m_delegate) m_delegate->editBoxReturn(this);
}

void EditBox::endEditing() {
  if (!m_editing) return;
  // Cleared before the callback, so a delegate that calls endEditing again returns at once and
  // gets no second event.
  m_editing = false;
  RefPtr<EditBox> keep(this);
  if (m_delegate) m_delegate->editBoxEditingDidEnd(this);
}

bool EditBox::ccTouchBegan(Touch* touch, Event*) {
  if (!m_enabled || !isVisibleInTree(this)) return false;
  Vec2 p = convertToNodeSpace(touch->getLocation());
  return Rect(0, 0, m_contentSize.width, m_contentSize.height).containsPoint(p);
}

void EditBox::ccTouchEnded(Touch* touch, Event*) {
  Vec2 p = convertToNodeSpace(touch->getLocation());
  if (Rect(0, 0, m_contentSize.width, m_contentSize.height).containsPoint(p)) beginEditing();
}

}  // namespace zge
