// Pictures drawn with the packaged art: cards, buttons, digit atlases and captions read as what
// they are, and sprites keep their pictures through flips, turns, tints, fading and clipping.
#include <gtest/gtest.h>

#ifdef ZGE_HAVE_CAIRO
#include <cairo.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Picture.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/Texture.h"
#include "support/Fixture.h"
#include "tools/assetgen/ArtRules.h"

namespace {

// Channels from 0 to 255, kept as int so that the difference of two may be negative.
struct Rgb {
  int r, g, b;
};

// Draws a node into memory and asks questions about the pixels. A test calls draw(), then reads
// the result through px(), count(), mask() or ink(). Each draw() replaces the previous picture, so
// whatever is to be compared across pictures has to be copied out first, as a mask or an Rgb.
class PictureArtTest : public zvtest::ZvTest {
 protected:
  // The base comes first, so the engine is set up before Picture is asked. Skipping here makes
  // gtest leave out the test body.
  void SetUp() override {
    ZvTest::SetUp();
    if (!zge::Picture::available()) GTEST_SKIP() << "built without cairo";
  }
  // Renders root over a blue background of the given size.
  void draw(zge::Node* content, float w, float h) {
    size = zge::Size(w, h);
    auto* root = zge::Node::create();
    root->setContentSize(size);
    // Order -1 puts the blue behind the content, which is added at the default order of 0.
    root->addChild(zge::LayerColor::create(zge::Color4B(0, 0, 255, 255), w, h), -1);
    root->addChild(content);
    // An ASSERT needs a function that returns void, and a failure here leaves draw() but not the
    // test that called it.
    ASSERT_TRUE(zge::Picture::render(root, size, pixels, stride));
  }
  // Pixel at (x, y) counted from the top left, as in the file.
  Rgb px(int x, int y) const {
    // Rows are stride bytes apart, which need not equal width * 4. Pixels have four bytes with
    // blue first, hence red from p[2]. The coordinates are not checked, so they must lie inside
    // the last picture drawn.
    const auto* p = reinterpret_cast<const uint8_t*>(pixels.data()) + y * stride + x * 4;
    return {p[2], p[1], p[0]};
  }
  // Counts the pixels that satisfy pred; x1 and y1 are exclusive, so neighbouring regions share no
  // pixel.
  int count(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(px(x, y)) ? 1 : 0;
    return n;
  }
  // One flag per pixel, row by row from the top. Two masks can be compared element by element only
  // if their regions have the same width and height.
  std::vector<bool> mask(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pred) const {
    std::vector<bool> m;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) m.push_back(pred(px(x, y)));
    return m;
  }
  // Which pixels of a region are not the background.
  std::vector<bool> ink(int x0, int y0, int x1, int y1) const {
    return mask(x0, y0, x1, y1, [](Rgb c) { return !isBlue(c); });
  }
  // Kept tight so that faint ink already counts as drawn: a half-covered white pixel over the
  // background is about (127, 127, 255), which is not blue here. The other colour tests are
  // looser, so that softened glyph edges still count.
  static bool isBlue(Rgb c) { return c.r < 20 && c.g < 20 && c.b > 235; }
  static bool isRed(Rgb c) { return c.r > 150 && c.g < 90 && c.b < 90; }
  static bool isDark(Rgb c) { return c.r < 80 && c.g < 80 && c.b < 80; }
  static bool isWhite(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
  // Anchored at its lower left corner, the sprite fills a picture of its own size without being
  // positioned. EXPECT is used because gtest's ASSERT cannot appear in a function that returns a
  // value.
  static zge::Sprite* frame(const std::string& name) {
    zge::Sprite* s = zge::Sprite::createWithSpriteFrameName(name);
    EXPECT_NE(s, nullptr) << name;
    if (s) s->setAnchorPoint({0, 0});
    return s;
  }
  zge::Size size;
  std::string pixels;
  // Bytes from one row of pixels to the next, set by draw().
  int stride = 0;
};

// The number in a card's file name is suit * 16 + rank, with rank 1 for the two and 13 for the
// ace. So 45 = 0x2D is suit 2, rank 13, the ace of hearts, and 49 = 0x31 is suit 3, rank 1, the
// two of spades. The jokers are 0x4E and 0x4F.
TEST_F(PictureArtTest, CardsShowTheirRankAndSuitInTheSuitsColour) {
  // The corner index (rank over suit) of a 120 x 160 card, top left.
  const int cx0 = 4, cy0 = 4, cx1 = 44, cy1 = 60;
  draw(frame("poker_45.png"), 120, 160);  // ace of hearts
  EXPECT_GT(count(cx0, cy0, cx1, cy1, isRed), 150) << "red rank and suit";
  // The upper 34 rows of the index hold the rank alone, so a suit sign drawn without a rank would
  // not pass.
  EXPECT_GT(count(cx0, cy0, cx1, cy0 + 34, isRed), 60) << "the rank glyph itself";
  EXPECT_TRUE(isWhite(px(20, 140))) << "the face";
  EXPECT_TRUE(isRed(px(60, 84))) << "the big suit in the middle";

  draw(frame("poker_49.png"), 120, 160);  // two of spades
  // The whole card is searched, so a red sign anywhere on a black suit fails.
  EXPECT_EQ(count(0, 0, 120, 160, isRed), 0);
  EXPECT_GT(count(cx0, cy0, cx1, cy0 + 34, isDark), 60);
  // Copied out now, since the next draw() overwrites the pixels.
  std::vector<bool> two = mask(cx0, cy0, cx1, cy0 + 34, isDark);

  draw(frame("poker_50.png"), 120, 160);  // three of spades: same suit, another rank glyph
  std::vector<bool> three = mask(cx0, cy0, cx1, cy0 + 34, isDark);
  int differ = 0;
  // Both masks cover the same 40 x 34 region, so equal indexes mean equal places. The suit sign
  // lies below it and cannot add to the difference.
  for (size_t i = 0; i < two.size(); ++i) differ += two[i] != three[i];
  EXPECT_GT(differ, 20) << "the rank glyphs differ";

  draw(frame("poker_0.png"), 120, 160);  // the back
  Rgb mid = px(30, 30);
  EXPECT_GT(mid.b, 120);
  EXPECT_LT(mid.r, 120);
  EXPECT_EQ(count(0, 0, 120, 160, isRed), 0);

  draw(frame("poker_79.png"), 120, 160);  // big joker: red
  EXPECT_GT(count(0, 0, 120, 160, isRed), 200);
  draw(frame("poker_78.png"), 120, 160);  // small joker: black
  EXPECT_EQ(count(0, 0, 120, 160, isRed), 0);
  EXPECT_GT(count(0, 0, 120, 160, isDark), 200);
}

TEST_F(PictureArtTest, ButtonShowsTheLabelItsNameSays) {
  draw(frame("lm_okBtn.png"), 180, 70);
  // The middle 80 x 46 of the button, where the label has to be.
  int white = count(50, 12, 130, 58, isWhite);
  EXPECT_GT(white, 150) << "the label";
  EXPECT_EQ(count(10, 25, 40, 45, isWhite), 0) << "nothing written near the ends";
  Rgb body = px(20, 35);
  EXPECT_GT(body.g, body.r) << "an OK button is green";
  EXPECT_FALSE(isBlue(body));

  draw(frame("UIMessageBox_btn_x.png"), 64, 64);  // close: a cross through the middle
  EXPECT_TRUE(isWhite(px(32, 32)));
  // The corner of the 64 x 64 square still shows the background, so the button does not fill its
  // frame.
  EXPECT_TRUE(isBlue(px(1, 1))) << "round";
}

// The characters '0' to '>' ask for cells 0 to 14, but the strip is 742 wide, which is 14 cells of
// 53. The last character therefore takes up space and draws nothing.
TEST_F(PictureArtTest, DigitAtlasCellsHoldTheirGlyphsInCharacterOrder) {
  const int cw = 53, ch = 67;
  auto* atlas = zge::LabelAtlas::create("0123456789:;<=>", "bigJiaoFenNum.png", cw, ch, '0');
  ASSERT_NE(atlas, nullptr);
  atlas->setAnchorPoint({0, 0});
  draw(atlas, cw * 15, ch);
  std::vector<std::vector<bool>> cells;
  for (int i = 0; i < 14; ++i) {
    // The regions have the same size, so the stored masks can be compared with one another below.
    cells.push_back(ink(i * cw, 0, (i + 1) * cw, ch));
    int n = 0;
    for (bool b : cells.back()) n += b;
    EXPECT_GT(n, 40) << "cell " << i << " has a glyph";
  }
  // Compares every pair once, which catches a glyph repeated in any two cells and not just in
  // neighbours.
  for (int i = 0; i < 14; ++i)
    for (int j = i + 1; j < 14; ++j) EXPECT_NE(cells[i], cells[j]) << i << " and " << j << " look the same";
  EXPECT_EQ(count(14 * cw, 0, 15 * cw, ch, [](Rgb c) { return !isBlue(c); }), 0) << "'>' is outside the strip";
  // The middle pixel of a cell tells the signs apart: the strokes of plus and minus cross it,
  // while the separator and the decimal sign sit below it.
  auto centre = [&](int cell) { return !isBlue(px(cell * cw + cw / 2, ch / 2)); };
  EXPECT_TRUE(centre(10)) << "':' is the plus sign";
  EXPECT_TRUE(centre(11)) << "';' is the minus sign";
  EXPECT_FALSE(centre(12)) << "'<' is the separator, low in its cell";
  EXPECT_FALSE(centre(13)) << "'=' is the decimal sign, low in its cell";
  // Only the top third, 22 of 67 rows, must be empty, which sets the minus apart from the plus.
  EXPECT_EQ(count(11 * cw, 0, 12 * cw, ch / 3, [](Rgb c) { return !isBlue(c); }), 0) << "a minus has no top";
  EXPECT_EQ(count(13 * cw, 0, 14 * cw, ch / 2, [](Rgb c) { return !isBlue(c); }), 0) << "a decimal point sits low";
}

TEST_F(PictureArtTest, ChineseLabelHasInkInsideItsBoxOnly) {
  auto* root = zge::Node::create();
  // White under black text, so that isDark finds the glyphs and nothing else; on the blue
  // background the ink would be harder to separate.
  root->addChild(zge::LayerColor::create(zge::Color4B(255, 255, 255, 255), 400, 100), -1);
  std::vector<zge::LabelTTF*> labels;
  for (const char* t : {"霜", "月", "令"}) {
    auto* l = zge::LabelTTF::create(t, "Arial", 40);
    l->setColor(zge::Color3B(0, 0, 0));
    // The count of labels made so far spaces the centres at x = 60, 180 and 300. With boxes 40
    // wide they cannot touch.
    l->setPosition(60.0f + 120.0f * static_cast<float>(labels.size()), 50);
    root->addChild(l);
    labels.push_back(l);
  }
  draw(root, 400, 100);
  std::vector<std::vector<bool>> glyphs;
  for (auto* l : labels) {
    zge::Rect b = l->getBoundingBox();
    int x0 = static_cast<int>(b.getMinX()), x1 = static_cast<int>(b.getMaxX());
    // Boxes count y upward while pixel rows count downward, so the top edge becomes the first row.
    // A box from y 25 to 75 in a picture 100 high covers rows 100 - 75 = 25 to 100 - 25 = 75.
    int y0 = 100 - static_cast<int>(b.getMaxY()), y1 = 100 - static_cast<int>(b.getMinY());
    EXPECT_GT(count(x0, y0, x1, y1, isDark), 80) << l->getString();
    glyphs.push_back(mask(x0, y0, x1, y1, isDark));
  }
  // A font without these characters would draw the same substitute for each of them, and the ink
  // count alone would not notice.
  EXPECT_NE(glyphs[0], glyphs[1]) << "real glyphs, not the same missing-glyph box";
  EXPECT_NE(glyphs[1], glyphs[2]);
  EXPECT_EQ(count(0, 0, 400, 8, isDark), 0) << "no ink above the boxes";
  EXPECT_EQ(count(0, 92, 400, 100, isDark), 0) << "nor below";
}

// Each case draws a fresh card, so no flip, tint or scale carries over to the next. The index in
// its corner shows which way the picture lies.
TEST_F(PictureArtTest, SpritesKeepTheirPictureFlippedTurnedTintedFadedAndClipped) {
  // The ace of hearts: its red index is at the top left (and turned, at the bottom right).
  auto redIn = [&](int x0, int y0, int x1, int y1) { return count(x0, y0, x1, y1, isRed); };
  auto card = [&] { return frame("poker_45.png"); };
  draw(card(), 120, 160);
  EXPECT_GT(redIn(4, 4, 44, 60), 100);
  // The plain card has no red at the top right, which gives meaning to finding it there after the
  // flip.
  EXPECT_EQ(redIn(76, 4, 116, 60), 0);

  auto* flipped = card();
  flipped->setFlipX(true);
  draw(flipped, 120, 160);
  EXPECT_EQ(redIn(4, 4, 44, 60), 0);
  EXPECT_GT(redIn(76, 4, 116, 60), 100) << "mirrored to the top right";

  auto* upside = card();
  upside->setFlipY(true);
  draw(upside, 120, 160);
  // Rows 100 to 156 are rows 4 to 60 mirrored in a height of 160.
  EXPECT_GT(redIn(4, 100, 44, 156), 100) << "mirrored to the bottom left";

  auto* turned = card();  // a quarter turn clockwise about its centre: the top left goes top right
  turned->setAnchorPoint({0.5f, 0.5f});
  // Turned by 90 degrees, the 120 x 160 card covers 160 x 120, so its centre goes to (80, 60). The
  // 40 x 56 index becomes 56 wide and 40 high, at x 100 to 156 and y 4 to 44.
  turned->setPosition(80, 60);
  turned->setRotation(90);
  draw(turned, 160, 120);
  EXPECT_GT(redIn(100, 4, 156, 44), 100);
  EXPECT_EQ(redIn(4, 4, 60, 44), 0);

  auto* half = card();
  // The card shrinks toward its lower left anchor to 60 x 80, so at row 110 column 55 is still on
  // it and column 65 is not.
  half->setScale(0.5f);
  draw(half, 120, 160);
  EXPECT_FALSE(isBlue(px(55, 110)));
  EXPECT_TRUE(isBlue(px(65, 110))) << "beyond the half-size card";

  auto* green = card();
  // The tint multiplies the channels, so the white face turns pure green.
  green->setColor(zge::Color3B(0, 255, 0));
  draw(green, 120, 160);
  Rgb face = px(20, 140);
  EXPECT_LT(face.r, 10);
  EXPECT_GT(face.g, 230);
  EXPECT_LT(face.b, 10);

  auto* faded = card();
  // With 128 of 255 the red is about half of 255 over none, while blue stays full because face and
  // background both have it.
  faded->setOpacity(128);
  draw(faded, 120, 160);
  face = px(20, 140);
  EXPECT_NEAR(face.r, 127, 6) << "half the white face over the blue";
  EXPECT_GT(face.b, 245);

  auto* clip = zge::ClippingNode::create();
  // Given in node coordinates with y upward, so y 80 to 160 is the top half. No stencil is set;
  // the rectangle does the clipping.
  clip->setClippingRect(zge::Rect(0, 80, 120, 80));  // the top half
  clip->addChild(card());
  draw(clip, 120, 160);
  EXPECT_GT(redIn(4, 4, 44, 60), 100);
  EXPECT_TRUE(isBlue(px(20, 140))) << "the bottom half is clipped away";
}

TEST_F(PictureArtTest, NineSliceKeepsItsEdgesAndStretchesTheMiddle) {
  draw(frame("UIMessageBox_9_bg.png"), 120, 120);
  // Reference colours from the frame at its own size, taken before the stretched panel replaces
  // the picture.
  Rgb fill = px(60, 60), edgeLeft = px(2, 60), edgeTop = px(60, 2);
  EXPECT_FALSE(isBlue(fill));
  auto* panel = zge::Scale9Sprite::createWithSpriteFrameName("UIMessageBox_9_bg.png");
  ASSERT_NE(panel, nullptr);
  panel->setAnchorPoint({0, 0});
  panel->setPreferredSize(zge::Size(400, 200));
  draw(panel, 400, 200);
  // Allows a few steps per channel for rounding when the pieces are scaled.
  auto same = [](Rgb a, Rgb b) {
    return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8;
  };
  EXPECT_TRUE(same(px(200, 100), fill)) << "the middle";
  EXPECT_TRUE(same(px(2, 100), edgeLeft)) << "the left edge keeps its width";
  // Column 397 of 400 is as far from the right edge as column 2 is from the left; both sides of
  // this frame have the same border.
  EXPECT_TRUE(same(px(397, 100), edgeLeft)) << "and so does the right";
  EXPECT_TRUE(same(px(200, 2), edgeTop));
  EXPECT_TRUE(isBlue(px(0, 0))) << "the corners keep their rounding";

  // Off the pixel grid, where two pieces meet inside a pixel, no seam shows.
  auto* off = zge::Scale9Sprite::createWithSpriteFrameName("UIMessageBox_9_bg.png");
  off->setAnchorPoint({0, 0});
  // The first join falls at 0.4 + 40 = 40.4, inside pixel 40. If the pieces were softened
  // separately, covering 0.4 and 0.6 of it, together they would hide only 1 - 0.6 * 0.4 = 0.76,
  // and blue would show through as a line.
  off->setPosition(0.4f, 0.4f);
  off->setPreferredSize(zge::Size(399.3f, 199.3f));
  draw(off, 400, 200);
  // Starts and ends 12 pixels in to stay clear of the border, and crosses both vertical joins.
  for (int x = 12; x < 388; ++x) EXPECT_TRUE(same(px(x, 100), fill)) << "seam at x " << x;
  for (int y = 12; y < 188; ++y) EXPECT_TRUE(same(px(200, y), fill)) << "seam at y " << y;
}

TEST_F(PictureArtTest, AFrameNamedAsAFileShowsTheFrame) {
  draw(frame("ui_guanb0.png"), 64, 64);
  // A copy, because the second draw() writes into the same buffer.
  std::string byFrame = pixels;
  // Creation by file name must also find a packed frame of that name, and the whole buffers must
  // match byte for byte.
  auto* s = zge::Sprite::create("ui_guanb0.png");
  ASSERT_NE(s, nullptr);
  s->setAnchorPoint({0, 0});
  draw(s, 64, 64);
  EXPECT_EQ(pixels, byFrame);
}

// A scale of zero gives a matrix that cannot be inverted. Cairo refuses such a matrix and then
// ignores further drawing on that context, so the renderer has to pass over the node before it
// gets that far.
TEST_F(PictureArtTest, ANodeScaledToNothingHidesOnlyItselfAndItsChildren) {
  auto* root = zge::Node::create();
  auto* gone = frame("poker_45.png");
  gone->setScale(0);
  gone->addChild(frame("poker_0.png"));
  root->addChild(gone);
  auto* after = zge::LayerColor::create(zge::Color4B(255, 0, 0, 255), 40, 40);
  after->setPosition(10, 10);
  // Order 1 makes the red square come after the vanished card, which is the point of the test. It
  // covers x 10 to 50 and rows 110 to 150.
  root->addChild(after, 1);
  draw(root, 120, 160);
  EXPECT_TRUE(isRed(px(20, 130))) << "what comes after is still drawn";
  EXPECT_TRUE(isBlue(px(100, 20)));
}

// A picture of a table-like scene for a person to look at: ZGE_ART_SAMPLE=/path/file.png.
TEST_F(PictureArtTest, TableSampleWhenAsked) {
  // Without the variable the test is skipped, so ordinary runs write no file. When it is set, the
  // only check is that the picture was written; judging it is left to the viewer.
  const char* out = std::getenv("ZGE_ART_SAMPLE");
  if (!out) GTEST_SKIP() << "set ZGE_ART_SAMPLE to write one";
  auto* scene = zge::Scene::create();
  scene->addChild(zge::LayerColor::create(zge::Color4B(20, 90, 50, 255)), -1);
  // Card codes in hex, suit in the high digit and rank in the low one; std::to_string turns 0x4F
  // into the "79" of the file name.
  const int hand[] = {0x4F, 0x4E, 0x31, 0x21, 0x11, 0x26, 0x3D, 0x3C, 0x2B, 0x1A, 0x09, 0x08, 0x37, 0x25};
  float s = 1136 / 23.5f;
  for (int i = 0; i < 14; ++i) {
    auto* c = zge::Sprite::createWithSpriteFrameName("poker_" + std::to_string(hand[i]) + ".png");
    // The row is centred on 568, half of the 1136 width: card 0 stands 6.5 steps to the left and
    // card 13 as far to the right. Card 3 is raised by 26, as a selected card would be.
    c->setPosition(568 + (i - 6.5f) * s, 100 + (i == 3 ? 26 : 0));
    // The index as drawing order lets each card overlap the one to its left.
    scene->addChild(c, i);
  }
  for (int i = 0; i < 4; ++i) {
    // Counts down from 0x2D, giving the ace, king, queen and jack of hearts.
    auto* c = zge::Sprite::createWithSpriteFrameName("poker_" + std::to_string(0x2D - i) + ".png");
    c->setScale(0.45f);
    c->setPosition(500 + i * 24, 330);
    scene->addChild(c);
  }
  auto* back = zge::Sprite::createWithSpriteFrameName("poker_0.png");
  back->setPosition(120, 400);
  back->setRotation(-12);
  scene->addChild(back);
  auto* flipped = zge::Sprite::createWithSpriteFrameName("poker_45.png");
  flipped->setPosition(1010, 400);
  flipped->setFlipX(true);
  flipped->setOpacity(160);
  scene->addChild(flipped);
  // The ':' cell holds the plus sign, so this reads +120.
  auto* big = zge::LabelAtlas::create(":120", "bigJiaoFenNum.png", 53, 67, '0');
  big->setAnchorPoint({0.5f, 0.5f});
  big->setPosition(568, 510);
  scene->addChild(big);
  auto* small = zge::LabelAtlas::create("12<345=6;7", "smallJiaoFenNum.png", 22, 27, '0');
  small->setPosition(900, 600);
  scene->addChild(small);
  auto* panel = zge::Scale9Sprite::createWithSpriteFrameName("UIMessageBox_9_bg.png");
  panel->setPreferredSize(zge::Size(300, 120));
  panel->setPosition(200, 570);
  scene->addChild(panel);
  auto* hint = zge::LabelTTF::create("还需选择8张牌才可埋底", "Helvetica-Bold", 28);
  hint->setPosition(568, 430);
  scene->addChild(hint);
  const char* buttons[] = {"lm_okBtn.png", "match_no0.png", "UIMessageBox_btn_know.png"};
  for (int i = 0; i < 3; ++i) {
    auto* b = zge::Sprite::createWithSpriteFrameName(buttons[i]);
    b->setPosition(400 + i * 200, 240);
    scene->addChild(b);
  }
  auto* close = zge::Sprite::createWithSpriteFrameName("ui_guanb0.png");
  close->setPosition(340, 620);
  scene->addChild(close);
  auto* logo = zge::Sprite::createWithSpriteFrameName("zv_logo_dengl.png");
  logo->setPosition(1000, 520);
  logo->setScale(0.6f);
  scene->addChild(logo);
  EXPECT_TRUE(zge::Picture::writeNodePng(scene, out, zge::Size(1136, 640)));
}

// ---- pictures made here: sheets with turned and trimmed frames, files that are not pictures ----

class PictureFilesTest : public PictureArtTest {
 protected:
  void SetUp() override {
    PictureArtTest::SetUp();
    // The skip in the base SetUp() returns only from that function, so this one has to stop by
    // itself.
    if (IsSkipped()) return;
    dir = storage() + "art/";
    ASSERT_TRUE(zge::FileUtils::getInstance()->createDirectory(dir));
    // The root is changed before the manifest is reloaded and the caches are emptied. Otherwise a
    // name used by an earlier test could still give the packaged picture instead of the file
    // written here.
    zge::FileUtils::getInstance()->setAssetRoot(dir);
    zge::AssetManifest::getInstance()->reload();
    zge::SpriteFrameCache::getInstance()->removeSpriteFrames();
    zge::TextureCache::getInstance()->removeAllTextures();
  }
  // A w x h PNG whose pixel (x, y) has the colour colour(x, y).
  static std::string png(int w, int h, const std::function<uint32_t(int, int)>& colour) {
#ifndef ZGE_HAVE_CAIRO
    (void)w, (void)h, (void)colour;
    // Only there so that the class compiles without cairo; the tests that use it are skipped then.
    return {};
#else
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo asks for a flush before the pixels are touched directly and for mark_dirty afterwards,
    // so that it neither overwrites them nor works from stale data.
    cairo_surface_flush(s);
    unsigned char* d = cairo_image_surface_get_data(s);
    // Rows are reached through the surface's stride, as cairo may pad them. Alpha is forced to
    // full, so the premultiplied format stores the colours unchanged.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        reinterpret_cast<uint32_t*>(d + y * cairo_image_surface_get_stride(s))[x] = 0xFF000000u | colour(x, y);
    cairo_surface_mark_dirty(s);
    std::string out;
    // Cairo hands over the file in pieces, so the callback appends each one to the string passed
    // as its closure. The lambda captures nothing, which lets it convert to the plain function
    // pointer cairo takes.
    cairo_surface_write_to_png_stream(
        s,
        [](void* c, const unsigned char* data, unsigned int n) {
          static_cast<std::string*>(c)->append(reinterpret_cast<const char*>(data), n);
          return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
#endif
  }
  void put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(zge::FileUtils::writeFileAtomically(dir + name, bytes));
  }
  // Channels within a few steps: the filter of a scaled picture may round.
  static bool near(Rgb c, uint32_t rgb) {
    // Splits 0xRRGGBB into its channels and allows four steps either way in each.
    return std::abs(c.r - static_cast<int>(rgb >> 16)) <= 4 &&
           std::abs(c.g - static_cast<int>((rgb >> 8) & 0xFF)) <= 4 &&
           std::abs(c.b - static_cast<int>(rgb & 0xFF)) <= 4;
  }
  std::string dir;
};

TEST_F(PictureFilesTest, TurnedAndTrimmedSheetFramesShowUpright) {
  // Sheet pixels: a 3 x 2 grid of distinct colours.
  auto sheetColour = [](int x, int y) { return static_cast<uint32_t>(0x202020 + x * 0x500000 + y * 0x005000); };
  // Red steps with x through 0x20, 0x70 and 0xC0, and green with y through 0x20 and 0x70. No
  // channel spills into the next, so a colour identifies one sheet pixel.
  put("s.png", png(3, 2, sheetColour));
  put("s.plist",
      "<plist><dict><key>frames</key><dict>"
      // A 2 x 3 frame stored a quarter turn clockwise in the 3 x 2 region at the origin.
      "<key>turned.png</key><dict><key>frame</key><string>{{0,0},{2,3}}</string>"
      "<key>rotated</key><true/><key>sourceSize</key><string>{2,3}</string></dict>"
      // A 1 x 1 frame trimmed out of a 3 x 3 picture, centred.
      "<key>trimmed.png</key><dict><key>frame</key><string>{{1,1},{1,1}}</string>"
      "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{3,3}</string></dict>"
      "</dict><key>metadata</key><dict><key>textureFileName</key><string>s.png</string></dict></dict></plist>");
  ASSERT_TRUE(zge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("s.plist"));

  auto* turned = zge::Sprite::createWithSpriteFrameName("turned.png");
  ASSERT_NE(turned, nullptr);
  turned->setAnchorPoint({0, 0});
  // Each source pixel becomes a 20 x 20 block and is sampled at its centre, away from edges where
  // the filter mixes neighbours. The top left block must show sheet pixel (2, 0), 0xC02020.
  turned->setScale(20);
  draw(turned, 40, 60);
  // Upright pixel (fx, fy) is stored at (2 - fy, fx).
  for (int fy = 0; fy < 3; ++fy)
    for (int fx = 0; fx < 2; ++fx)
      EXPECT_TRUE(near(px(fx * 20 + 10, fy * 20 + 10), sheetColour(2 - fy, fx))) << fx << "," << fy;

  auto* trimmed = zge::Sprite::createWithSpriteFrameName("trimmed.png");
  ASSERT_NE(trimmed, nullptr);
  trimmed->setAnchorPoint({0, 0});
  trimmed->setScale(20);
  // The sprite takes its full untrimmed size, 3 x 3 times 20, and the one stored pixel lands in
  // the middle block, from 20 to 40 each way.
  draw(trimmed, 60, 60);
  EXPECT_TRUE(near(px(30, 30), sheetColour(1, 1)));
  EXPECT_TRUE(isBlue(px(10, 10))) << "the trimmed margin is empty";
}

// Every file and frame here can be made into a sprite, because its header or sheet entry can be
// read; the trouble shows only when it is drawn. The sprite must then appear as a plain box in the
// colour that belongs to its name.
TEST_F(PictureFilesTest, FilesThatCannotBeDrawnBecomeBoxesWithALogLine) {
  std::string good = png(8, 8, [](int, int) { return 0xFF0000u; });
  put("good.png", good);
  put("broken.png", good.substr(0, 40) + std::string(40, 'x'));  // a PNG header, then noise
  std::string huge = good.substr(0, 33);                         // the header of a 5000 x 5000 one
  // Bytes 16 to 19 of a PNG hold the width and 20 to 23 the height, high byte first; 0x1388 is
  // 5000. The 33 bytes kept are the 8 byte signature and the 25 byte header chunk, so there is no
  // pixel data at all.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x13, huge[19] = static_cast<char>(0x88);
  huge[20] = 0, huge[21] = 0, huge[22] = 0x13, huge[23] = static_cast<char>(0x88);
  put("huge.png", huge);
  put("sheet.png", good);
  // One frame lies wholly outside the 8 x 8 sheet, and the other has a coordinate that is not a
  // number.
  put("sheet.plist",
      "<plist><dict><key>frames</key><dict>"
      "<key>outside.png</key><dict><key>frame</key><string>{{50,50},{8,8}}</string></dict>"
      "<key>nan.png</key><dict><key>frame</key><string>{{nan,0},{8,8}}</string></dict>"
      "</dict></dict></plist>");
  ASSERT_TRUE(zge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  zge::Log::setCapture(true);

  auto boxOf = [](const std::string& name) {
    zge::Color3B c = zge::Picture::colorForName(name);
    return Rgb{c.r, c.g, c.b};
  };
  struct Case {
    const char* name;
    bool asFrame;
    // Text the log must contain, or null when no log line is checked.
    const char* logged;
  } cases[] = {
      {"good.png", false, nullptr},
      {"broken.png", false, "broken PNG: "},
      {"huge.png", false, "5000 x 5000 is too large"},
      {"outside.png", true, nullptr},
      {"nan.png", true, nullptr},
  };
  for (auto& c : cases) {
    // Cleared for each case so that a message from the one before cannot satisfy the check.
    zge::Log::clearCaptured();
    zge::Sprite* s = c.asFrame ? zge::Sprite::createWithSpriteFrameName(c.name) : zge::Sprite::create(c.name);
    ASSERT_NE(s, nullptr) << c.name;
    s->setAnchorPoint({0, 0});
    // Brings any content width to 8 pixels, so that (4, 4) is the middle even for the 5000 wide
    // picture, which is scaled by 0.0016.
    s->setScale(8.0f / s->getContentSize().width);
    draw(s, 8, 8);
    Rgb got = px(4, 4);
    // The control case: a readable file must show its own red and not a box.
    if (std::string(c.name) == "good.png") {
      EXPECT_TRUE(isRed(got)) << "drawn from the file";
    } else {
      Rgb box = boxOf(c.name);
      EXPECT_TRUE(std::abs(got.r - box.r) < 3 && std::abs(got.g - box.g) < 3 && std::abs(got.b - box.b) < 3)
          << c.name << " is a box";
    }
    if (c.logged) {
      EXPECT_TRUE(zge::Log::contains(c.logged)) << c.name;
    }
  }
}

// ---- what the placeholder art shows, by name ----

TEST(ArtRules, NamesSayWhatThePlaceholderShows) {
  using zvart::Art;
  // The label is compared only for buttons and the byte only for cards and suits; elsewhere "" and
  // -1 are fillers. For a card the byte is the number in its name, so 61 is 0x3D, and for a suit
  // picture it is the suit alone, the same 3 that is the high digit of 0x3D. A label= in the
  // manifest line supplies a button's words, cell= makes an atlas and text= a caption.
  struct Case {
    const char* line;  // a manifest line
    Art art;
    const char* label;
    int byte;
  } cases[] = {
      {"poker_0.png 120 160", Art::Card, "", 0},
      {"poker_1.png 120 160", Art::Card, "", 1},
      {"poker_61.png 120 160", Art::Card, "", 0x3D},
      {"poker_79.png 120 160", Art::Card, "", 0x4F},
      {"poker_14.png 120 160", Art::Icon, "", -1},   // rank code 14 is no card
      {"poker_64.png 120 160", Art::Icon, "", -1},   // nor suit 4
      {"poker_017.png 120 160", Art::Icon, "", -1},  // nor a padded number
      {"lm_okBtn.png 180 70", Art::Button, "ok", -1},
      {"UIMessageBox_btn_know.png 180 64", Art::Button, "know", -1},
      {"UIMessageBox_btn_x.png 64 64", Art::Button, "x", -1},
      {"ui_guanb0.png 64 64", Art::Button, "x", -1},
      {"match_yes0.png 180 70", Art::Button, "yes", -1},
      {"match_no0.png 180 70", Art::Button, "no", -1},
      {"UIGuide_btn.png 120 50", Art::Button, "guide", -1},
      {"pm_outcard.png 150 70 label=出牌", Art::Button, "出牌", -1},
      {"bigJiaoFenNum.png 742 67 cell=53x67", Art::Atlas, "", -1},
      {"tb_dipai.png 120 40 text=底牌", Art::Caption, "", -1},
      {"UIMessageBox_9_bg.png 120 120", Art::Panel, "", -1},
      {"UIGuide_bg.png 120 120", Art::Panel, "", -1},
      {"UIMessageBox_line.png 400 4", Art::Line, "", -1},
      {"tb_jfsdlg.png 160 90", Art::Panel, "", -1},
      {"acount_back_bottom.png 1136 120", Art::Panel, "", -1},
      {"hs_heitao.png 60 60", Art::Suit, "", 3},
      {"hs_fangkuai.png 60 60", Art::Suit, "", 0},
      {"qq_icon.png 36 36", Art::Icon, "", -1},
  };
  for (auto& c : cases) {
    // A new manifest for each line, so that begin() below can only be the entry just loaded.
    zge::AssetManifest m;
    std::string err;
    ASSERT_TRUE(m.loadFromString(std::string("[images]\n") + c.line + "\n", &err)) << c.line << ": " << err;
    ASSERT_EQ(m.entries().size(), 1u);
    // Starts as -1, which no card or suit row expects, so a byte that artOf() leaves unset shows
    // up as a failure.
    int byte = -1;
    std::string label;
    EXPECT_EQ(zvart::artOf(m.entries().begin()->second, byte, label), c.art) << c.line;
    if (c.art == Art::Button) {
      EXPECT_EQ(label, c.label) << c.line;
    }
    if (c.art == Art::Card || c.art == Art::Suit) {
      EXPECT_EQ(byte, c.byte) << c.line;
    }
  }
  EXPECT_EQ(zvart::iconWords("qq_icon.png"), "qq");
  EXPECT_EQ(zvart::family("UIMessageBox_9_bg.png"), "UIMessageBox");
}

}  // namespace
