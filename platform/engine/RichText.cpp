/*
 * Keeps a list of rich-text elements and mirrors it as child nodes laid out in a row. Each push or
 * removal edits the list and then has formatText() rebuild the children from it, so the list is
 * the source and the nodes are disposable.
 */
#include "platform/engine/RichText.h"

#include <algorithm>

#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"

namespace zge {
namespace ui {

std::string RichTextLine::describe() const {
  std::string out;
  // Text "Hi" followed by image "a.png" gives "Hi[a.png]".
  for (auto& e : m_elements) out += e.type == RichElement::Type::Text ? e.text : "[" + e.image + "]";
  return out;
}

void RichTextLine::pushBackText(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                const std::string& fontName, float fontSize) {
  RichElement e;
  e.type = RichElement::Type::Text;
  e.tag = tag;
  e.color = color;
  e.opacity = opacity;
  e.text = text;
  e.fontName = fontName;
  // A zero or negative size falls back to 24.
  e.fontSize = fontSize > 0 ? fontSize : 24;
  pushBackElement(e);
}

void RichTextLine::pushBackImage(int tag, const Color3B& color, uint8_t opacity, const std::string& image) {
  RichElement e;
  e.type = RichElement::Type::Image;
  e.tag = tag;
  e.color = color;
  e.opacity = opacity;
  e.image = image;
  pushBackElement(e);
}

void RichTextLine::pushBackElement(const RichElement& e) {
  m_elements.push_back(e);
  formatText();
}

void RichTextLine::removeElement(size_t index) {
  // An index past the end changes nothing and skips the rebuild.
  if (index >= m_elements.size()) return;
  m_elements.erase(m_elements.begin() + static_cast<std::ptrdiff_t>(index));
  formatText();
}

void RichTextLine::formatText() {
  // Removes every child, including any added from outside the element list.
  removeAllChildrenWithCleanup(true);
  float x = 0, h = 0;
  for (auto& e : m_elements) {
    Node* n = nullptr;
    if (e.type == RichElement::Type::Text) {
      n = LabelTTF::create(e.text, e.fontName, e.fontSize);
    } else {
      n = Sprite::createWithSpriteFrameName(e.image);
      // The name is tried as a sprite frame first, then as a file.
      if (!n) n = Sprite::create(e.image);
    }
    if (!n) continue;  // a missing picture takes no room
    n->setAnchorPoint(Vec2(0, 0));
    n->setPosition(x, 0);
    n->setColor(e.color);
    n->setOpacity(e.opacity);
    addChild(n);
    // Widths 40 and 25 place the second node at x = 40 and end at 65.
    x += n->getContentSize().width;
    h = std::max(h, n->getContentSize().height);
  }
  setContentSize(Size(x, h));
}

}  // namespace ui
}  // namespace zge
