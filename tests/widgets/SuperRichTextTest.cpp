/*
 * Renders small pieces of HTML-like markup with SuperRichText and reads back the lines and
 * elements that come out. Font attributes are kept on a stack, so nested tags inherit from their
 * parent and closing a tag restores it. Names, sizes and the markup as a whole have limits, and
 * the tests check what is left on screen and in the log when one is broken. Repeated calls to
 * renderHtml on one object add to its text.
 */
#include <gtest/gtest.h>

#include <string>

#include "widgets/WidgetFixture.h"
#include "zv_myclass/SuperRichText.h"

using zge::ui::RichElement;

namespace {

class RichTextTest : public widgettest::WidgetTest {
 protected:
  SuperRichText* render(const std::string& markup) {
    SuperRichText* t = SuperRichText::create();
    EXPECT_NE(t, nullptr);
    t->renderHtml(markup);
    return t;
  }
  static const std::vector<RichElement>& line(SuperRichText* t, size_t i) { return t->getLines().at(i)->getElements(); }
  // Counts over all lines, because a text with nothing in it still has one empty line and the
  // number of lines alone would not show that.
  static size_t elementCount(SuperRichText* t) {
    size_t n = 0;
    for (auto* l : t->getLines()) n += l->getElements().size();
    return n;
  }
};

}  // namespace

// Exactly six hex digits in either case are a colour. A short form, a leading hash, a wrong digit
// or a seventh digit all give black.
TEST(RichTextColor, SixHexDigitsOrBlack) {
  struct {
    const char* text;
    zge::Color3B c;
  } cases[] = {
      {"ff0000", {255, 0, 0}}, {"00FF7f", {0, 255, 127}}, {"123456", {0x12, 0x34, 0x56}},
      {"fff", {0, 0, 0}},      {"", {0, 0, 0}},           {"#ff0000", {0, 0, 0}},
      {"ff00zz", {0, 0, 0}},   {"ff00000", {0, 0, 0}},
  };
  for (auto& c : cases) EXPECT_EQ(SuperRichText::charToColor3B(c.text), c.c) << c.text;
}

// Single dots are fine, but an empty name, a slash of either kind, two dots in a row or a line
// break makes a name unacceptable.
TEST(RichTextNames, OnlyPlainPackagedNames) {
  EXPECT_TRUE(SuperRichText::isPlainName("entry_img_dym.png"));
  EXPECT_TRUE(SuperRichText::isPlainName("Arial"));
  for (const char* bad : {"", "../secret.png", "/etc/passwd", "a/b.png", "a\\b.png", "..", "x..y.png", "a\nb"})
    EXPECT_FALSE(SuperRichText::isPlainName(bad)) << bad;
}

TEST_F(RichTextTest, NestedFontThenBreakGivesTwoLines) {
  SuperRichText* t = render("<font color=\"ff0000\" size=\"18\">A</font><br/>B");
  ASSERT_EQ(t->getLines().size(), 2u);
  ASSERT_EQ(line(t, 0).size(), 1u);
  const RichElement& a = line(t, 0)[0];
  EXPECT_EQ(a.text, "A");
  EXPECT_EQ(a.color, zge::Color3B(255, 0, 0));
  EXPECT_FLOAT_EQ(a.fontSize, 18);
  ASSERT_EQ(line(t, 1).size(), 1u);
  const RichElement& b = line(t, 1)[0];
  EXPECT_EQ(b.text, "B");
  // The font tag was closed before the break, so B is back to the defaults: white, size 24, fully
  // opaque.
  EXPECT_EQ(b.color, zge::Color3B(255, 255, 255));
  EXPECT_FLOAT_EQ(b.fontSize, 24);
  EXPECT_EQ(b.opacity, 255);
  // A on top of B; both start at x = 0.
  auto* l0 = t->getLines()[0];
  auto* l1 = t->getLines()[1];
  EXPECT_GT(l0->getPositionY(), l1->getPositionY());
  // Lines are stacked upwards from y = 0 with the last one at the bottom, so earlier lines move up
  // as text is added. The height is the sum of the lines and the width is that of the widest.
  EXPECT_FLOAT_EQ(l1->getPositionY(), 0);
  EXPECT_FLOAT_EQ(l0->getBoundingBox().getMinX(), 0);
  EXPECT_FLOAT_EQ(l1->getBoundingBox().getMinX(), 0);
  EXPECT_FLOAT_EQ(t->getTextHeight(), l0->getContentSize().height + l1->getContentSize().height);
  EXPECT_FLOAT_EQ(t->getTextWidth(), std::max(l0->getContentSize().width, l1->getContentSize().width));
  EXPECT_EQ(t->getContentSize(), zge::Size(t->getTextWidth(), t->getTextHeight()));
}

TEST_F(RichTextTest, FontsNestAndPopBackToTheParent) {
  // Tag and attribute names are matched without regard to case, and the closing tag may differ in
  // case from its partner.
  SuperRichText* t = render(
      "<FONT COLOR=\"00ff00\" Size=\"20\" face=\"Arial\">a<font opacity=\"300\">b</font>c</FONT>d");
  ASSERT_EQ(line(t, 0).size(), 4u);
  const auto& e = line(t, 0);
  EXPECT_EQ(e[0].color, zge::Color3B(0, 255, 0));
  EXPECT_EQ(e[0].fontName, "Arial");
  EXPECT_EQ(e[1].text, "b");
  // Just the low byte of the opacity is kept: 300 becomes 44.
  EXPECT_EQ(e[1].opacity, 300 & 0xFF);
  EXPECT_EQ(e[1].color, zge::Color3B(0, 255, 0));  // inherited
  EXPECT_FLOAT_EQ(e[1].fontSize, 20);
  EXPECT_EQ(e[2].opacity, 255);
  EXPECT_EQ(e[3].text, "d");
  EXPECT_EQ(e[3].fontName, "");
  EXPECT_FLOAT_EQ(e[3].fontSize, 24);
  // The base entry with the defaults stays on the stack after the last closing tag.
  EXPECT_EQ(t->fontStack().size(), 1u);
}

TEST_F(RichTextTest, ImagesByPackagedFrameNameOnly) {
  SuperRichText* t = render(
      "x<img src=\"w_btn_n.png\" color=\"808080\" opacity=\"128\"/>"
      "<IMG SRC=\"../../etc/passwd\"/><img src=\"/sdcard/a.png\"/><img src=\"not_packaged.png\"/>y");
  const auto& e = line(t, 0);
  // The three refused pictures leave no element behind, and the text after them is still shown: x,
  // one picture, y.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[1].type, RichElement::Type::Image);
  EXPECT_EQ(e[1].image, "w_btn_n.png");
  EXPECT_EQ(e[1].color, zge::Color3B(128, 128, 128));
  EXPECT_EQ(e[1].opacity, 128);
  EXPECT_EQ(e[2].text, "y");
  EXPECT_TRUE(zge::Log::contains("SuperRichText: picture refused"));
}

// A refused face costs only the face: the text is still shown, in the default font.
TEST_F(RichTextTest, FontFaceThatIsAPathIsRefused) {
  SuperRichText* t = render("<font face=\"../fonts/x.ttf\">a</font>");
  ASSERT_EQ(line(t, 0).size(), 1u);
  EXPECT_EQ(line(t, 0)[0].fontName, "");
  EXPECT_TRUE(zge::Log::contains("font face refused"));
}

TEST_F(RichTextTest, SizeIsClamped) {
  SuperRichText* t = render("<font size=\"100000\">a</font><font size=\"-5\">b</font><font size=\"x\">c</font>");
  const auto& e = line(t, 0);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_FLOAT_EQ(e[0].fontSize, SuperRichText::kMaxFontSize);
  EXPECT_FLOAT_EQ(e[1].fontSize, SuperRichText::kMinFontSize);
  EXPECT_FLOAT_EQ(e[2].fontSize, 24);  // not a number: the size stays
}

// The known font tag inside the unknown element is dropped along with it, so "b" does not appear
// either.
TEST_F(RichTextTest, UnknownElementsRenderNothingInside) {
  SuperRichText* t = render("a<script>alert<font>b</font></script><!-- note -->c");
  const auto& e = line(t, 0);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].text, "a");
  EXPECT_EQ(e[1].text, "c");
}

TEST_F(RichTextTest, LineEndsAreRemovedAndEntitiesDecoded) {
  SuperRichText* t = render("one\r\ntwo &amp; &lt;three&gt;");
  ASSERT_EQ(line(t, 0).size(), 1u);
  // The line end vanishes without leaving a space, so the words on both sides join up.
  EXPECT_EQ(line(t, 0)[0].text, "onetwo & <three>");
}

TEST_F(RichTextTest, MalformedMarkupShowsNothingAndLogs) {
  // In turn: a tag never closed, a mismatched closing tag, one with no opening, an attribute
  // without a value and a tag cut short. One mistake drops the whole markup, including the text
  // before it.
  for (const char* bad : {"<font color=\"ff0000\">A", "<font>a</b>", "a</font>", "<img src=>", "<br"}) {
    SuperRichText* t = render(bad);
    EXPECT_EQ(elementCount(t), 0u) << bad;
    EXPECT_EQ(t->getLines().size(), 1u) << bad;
  }
  EXPECT_TRUE(zge::Log::contains("SuperRichText: markup does not parse"));
}

// Forty levels are refused and ten are accepted. The refusal covers the text inside as well, not
// just the levels beyond the limit.
TEST_F(RichTextTest, DeepNestingShowsNothing) {
  std::string deep, ok;
  for (int i = 0; i < 40; ++i) deep += "<font>";
  deep += "x";
  for (int i = 0; i < 40; ++i) deep += "</font>";
  SuperRichText* t = render(deep);
  EXPECT_EQ(elementCount(t), 0u);
  EXPECT_TRUE(zge::Log::contains("nests deeper"));
  for (int i = 0; i < 10; ++i) ok += "<font>";
  ok += "x";
  for (int i = 0; i < 10; ++i) ok += "</font>";
  EXPECT_EQ(elementCount(render(ok)), 1u);
}

TEST_F(RichTextTest, OversizedMarkupIsRefused) {
  // One byte more than allowed, so the test follows the constant if it changes.
  std::string big(SuperRichText::kMaxMarkupBytes + 1, 'a');
  EXPECT_EQ(elementCount(render(big)), 0u);
  std::string many;
  for (int i = 0; i < SuperRichText::kMaxNodes + 1; ++i) many += "<br/>";
  SuperRichText* t = render(many);
  // Each break would have started a new line, so a single line shows that none of them was
  // applied.
  EXPECT_EQ(t->getLines().size(), 1u);
}

// The second call starts with a break, so b goes to a new line under the existing a. The third
// call fails to parse and must leave the earlier lines untouched.
TEST_F(RichTextTest, RenderAddsToWhatIsThere) {
  SuperRichText* t = render("a");
  t->renderHtml("<br/>b");
  t->renderHtml("<font");  // ignored
  ASSERT_EQ(t->getLines().size(), 2u);
  EXPECT_EQ(line(t, 0)[0].text, "a");
  EXPECT_EQ(line(t, 1)[0].text, "b");
}
