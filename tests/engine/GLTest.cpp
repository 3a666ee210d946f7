/*
 * Builds a small grey-scale shader through the engine's GLProgram and checks it in two ways. One
 * test needs no graphics context and reads the list of calls the program recorded, together with
 * its uniform locations. The other draws a quad in an offscreen OpenGL ES 2 context and reads
 * pixels back, and is skipped where no such context can be made. Both go through the same helper,
 * which keeps the order that OpenGL needs: bind the attributes, link, then look up the uniforms.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/engine/GLProgram.h"
#include "support/Fixture.h"

namespace {

// CC_Time is used but not declared here, so the source compiles only if GLProgram supplies the
// declaration of its built-in uniforms. Multiplied by 0.0, it leaves the colour as it is.
const char* kGrey =
    "#ifdef GL_ES\nprecision mediump float;\n#endif\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D CC_Texture0;\n"
    "uniform int type;\n"
    "uniform float index;\n"
    "void main() {\n"
    "  vec4 c = texture2D(CC_Texture0, v_texCoord);\n"
    "  if (type == 1) {\n"
    "    float g = index * dot(c.rgb, vec3(0.299, 0.587, 0.114));\n"
    "    gl_FragColor = vec4(g, g, g, c.a);\n"
    "  } else {\n"
    "    gl_FragColor = vec4(c.rgb * index, c.a) + 0.0 * CC_Time;\n"
    "  }\n"
    "}\n";

zge::GLProgram* build(const char* fs) {
  auto* p = zge::GLProgram::create(zge::GLProgram::kPositionTextureColorVert, fs);
  if (!p) return nullptr;
  // Attribute locations take effect at the next link, so all three are bound before it.
  p->addAttribute(zge::GLProgram::kAttributeNamePosition, zge::GLProgram::kVertexAttrib_Position);
  p->addAttribute(zge::GLProgram::kAttributeNameColor, zge::GLProgram::kVertexAttrib_Color);
  p->addAttribute(zge::GLProgram::kAttributeNameTexCoord, zge::GLProgram::kVertexAttrib_TexCoords);
  if (!p->link()) return nullptr;
  // Uniform locations exist only once the program is linked. A failed compile or link has returned
  // null before this point.
  p->updateUniforms();
  return p;
}

class GLTest : public zvtest::ZvTest {};

TEST_F(GLTest, RecordedHeadless) {
  zge::GLProgram* p = build(kGrey);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isLinked());
  EXPECT_GE(p->getUniformLocationForName("CC_MVPMatrix"), 0);
  EXPECT_GE(p->getUniformLocationForName("type"), 0);
  // As in OpenGL itself, an unknown name gives -1 and no error.
  EXPECT_EQ(p->getUniformLocationForName("nothing"), -1);
  p->use();
  p->setUniformsForBuiltins();
  p->setUniformLocationWith1i(p->getUniformLocationForName("type"), 1);
  const auto& calls = p->calls();
  // The fixed indexes below need at least five entries: one call, the three attribute bindings,
  // and the link.
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[1], "bindAttribLocation a_position 0");  // bound before the link
  EXPECT_EQ(calls[4], "link");
  EXPECT_EQ(calls.back(), "uniform1i " + std::to_string(p->getUniformLocationForName("type")) + " 1");
  EXPECT_EQ(zge::GLProgram::create("", kGrey), nullptr);
  // Neither source has a main function, so creation is accepted here and the fault comes out at
  // the link.
  auto* noMain = zge::GLProgram::create("attribute vec4 a;", "uniform int x;");
  ASSERT_NE(noMain, nullptr);
  EXPECT_FALSE(noMain->link());
}

TEST_F(GLTest, CompilesLinksAndDrawsOnARealGles2Context) {
  std::string why;
  auto ctx = zge::GLContext::createOffscreen(16, 16, why);
  if (!ctx) GTEST_SKIP() << "no offscreen OpenGL ES 2 context here: " << why;
  zge::GLProgram* p = build(kGrey);
  ASSERT_NE(p, nullptr) << (p ? p->getLog() : "");
  p->use();
  p->setUniformsForBuiltins();
  p->setUniformLocationWith1i(p->getUniformLocationForName("type"), 1);
  p->setUniformLocationWith1f(p->getUniformLocationForName("index"), 0.5f);
  const unsigned char white[4] = {255, 255, 255, 255};
  ASSERT_TRUE(ctx->drawQuad(p, white)) << ctx->glError();
  unsigned char px[4];
  ASSERT_TRUE(ctx->readPixel(8, 8, px));
  // The three luma weights add up to 1, so white gives a grey of 1 * 0.5, or 127.5 of 255. The
  // tolerance allows for either rounding.
  EXPECT_NEAR(px[0], 128, 2);  // grey at half the luma
  EXPECT_EQ(px[0], px[1]);
  EXPECT_EQ(px[1], px[2]);
  EXPECT_EQ(px[3], 255);

  // Type 0 with index 1 takes the other branch and passes the colour through unchanged, so a red
  // result shows that the uniforms were really switched.
  p->setUniformLocationWith1i(p->getUniformLocationForName("type"), 0);
  p->setUniformLocationWith1f(p->getUniformLocationForName("index"), 1.0f);
  const unsigned char red[4] = {255, 0, 0, 255};
  ASSERT_TRUE(ctx->drawQuad(p, red));
  // A corner of the 16 by 16 surface this time, which shows that the quad covers more than the
  // middle.
  ASSERT_TRUE(ctx->readPixel(0, 15, px));
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);

  // A source that does not compile is reported, not drawn.
  zge::GLProgram* bad = zge::GLProgram::create(zge::GLProgram::kPositionTextureColorVert, "void main() { oops }");
  EXPECT_EQ(bad, nullptr);
}

}  // namespace
