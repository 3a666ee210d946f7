// Rich text from a small tag markup: <font face= color=rrggbb size= opacity=>, <img src=>,
// <br/>. The markup comes from a server, so it is checked before anything is shown: markup that
// does not parse, nests too deep or is too big shows nothing and logs a line; pictures and
// faces are taken only by plain packaged names; sizes are clamped.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/RichText.h"

namespace tinyxml2 {
class XMLNode;
}

struct FontInfo {
  std::string face;
  float size = 24.0f;
  zge::Color3B color = zge::Color3B(255, 255, 255);
  uint8_t opacity = 255;
};

class SuperRichText : public zge::ui::Widget {
 public:
  static constexpr size_t kMaxMarkupBytes = 16384;
  static constexpr int kMaxDepth = 16;
  static constexpr int kMaxNodes = 256;  // every element re-lays its line out
  static constexpr float kMinFontSize = 6.0f;
  static constexpr float kMaxFontSize = 72.0f;

  static SuperRichText* create() { return zge::createAndInit<SuperRichText>(); }
  bool init() override;
  const char* kind() const override { return "SuperRichText"; }

  virtual void renderHtml(const std::string& text);
  virtual void renderNode(tinyxml2::XMLNode* node);
  // Exactly six hex digits rrggbb give that colour; anything else black.
  static zge::Color3B charToColor3B(const std::string& text);
  // A plain packaged name: no path separator, no "..", no control bytes.
  static bool isPlainName(const std::string& name);

  const std::vector<zge::ui::RichTextLine*>& getLines() const { return m_lines; }
  float getTextWidth() const { return m_width; }
  float getTextHeight() const { return m_height; }
  const std::vector<FontInfo>& fontStack() const { return m_fonts; }

 private:
  void renderNodes(tinyxml2::XMLNode* node, int depth);
  void addLine();
  void updateLine();
  std::vector<FontInfo> m_fonts;
  std::vector<zge::ui::RichTextLine*> m_lines;  // children
  float m_width = 0, m_height = 0;
};
