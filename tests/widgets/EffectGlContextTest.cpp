// The GL context lost and made again, as when the app comes back from the background: the
// engine reloads its own programs, then the effect sprites rebuild theirs.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/NotificationCenter.h"
#include "widgets/EffectGlFixture.h"
#include "zv_myclass/GraySprite.h"

namespace {

using effectgl::kSide;

class EffectGlContextTest : public effectgl::GlTest {
 protected:
  // What the engine's reload builds: its standard sprite program.
  static zge::GLProgram* standardProgram() {
    zge::GLProgram* p =
        zge::GLProgram::create(zge::GLProgram::kPositionTextureColorVert, zge::GLProgram::kPositionTextureColorFrag);
    if (!p) return nullptr;
    p->addAttribute(zge::GLProgram::kAttributeNamePosition, zge::GLProgram::kVertexAttrib_Position);
    p->addAttribute(zge::GLProgram::kAttributeNameColor, zge::GLProgram::kVertexAttrib_Color);
    p->addAttribute(zge::GLProgram::kAttributeNameTexCoord, zge::GLProgram::kVertexAttrib_TexCoords);
    if (!p->link()) return nullptr;
    p->updateUniforms();
    return p;
  }
  void readPixel(int x, int y, unsigned char out[4]) { ASSERT_TRUE(m_ctx->readPixel(x, y, out)); }
};

TEST_F(EffectGlContextTest, EnginesReloadedProgramStillDrawsAfterTheEffectRebuild) {
  GraySprite* s = GraySprite::createWithSpriteFrame(m_frame);
  ASSERT_NE(s, nullptr);
  scene()->addChild(s);
  ASSERT_TRUE(s->getProgram() && s->getProgram()->isLinked());
  stepFrames(2);  // on screen for a while
  const unsigned oldName = s->getProgram()->getProgram();

  // The context goes with everything in it, and a new one comes.
  m_ctx.reset();
  std::string why;
  m_ctx = zge::GLContext::createOffscreen(kSide, kSide, why);
  ASSERT_TRUE(m_ctx) << why;
  zge::RefPtr<zge::GLProgram> engine(standardProgram());
  ASSERT_TRUE(engine) << "the standard program does not build";
  // The new context hands the old number out again: this is what a stale delete would hit.
  ASSERT_EQ(engine->getProgram(), oldName);

  zge::NotificationCenter::getInstance()->postNotification("event_come_to_foreground");
  ASSERT_TRUE(s->getProgram() && s->getProgram()->isLinked());
  stepFrames(1);  // the old program is let go by the end of the frame

  // The engine's program draws its texel, tinted by the white vertex colour: unchanged.
  engine->use();
  engine->setUniformsForBuiltins();
  const unsigned char texel[4] = {40, 160, 220, 255};
  ASSERT_TRUE(m_ctx->drawQuad(engine.get(), texel)) << m_ctx->glError();
  unsigned char px[4];
  readPixel(kSide / 2, kSide / 2, px);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(px[i], texel[i], 1) << "channel " << i;

  // And the rebuilt effect draws too: grey of pure red.
  s->setGray(1);
  s->draw();
  const unsigned char red[4] = {255, 0, 0, 255};
  ASSERT_TRUE(m_ctx->drawQuad(s->getProgram(), red)) << m_ctx->glError();
  readPixel(10, 10, px);
  EXPECT_NEAR(px[0], 76, 1);
  EXPECT_EQ(px[0], px[1]);
  EXPECT_EQ(px[1], px[2]);
}

}  // namespace
