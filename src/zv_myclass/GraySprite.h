// Sprites that draw their picture through a fragment program of their own: GraySprite (plain,
// grey, brighten, sheen, stripes, darken), GlassSprite (soft blur) and HeadfaceSprite (lower edge
// rounded off). Each class shares one program among its sprites; when the GL context comes back
// ("event_come_to_foreground") the first sprite to hear it builds a fresh one and the others
// take it over; the old one is let go without deleting its names, which the new context reuses.
#pragma once
#include <string>

#include "platform/engine/Sprite.h"
#include "platform/engine/GLProgram.h"

// The common part: the shared program, the foreground rebuild and the draw call.
class EffectSprite : public zge::Sprite {
 public:
  ~EffectSprite() override;
  bool initWithTexture(zge::Texture2D* texture, const zge::Rect& rect, bool rotated = false) override;
  void update(float dt) override { (void)dt; }

  // One draw of the sprite's quad with its program (the frame's visit calls it).
  void draw() override;
  zge::GLProgram* getProgram() const { return getShaderProgram(); }
  unsigned drawCount() const { return m_draws; }
  static unsigned totalDraws();
  // Programs built by the effect sprites so far (each class once, then once per foreground).
  static unsigned programsBuilt();

 protected:
  struct ProgramSlot {
    zge::GLProgram* program = nullptr;  // retained by the slot
  };
  virtual ProgramSlot& programSlot() const = 0;
  virtual const char* fragmentSource() const = 0;
  // The values a draw hands to the program beyond the built-ins.
  struct EffectState {
    float a = 0, b = 0, c = 0;
    bool operator==(const EffectState& o) const { return a == o.a && b == o.b && c == o.c; }
  };
  virtual EffectState effectState() const { return {}; }
  virtual void lookUpUniforms() {}
  virtual void setEffectUniforms() {}

 private:
  void onComeToForeground(zge::Ref* object);
  zge::GLProgram* buildProgram() const;
  void adoptProgram(zge::GLProgram* program);
  // Without a GL context the program only records its calls: a draw records again only when
  // something changed, so frames drawn for hours do not pile up records.
  const zge::GLProgram* m_recordedProgram = nullptr;
  EffectState m_recordedState;
  unsigned m_draws = 0;
};

class GraySprite : public EffectSprite {
 public:
  static GraySprite* create(const std::string& file);
  static GraySprite* createWithSpriteFrame(zge::SpriteFrame* frame);
  const char* kind() const override { return "GraySprite"; }
  // A missing file falls back to the logo frame; null when even that is missing.
  bool initWithFile(const std::string& file) override;

  void setGray(int type) { m_type = type; }
  static void setGray(GraySprite* sprite, int type) {
    if (sprite) sprite->setGray(type);
  }
  int getGray() const { return m_type; }
  void setLight(float factor) { m_light = factor; }
  float getLight() const { return m_light; }

  static const char* fragmentShader();

 protected:
  ProgramSlot& programSlot() const override;
  const char* fragmentSource() const override { return fragmentShader(); }
  EffectState effectState() const override;
  void lookUpUniforms() override;
  void setEffectUniforms() override;

 private:
  int m_type = 0;
  float m_light = 1.0f;
  int m_typeLoc = -1, m_indexLoc = -1, m_timeLoc = -1;
};

class GlassSprite : public EffectSprite {
 public:
  static GlassSprite* create(const std::string& file);
  static GlassSprite* createWithSpriteFrame(zge::SpriteFrame* frame);
  static GlassSprite* createWithTexture(zge::Texture2D* texture);
  // A blurred snapshot of the running scene (null when nothing runs).
  static GlassSprite* createGlassBG();
  const char* kind() const override { return "GlassSprite"; }
  static const char* fragmentShader();

 protected:
  ProgramSlot& programSlot() const override;
  const char* fragmentSource() const override { return fragmentShader(); }
};

class HeadfaceSprite : public EffectSprite {
 public:
  static HeadfaceSprite* create(const std::string& file);
  static HeadfaceSprite* createWithSpriteFrame(zge::SpriteFrame* frame);
  const char* kind() const override { return "HeadfaceSprite"; }
  void setCircle_r(int r) { m_radius = static_cast<float>(r); }
  static void setCircle_r(HeadfaceSprite* sprite, int r) {
    if (sprite) sprite->setCircle_r(r);
  }
  float getCircle_r() const { return m_radius; }
  static const char* fragmentShader();

 protected:
  ProgramSlot& programSlot() const override;
  const char* fragmentSource() const override { return fragmentShader(); }
  EffectState effectState() const override { return {m_radius, 0, 0}; }
  void lookUpUniforms() override;
  void setEffectUniforms() override;

 private:
  float m_radius = 0;
  int m_circleLoc = -1;
};
