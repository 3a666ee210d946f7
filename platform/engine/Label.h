// Labels and the headless text metrics.
//
// Metrics: a character's advance is half the font size for ASCII and the full size for any
// other character (a malformed UTF-8 byte counts as one other character); a line is 1.25 times
// the size high. Lines break at '\n'. A label with a box width wraps greedily: a line ends
// before the character that would overflow the width, at the last blank of the line when there
// is one (the blank is dropped), else between characters; a character wider than the box gets a
// line of its own. Without box dimensions the label is as wide as its widest line and as high as
// its lines; a box dimension of 0 takes that measured value.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/Texture.h"

namespace zge {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// Code points of UTF-8 text; a malformed byte becomes U+FFFD.
std::vector<uint32_t> utf8Decode(const std::string& s);
std::string utf8Encode(const std::vector<uint32_t>& cps);
float charAdvance(uint32_t cp, float fontSize);
float textWidth(const std::string& utf8, float fontSize);

struct TextLine {
  std::string text;
  float x = 0, y = 0;  // bottom-left of the line box in the label's space
  float width = 0, height = 0;
};

struct TextLayout {
  std::vector<TextLine> lines;
  Size size;
};

TextLayout layoutText(const std::string& utf8, float fontSize, const Size& dimensions, TextHAlignment h,
                      TextVAlignment v);

class LabelTTF : public Node {
 public:
  static LabelTTF* create();
  static LabelTTF* create(const std::string& text, const std::string& font, float size);
  static LabelTTF* create(const std::string& text, const std::string& font, float size, const Size& dimensions,
                          TextHAlignment h);
  static LabelTTF* create(const std::string& text, const std::string& font, float size, const Size& dimensions,
                          TextHAlignment h, TextVAlignment v);
  bool initWithString(const std::string& text, const std::string& font, float size, const Size& dimensions,
                      TextHAlignment h, TextVAlignment v);

  const char* kind() const override { return "LabelTTF"; }
  std::string describe() const override { return m_text; }

  virtual void setString(const std::string& text);
  const std::string& getString() const { return m_text; }
  void setFontName(const std::string& f) { m_font = f; }
  const std::string& getFontName() const { return m_font; }
  void setFontSize(float s);
  float getFontSize() const { return m_fontSize; }
  void setDimensions(const Size& d);
  const Size& getDimensions() const { return m_dimensions; }
  void setHorizontalAlignment(TextHAlignment h);
  TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
  void setVerticalAlignment(TextVAlignment v);
  TextVAlignment getVerticalAlignment() const { return m_vAlign; }
  void enableStroke(const Color3B& color, float size) {
    m_strokeColor = color;
    m_strokeSize = size;
    m_stroke = true;
  }
  void disableStroke() { m_stroke = false; }
  bool isStrokeEnabled() const { return m_stroke; }
  float getStrokeSize() const { return m_strokeSize; }
  const Color3B& getStrokeColor() const { return m_strokeColor; }
  void enableShadow(const Size& offset, float opacity, float blur) {
    (void)blur;
    m_shadowOffset = offset;
    m_shadowOpacity = opacity;
    m_shadow = true;
  }
  void disableShadow() { m_shadow = false; }
  bool isShadowEnabled() const { return m_shadow; }
  void setFontFillColor(const Color3B& c) { setColor(c); }
  const TextLayout& getLayout() const { return m_layout; }

 private:
  void relayout();
  std::string m_text, m_font;
  float m_fontSize = 12;
  Size m_dimensions;
  TextHAlignment m_hAlign = TextHAlignment::Left;
  TextVAlignment m_vAlign = TextVAlignment::Top;
  bool m_stroke = false, m_shadow = false;
  Color3B m_strokeColor = Color3B::black();
  float m_strokeSize = 0;
  Size m_shadowOffset;
  float m_shadowOpacity = 0;
  TextLayout m_layout;
};

// A number strip: equal cells of itemWidth x itemHeight, read left to right, then row by row;
// character c shows cell (c - startChar), so with '0' as the start ':' ';' '<' ... are cells
// 10, 11, 12 ... of their own. A character outside the strip keeps its place but shows nothing.
class LabelAtlas : public Node {
 public:
  static LabelAtlas* create(const std::string& text, const std::string& charMapFile, unsigned itemWidth,
                            unsigned itemHeight, unsigned startCharMap);
  ~LabelAtlas() override;
  const char* kind() const override { return "LabelAtlas"; }
  std::string describe() const override { return m_text; }
  void setString(const std::string& text);
  const std::string& getString() const { return m_text; }
  const std::string& getCharMapFile() const { return m_file; }
  // Cell index of each character, -1 for one outside the strip.
  const std::vector<int>& getGlyphs() const { return m_glyphs; }
  // Texture rectangle of cell i.
  Rect cellRect(int cell) const;
  float getItemWidth() const { return m_itemW; }
  float getItemHeight() const { return m_itemH; }

 private:
  std::string m_text, m_file;
  Texture2D* m_texture = nullptr;
  float m_itemW = 0, m_itemH = 0;
  unsigned m_start = 0;
  std::vector<int> m_glyphs;
};

}  // namespace zge
