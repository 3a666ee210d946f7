/*
 * Measures text, breaks it into lines and places them, without reading any font. Text is decoded
 * to code points, wrapped and aligned by layoutText(), and encoded again line by line; LabelTTF
 * keeps that result and takes its size as the node's content size. LabelAtlas goes another way: it
 * maps each byte of its text to a cell of a texture that it retains.
 */
#include "platform/engine/Label.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace zge {

std::vector<uint32_t> utf8Decode(const std::string& s) {
  std::vector<uint32_t> out;
  size_t i = 0, n = s.size();
  while (i < n) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    // The high bits of the lead byte give the sequence length: 0xE2 >> 4 is 14, so three bytes. A
    // stray continuation byte fits no pattern and gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > n) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte; each continuation byte then adds six. For C3 A9:
    // 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 0xE9.
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      uint8_t cc = static_cast<uint8_t>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skips only the lead byte, so the byte that broke the sequence is tried afresh: E2 41 42
      // gives U+FFFD, 'A', 'B'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

// Picks the length by the size of the code point: U+20AC is below 0x10000 and becomes E2 82 AC.
std::string utf8Encode(const std::vector<uint32_t>& cps) {
  std::string out;
  for (uint32_t cp : cps) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

float charAdvance(uint32_t cp, float fontSize) { return cp < 0x80 ? fontSize / 2 : fontSize; }

float textWidth(const std::string& utf8, float fontSize) {
  float w = 0;
  for (uint32_t cp : utf8Decode(utf8)) w += charAdvance(cp, fontSize);
  return w;
}

namespace {
float width(const std::vector<uint32_t>& cps, float size) {
  float w = 0;
  for (uint32_t c : cps) w += charAdvance(c, size);
  return w;
}
}  // namespace

TextLayout layoutText(const std::string& utf8, float fontSize, const Size& dims, TextHAlignment h, TextVAlignment v) {
  TextLayout out;
  float lh = fontSize * 1.25f;
  // Starts with one empty line, so empty text still measures one line high.
  std::vector<std::vector<uint32_t>> lines(1);
  for (uint32_t cp : utf8Decode(utf8)) {
    if (cp == '\r') continue;
    if (cp == '\n') {
      lines.emplace_back();
      continue;
    }
    std::vector<uint32_t>& cur = lines.back();
    // The test for an empty line lets a character wider than the box stand alone instead of
    // breaking forever before it. At font size 20 and width 30, three ASCII characters fit exactly
    // (30 > 30 is false) and the fourth breaks.
    if (dims.width > 0 && !cur.empty() && width(cur, fontSize) + charAdvance(cp, fontSize) > dims.width) {
      if (cp == ' ') {  // a blank at the break is dropped
        lines.emplace_back();
        continue;
      }
      auto blank = std::find(cur.rbegin(), cur.rend(), static_cast<uint32_t>(' '));
      std::vector<uint32_t> next;
      // Only an ASCII character carries the word before it to the next line. Any other character
      // starts the new line itself and leaves the current line whole, blanks included.
      if (blank != cur.rend() && cp < 0x80) {
        // The reverse iterator is turned into a forward index. For "ab cd" the distance to rend is
        // 3, so at is 2: "cd" moves to the next line and "ab" stays, without the blank.
        size_t at = static_cast<size_t>(cur.rend() - blank) - 1;  // index of the blank
        next.assign(cur.begin() + static_cast<std::ptrdiff_t>(at) + 1, cur.end());
        cur.resize(at);
      }
      next.push_back(cp);
      lines.push_back(std::move(next));
      continue;
    }
    cur.push_back(cp);
  }
  float maxW = 0;
  for (auto& l : lines) maxW = std::max(maxW, width(l, fontSize));
  float blockH = lh * static_cast<float>(lines.size());
  out.size = Size(dims.width > 0 ? dims.width : maxW, dims.height > 0 ? dims.height : blockH);
  // Upper edge of the text block, with y growing upwards from the label's bottom. Centred in a
  // height of 100, a block of 50 has its top at 75 and its bottom at 25.
  float top;
  if (v == TextVAlignment::Top)
    top = out.size.height;
  else if (v == TextVAlignment::Center)
    top = (out.size.height + blockH) / 2;
  else
    top = blockH;
  for (size_t i = 0; i < lines.size(); ++i) {
    TextLine tl;
    tl.text = utf8Encode(lines[i]);
    tl.width = width(lines[i], fontSize);
    tl.height = lh;
    // y is the lower edge of the line, hence i + 1. Lines that do not fit the box are kept: a
    // top-aligned line of height 25 in a box of 20 gets y = -5.
    tl.y = top - lh * static_cast<float>(i + 1);
    if (h == TextHAlignment::Left)
      tl.x = 0;
    else if (h == TextHAlignment::Center)
      tl.x = (out.size.width - tl.width) / 2;
    else
      tl.x = out.size.width - tl.width;
    out.lines.push_back(std::move(tl));
  }
  return out;
}

LabelTTF* LabelTTF::create() { return create("", "", 12); }

LabelTTF* LabelTTF::create(const std::string& text, const std::string& font, float size) {
  return create(text, font, size, Size(), TextHAlignment::Center, TextVAlignment::Top);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& font, float size, const Size& dims,
                           TextHAlignment h) {
  return create(text, font, size, dims, h, TextVAlignment::Top);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& font, float size, const Size& dims,
                           TextHAlignment h, TextVAlignment v) {
  auto* l = new LabelTTF();
  if (l->initWithString(text, font, size, dims, h, v)) {
    l->autorelease();
    return l;
  }
  delete l;
  return nullptr;
}

bool LabelTTF::initWithString(const std::string& text, const std::string& font, float size, const Size& dims,
                              TextHAlignment h, TextVAlignment v) {
  m_anchorPoint = Vec2(0.5f, 0.5f);
  m_font = font;
  // A size of zero or less falls back to 12 here, while setFontSize() keeps the current size
  // instead.
  m_fontSize = size > 0 ? size : 12;
  m_dimensions = dims;
  m_hAlign = h;
  m_vAlign = v;
  m_text = text;
  relayout();
  return true;
}

// Must follow any change to the text, font size, box or alignment, or the stored lines and the
// content size go stale. The font name plays no part in the measurement.
void LabelTTF::relayout() {
  m_layout = layoutText(m_text, m_fontSize, m_dimensions, m_hAlign, m_vAlign);
  setContentSize(m_layout.size);
}

void LabelTTF::setString(const std::string& text) {
  if (text == m_text) return;
  m_text = text;
  relayout();
}

void LabelTTF::setFontSize(float s) {
  m_fontSize = s > 0 ? s : m_fontSize;
  relayout();
}

void LabelTTF::setDimensions(const Size& d) {
  m_dimensions = d;
  relayout();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment h) {
  m_hAlign = h;
  relayout();
}

void LabelTTF::setVerticalAlignment(TextVAlignment v) {
  m_vAlign = v;
  relayout();
}

// ---- atlas ----

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& file, unsigned w, unsigned h,
                               unsigned start) {
  Texture2D* tex = TextureCache::getInstance()->addImage(file);
  if (!tex || w == 0 || h == 0) {
    log("label atlas without its strip: %s", file.c_str());
    return nullptr;
  }
  // The texture and cell size must be set before setString(), which divides by them; the zero
  // checks above protect that division.
  auto* l = new LabelAtlas();
  l->m_texture = tex;
  tex->retain();
  l->m_file = file;
  l->m_itemW = static_cast<float>(w);
  l->m_itemH = static_cast<float>(h);
  l->m_start = start;
  l->setString(text);
  l->autorelease();
  return l;
}

LabelAtlas::~LabelAtlas() {
  if (m_texture) m_texture->release();
}

void LabelAtlas::setString(const std::string& text) {
  m_text = text;
  m_glyphs.clear();
  Size ts = m_texture->getContentSize();
  // Partial cells at the edge do not count: a strip 125 wide with cells of 12 has 10 columns. The
  // minimum of 1 also keeps cellRect() from dividing by zero.
  int cols = std::max(1, static_cast<int>(ts.width / m_itemW));
  int rows = std::max(1, static_cast<int>(ts.height / m_itemH));
  int cells = cols * rows;
  for (unsigned char c : text) {
    // With '0' (48) as the start, '5' (53) is cell 5 and a blank (32) is -16, stored as -1. This
    // works on bytes, so a multi-byte character takes several places.
    int idx = static_cast<int>(c) - static_cast<int>(m_start);
    m_glyphs.push_back(idx >= 0 && idx < cells ? idx : -1);
  }
  setContentSize(Size(m_itemW * static_cast<float>(text.size()), m_itemH));
}

Rect LabelAtlas::cellRect(int cell) const {
  if (cell < 0) return Rect();
  int cols = std::max(1, static_cast<int>(m_texture->getContentSize().width / m_itemW));
  // With 10 columns of 12 x 16 cells, cell 12 is column 2 of row 1, at (24, 16).
  return Rect(static_cast<float>(cell % cols) * m_itemW, static_cast<float>(cell / cols) * m_itemH, m_itemW, m_itemH);
}

}  // namespace zge
