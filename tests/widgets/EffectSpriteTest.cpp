/*
 * Checks the effect sprites without a real GL context, from two sides. The plain tests call the
 * CPU colour rules in effect:: directly and compare them with worked values. The EffectSpriteTest
 * cases create sprites over the widget scene and read back the calls recorded by their programs,
 * through lastUniform and callIndex. Uniforms reach a program only when a sprite is drawn, so
 * those tests set a value, draw or step a frame, and then look. They also cover fallback pictures,
 * the program shared by a class, and its rebuild on the foreground event.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/NotificationCenter.h"
#include "widgets/WidgetFixture.h"
#include "zv_myclass/EffectMath.h"
#include "zv_myclass/GraySprite.h"

using effect::RGBA;

namespace {

// The value last given to a uniform of a recorded program, as text ("" when never set).
std::string lastUniform(zge::GLProgram* p, const std::string& name) {
  // The spaces on both sides make the match exact, so location 1 is not found inside location 10.
  std::string loc = " " + std::to_string(p->getUniformLocationForName(name)) + " ";
  const auto& calls = p->calls();
  // Searches from the back so that the latest value wins. "uniform1" and a type letter fill 9
  // characters, so the location starts at index 9: in "uniform1f 3 0.25" the text " 3 " is 3 long
  // and the value is read from index 12.
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->rfind("uniform1", 0) == 0 && it->find(loc) == 9) return it->substr(9 + loc.size());
  return "";
}

size_t callIndex(zge::GLProgram* p, const std::string& call) {
  const auto& calls = p->calls();
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i] == call) return i;
  // A call never made yields the size, which is past every real index, so a missing attribute
  // binding fails the "before the link" checks.
  return calls.size();
}

struct ColorCase {
  const char* what;
  int type;
  float light;
  RGBA in;
  RGBA out;
};

}  // namespace

TEST(GrayPixel, PerTypeColourMath) {
  const float k = 100.0f / 255.0f;
  // Comes to 0.0598 + 0.2348 + 0.0684 = 0.363, the grey of the colour (0.2, 0.4, 0.6) used in the
  // cases.
  const float luma = 0.299f * 0.2f + 0.587f * 0.4f + 0.114f * 0.6f;
  // Brighten multiplies by 1.5, 1.3 and 1.1, so (0.2, 0.4, 0.6) becomes (0.3, 0.52, 0.66), and it
  // stops at 1, as the white case shows. Plain does not stop there: 0.8 at light 2 gives 1.6,
  // which is why comparisons with real pixels cap the expected colour first.
  const ColorCase cases[] = {
      {"plain", 0, 1.0f, {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}},
      {"plain light 2 is not clamped", 0, 2.0f, {0.8f, 0.4f, 0.6f, 1}, {1.6f, 0.8f, 1.2f, 1}},
      {"grey", 1, 1.0f, {0.2f, 0.4f, 0.6f, 0.5f}, {luma, luma, luma, 0.5f}},
      {"grey at half light", 1, 0.5f, {0.2f, 0.4f, 0.6f, 1}, {luma / 2, luma / 2, luma / 2, 1}},
      {"brighten", 2, 1.0f, {0.2f, 0.4f, 0.6f, 1}, {0.3f, 0.52f, 0.66f, 1}},
      {"brighten white stays white", 2, 1.0f, {1, 1, 1, 1}, {1, 1, 1, 1}},
      {"brighten ignores light", 2, 0.1f, {0.2f, 0.4f, 0.6f, 1}, {0.3f, 0.52f, 0.66f, 1}},
      {"darken white", 5, 1.0f, {1, 1, 1, 1}, {k, k, k, 1}},
      {"unknown type 7 is plain", 7, 1.0f, {0.2f, 0.4f, 0.6f, 0.7f}, {0.2f, 0.4f, 0.6f, 0.7f}},
      {"negative type is plain", -3, 0.5f, {0.2f, 0.4f, 0.6f, 1}, {0.1f, 0.2f, 0.3f, 1}},
  };
  for (const auto& c : cases) {
    RGBA o = effect::grayPixel(c.type, c.light, c.in, 10, 20, 0);
    EXPECT_NEAR(o.r, c.out.r, 1e-5) << c.what;
    EXPECT_NEAR(o.g, c.out.g, 1e-5) << c.what;
    EXPECT_NEAR(o.b, c.out.b, 1e-5) << c.what;
    EXPECT_FLOAT_EQ(o.a, c.out.a) << c.what;
  }
}

TEST(GrayPixel, TransparentTexelsStayTransparentInEveryType) {
  // Runs past both ends of the types 0 to 5, so the fallback for unknown types is held to the same
  // rule.
  for (int type = -1; type <= 8; ++type)
    for (float t : {0.0f, 0.5f, 3.0f}) {
      RGBA o = effect::grayPixel(type, 1.0f, {0, 0, 0, 0}, 37, 5, t);
      EXPECT_EQ(o.a, 0.0f) << type;
      EXPECT_EQ(o.r, 0.0f) << type;  // sheen and stripes are scaled by alpha
      EXPECT_EQ(o.b, 0.0f) << type;
    }
}

TEST(GrayPixel, StripesAreOnWhereTheCosineIsPositive) {
  // At t = 0 and x = y the cosine is 1: a stripe.
  RGBA on = effect::grayPixel(4, 1, {0.1f, 0.1f, 0.1f, 1}, 50, 50, 0);
  // A stripe adds more red than blue: 0.1 becomes 0.52 in red and 0.34 in blue.
  EXPECT_NEAR(on.r, 0.1f + 0.42f, 1e-5);
  EXPECT_NEAR(on.b, 0.1f + 0.24f, 1e-5);
  // Half a period later in space: (x - y) / 70 = π.
  RGBA off = effect::grayPixel(4, 1, {0.1f, 0.1f, 0.1f, 1}, 50 + 70 * 3.14159265f, 50, 0);
  // Here the cosine is -1 and the texel must come through unchanged, not darkened.
  EXPECT_NEAR(off.r, 0.1f, 1e-5);
}

TEST(GrayPixel, SheenAddsAtMostItsPeak) {
  RGBA o = effect::grayPixel(3, 1, {0.5f, 0.5f, 0.5f, 1}, 0, 0, 0);
  // At the origin and time 0 this is (-31.2 + 30) / 255, about -0.005, so the sheen takes a little
  // away at this point: red comes to about 0.497.
  float col = (std::cos(2.0f) * 75 + 30) / 255;
  EXPECT_NEAR(o.r, 0.5f + 0.6f * col, 1e-5);
  EXPECT_NEAR(o.b, 0.5f + 0.4f * col, 1e-5);
}

TEST(ShaderTime, WrappedToThePeriodOfTheEffect) {
  // Ten hours at 35 frames a second.
  uint64_t frames = 35ull * 3600 * 10;
  double interval = 1.0 / 35;
  // Kept in double: near 36000 a float moves in steps of about 0.004, too coarse for smooth
  // motion, which is why the time has to be wrapped before it becomes a float.
  double t = 36000.0;
  float sheen = effect::wrappedShaderTime(3, frames, interval);
  float stripes = effect::wrappedShaderTime(4, frames, interval);
  EXPECT_GE(sheen, 0.0f);
  EXPECT_LT(sheen, 6.2832f);
  // Wrapping removes whole turns, so the cosine is what must survive, not the time itself.
  EXPECT_NEAR(std::cos(sheen), std::cos(t), 1e-3);
  EXPECT_GE(stripes, 0.0f);
  EXPECT_LT(stripes, 1.0f);
  // The stripes repeat once a second, so their time wraps at 1. Ten hours is a whole number of
  // seconds, and rounding may leave the result just above 0 or just below 1; the cosine accepts
  // both.
  EXPECT_NEAR(std::cos(6.2831853 * stripes), std::cos(6.283185307179586 * t), 1e-3);
  EXPECT_EQ(effect::wrappedShaderTime(3, 0, interval), 0.0f);
}

TEST(GlassPixel, ThirtyStepsOfEightTapsWeighingAbout080) {
  int taps = 0;
  // With white returned for every tap, the result is the plain sum of the weights, and the counter
  // shows how many taps were made.
  RGBA o = effect::glassPixel(
      [&](float, float) {
        ++taps;
        return RGBA{1, 1, 1, 1};
      },
      0.5f, 0.5f);
  EXPECT_EQ(taps, 30 * 8);
  // 0.0023 × 0.1 × 8 × (0 + 1 + ... + 29)
  EXPECT_NEAR(o.a, 0.8004f, 1e-4);
  EXPECT_NEAR(o.r, 0.8004f, 1e-4);
}

TEST(HeadfacePixel, LowerFifthCutToAHalfEllipse) {
  // The two points at v = 0.81 pin the edge just under the top of the cut: u = 0.84 is kept and
  // 0.9 is not. Above the cut, at v = 0.79, even u = 1 is kept.
  struct {
    float u, v;
    bool kept;
  } cases[] = {
      {0.0f, 0.0f, true},   {1.0f, 0.79f, true}, {0.5f, 0.99f, true},  {0.5f, 1.0f, true},
      {0.0f, 0.9f, false},  {1.0f, 0.85f, false}, {0.84f, 0.81f, true}, {0.9f, 0.81f, false},
  };
  for (auto& c : cases) EXPECT_EQ(effect::headfaceKeeps(c.u, c.v), c.kept) << c.u << "," << c.v;
}

class EffectSpriteTest : public widgettest::WidgetTest {};

TEST_F(EffectSpriteTest, MissingFileShowsTheLogoFrameAndLogsTheName) {
  GraySprite* s = GraySprite::create("no_such_picture.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getFrameName(), "zv_logo_dengl.png");
  EXPECT_EQ(s->getContentSize(), zge::Size(200, 100));
  EXPECT_TRUE(zge::Log::contains("图片新加载！"));
  EXPECT_TRUE(zge::Log::contains("图片不存在！no_such_picture.png"));
}

TEST_F(EffectSpriteTest, MissingFileAndMissingLogoGiveNull) {
  // The logo frame is dropped and the manifest emptied, so the fallback has nothing left to show
  // and create must return null.
  zge::SpriteFrameCache::getInstance()->removeSpriteFrameByName("zv_logo_dengl.png");
  zge::AssetManifest::getInstance()->loadFromString("");
  EXPECT_EQ(GraySprite::create("no_such_picture.png"), nullptr);
}

// The logo fallback belongs to GraySprite::create with a file name; the other classes, and a null
// frame or texture, give no sprite at all.
TEST_F(EffectSpriteTest, OtherSpritesGiveNullForAMissingFile) {
  EXPECT_EQ(GlassSprite::create("no_such_picture.png"), nullptr);
  EXPECT_EQ(HeadfaceSprite::create("no_such_picture.png"), nullptr);
  EXPECT_EQ(GraySprite::createWithSpriteFrame(nullptr), nullptr);
  EXPECT_EQ(GlassSprite::createWithTexture(nullptr), nullptr);
}

TEST_F(EffectSpriteTest, FileAlreadyInTheCacheIsNotReloaded) {
  zge::Texture2D* t = zge::Texture2D::createWithSize("cached.png", 8, 8);
  zge::TextureCache::getInstance()->addTexture("cached.png", t);
  GraySprite* s = GraySprite::create("cached.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getTexture(), t);
  // The loading message is missing because the texture came from the cache, the same object that
  // was put there.
  EXPECT_FALSE(zge::Log::contains("图片新加载！"));
}

TEST_F(EffectSpriteTest, DrawHandsTypeLightAndWrappedTimeToTheProgram) {
  GraySprite* s = GraySprite::createWithSpriteFrame(
      zge::SpriteFrameCache::getInstance()->spriteFrameByName("w_btn_n.png"));
  ASSERT_NE(s, nullptr);
  scene()->addChild(s);
  zge::GLProgram* p = s->getProgram();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isLinked());
  // Attributes bound before the link.
  size_t link = callIndex(p, "link");
  EXPECT_LT(callIndex(p, "bindAttribLocation a_position 0"), link);
  EXPECT_LT(callIndex(p, "bindAttribLocation a_color 1"), link);
  EXPECT_LT(callIndex(p, "bindAttribLocation a_texCoord 2"), link);
  s->setGray(2);
  s->setLight(0.25f);
  // Counted from here: 40 stepped frames and the two direct draws below make the 42 checked at the
  // end.
  unsigned drawn = s->drawCount();
  stepFrames(40);  // the frame's visit draws it
  EXPECT_EQ(s->drawCount(), drawn + 40);
  s->draw();
  EXPECT_EQ(lastUniform(p, "type"), "2");
  EXPECT_EQ(lastUniform(p, "index"), "0.25");
  GraySprite::setGray(s, 4);
  // The static form must accept null and leave the sprite above at type 4.
  GraySprite::setGray(nullptr, 4);
  s->draw();
  EXPECT_EQ(lastUniform(p, "type"), "4");
  // std::stof throws on an empty string, so this also fails if the time was never handed over.
  EXPECT_LT(std::stof(lastUniform(p, "u_time")), 1.0f);
  EXPECT_EQ(s->drawCount(), drawn + 42);
  EXPECT_EQ(s->getShaderProgram(), p);
}

TEST_F(EffectSpriteTest, OneProgramPerClassRebuiltOnTheForegroundEvent) {
  auto* frame = zge::SpriteFrameCache::getInstance()->spriteFrameByName("w_btn_n.png");
  GraySprite* a = GraySprite::createWithSpriteFrame(frame);
  GraySprite* b = GraySprite::createWithSpriteFrame(frame);
  HeadfaceSprite* h = HeadfaceSprite::createWithSpriteFrame(frame);
  scene()->addChild(a);
  scene()->addChild(b);
  scene()->addChild(h);
  // Sprites of one class share a program, so what one sets stays there until another is drawn;
  // each draw has to hand over its own values.
  EXPECT_EQ(a->getProgram(), b->getProgram());
  EXPECT_NE(a->getProgram(), h->getProgram());
  zge::GLProgram* before = a->getProgram();
  // Three sprites hear the event, but the two grey ones must cause only one build between them.
  unsigned built = EffectSprite::programsBuilt();

  zge::NotificationCenter::getInstance()->postNotification("event_come_to_foreground");
  EXPECT_EQ(a->getProgram(), b->getProgram());
  EXPECT_NE(a->getProgram(), before);
  EXPECT_EQ(EffectSprite::programsBuilt(), built + 2);  // one grey, one head-face

  // The rebuilt program still draws the effect.
  a->setGray(1);
  a->draw();
  EXPECT_EQ(lastUniform(a->getProgram(), "type"), "1");
  h->setCircle_r(30);
  h->draw();
  EXPECT_EQ(lastUniform(h->getProgram(), "rcircle"), "30");
}

TEST_F(EffectSpriteTest, DestroyedSpriteStopsObserving) {
  auto* frame = zge::SpriteFrameCache::getInstance()->spriteFrameByName("w_btn_n.png");
  // A baseline, since other objects may already observe the event.
  int before = zge::NotificationCenter::getInstance()->observerCount("event_come_to_foreground");
  {
    GraySprite* a = GraySprite::createWithSpriteFrame(frame);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(zge::NotificationCenter::getInstance()->observerCount("event_come_to_foreground"), before + 1);
  }
  stepFrames(1);  // the pool lets it go
  EXPECT_EQ(zge::NotificationCenter::getInstance()->observerCount("event_come_to_foreground"), before);
  // A sprite still registered here would be called after its destruction.
  zge::NotificationCenter::getInstance()->postNotification("event_come_to_foreground");
}

TEST_F(EffectSpriteTest, GlassBackgroundIsASnapshotOfTheWindow) {
  GlassSprite* g = GlassSprite::createGlassBG();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->getContentSize(), zge::Size(1136, 640));
  EXPECT_NE(g->getProgram(), nullptr);
  // The loop bound in the shader source must agree with the thirty steps counted in the CPU
  // mirror.
  EXPECT_NE(g->getProgram()->fullFragmentSource().find("k < 30"), std::string::npos);
}

TEST_F(EffectSpriteTest, HeadlessFramesDoNotPileUpRecordedCalls) {
  GraySprite* s = GraySprite::createWithSpriteFrame(
      zge::SpriteFrameCache::getInstance()->spriteFrameByName("w_btn_n.png"));
  scene()->addChild(s);
  s->setGray(1);
  // The first frames hand over the type and light; the count taken after them is the level that
  // must hold.
  stepFrames(2);
  size_t calls = s->getProgram()->calls().size();
  stepFrames(100);
  // The sprite is still drawn on each of the 100 frames, but unchanged values are not sent again,
  // so the recorded list does not grow.
  EXPECT_EQ(s->getProgram()->calls().size(), calls);
  EXPECT_GE(s->drawCount(), 102u);
  s->setGray(2);  // a change is handed over at the next draw
  stepFrames(1);
  EXPECT_EQ(lastUniform(s->getProgram(), "type"), "2");
  s->setGray(3);  // the sheen moves: its time goes over every frame
  stepFrames(1);
  std::string t1 = lastUniform(s->getProgram(), "u_time");
  stepFrames(1);
  EXPECT_NE(lastUniform(s->getProgram(), "u_time"), t1);
}
