/*
 * Turns a small tag markup into stacked lines of text and pictures. A string passes the size
 * limit, the parser and the tree bounds; then a recursive walk appends each piece to the newest
 * line, styled from the top of a font stack, and a last pass places the lines and sets the
 * widget's size. init must run first, as it supplies the bottom font and the first line. Lines are
 * not cleared between calls, so a second string continues on the last line.
 */
#include "zv_myclass/SuperRichText.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>

#include "platform/engine/Log.h"
#include "platform/engine/Texture.h"

namespace {

std::string upper(const char* s) {
  std::string r = s ? s : "";
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Depth and node count of the whole tree below node; false as soon as a bound is passed.
bool withinBounds(const tinyxml2::XMLNode* node, int depth, int& count) {
  for (const tinyxml2::XMLNode* n = node; n; n = n->NextSibling()) {
    // count is shared by the whole recursion and takes in text and comments as well as elements:
    // node 256 passes, node 257 stops the walk.
    if (++count > SuperRichText::kMaxNodes) return false;
    if (n->FirstChild()) {
      if (depth + 1 > SuperRichText::kMaxDepth) return false;
      if (!withinBounds(n->FirstChild(), depth + 1, count)) return false;
    }
  }
  return true;
}

}  // namespace

// ---- SuperRichText ----

bool SuperRichText::init() {
  m_fonts.assign(1, FontInfo());
  addLine();
  return true;
}

zge::Color3B SuperRichText::charToColor3B(const std::string& text) {
  if (text.size() != 6) return zge::Color3B::black();
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = hexDigit(text[static_cast<size_t>(i)]);
    if (v[i] < 0) return zge::Color3B::black();
  }
  // Each pair of digits makes one byte: ff8000 gives 15 × 16 + 15 = 255, 8 × 16 + 0 = 128 and 0.
  return zge::Color3B(static_cast<uint8_t>(v[0] * 16 + v[1]), static_cast<uint8_t>(v[2] * 16 + v[3]),
                      static_cast<uint8_t>(v[4] * 16 + v[5]));
}

bool SuperRichText::isPlainName(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  if (name.find("..") != std::string::npos) return false;
  // The cast keeps bytes of 0x80 and up, as in UTF-8 names, from comparing as negative and being
  // refused where char is signed.
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

void SuperRichText::addLine() {
  zge::ui::RichTextLine* line = zge::ui::RichTextLine::create();
  if (!line) return;
  line->setAnchorPoint(zge::Vec2(0.5f, 0));
  addChild(line);
  m_lines.push_back(line);
}

void SuperRichText::renderHtml(const std::string& text) {
  if (text.size() > kMaxMarkupBytes) {
    zge::log("SuperRichText: markup of %zu bytes refused", text.size());
    return;
  }
  // The markup is a fragment (text and several elements at the top); the parser wants one root.
  const std::string wrapped = "<zvrich>" + text + "</zvrich>";
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  if (doc.Parse(wrapped.c_str(), wrapped.size()) != tinyxml2::XML_SUCCESS || !doc.FirstChildElement("zvrich")) {
    zge::log("SuperRichText: markup does not parse (%s)", doc.ErrorStr());
    return;
  }
  tinyxml2::XMLNode* first = doc.FirstChildElement("zvrich")->FirstChild();
  int count = 0;
  if (!withinBounds(first, 0, count)) {
    zge::log("SuperRichText: markup nests deeper than %d or has more than %d nodes", kMaxDepth, kMaxNodes);
    return;
  }
  renderNode(first);
  updateLine();
}

void SuperRichText::renderNode(tinyxml2::XMLNode* node) { renderNodes(node, 0); }

void SuperRichText::renderNodes(tinyxml2::XMLNode* node, int depth) {
  // Only FONT recurses, so a tree that passed withinBounds stays within this limit; it stops deep
  // trees handed to renderNode directly.
  if (depth > kMaxDepth) return;
  for (tinyxml2::XMLNode* n = node; n; n = n->NextSibling()) {
    if (tinyxml2::XMLText* t = n->ToText()) {
      std::string s = t->Value() ? t->Value() : "";
      // Only BR starts a new line, so breaks in the source text vanish without leaving a space.
      s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\n' || c == '\r'; }), s.end());
      const FontInfo& f = m_fonts.back();
      if (!s.empty() && !m_lines.empty()) m_lines.back()->pushBackText(0, f.color, f.opacity, s, f.face, f.size);
      continue;
    }
    tinyxml2::XMLElement* e = n->ToElement();
    if (!e) continue;  // comments, declarations
    std::string name = upper(e->Name());
    if (name == "FONT") {
      // Starts as a copy of the enclosing font, so attributes that are not given are inherited.
      FontInfo f = m_fonts.back();
      for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        std::string an = upper(a->Name());
        std::string v = a->Value() ? a->Value() : "";
        if (an == "FACE") {
          if (isPlainName(v))
            f.face = v;
          else
            zge::log("SuperRichText: font face refused");
        } else if (an == "COLOR") {
          f.color = charToColor3B(v);
        } else if (an == "SIZE") {
          int size = 0;
          // Size 100 becomes 72 and 2 becomes 6; a value that is not a number keeps the inherited
          // size.
          if (a->QueryIntValue(&size) == tinyxml2::XML_SUCCESS)
            f.size = std::min(std::max(static_cast<float>(size), kMinFontSize), kMaxFontSize);
        } else if (an == "OPACITY") {
          int op = 0;
          if (a->QueryIntValue(&op) == tinyxml2::XML_SUCCESS) f.opacity = static_cast<uint8_t>(op & 0xFF);
        }
      }
      m_fonts.push_back(f);
      renderNodes(e->FirstChild(), depth + 1);
      if (m_fonts.size() > 1) m_fonts.pop_back();
    } else if (name == "IMG") {
      // Pictures do not take the font's colour or opacity: without attributes of their own they
      // are white and opaque.
      zge::Color3B color(255, 255, 255);
      uint8_t opacity = 255;
      std::string src;
      for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        std::string an = upper(a->Name());
        std::string v = a->Value() ? a->Value() : "";
        if (an == "SRC") {
          src = v;
        } else if (an == "COLOR") {
          color = charToColor3B(v);
        } else if (an == "OPACITY") {
          int op = 0;
          if (a->QueryIntValue(&op) == tinyxml2::XML_SUCCESS) opacity = static_cast<uint8_t>(op & 0xFF);
        }
      }
      // The name is checked before the lookup, and the frame must already be in the cache, because
      // nothing is loaded here.
      if (!isPlainName(src) || !zge::SpriteFrameCache::getInstance()->spriteFrameByName(src)) {
        zge::log("SuperRichText: picture refused");
        continue;
      }
      if (!m_lines.empty()) m_lines.back()->pushBackImage(0, color, opacity, src);
    } else if (name == "BR") {
      addLine();
    }
    // Any other element is skipped with everything inside it.
  }
}

void SuperRichText::updateLine() {
  float sum = 0, widest = 0;
  for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it) {
    zge::ui::RichTextLine* line = *it;
    line->formatText();
    const zge::Size& sz = line->getContentSize();
    line->setPosition(sz.width / 2, sum);
    sum += sz.height;
    widest = std::max(widest, sz.width);
  }
  m_width = widest;
  m_height = sum;
  setContentSize(zge::Size(widest, sum));
}
