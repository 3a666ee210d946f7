// GLSL programs.
//
// Sources get the engine's header in front of them: the built-in uniforms CC_PMatrix,
// CC_MVMatrix, CC_MVPMatrix (mat4), CC_Time (t/10, t, 2t, 4t), CC_SinTime and CC_CosTime
// (sin and cos of t/8, t/4, t/2, t) and CC_Random01, where t is the shader time: frames drawn
// so far times the animation interval; fragment sources also get a default float precision.
// The sampler is the program's own "CC_Texture0" (unit 0). Attributes are bound before linking.
//
// Two back ends: recording (the default; headless, every call is kept as text, a program links
// when both sources have a main function, uniform locations are numbered in source order) and
// real GLES2, used while an OpenGL ES context made by GLContext is current.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"

namespace zge {

class GLProgram : public Ref {
 public:
  static constexpr const char* kAttributeNamePosition = "a_position";
  static constexpr const char* kAttributeNameColor = "a_color";
  static constexpr const char* kAttributeNameTexCoord = "a_texCoord";
  enum { kVertexAttrib_Position = 0, kVertexAttrib_Color = 1, kVertexAttrib_TexCoords = 2 };
  static const char* const kPositionTextureColorVert;
  static const char* const kPositionTextureColorFrag;

  static GLProgram* create(const std::string& vertexSource, const std::string& fragmentSource);
  ~GLProgram() override;
  bool initWithVertexShaderByteArray(const char* vs, const char* fs);
  void addAttribute(const std::string& name, unsigned index);
  bool link();
  // Looks up the built-in uniforms.
  void updateUniforms();
  void use();
  // Matrix (an orthographic projection of the design size), time and the sampler unit.
  void setUniformsForBuiltins();
  int getUniformLocationForName(const std::string& name) const;
  void setUniformLocationWith1i(int location, int v);
  void setUniformLocationWith1f(int location, float v);
  void setUniformLocationWith2f(int location, float a, float b);
  void setUniformLocationWith4f(int location, float a, float b, float c, float d);
  void setUniformLocationWithMatrix4fv(int location, const float* m, unsigned count);
  void reset();
  // The context that made this program is gone: its names may already belong to objects of a
  // newer context, so they are dropped without being deleted. The program is unlinked after it.
  void forgetGLNames();

  bool isLinked() const { return m_linked; }
  unsigned getProgram() const { return m_program; }
  const std::string& getLog() const { return m_log; }
  // What the recording back end saw, one call a line.
  const std::vector<std::string>& calls() const { return m_calls; }
  const std::string& fullVertexSource() const { return m_vs; }
  const std::string& fullFragmentSource() const { return m_fs; }
  static float shaderTime();

 private:
  bool real() const { return m_real; }
  void record(std::string call);
  std::string m_vs, m_fs, m_log;
  std::vector<std::pair<std::string, unsigned>> m_attributes;
  std::map<std::string, int> m_recordedUniforms;
  std::vector<std::string> m_calls;
  unsigned m_program = 0, m_vsId = 0, m_fsId = 0;
  int m_uMVP = -1, m_uP = -1, m_uMV = -1, m_uTime = -1, m_uSin = -1, m_uCos = -1, m_uSampler = -1, m_uRandom = -1;
  bool m_linked = false, m_real = false;
};

// An offscreen OpenGL ES 2 context (EGL on Mesa: surfaceless, else a pbuffer) with a colour
// framebuffer of the given size bound. Null, with the reason, when the machine cannot make one.
class GLContext {
 public:
  static std::unique_ptr<GLContext> createOffscreen(int width, int height, std::string& whyNot);
  ~GLContext();
  static bool isCurrent();
  // RGBA bytes of one pixel of the framebuffer (origin bottom left).
  bool readPixel(int x, int y, unsigned char rgba[4]) const;
  // Draws a triangle strip of four vertices {x, y, z, rgba bytes, u, v} (24-byte stride) with
  // the program in use, over a texture filled with one colour.
  bool drawQuad(GLProgram* program, const unsigned char texel[4]);
  std::string glError() const;

 private:
  GLContext() = default;
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zge
