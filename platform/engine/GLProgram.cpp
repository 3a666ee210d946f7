/*
 * Builds shader programs, feeds them the built-in uniforms and, where EGL and GLES2 are compiled
 * in, makes an offscreen context to draw and read pixels with. Initialisation picks the back end
 * once, by whether a context is current, and stores it in m_real; later calls then go either to GL
 * or into a list of text lines. The working order is create, addAttribute, link, updateUniforms,
 * then use and setUniformsForBuiltins before drawing. Uniform locations found by updateUniforms
 * are cached, and a location of -1 turns its setter into a no-op.
 */
#include "platform/engine/GLProgram.h"

#include <cmath>
#include <cstring>
#include <regex>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"

#ifdef ZGE_HAVE_GLES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#endif

namespace zge {

// CC_MVPMatrix is not declared here because it comes from the header put in front of the source.
// The attribute names must match those passed to addAttribute, or the vertex data will not reach
// them.
const char* const GLProgram::kPositionTextureColorVert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_color;\n"
    "#ifdef GL_ES\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "varying mediump vec2 v_texCoord;\n"
    "#else\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

// The varyings carry no precision of their own and rely on the default that initialisation puts in
// front of fragment sources. The sampler is declared here since the shared header has none.
const char* const GLProgram::kPositionTextureColorFrag =
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D CC_Texture0;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);\n"
    "}\n";

namespace {
// Goes in front of both sources, so its order also fixes the recorded locations: CC_PMatrix is 0,
// CC_MVPMatrix 2 and CC_Random01 6.
const char* kHeader =
    "uniform mat4 CC_PMatrix;\n"
    "uniform mat4 CC_MVMatrix;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "uniform vec4 CC_Time;\n"
    "uniform vec4 CC_SinTime;\n"
    "uniform vec4 CC_CosTime;\n"
    "uniform vec4 CC_Random01;\n"
    "//CC INCLUDES END\n\n";
// GLSL ES gives fragment shaders no default float precision, so this must stand before the header,
// whose mat4 and vec4 uniforms already need one.
const char* kFragmentPrecision = "#ifdef GL_ES\nprecision mediump float;\n#endif\n";
}  // namespace

bool GLContext::isCurrent() {
#ifdef ZGE_HAVE_GLES
  return eglGetCurrentContext() != EGL_NO_CONTEXT;
#else
  return false;
#endif
}

// Time advances with drawn frames, not with the clock: 120 frames at an interval of 1/60 give 2
// seconds. The product is formed in double and narrowed only at the end.
float GLProgram::shaderTime() {
  Director* d = Director::getInstance();
  return static_cast<float>(static_cast<double>(d->getTotalFrames()) * d->getAnimationInterval());
}

// The program returned is compiled but not linked, which leaves the caller room to bind attributes
// first. A failed one is deleted directly, as it has not yet been handed to the autorelease pool.
GLProgram* GLProgram::create(const std::string& vs, const std::string& fs) {
  auto* p = new GLProgram();
  if (!p->initWithVertexShaderByteArray(vs.c_str(), fs.c_str())) {
    delete p;
    return nullptr;
  }
  p->autorelease();
  return p;
}

GLProgram::~GLProgram() { reset(); }

void GLProgram::reset() {
#ifdef ZGE_HAVE_GLES
  // GL names can be deleted only while a context is current; without one they are just zeroed
  // below. A recorded program has no names to delete.
  if (m_real && GLContext::isCurrent()) {
    if (m_vsId) glDeleteShader(m_vsId);
    if (m_fsId) glDeleteShader(m_fsId);
    if (m_program) glDeleteProgram(m_program);
  }
#endif
  m_vsId = m_fsId = m_program = 0;
  m_linked = false;
}

void GLProgram::forgetGLNames() {
  m_vsId = m_fsId = m_program = 0;
  m_linked = false;
}

#ifdef ZGE_HAVE_GLES
namespace {
// Returns 0 on failure and appends to the log instead of replacing it, so messages for both shader
// stages can be kept together.
unsigned compile(GLenum type, const std::string& src, std::string& log) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[1024] = {0};
    glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
    log += std::string(type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace
#endif

bool GLProgram::initWithVertexShaderByteArray(const char* vs, const char* fs) {
  // Must run before m_real is set again, because it needs the old value to know whether the old
  // names belong to GL.
  reset();
  m_log.clear();
  m_calls.clear();
  m_recordedUniforms.clear();
  m_vs = std::string(kHeader) + (vs ? vs : "");
  m_fs = std::string(kFragmentPrecision) + kHeader + (fs ? fs : "");
  m_real = GLContext::isCurrent();
#ifdef ZGE_HAVE_GLES
  if (m_real) {
    m_program = glCreateProgram();
    m_vsId = compile(GL_VERTEX_SHADER, m_vs, m_log);
    m_fsId = compile(GL_FRAGMENT_SHADER, m_fs, m_log);
    // Tested after both compilations, so the logged text covers both stages when both fail.
    if (!m_vsId || !m_fsId) {
      log("shader compile failed: %s", m_log.c_str());
      return false;
    }
    glAttachShader(m_program, m_vsId);
    glAttachShader(m_program, m_fsId);
    return true;
  }
#endif
  record("createProgram");
  // The arguments are tested instead of m_vs and m_fs, which are never empty once the header is in
  // them.
  if (!vs || !fs || !*vs || !*fs) {
    m_log = "empty shader source";
    return false;
  }
  // Uniforms numbered in the order the sources declare them.
  static const std::regex re("uniform\\s+\\w+\\s+\\w+\\s+(\\w+)\\s*;|uniform\\s+\\w+\\s+(\\w+)\\s*;");
  int next = 0;
  for (const std::string* src : {&m_vs, &m_fs}) {
    for (auto it = std::sregex_iterator(src->begin(), src->end(), re); it != std::sregex_iterator(); ++it) {
      // The first group matches declarations with a precision word, such as "uniform lowp
      // sampler2D tex;", and the second those without one.
      std::string name = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
      // The header occurs in both sources, so its names turn up twice and must keep their first
      // number. With the built-in shader pair the header takes 0 to 6 and CC_Texture0 gets 7.
      if (!m_recordedUniforms.count(name)) m_recordedUniforms[name] = next++;
    }
  }
  return true;
}

void GLProgram::addAttribute(const std::string& name, unsigned index) {
  m_attributes.emplace_back(name, index);
#ifdef ZGE_HAVE_GLES
  if (m_real) {
    // GL applies this binding at the next link, so a call made after link has no effect on the
    // linked program.
    glBindAttribLocation(m_program, index, name.c_str());
    return;
  }
#endif
  record("bindAttribLocation " + name + " " + std::to_string(index));
}

bool GLProgram::link() {
#ifdef ZGE_HAVE_GLES
  if (m_real) {
    if (!m_program || !m_vsId || !m_fsId) return false;
    glLinkProgram(m_program);
    GLint ok = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buf[1024] = {0};
      glGetProgramInfoLog(m_program, sizeof buf - 1, nullptr, buf);
      m_log += buf;
      log("program link failed: %s", buf);
      return false;
    }
    // The linked program no longer needs the shader objects; GL frees them when the program they
    // are attached to goes. With the names at zero, another link returns false until the program
    // is initialised again.
    glDeleteShader(m_vsId);
    glDeleteShader(m_fsId);
    m_vsId = m_fsId = 0;
    m_linked = true;
    return true;
  }
#endif
  record("link");
  m_linked = m_vs.find("main") != std::string::npos && m_fs.find("main") != std::string::npos;
  if (!m_linked) m_log = "no main function";
  return m_linked;
}

int GLProgram::getUniformLocationForName(const std::string& name) const {
#ifdef ZGE_HAVE_GLES
  // GL has no locations for an unlinked program and would raise an error, so -1 is returned
  // without asking.
  if (m_real) return m_linked ? glGetUniformLocation(m_program, name.c_str()) : -1;
#endif
  auto it = m_recordedUniforms.find(name);
  return it == m_recordedUniforms.end() ? -1 : it->second;
}

// Call it after link and again after each new link, since locations may change. Names the program
// does not use come back as -1, and their later updates are skipped.
void GLProgram::updateUniforms() {
  m_uP = getUniformLocationForName("CC_PMatrix");
  m_uMV = getUniformLocationForName("CC_MVMatrix");
  m_uMVP = getUniformLocationForName("CC_MVPMatrix");
  m_uTime = getUniformLocationForName("CC_Time");
  m_uSin = getUniformLocationForName("CC_SinTime");
  m_uCos = getUniformLocationForName("CC_CosTime");
  m_uRandom = getUniformLocationForName("CC_Random01");
  m_uSampler = getUniformLocationForName("CC_Texture0");
  // glUniform calls act on the program in use, so this must come before the sampler is set.
  // Texture unit 0 then stays with the program and need not be set per frame.
  use();
  setUniformLocationWith1i(m_uSampler, 0);
}

void GLProgram::use() {
#ifdef ZGE_HAVE_GLES
  if (m_real) {
    glUseProgram(m_program);
    return;
  }
#endif
  record("use");
}

void GLProgram::setUniformsForBuiltins() {
  Size win = Director::getInstance()->getWinSize();
  // A window size of zero would divide by zero below, so 1 takes its place.
  float w = win.width > 0 ? win.width : 1, h = win.height > 0 ? win.height : 1;
  // Stored by columns, with the translation in elements 12 and 13. For a width of 960, x = 0 maps
  // to -1, 480 to 0 and 960 to 1, so the origin is at the bottom left.
  const float ortho[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  setUniformLocationWithMatrix4fv(m_uP, ortho, 1);
  setUniformLocationWithMatrix4fv(m_uMV, identity, 1);
  // With an identity model-view matrix the combined matrix equals the projection, so vertices are
  // expected in window coordinates already.
  setUniformLocationWithMatrix4fv(m_uMVP, ortho, 1);
  float t = shaderTime();
  setUniformLocationWith4f(m_uTime, t / 10, t, t * 2, t * 4);
  setUniformLocationWith4f(m_uSin, std::sin(t / 8), std::sin(t / 4), std::sin(t / 2), std::sin(t));
  setUniformLocationWith4f(m_uCos, std::cos(t / 8), std::cos(t / 4), std::cos(t / 2), std::cos(t));
  // A constant in place of random numbers makes the built-in values depend only on the window size
  // and the shader time.
  setUniformLocationWith4f(m_uRandom, 0.5f, 0.5f, 0.5f, 0.5f);
}

namespace {
constexpr size_t kMaxRecorded = 4096;  // a program drawn every frame keeps its latest calls
std::string f2s(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}
}  // namespace

void GLProgram::record(std::string call) {
  // At 4096 entries the older 2048 go in one step, so the cost of shifting the vector falls on one
  // call in 2048 instead of on each. Indices into calls() are not stable across this.
  if (m_calls.size() >= kMaxRecorded) m_calls.erase(m_calls.begin(), m_calls.begin() + kMaxRecorded / 2);
  m_calls.push_back(std::move(call));
}

// As in the other setters, a negative location returns before anything is recorded, so a missing
// uniform leaves no line in calls().
void GLProgram::setUniformLocationWith1i(int loc, int v) {
  if (loc < 0) return;
#ifdef ZGE_HAVE_GLES
  if (m_real) return glUniform1i(loc, v);
#endif
  record("uniform1i " + std::to_string(loc) + " " + std::to_string(v));
}

void GLProgram::setUniformLocationWith1f(int loc, float v) {
  if (loc < 0) return;
#ifdef ZGE_HAVE_GLES
  if (m_real) return glUniform1f(loc, v);
#endif
  record("uniform1f " + std::to_string(loc) + " " + f2s(v));
}

void GLProgram::setUniformLocationWith2f(int loc, float a, float b) {
  if (loc < 0) return;
#ifdef ZGE_HAVE_GLES
  if (m_real) return glUniform2f(loc, a, b);
#endif
  record("uniform2f " + std::to_string(loc) + " " + f2s(a) + " " + f2s(b));
}

void GLProgram::setUniformLocationWith4f(int loc, float a, float b, float c, float d) {
  if (loc < 0) return;
#ifdef ZGE_HAVE_GLES
  if (m_real) return glUniform4f(loc, a, b, c, d);
#endif
  record("uniform4f " + std::to_string(loc) + " " + f2s(a) + " " + f2s(b) + " " + f2s(c) + " " + f2s(d));
}

void GLProgram::setUniformLocationWithMatrix4fv(int loc, const float* m, unsigned count) {
  // The count is in matrices, so m must point to 16 floats for each. GLES2 accepts only GL_FALSE
  // for the transpose argument, hence the column order of the callers.
  if (loc < 0 || !m) return;
#ifdef ZGE_HAVE_GLES
  if (m_real) return glUniformMatrix4fv(loc, static_cast<GLsizei>(count), GL_FALSE, m);
#endif
  record("uniformMatrix4fv " + std::to_string(loc) + " " + std::to_string(count));
}

// ---- offscreen context ----

#ifdef ZGE_HAVE_GLES
struct GLContext::Impl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  // The framebuffer and its colour texture are the drawing target; the other texture is the one
  // drawQuad samples, made on its first call.
  GLuint fbo = 0, colour = 0, texture = 0;
  int w = 0, h = 0;
};

// Works through display, API, config, context, surface and framebuffer in that order, since each
// needs the earlier ones. On success the new context is left current on the calling thread, which
// is what makes programs created afterwards use real GL.
std::unique_ptr<GLContext> GLContext::createOffscreen(int width, int height, std::string& whyNot) {
  auto impl = std::make_unique<Impl>();
  impl->w = width;
  impl->h = height;
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // The lookup can give null where the extension is absent; the default display is then tried
  // below, as it is when the surfaceless platform yields none.
  if (getPlatformDisplay)
    impl->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (impl->display == EGL_NO_DISPLAY) impl->display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (impl->display == EGL_NO_DISPLAY || !eglInitialize(impl->display, &major, &minor)) {
    whyNot = "no EGL display";
    return nullptr;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    whyNot = "EGL without OpenGL ES";
    eglTerminate(impl->display);
    return nullptr;
  }
  const EGLint attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                          EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint n = 0;
  // eglChooseConfig also succeeds with zero matches, so the count has to be tested too.
  bool haveConfig = eglChooseConfig(impl->display, attrs, &config, 1, &n) && n > 0;
  if (!haveConfig) {
    const EGLint any[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
    haveConfig = eglChooseConfig(impl->display, any, &config, 1, &n) && n > 0;
    if (!haveConfig) config = nullptr;  // surfaceless contexts can go without one
  }
  const EGLint ctxAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  impl->context = eglCreateContext(impl->display, config, EGL_NO_CONTEXT, ctxAttrs);
  if (impl->context == EGL_NO_CONTEXT) {
    whyNot = "no OpenGL ES 2 context";
    eglTerminate(impl->display);
    return nullptr;
  }
  // Without a config the surface stays EGL_NO_SURFACE, and the context is made current with no
  // surface at all.
  if (config) {
    const EGLint pb[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    impl->surface = eglCreatePbufferSurface(impl->display, config, pb);
  }
  if (!eglMakeCurrent(impl->display, impl->surface, impl->surface, impl->context)) {
    whyNot = "cannot make the context current";
    eglDestroyContext(impl->display, impl->context);
    if (impl->surface != EGL_NO_SURFACE) eglDestroySurface(impl->display, impl->surface);
    eglTerminate(impl->display);
    return nullptr;
  }
  // Draw into a framebuffer of our own, with or without a surface.
  glGenTextures(1, &impl->colour);
  glBindTexture(GL_TEXTURE_2D, impl->colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &impl->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, impl->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, impl->colour, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    whyNot = "framebuffer incomplete";
    eglMakeCurrent(impl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(impl->display, impl->context);
    eglTerminate(impl->display);
    return nullptr;
  }
  glViewport(0, 0, width, height);
  std::unique_ptr<GLContext> c(new GLContext());
  c->m_impl = std::move(impl);
  return c;
}

GLContext::~GLContext() {
  if (!m_impl) return;
  // GL objects go first, while the context can still be current; after eglMakeCurrent releases it,
  // these deletions would reach nothing. The context must therefore be current on the thread that
  // destroys this object.
  if (m_impl->texture) glDeleteTextures(1, &m_impl->texture);
  glDeleteFramebuffers(1, &m_impl->fbo);
  glDeleteTextures(1, &m_impl->colour);
  eglMakeCurrent(m_impl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (m_impl->surface != EGL_NO_SURFACE) eglDestroySurface(m_impl->display, m_impl->surface);
  eglDestroyContext(m_impl->display, m_impl->context);
  // The display stays initialised: the driver stays loaded for the process (unloading it leaves
  // its caches unaccounted for).
}

bool GLContext::readPixel(int x, int y, unsigned char rgba[4]) const {
  // Pixels outside the framebuffer have undefined contents in GL, so they are refused and rgba is
  // left untouched.
  if (x < 0 || y < 0 || x >= m_impl->w || y >= m_impl->h) return false;
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // glGetError reports and clears a stored error, so one left by an earlier call also gives false
  // here.
  return glGetError() == GL_NO_ERROR;
}

// Checks that the program is linked but does not select it: the caller runs use and sets the
// uniforms first.
bool GLContext::drawQuad(GLProgram* program, const unsigned char texel[4]) {
  if (!program || !program->isLinked()) return false;
  if (!m_impl->texture) glGenTextures(1, &m_impl->texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_impl->texture);
  unsigned char pixels[16];
  // Repeats the four bytes over a 2 by 2 texture, so each texture coordinate samples the same
  // colour.
  for (int i = 0; i < 16; ++i) pixels[i] = texel[i % 4];
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // The default minifying filter wants mipmaps, and with level 0 alone the texture would be
  // incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  Size win = Director::getInstance()->getWinSize();
  struct V {
    float x, y, z;
    unsigned char c[4];
    float u, v;
  };
  static_assert(sizeof(V) == 24, "the engine's quad vertex is 24 bytes");
  // Strip order is bottom left, bottom right, top left, top right. Texture v runs against y, so
  // the bottom edge has v = 1.
  V quad[4] = {{0, 0, 0, {255, 255, 255, 255}, 0, 1},
               {win.width, 0, 0, {255, 255, 255, 255}, 1, 1},
               {0, win.height, 0, {255, 255, 255, 255}, 0, 0},
               {win.width, win.height, 0, {255, 255, 255, 255}, 1, 0}};
  // With blending off and a zero clear, a covered pixel holds just what the fragment shader wrote.
  glDisable(GL_BLEND);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnableVertexAttribArray(GLProgram::kVertexAttrib_Position);
  glEnableVertexAttribArray(GLProgram::kVertexAttrib_Color);
  glEnableVertexAttribArray(GLProgram::kVertexAttrib_TexCoords);
  // The pointers refer to the local array, so no GL_ARRAY_BUFFER may be bound, and the array must
  // live until glDrawArrays returns. Colour bytes are normalised, turning 255 into 1.0.
  glVertexAttribPointer(GLProgram::kVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, sizeof(V), &quad[0].x);
  glVertexAttribPointer(GLProgram::kVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), &quad[0].c);
  glVertexAttribPointer(GLProgram::kVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, sizeof(V), &quad[0].u);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glFinish();
  return glGetError() == GL_NO_ERROR;
}

// Reading the error also clears it, so a second call may give another result; "0x0000" means none
// was pending.
std::string GLContext::glError() const {
  char b[16];
  std::snprintf(b, sizeof b, "0x%04X", glGetError());
  return b;
}
#else
// The empty struct completes the type that the unique_ptr member needs for its destructor. In this
// build createOffscreen yields null and isCurrent is false, so programs are always recorded.
struct GLContext::Impl {};
std::unique_ptr<GLContext> GLContext::createOffscreen(int, int, std::string& whyNot) {
  whyNot = "built without EGL and GLES2";
  return nullptr;
}
GLContext::~GLContext() = default;
bool GLContext::readPixel(int, int, unsigned char*) const { return false; }
bool GLContext::drawQuad(GLProgram*, const unsigned char*) { return false; }
std::string GLContext::glError() const { return {}; }
#endif

}  // namespace zge
