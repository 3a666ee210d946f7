/*
 * Sprites that draw through a fragment shader of their own. EffectSprite does the shared work: it
 * keeps one program per concrete class in the slot that class returns, gives it to each sprite,
 * and has the sprite look up its uniform locations whenever its program changes. The subclasses
 * supply the slot, the shader text and the uniform values. draw sends those values, and the
 * foreground event replaces programs lost with the GL context. Locations hold only for the program
 * they were read from, so a program should be changed through adoptProgram.
 */
#include "zv_myclass/GraySprite.h"

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Node.h"
#include "zv_myclass/EffectMath.h"

namespace {

const char* const kForegroundEvent = "event_come_to_foreground";
unsigned g_totalDraws = 0;
unsigned g_programsBuilt = 0;

// init is a callable, so each factory can pick its own initialiser. A sprite whose init fails is
// deleted here, since it has not been handed to the autorelease pool yet.
template <typename T, typename F>
T* makeSprite(F init) {
  T* s = new T();
  if (init(s)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

// The mirror of these rules is effect::grayPixel.
const char* const kGrayFrag = R"(varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform int type;
uniform float index;
uniform float u_time;
void main() {
  vec4 c = texture2D(CC_Texture0, v_texCoord);
  vec3 o;
  if (type == 1) {
    float g = index * dot(c.rgb, vec3(0.299, 0.587, 0.114));
    o = vec3(g, g, g);
  } else if (type == 2) {
    o = min(c.rgb * vec3(1.5, 1.3, 1.1), 1.0);
  } else if (type == 3) {
    float col = (cos(2.0 * cos(u_time) - (gl_FragCoord.x - gl_FragCoord.y) / 100.0) * 75.0 + 30.0) / 255.0;
    o = min(c.rgb + vec3(0.6, 0.6, 0.4) * (col * c.a), 1.0);
  } else if (type == 4) {
    float s = cos(6.2831853 * u_time - (gl_FragCoord.x - gl_FragCoord.y) / 70.0);
    float col = s > 0.0 ? 0.6 : 0.0;
    o = min(c.rgb + vec3(0.7, 0.7, 0.4) * (col * c.a), 1.0);
  } else if (type == 5) {
    o = min(c.rgb * (100.0 / 255.0), 1.0);
  } else {
    o = index * c.rgb;
  }
  gl_FragColor = vec4(o, c.a);
}
)";

// The mirror is effect::glassPixel; the counter is an integer so there are exactly 30 steps.
const char* const kGlassFrag = R"(varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
void main() {
  vec4 sum = vec4(0.0);
  vec2 uv = v_texCoord;
  for (int k = 0; k < 30; k++) {
    float i = float(k) * 0.1;
    float d = 0.0015 * i;
    float w = 0.0023 * i;
    sum += w * texture2D(CC_Texture0, vec2(uv.x - d, uv.y));
    sum += w * texture2D(CC_Texture0, vec2(uv.x + d, uv.y));
    sum += w * texture2D(CC_Texture0, vec2(uv.x, uv.y - d));
    sum += w * texture2D(CC_Texture0, vec2(uv.x, uv.y + d));
    sum += w * texture2D(CC_Texture0, vec2(uv.x - d, uv.y - d));
    sum += w * texture2D(CC_Texture0, vec2(uv.x + d, uv.y - d));
    sum += w * texture2D(CC_Texture0, vec2(uv.x - d, uv.y + d));
    sum += w * texture2D(CC_Texture0, vec2(uv.x + d, uv.y + d));
  }
  gl_FragColor = sum;
}
)";

// The mirror is effect::headfaceKeeps. rcircle is handed over but does not change the picture.
const char* const kHeadfaceFrag = R"(varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float rcircle;
void main() {
  vec4 c = texture2D(CC_Texture0, v_texCoord);
  float du = v_texCoord.x - 0.5;
  float dv = v_texCoord.y - 0.8;
  if (v_texCoord.y < 0.8 || 0.3 * du * du + dv * dv < 0.04) {
    gl_FragColor = c;
  } else {
    gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);
  }
}
)";

}  // namespace

// ---- EffectSprite ----

EffectSprite::~EffectSprite() {
  // Pairs with the addObserver in initWithTexture, so that the event is not sent to a destroyed
  // sprite.
  zge::NotificationCenter::getInstance()->removeObserver(this, kForegroundEvent);
}

bool EffectSprite::initWithTexture(zge::Texture2D* texture, const zge::Rect& rect, bool rotated) {
  if (!zge::Sprite::initWithTexture(texture, rect, rotated)) return false;
  zge::NotificationCenter::getInstance()->addObserver(
      this, callfuncO_selector(EffectSprite::onComeToForeground), kForegroundEvent);
  ProgramSlot& slot = programSlot();
  // Built by the first sprite of the class. The slot holds a reference of its own, so the program
  // outlives the sprites; after a failed build it stays null and the next sprite tries again.
  if (!slot.program) {
    slot.program = buildProgram();
    if (slot.program) slot.program->retain();
  }
  adoptProgram(slot.program);
  return true;
}

zge::GLProgram* EffectSprite::buildProgram() const {
  // Counts attempts, so a failed build is included.
  ++g_programsBuilt;
  zge::GLProgram* p = zge::GLProgram::create(zge::GLProgram::kPositionTextureColorVert, fragmentSource());
  if (p) {
    // GL applies attribute bindings at link time, so they come first; uniform locations exist only
    // once linking has succeeded.
    p->addAttribute(zge::GLProgram::kAttributeNamePosition, zge::GLProgram::kVertexAttrib_Position);
    p->addAttribute(zge::GLProgram::kAttributeNameColor, zge::GLProgram::kVertexAttrib_Color);
    p->addAttribute(zge::GLProgram::kAttributeNameTexCoord, zge::GLProgram::kVertexAttrib_TexCoords);
    if (p->link()) {
      p->updateUniforms();
      return p;
    }
  }
  // The sprite keeps drawing with whatever the GL state gives.
  zge::log("OpenGL error 0x%04X in %s %s %d", 0x0502u, __FILE__, __func__, __LINE__);
  return nullptr;
}

unsigned EffectSprite::programsBuilt() { return g_programsBuilt; }

void EffectSprite::adoptProgram(zge::GLProgram* program) {
  // With the same program the stored locations still hold, so both the change and the look-up are
  // skipped.
  if (program == getShaderProgram()) return;
  setShaderProgram(program);
  lookUpUniforms();
}

void EffectSprite::onComeToForeground(zge::Ref*) {
  // The old program died with the old context. The first sprite of the class to hear this
  // builds the new one; the others find it in the slot.
  ProgramSlot& slot = programSlot();
  // Equal pointers mean that no other sprite has replaced the program yet. They are also equal
  // when both are null after a failed build, which gives the build another try.
  if (slot.program == getShaderProgram()) {
    // Its names are numbers the new context hands out again (the engine's reloaded programs
    // among them): deleting them now would delete those.
    if (slot.program) slot.program->forgetGLNames();
    zge::GLProgram* fresh = buildProgram();
    if (fresh) fresh->retain();
    if (slot.program) slot.program->release();
    slot.program = fresh;
  }
  // Going through null first makes the sprite drop its old program and locations, so the early
  // exit in adoptProgram cannot keep them.
  adoptProgram(nullptr);
  adoptProgram(slot.program);
}

void EffectSprite::draw() {
  zge::GLProgram* p = getShaderProgram();
  // Without a program nothing is sent and the draw is not counted.
  if (!p) return;
  bool live = zge::GLContext::isCurrent();
  EffectState state = effectState();
  // With a current context the uniforms go out on each draw, since sprites of one class share a
  // program but have their own values. Without one they go out only when the program or the state
  // differs from the last recorded, so an unchanged sprite sends them once.
  if (live || p != m_recordedProgram || !(state == m_recordedState)) {
    p->use();
    p->setUniformsForBuiltins();
    setEffectUniforms();
    // Null after a live draw, so the next draw without a context sends everything again.
    m_recordedProgram = live ? nullptr : p;
    m_recordedState = state;
  }
  ++m_draws;
  ++g_totalDraws;
}

unsigned EffectSprite::totalDraws() { return g_totalDraws; }

// ---- GraySprite ----

GraySprite* GraySprite::create(const std::string& file) {
  return makeSprite<GraySprite>([&](GraySprite* s) { return s->initWithFile(file); });
}

GraySprite* GraySprite::createWithSpriteFrame(zge::SpriteFrame* frame) {
  if (!frame) return nullptr;
  return makeSprite<GraySprite>([&](GraySprite* s) { return s->initWithSpriteFrame(frame); });
}

// Tries the cached texture, then loading the file, then the fallback frame. m_frameName is set to
// the file only when the file's own texture was used.
bool GraySprite::initWithFile(const std::string& file) {
  zge::TextureCache* cache = zge::TextureCache::getInstance();
  zge::Texture2D* tex = cache->textureForKey(file);
  if (!tex) {
    zge::log("图片新加载！");
    tex = cache->addImage(file);
  }
  if (!tex) {
    zge::log("图片不存在！%s", file.c_str());
    zge::SpriteFrame* logo = zge::SpriteFrameCache::getInstance()->spriteFrameByName(
        zge::SpriteFrameCache::kFallbackFrame);
    if (!logo) {
      zge::log("GraySprite: no fallback frame %s", zge::SpriteFrameCache::kFallbackFrame);
      return false;
    }
    return initWithSpriteFrame(logo);
  }
  zge::Size sz = tex->getContentSize();
  if (!initWithTexture(tex, zge::Rect(0, 0, sz.width, sz.height))) return false;
  m_frameName = file;
  return true;
}

// The function-local static gives this class a slot of its own, made on first use. Sharing one
// between classes would hand a sprite the other class's shader.
EffectSprite::ProgramSlot& GraySprite::programSlot() const {
  static ProgramSlot slot;
  return slot;
}

const char* GraySprite::fragmentShader() { return kGrayFrag; }

void GraySprite::lookUpUniforms() {
  // There is no program when adoptProgram(nullptr) leads here; the locations then become -1, which
  // GL uses for "no such uniform".
  zge::GLProgram* p = getProgram();
  m_typeLoc = p ? p->getUniformLocationForName("type") : -1;
  m_indexLoc = p ? p->getUniformLocationForName("index") : -1;
  m_timeLoc = p ? p->getUniformLocationForName("u_time") : -1;
}

EffectSprite::EffectState GraySprite::effectState() const {
  zge::Director* d = zge::Director::getInstance();
  // Only the sheen and the stripes move with time.
  float t = m_type == effect::kSheen || m_type == effect::kStripes
                ? effect::wrappedShaderTime(m_type, d->getTotalFrames(), d->getAnimationInterval())
                : 0.0f;
  // With t held at 0 for the other types, the state compares equal from frame to frame and draw
  // can skip the uniforms when there is no context.
  return {static_cast<float>(m_type), m_light, t};
}

void GraySprite::setEffectUniforms() {
  // Runs from draw after the null test and after use(), as GL writes uniforms to the program in
  // use. The time is sent for every type, but the shader reads it for types 3 and 4 only.
  zge::GLProgram* p = getProgram();
  zge::Director* d = zge::Director::getInstance();
  p->setUniformLocationWith1i(m_typeLoc, m_type);
  p->setUniformLocationWith1f(m_indexLoc, m_light);
  p->setUniformLocationWith1f(m_timeLoc,
                              effect::wrappedShaderTime(m_type, d->getTotalFrames(), d->getAnimationInterval()));
}

// ---- GlassSprite ----

GlassSprite* GlassSprite::create(const std::string& file) {
  return makeSprite<GlassSprite>([&](GlassSprite* s) { return s->initWithFile(file); });
}

GlassSprite* GlassSprite::createWithSpriteFrame(zge::SpriteFrame* frame) {
  if (!frame) return nullptr;
  return makeSprite<GlassSprite>([&](GlassSprite* s) { return s->initWithSpriteFrame(frame); });
}

GlassSprite* GlassSprite::createWithTexture(zge::Texture2D* texture) {
  if (!texture) return nullptr;
  zge::Size sz = texture->getContentSize();
  GlassSprite* s = new GlassSprite();
  if (s->initWithTexture(texture, zge::Rect(0, 0, sz.width, sz.height))) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

// Takes a picture of the running scene at this moment and blurs that, so later changes in the
// scene do not show. The result is null without a running scene or when the render texture cannot
// be made.
GlassSprite* GlassSprite::createGlassBG() {
  zge::Director* d = zge::Director::getInstance();
  if (!d->getRunningScene()) return nullptr;
  zge::Size win = d->getWinSize();
  zge::RenderTexture* rt = zge::RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
  if (!rt) return nullptr;
  // Cleared to transparent, so places the scene does not cover stay empty. The visit has to stand
  // between begin and end to land in the texture.
  rt->beginWithClear(0, 0, 0, 0);
  rt->visitNode(d->getRunningScene());
  rt->end();
  return createWithTexture(rt->getTexture());
}

EffectSprite::ProgramSlot& GlassSprite::programSlot() const {
  static ProgramSlot slot;
  return slot;
}

// The blur has fixed steps and weights, so this shader declares no uniform besides the texture.
const char* GlassSprite::fragmentShader() { return kGlassFrag; }

// ---- HeadfaceSprite ----

HeadfaceSprite* HeadfaceSprite::create(const std::string& file) {
  return makeSprite<HeadfaceSprite>([&](HeadfaceSprite* s) { return s->initWithFile(file); });
}

HeadfaceSprite* HeadfaceSprite::createWithSpriteFrame(zge::SpriteFrame* frame) {
  if (!frame) return nullptr;
  return makeSprite<HeadfaceSprite>([&](HeadfaceSprite* s) { return s->initWithSpriteFrame(frame); });
}

EffectSprite::ProgramSlot& HeadfaceSprite::programSlot() const {
  static ProgramSlot slot;
  return slot;
}

const char* HeadfaceSprite::fragmentShader() { return kHeadfaceFrag; }

void HeadfaceSprite::lookUpUniforms() {
  zge::GLProgram* p = getProgram();
  // The shader declares rcircle without reading it, so a GL compiler may drop it and report -1; GL
  // ignores a write to that location.
  m_circleLoc = p ? p->getUniformLocationForName("rcircle") : -1;
}

void HeadfaceSprite::setEffectUniforms() { getProgram()->setUniformLocationWith1f(m_circleLoc, m_radius); }
