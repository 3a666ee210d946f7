// The effect sprites' programs compiled, linked and drawn by a real GLES2 context (Mesa,
// offscreen), and the pixels compared with the CPU mirror of the colour rules.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/NotificationCenter.h"
#include "widgets/EffectGlFixture.h"
#include "zv_myclass/EffectMath.h"
#include "zv_myclass/GraySprite.h"

namespace {

using effectgl::expectNear;
using effectgl::kSide;
using effectgl::unit;

class EffectGlTest : public effectgl::GlTest {};

}  // namespace

// Each case is drawn by the shader and worked out by effect::grayPixel from the same type, light,
// texel and time, and the two are compared at four pixels.
TEST_F(EffectGlTest, GraySpriteColourMathOnRealPixels) {
  GraySprite* s = GraySprite::createWithSpriteFrame(m_frame);
  ASSERT_NE(s, nullptr);
  scene()->addChild(s);
  ASSERT_NE(s->getProgram(), nullptr);
  ASSERT_TRUE(s->getProgram()->isLinked()) << s->getProgram()->getLog();
  stepFrames(50);  // a shader time that is not 0
  struct Case {
    const char* what;
    int type;
    float light;
    unsigned char texel[4];
  } cases[] = {
      {"plain", 0, 1.0f, {51, 102, 153, 255}},
      {"plain at half light", 0, 0.5f, {200, 100, 50, 255}},
      {"grey", 1, 1.0f, {51, 102, 153, 255}},
      {"grey at half light", 1, 0.5f, {255, 255, 255, 255}},
      {"brighten", 2, 1.0f, {100, 150, 200, 255}},
      {"brighten white stays white", 2, 1.0f, {255, 255, 255, 255}},
      {"darken white", 5, 1.0f, {255, 255, 255, 255}},
      {"alpha 0 stays transparent (sheen)", 3, 1.0f, {0, 0, 0, 0}},
      {"alpha 0 stays transparent (stripes)", 4, 1.0f, {0, 0, 0, 0}},
      {"alpha 0 stays transparent (grey)", 1, 1.0f, {0, 0, 0, 0}},
      {"sheen", 3, 1.0f, {60, 60, 60, 255}},
      {"stripes", 4, 1.0f, {60, 60, 60, 255}},
      {"unknown type 7 draws plain", 7, 1.0f, {51, 102, 153, 200}},
  };
  zge::Director* d = zge::Director::getInstance();
  for (const Case& c : cases) {
    s->setGray(c.type);
    s->setLight(c.light);
    // Must come before drawQuad: draw() hands the new type, light and time to the program that the
    // quad is then drawn with.
    s->draw();
    ASSERT_TRUE(m_ctx->drawQuad(s->getProgram(), c.texel)) << c.what << " " << m_ctx->glError();
    // No frame is stepped between draw() and here, so the frame count gives the CPU side the same
    // time as the shader had.
    float t = effect::wrappedShaderTime(c.type, d->getTotalFrames(), d->getAnimationInterval());
    for (int x : {3, 30, 50, 61}) {
      // Gives the points (3, 62), (30, 48), (50, 38) and (61, 33), so x - y differs at each and
      // the moving effects are sampled at different phases. The 0.5 added below moves to the
      // pixel's centre, where GL evaluates a fragment.
      int y = kSide - 1 - x / 2;
      effect::RGBA want = effect::grayPixel(c.type, c.light, unit(c.texel), x + 0.5f, y + 0.5f, t);
      expectNear(pixel(x, y), want, std::string(c.what) + " at " + std::to_string(x));
    }
  }
}

TEST_F(EffectGlTest, ForegroundRebuildStillDrawsTheEffect) {
  GraySprite* s = GraySprite::createWithSpriteFrame(m_frame);
  scene()->addChild(s);
  zge::GLProgram* before = s->getProgram();
  // Only the difference matters, since the counter also holds programs built earlier.
  unsigned built = EffectSprite::programsBuilt();
  zge::NotificationCenter::getInstance()->postNotification("event_come_to_foreground");
  ASSERT_NE(s->getProgram(), nullptr);
  EXPECT_NE(s->getProgram(), before);
  EXPECT_EQ(EffectSprite::programsBuilt(), built + 1);
  ASSERT_TRUE(s->getProgram()->isLinked());
  s->setGray(1);
  s->setLight(0.5f);
  s->draw();
  // White has a grey of 1, so half light gives 0.5 in each colour channel while alpha stays 1.
  const unsigned char white[4] = {255, 255, 255, 255};
  ASSERT_TRUE(m_ctx->drawQuad(s->getProgram(), white));
  expectNear(pixel(10, 10), {0.5f, 0.5f, 0.5f, 1}, "grey after the rebuild");
  s->setGray(2);
  s->draw();
  // Brightening scales red by 1.5, green by 1.3 and blue by 1.1, so 100 in each channel becomes
  // 150, 130 and 110.
  const unsigned char mid[4] = {100, 100, 100, 255};
  ASSERT_TRUE(m_ctx->drawQuad(s->getProgram(), mid));
  expectNear(pixel(10, 10), {150 / 255.f, 130 / 255.f, 110 / 255.f, 1}, "brightened after the rebuild");
}

TEST_F(EffectGlTest, GlassBlurWeighsAbout080OfItsSource) {
  zge::Texture2D* t = zge::Texture2D::createWithSize("w_glass_src", 16, 16);
  GlassSprite* g = GlassSprite::createWithTexture(t);
  ASSERT_NE(g, nullptr);
  scene()->addChild(g);
  ASSERT_TRUE(g->getProgram() && g->getProgram()->isLinked());
  g->draw();
  const unsigned char texel[4] = {200, 100, 250, 255};
  ASSERT_TRUE(m_ctx->drawQuad(g->getProgram(), texel));
  // The sampler returns the same texel wherever it is asked, as the flat quad does, so only the
  // sum of the weights shows: 200, 100, 250, 255 come out near 160, 80, 200, 204.
  effect::RGBA want = effect::glassPixel([&](float, float) { return unit(texel); }, 0.5f, 0.5f);
  expectNear(pixel(kSide / 2, kSide / 2), want, "glass");
}

TEST_F(EffectGlTest, HeadfaceCutsTheLowerCorners) {
  HeadfaceSprite* h = HeadfaceSprite::createWithSpriteFrame(m_frame);
  ASSERT_NE(h, nullptr);
  scene()->addChild(h);
  ASSERT_TRUE(h->getProgram() && h->getProgram()->isLinked());
  h->setCircle_r(20);
  h->draw();
  const unsigned char texel[4] = {10, 200, 30, 255};
  ASSERT_TRUE(m_ctx->drawQuad(h->getProgram(), texel));
  for (int y = 0; y < kSide; y += 7)
    for (int x = 0; x < kSide; x += 7) {
      // v runs down the picture while pixel rows run up, hence the flip: row 0 gives v = 0.992,
      // near the bottom edge where the corners are cut. Steps of 7 reach from 0 to 63, so both
      // edges are sampled.
      float u = (x + 0.5f) / kSide, v = 1.0f - (y + 0.5f) / kSide;
      effect::RGBA want = effect::headfaceKeeps(u, v) ? unit(texel) : effect::RGBA{0, 0, 0, 0};
      expectNear(pixel(x, y), want, "headface " + std::to_string(x) + "," + std::to_string(y));
    }
}
