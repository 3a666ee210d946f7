// The GUI widget base and the rich-text line it lays text and pictures out with.
//
// A rich-text line places its elements left to right with their bottoms on y = 0; text
// elements use the label metrics (so a text element is as high as one label line), picture
// elements the size of their frame or file. The line's content size is (summed widths,
// tallest element). formatText() (re)builds the child nodes; it runs on every change.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Node.h"

namespace zge {
namespace ui {

class Widget : public Node {
 public:
  static Widget* create() { return createAndInit<Widget>(); }
  const char* kind() const override { return "Widget"; }
  void setTouchEnabled(bool e) { m_touchEnabled = e; }
  bool isTouchEnabled() const { return m_touchEnabled; }
  void setEnabled(bool e) { m_enabled = e; }
  bool isEnabled() const { return m_enabled; }
  void setSize(const Size& s) { setContentSize(s); }
  const Size& getSize() const { return m_contentSize; }
  void ignoreContentAdaptWithSize(bool ignore) { m_ignoreSize = ignore; }
  bool isIgnoreContentAdaptWithSize() const { return m_ignoreSize; }

 protected:
  bool m_touchEnabled = false, m_enabled = true, m_ignoreSize = true;
};

struct RichElement {
  enum class Type { Text, Image } type = Type::Text;
  int tag = 0;
  Color3B color;
  uint8_t opacity = 255;
  std::string text, fontName;  // text elements
  float fontSize = 0;
  std::string image;  // image elements: a frame name, else a picture file
};

class RichTextLine : public Widget {
 public:
  static RichTextLine* create() { return createAndInit<RichTextLine>(); }
  const char* kind() const override { return "RichTextLine"; }
  std::string describe() const override;
  void pushBackText(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                    const std::string& fontName, float fontSize);
  void pushBackImage(int tag, const Color3B& color, uint8_t opacity, const std::string& image);
  void pushBackElement(const RichElement& e);
  void removeElement(size_t index);
  const std::vector<RichElement>& getElements() const { return m_elements; }
  void formatText();

 private:
  std::vector<RichElement> m_elements;
};
using RichText = RichTextLine;

}  // namespace ui
}  // namespace zge
