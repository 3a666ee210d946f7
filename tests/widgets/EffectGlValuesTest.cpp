// Grey and darken on real pixels against numbers worked out by hand from the program:
// grey = light x (0.299 R + 0.587 G + 0.114 B), darken = channel x 100 / 255, alpha untouched.
#include <gtest/gtest.h>

#include <string>

#include "widgets/EffectGlFixture.h"
#include "zv_myclass/GraySprite.h"

namespace {

class EffectGlValuesTest : public effectgl::GlTest {};

// The expected bytes are written out instead of taken from effect::grayPixel, so a mistake made
// alike in the shader and its CPU mirror would still show.
TEST_F(EffectGlValuesTest, GreyAndDarkenGiveTheseBytes) {
  GraySprite* s = GraySprite::createWithSpriteFrame(m_frame);
  ASSERT_NE(s, nullptr);
  scene()->addChild(s);
  ASSERT_TRUE(s->getProgram() && s->getProgram()->isLinked()) << s->getProgram()->getLog();
  struct Case {
    const char* what;
    int type;
    float light;
    unsigned char texel[4];
    unsigned char want[4];
  } cases[] = {
      // 0.299 x 255 = 76.2; 0.587 x 255 = 149.7; 0.114 x 255 = 29.1
      {"grey of red", 1, 1.0f, {255, 0, 0, 255}, {76, 76, 76, 255}},
      {"grey of green", 1, 1.0f, {0, 255, 0, 255}, {150, 150, 150, 255}},
      {"grey of blue", 1, 1.0f, {0, 0, 255, 255}, {29, 29, 29, 255}},
      {"grey of white: the weights add up to 1", 1, 1.0f, {255, 255, 255, 255}, {255, 255, 255, 255}},
      // 15.2 + 59.9 + 17.4 = 92.6
      {"grey of a blue-grey", 1, 1.0f, {51, 102, 153, 255}, {93, 93, 93, 255}},
      {"grey of green at half light", 1, 0.5f, {0, 255, 0, 255}, {75, 75, 75, 255}},
      {"grey keeps the alpha", 1, 1.0f, {255, 0, 0, 128}, {76, 76, 76, 128}},
      // 255 x 100 / 255 = 100; 200 -> 78.4; 100 -> 39.2; 50 -> 19.6
      {"darken of white", 5, 1.0f, {255, 255, 255, 255}, {100, 100, 100, 255}},
      {"darken of a warm colour", 5, 1.0f, {200, 100, 50, 255}, {78, 39, 20, 255}},
      {"darken ignores the light", 5, 0.5f, {255, 0, 0, 128}, {100, 0, 0, 128}},
  };
  for (const Case& c : cases) {
    // Names the case in every failure below, including those from the pixel loop.
    SCOPED_TRACE(c.what);
    s->setGray(c.type);
    s->setLight(c.light);
    s->draw();
    ASSERT_TRUE(m_ctx->drawQuad(s->getProgram(), c.texel)) << m_ctx->glError();
    // Reads (5, 58), (33, 30) and (60, 3). These types do not depend on position, so all three
    // must give the same bytes.
    for (int x : {5, 33, 60}) {
      unsigned char px[4] = {};
      ASSERT_TRUE(m_ctx->readPixel(x, effectgl::kSide - 1 - x, px));
      // One step of slack covers rounding: grey of green at half light is 149.7 / 2 = 74.8, which
      // may be stored as 74 or 75.
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(px[i], c.want[i], 1) << "channel " << i << " at x " << x;
    }
  }
}

}  // namespace
