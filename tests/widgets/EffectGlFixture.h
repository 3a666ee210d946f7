// A real offscreen GLES2 context (Mesa) around each test, over the widget fixture's scene; the
// test skips with the reason when the machine cannot make one.
#pragma once
#include <algorithm>
#include <memory>
#include <string>

#include "platform/engine/GLProgram.h"
#include "widgets/WidgetFixture.h"
#include "zv_myclass/EffectMath.h"

namespace effectgl {

constexpr int kSide = 64;

class GlTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    std::string why;
    m_ctx = zge::GLContext::createOffscreen(kSide, kSide, why);
    if (!m_ctx) GTEST_SKIP() << "no offscreen OpenGL ES 2 context: " << why;
    m_frame = zge::SpriteFrameCache::getInstance()->spriteFrameByName("w_btn_n.png");
  }
  void TearDown() override {
    // Sprites go before the context so their programs are deleted while it is current.
    scene()->removeAllChildren();
    stepFrames(1);
    m_ctx.reset();
    WidgetTest::TearDown();
  }
  effect::RGBA pixel(int x, int y) const {
    unsigned char p[4] = {};
    EXPECT_TRUE(m_ctx->readPixel(x, y, p));
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  }
  std::unique_ptr<zge::GLContext> m_ctx;
  zge::SpriteFrame* m_frame = nullptr;
};

inline void expectNear(const effect::RGBA& got, const effect::RGBA& want, const std::string& what) {
  const float tol = 2.5f / 255.0f;
  EXPECT_NEAR(got.r, std::min(want.r, 1.0f), tol) << what;
  EXPECT_NEAR(got.g, std::min(want.g, 1.0f), tol) << what;
  EXPECT_NEAR(got.b, std::min(want.b, 1.0f), tol) << what;
  EXPECT_NEAR(got.a, want.a, tol) << what;
}

inline effect::RGBA unit(const unsigned char t[4]) {
  return {t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f};
}

}  // namespace effectgl
