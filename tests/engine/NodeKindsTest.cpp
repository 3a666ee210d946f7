/*
 * Checks the engine's node types through their numbers: text layout, labels, sprites, nine-slice
 * panels, progress bars, clipping and particles are asked for sizes, rectangles and state, and
 * nothing here looks at drawn pixels. Tests that need their own pictures first load manifest text
 * into the AssetManifest singleton, or write files under storage() and point the asset root there.
 * Nodes are then created by name, and the tests expect null when a name or the bytes behind it
 * cannot be used. TextMetrics and ImageSniff call free functions on plain values, so they run
 * without the fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "platform/engine/Texture.h"
#include "support/Fixture.h"

namespace {

using zge::Rect;
using zge::Size;

// Adds nothing to ZvTest; the class exists because gtest takes the suite name from it, and one
// suite may not mix TEST with TEST_F.
class NodeKindsTest : public zvtest::ZvTest {};

TEST(TextMetrics, WidthsLineHeightAndWrapping) {
  struct Case {
    std::string text;
    float size;
    // A zero width means no wrapping and a zero height means as high as the lines; a nonzero value
    // becomes that side of the result unchanged. At size 10 in a width of 20, "abcdefgh" breaks
    // after four letters of 5, while "hello world" breaks at its space and drops it. A character
    // wider than the box, such as the 40 wide one in 10, still gets a line to itself.
    Size dims;
    Size expectSize;
    std::vector<std::string> lines;
  } cases[] = {
      {"abcd", 20, {}, {40, 25}, {"abcd"}},
      {"霜月令", 20, {}, {60, 25}, {"霜月令"}},
      {"a霜", 10, {}, {15, 12.5f}, {"a霜"}},
      {"ab\ncdef", 10, {}, {20, 25}, {"ab", "cdef"}},
      {"hello world", 10, {30, 0}, {30, 25}, {"hello", "world"}},
      {"abcdefgh", 10, {20, 0}, {20, 25}, {"abcd", "efgh"}},
      {"一二三四五", 10, {25, 100}, {25, 100}, {"一二", "三四", "五"}},
      {"宽", 40, {10, 0}, {10, 50}, {"宽"}},
      {"", 16, {}, {0, 20}, {""}},
  };
  for (auto& c : cases) {
    auto layout = zge::layoutText(c.text, c.size, c.dims, zge::TextHAlignment::Left, zge::TextVAlignment::Top);
    EXPECT_EQ(layout.size, c.expectSize) << c.text;
    // This must stop the test on a mismatch, because the loop below indexes both lists by the
    // expected count.
    ASSERT_EQ(layout.lines.size(), c.lines.size()) << c.text;
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(layout.lines[i].text, c.lines[i]) << c.text;
  }
  // A malformed byte counts as one other character.
  EXPECT_EQ(zge::textWidth("a\xff", 10), 15);
}

// The text is 10 x 12.5 in a 100 x 50 box, and y counts upward from the bottom of the box to the
// bottom of the line. Right gives x = 100 - 10 = 90, the vertical centre gives (50 - 12.5) / 2 =
// 18.75, and the top gives 50 - 12.5 = 37.5.
TEST(TextMetrics, AlignsInsideTheBox) {
  auto l = zge::layoutText("ab", 10, Size(100, 50), zge::TextHAlignment::Right, zge::TextVAlignment::Bottom);
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_FLOAT_EQ(l.lines[0].x, 90);
  EXPECT_FLOAT_EQ(l.lines[0].y, 0);
  l = zge::layoutText("ab", 10, Size(100, 50), zge::TextHAlignment::Center, zge::TextVAlignment::Center);
  EXPECT_FLOAT_EQ(l.lines[0].x, 45);
  EXPECT_FLOAT_EQ(l.lines[0].y, 18.75f);
  l = zge::layoutText("ab", 10, Size(100, 50), zge::TextHAlignment::Left, zge::TextVAlignment::Top);
  EXPECT_FLOAT_EQ(l.lines[0].y, 37.5f);
}

TEST_F(NodeKindsTest, LabelTTFSizesFollowTextAndBox) {
  auto* l = zge::LabelTTF::create("金币 100", "Arial", 20);
  ASSERT_NE(l, nullptr);
  // Two Chinese characters of 20, a space of 10 and three digits of 10 each.
  EXPECT_EQ(l->getContentSize(), Size(40 + 10 + 30, 25));
  EXPECT_EQ(l->getAnchorPoint(), zge::Vec2(0.5f, 0.5f));
  // Without fixed dimensions a new string must measure the label again.
  l->setString("x");
  EXPECT_EQ(l->getContentSize(), Size(10, 25));
  auto* boxed = zge::LabelTTF::create("abc", "Arial", 18, Size(160, 40), zge::TextHAlignment::Left,
                                      zge::TextVAlignment::Top);
  EXPECT_EQ(boxed->getContentSize(), Size(160, 40));
  EXPECT_NE(zge::dumpScene(l).find("\"x\""), std::string::npos);
}

// A cell number is the character code minus that of the start character, so '9' gives 9 and '<'
// gives 12. Characters before the start, or past the last cell, give -1 but still take up a cell's
// width: eight characters of 10 make 80 although three of them have no glyph.
TEST_F(NodeKindsTest, AtlasLabelMapsCharactersToCells) {
  ASSERT_TRUE(zge::AssetManifest::getInstance()->loadFromString(
      "[images]\nstrip.png 130 20\n"));  // 13 cells of 10 x 20
  auto* a = zge::LabelAtlas::create("+-0,9:;<", "strip.png", 10, 20, '0');
  ASSERT_NE(a, nullptr);
  std::vector<int> want = {-1, -1, 0, -1, 9, 10, 11, 12};
  EXPECT_EQ(a->getGlyphs(), want);
  EXPECT_EQ(a->getContentSize(), Size(80, 20));
  EXPECT_EQ(a->cellRect(12).origin, zge::Vec2(120, 0));
  a->setString("=");  // cell 13: past the strip
  EXPECT_EQ(a->getGlyphs(), std::vector<int>{-1});
  // An image with no known size cannot be cut into cells, so creation fails instead of giving an
  // empty label.
  EXPECT_EQ(zge::LabelAtlas::create("1", "nowhere.png", 10, 20, '0'), nullptr);
}

TEST_F(NodeKindsTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
  ASSERT_TRUE(zge::AssetManifest::getInstance()->loadFromString("[sheet t.plist]\npanel.png 90 60\n"));
  auto* s = zge::Scale9Sprite::createWithSpriteFrameName("panel.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getOriginalSize(), Size(90, 60));
  s->setPreferredSize(Size(300, 200));
  EXPECT_EQ(s->getContentSize(), Size(300, 200));
  // Slices run left to right and from the bottom row up, so r[0] is the bottom left corner, r[4]
  // the middle and r[8] the top right.
  Rect r[9];
  s->getSlices(r);
  // Zero insets: the middle third each way, so corners of 30 x 20.
  EXPECT_EQ(r[0].size, Size(30, 20));
  EXPECT_EQ(r[4].origin, zge::Vec2(30, 20));
  EXPECT_EQ(r[4].size, Size(240, 160));
  EXPECT_EQ(r[8].origin, zge::Vec2(270, 180));

  // The inset rectangle counts y from the top of the picture, while the slices count from the
  // bottom. That is why r[0] gets the bottom inset, 60 - 5 - 45 = 10, and r[8] the top inset of 5.
  s->setCapInsets(Rect(10, 5, 70, 45));  // left 10, right 10, top 5, bottom 10
  s->getSlices(r);
  EXPECT_EQ(r[0].size, Size(10, 10));
  EXPECT_EQ(r[8].size, Size(10, 5));
  // Smaller than the insets: corners shrink in proportion, nothing goes negative.
  s->setPreferredSize(Size(10, 3));
  s->getSlices(r);
  // Left and right insets of 10 + 10 must fit a width of 10, so both halve to 5 and the middle
  // column has no width left.
  EXPECT_FLOAT_EQ(r[0].size.width, 5);
  EXPECT_FLOAT_EQ(r[4].size.width, 0);
  EXPECT_FLOAT_EQ(r[0].size.height + r[6].size.height, 3);
  // A negative size is held at zero.
  s->setPreferredSize(Size(-5, -5));
  EXPECT_EQ(s->getContentSize(), Size(0, 0));
}

TEST_F(NodeKindsTest, FramesComeFromTheManifestAndFallBackToTheLogo) {
  auto* cache = zge::SpriteFrameCache::getInstance();
  auto* s = zge::Sprite::createWithSpriteFrameName("UIMessageBox_btn_x.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getContentSize(), Size(64, 64));
  EXPECT_EQ(s->getFrameName(), "UIMessageBox_btn_x.png");
  EXPECT_EQ(zge::Sprite::createWithSpriteFrameName("no_such_frame.png"), nullptr);

  // Dropping earlier messages makes sure that the line found below comes from this lookup.
  zge::Log::clearCaptured();
  // Spaces are removed from the whole name, inside as well as at the ends, before the lookup; the
  // log line shows the name as it was searched for. A miss returns the logo frame, so callers get
  // something to show.
  zge::SpriteFrame* f = cache->frameWithFallback(" no_such frame.png ");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getName(), "zv_logo_dengl.png");
  EXPECT_TRUE(zge::Log::contains("no_suchframe.png,不存在"));
  EXPECT_EQ(cache->frameWithFallback("ui_guanb0.png")->getName(), "ui_guanb0.png");

  EXPECT_TRUE(s->setDisplayFrameWithName("zv_logo_dengl.png"));
  EXPECT_EQ(s->getContentSize(), Size(260, 120));
  // A failed change must leave the sprite with the frame it had.
  EXPECT_FALSE(s->setDisplayFrameWithName("missing.png"));
  EXPECT_EQ(s->getFrameName(), "zv_logo_dengl.png");
}

TEST_F(NodeKindsTest, ReadsPackedSheetsAndRecognisesImagesByTheirBytes) {
  std::string dir = storage();
  zge::FileUtils::getInstance()->setAssetRoot(dir);
  // The two frames use the two spellings the reader accepts: one "{{x,y},{w,h}}" string, or
  // separate x, y, width and height integers. The metadata names the texture file, whose extension
  // says nothing about its format.
  const char* plist =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
      "<key>a.png</key><dict><key>frame</key><string>{{2,4},{30,40}}</string><key>rotated</key><false/>"
      "<key>sourceSize</key><string>{32,44}</string></dict>"
      "<key>b.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
      "<key>width</key><integer>8</integer><key>height</key><integer>9</integer></dict>"
      "</dict><key>metadata</key><dict><key>textureFileName</key><string>sheet.hyrnp</string></dict></dict></plist>";
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(dir + "s.plist", plist));
  // A PNG header under a cache-file name.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x20", 24);
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(dir + "sheet.hyrnp", png));
  auto* cache = zge::SpriteFrameCache::getInstance();
  ASSERT_TRUE(cache->addSpriteFramesWithFile("s.plist"));
  auto* a = cache->spriteFrameByName("a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getRect().origin, zge::Vec2(2, 4));
  EXPECT_EQ(a->getOriginalSize(), Size(32, 44));
  EXPECT_EQ(a->getTexture()->getFormat(), zge::ImageFormat::Png);
  // Only a header was written, so the 64 x 32 can come from nowhere but its width and height
  // fields, 0x40 and 0x20.
  EXPECT_EQ(a->getTexture()->getContentSize(), Size(64, 32));
  EXPECT_EQ(cache->spriteFrameByName("b.png")->getRect().size, Size(8, 9));

  // The name promises a PNG but the bytes are of a format that is not accepted, and the bytes
  // decide.
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(dir + "bad.png", "GIF89a......"));
  EXPECT_EQ(zge::Sprite::create("bad.png"), nullptr);
}

// The explicit lengths are needed because the data holds zero bytes, at which a plain literal
// would end. The refused headers are cut short, have a zero width, or have a segment that runs
// past the data. In the JPEG that passes, a segment of length 4 has to be skipped to reach the
// frame header, which stores height (0x30 = 48) before width (0x50 = 80).
TEST(ImageSniff, Table) {
  struct Case {
    std::string bytes;
    bool ok;
    zge::ImageFormat f;
    int w, h;
  } cases[] = {
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\0\0\0\0\x02", 24), true, zge::ImageFormat::Png, 256, 2},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0", 18), false, zge::ImageFormat::Unknown, 0, 0},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\0\0\0\0\x02", 24), false, zge::ImageFormat::Unknown, 0, 0},
      {std::string("\xff\xd8\xff\xe0\0\x04\0\0\xff\xc0\0\x11\x08\0\x30\0\x50", 17), true, zge::ImageFormat::Jpeg, 80, 48},
      {std::string("\xff\xd8\xff\xe0\0\x40", 6), false, zge::ImageFormat::Unknown, 0, 0},
      {std::string("\xff\xd8\xff\xc0\0\x11", 6), false, zge::ImageFormat::Unknown, 0, 0},
      {"not a picture", false, zge::ImageFormat::Unknown, 0, 0},
      {"", false, zge::ImageFormat::Unknown, 0, 0},
  };
  // Failures are reported by row number, as the bytes themselves would not print readably.
  int i = 0;
  for (auto& c : cases) {
    zge::ImageFormat f;
    int w, h;
    EXPECT_EQ(zge::sniffImage(c.bytes, f, w, h), c.ok) << i;
    // The format must be set to Unknown on failure too, while width and height are compared only
    // on success.
    EXPECT_EQ(f, c.f) << i;
    if (c.ok) {
      // Packs both sides into one number, which stays unambiguous while the height is below 10000.
      EXPECT_EQ(w * 10000 + h, c.w * 10000 + c.h) << i;
    }
    ++i;
  }
}

// Percentages are held to 0..100. The line picture is 400 x 4, so 25 percent with a change rate of
// {1, 0} shows 100 of its width and the full height. A midpoint x of 0 keeps the bar at the left
// edge, and 1 keeps it at the right, starting at 400 - 100 = 300.
TEST_F(NodeKindsTest, ProgressTimerClampsAndShowsItsBar) {
  auto* p = zge::ProgressTimer::create(zge::Sprite::createWithSpriteFrameName("UIMessageBox_line.png"));
  ASSERT_NE(p, nullptr);
  p->setPercentage(150);
  EXPECT_EQ(p->getPercentage(), 100);
  p->setPercentage(-3);
  EXPECT_EQ(p->getPercentage(), 0);
  p->setType(zge::ProgressTimerType::Bar);
  p->setMidpoint({0, 0});
  p->setBarChangeRate({1, 0});
  p->setPercentage(25);
  Rect r = p->visibleBarRect();
  EXPECT_EQ(r.origin, zge::Vec2(0, 0));
  EXPECT_EQ(r.size, Size(100, 4));
  p->setMidpoint({1, 0});
  EXPECT_EQ(p->visibleBarRect().origin, zge::Vec2(300, 0));
  // The sweep depends on the percentage alone, 25 percent of 360 degrees, even while the type is
  // Bar.
  EXPECT_FLOAT_EQ(p->sweepDegrees(), 90);
}

// The clip rectangle is the extent of the stencil's drawing moved by the clipping node's own
// position.
TEST_F(NodeKindsTest, ClippingNodeClipsToItsStencil) {
  auto* stencil = zge::DrawNode::create();
  zge::Vec2 rect[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  stencil->drawPolygon(rect, 4, zge::Color4B(255, 255, 255, 255), 0, zge::Color4B());
  auto* clip = zge::ClippingNode::create(stencil);
  clip->setPosition(10, 20);
  Rect r = clip->clipRectInWorld();
  EXPECT_EQ(r.origin, zge::Vec2(10, 20));
  EXPECT_EQ(r.size, Size(100, 50));
}

TEST_F(NodeKindsTest, ParticlesStopAfterTheirDurationAndRemoveThemselves) {
  std::string dir = storage();
  zge::FileUtils::getInstance()->setAssetRoot(dir);
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(
      dir + "p.plist",
      "<plist><dict><key>maxParticles</key><integer>20</integer><key>duration</key><real>0.5</real>"
      "<key>particleLifespan</key><real>0.2</real><key>textureFileName</key><string>dot.png</string>"
      "</dict></plist>"));
  zge::Scene* scene = zge::Scene::create();
  zge::Director::getInstance()->runWithScene(scene);
  stepFrames(1);
  auto* p = zge::ParticleSystemQuad::create("p.plist");
  ASSERT_NE(p, nullptr);
  // The file gives no rate; it follows as maxParticles over lifespan, 20 / 0.2 = 100 a second.
  EXPECT_FLOAT_EQ(p->getEmissionRate(), 100);
  p->setAutoRemoveOnFinish(true);
  scene->addChild(p);
  stepFrames(5);
  EXPECT_TRUE(p->isActive());
  EXPECT_GT(p->getParticleCount(), 0u);
  EXPECT_LE(p->getParticleCount(), 20u);
  // Automatic removal drops the scene's reference, so this one keeps the system alive for the
  // checks after it.
  zge::RefPtr<zge::ParticleSystemQuad> keep(p);
  // Emission ends after 0.5 s and the last particle 0.2 s later, so one second covers both and the
  // removal.
  advance(1.0);
  EXPECT_FALSE(p->isActive());
  EXPECT_EQ(p->getParent(), nullptr);
  // A finished system can be started again, even when it no longer has a parent.
  p->resetSystem();
  EXPECT_TRUE(p->isActive());
  EXPECT_EQ(zge::ParticleSystemQuad::create("missing.plist"), nullptr);
}

}  // namespace
