// More node kinds: colour layer, draw node, clipping node, render texture, progress timer,
// particle system. Headless they keep state and geometry; pictures are drawn from that state.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

namespace zge {

class LayerColor : public Layer {
 public:
  static LayerColor* create();
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  bool initWithColor(const Color4B& color, float width, float height);
  const char* kind() const override { return "LayerColor"; }
  void changeWidth(float w) { setContentSize(Size(w, m_contentSize.height)); }
  void changeHeight(float h) { setContentSize(Size(m_contentSize.width, h)); }
  void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
};

class DrawNode : public Node {
 public:
  static DrawNode* create() { return createAndInit<DrawNode>(); }
  const char* kind() const override { return "DrawNode"; }
  struct Shape {
    enum Kind { Dot, Segment, Polygon } kind;
    std::vector<Vec2> points;  // dot: centre; segment: two ends; polygon: corners
    float radius = 0;          // dot radius, segment half-width, polygon border width
    Color4B fill, border;
  };
  void drawDot(const Vec2& pos, float radius, const Color4B& color);
  void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4B& color);
  void drawPolygon(const Vec2* verts, unsigned count, const Color4B& fill, float borderWidth,
                   const Color4B& borderColor);
  void clear() { m_shapes.clear(); }
  const std::vector<Shape>& getShapes() const { return m_shapes; }
  // Bounding rectangle of everything drawn, in node space.
  Rect getDrawnBounds() const;

 private:
  std::vector<Shape> m_shapes;
};

// Shows its children only inside the stencil: the stencil's drawn shapes (a draw node), or its
// bounding box (any other node), or, without a stencil, the clipping rectangle when one is set.
// Inverted shows them only outside.
class ClippingNode : public Node {
 public:
  static ClippingNode* create();
  static ClippingNode* create(Node* stencil);
  ~ClippingNode() override;
  const char* kind() const override { return "ClippingNode"; }
  void setStencil(Node* stencil);
  Node* getStencil() const { return m_stencil; }
  void setInverted(bool inv) { m_inverted = inv; }
  bool isInverted() const { return m_inverted; }
  void setAlphaThreshold(float t) { m_alphaThreshold = t; }
  float getAlphaThreshold() const { return m_alphaThreshold; }
  void setClippingRect(const Rect& r) {
    m_clipRect = r;
    m_hasClipRect = true;
  }
  bool hasClippingRect() const { return m_hasClipRect; }
  // The visible area in world space (an empty rectangle when nothing defines one).
  Rect clipRectInWorld() const;
  void onEnter() override;
  void onExit() override;

 private:
  Node* m_stencil = nullptr;
  bool m_inverted = false;
  float m_alphaThreshold = 1;
  Rect m_clipRect;
  bool m_hasClipRect = false;
};

// An offscreen picture. visit() of a node between begin() and end() takes a snapshot of it;
// headless the snapshot is the scene-tree text and the counts (a picture file when asked).
class RenderTexture : public Node {
 public:
  static RenderTexture* create(int w, int h);
  ~RenderTexture() override;
  const char* kind() const override { return "RenderTexture"; }
  void begin();
  void beginWithClear(float r, float g, float b, float a);
  void end();
  void clear(float r, float g, float b, float a);
  // Takes a snapshot of the node (the running scene when null).
  void visitNode(Node* node = nullptr);
  Sprite* getSprite() const { return m_sprite; }
  Texture2D* getTexture() const { return m_texture; }
  const std::string& getSnapshot() const { return m_snapshot; }
  int getSnapshotCount() const { return m_snapshots; }
  bool isDrawing() const { return m_drawing; }
  // Writes the last snapshot as a PNG picture (false without a picture renderer).
  bool saveToFile(const std::string& path);

 private:
  Texture2D* m_texture = nullptr;
  Sprite* m_sprite = nullptr;
  Node* m_lastNode = nullptr;
  std::string m_snapshot;
  int m_snapshots = 0;
  bool m_drawing = false;
};

enum class ProgressTimerType { Radial, Bar };

// Shows part of a sprite. Percentage is kept in 0..100. Radial sweeps clockwise from twelve
// o'clock around the midpoint (counter-clockwise when reversed); bar grows from the midpoint
// along the axes whose change rate is 1.
class ProgressTimer : public Node {
 public:
  static ProgressTimer* create(Sprite* sprite);
  ~ProgressTimer() override;
  const char* kind() const override { return "ProgressTimer"; }
  std::string describe() const override;
  void setType(ProgressTimerType t) { m_type = t; }
  ProgressTimerType getType() const { return m_type; }
  void setPercentage(float p);
  float getPercentage() const { return m_percentage; }
  void setMidpoint(const Vec2& m) { m_midpoint = m; }
  const Vec2& getMidpoint() const { return m_midpoint; }
  void setBarChangeRate(const Vec2& r) { m_barChangeRate = r; }
  const Vec2& getBarChangeRate() const { return m_barChangeRate; }
  void setReverseDirection(bool r) { m_reverse = r; }
  bool isReverseDirection() const { return m_reverse; }
  Sprite* getSprite() const { return m_sprite; }
  void setSprite(Sprite* s);
  // Bar: the shown rectangle in node space. Radial: the swept angle in degrees (0..360).
  Rect visibleBarRect() const;
  float sweepDegrees() const { return m_percentage * 3.6f; }

 private:
  Sprite* m_sprite = nullptr;
  ProgressTimerType m_type = ProgressTimerType::Radial;
  float m_percentage = 0;
  Vec2 m_midpoint{0.5f, 0.5f};
  Vec2 m_barChangeRate{1, 1};
  bool m_reverse = false;
};

// A particle emitter read from a particle plist. It emits emissionRate particles a second
// (max particles / life when the file gives no rate) for its duration (-1: without end), each
// living its life; it is active while emitting. With auto-remove it removes itself once it has
// stopped and its last particle has died.
class ParticleSystemQuad : public Node {
 public:
  static ParticleSystemQuad* create(const std::string& plist);
  static ParticleSystemQuad* createWithTotalParticles(unsigned n);
  ~ParticleSystemQuad() override;
  bool initWithFile(const std::string& plist);
  const char* kind() const override { return "ParticleSystemQuad"; }
  std::string describe() const override { return m_file; }
  void onEnter() override;
  void update(float dt) override;
  void resetSystem();
  void stopSystem();
  bool isActive() const { return m_active; }
  unsigned getParticleCount() const { return static_cast<unsigned>(m_ages.size()); }
  unsigned getTotalParticles() const { return m_total; }
  void setTotalParticles(unsigned n) { m_total = n; }
  float getDuration() const { return m_duration; }
  void setDuration(float d) { m_duration = d; }
  float getLife() const { return m_life; }
  void setLife(float l) { m_life = l; }
  float getEmissionRate() const { return m_rate; }
  void setEmissionRate(float r) { m_rate = r; }
  void setAutoRemoveOnFinish(bool a) { m_autoRemove = a; }
  bool isAutoRemoveOnFinish() const { return m_autoRemove; }
  void setPositionType(int t) { m_positionType = t; }
  int getPositionType() const { return m_positionType; }
  const std::string& getTextureFile() const { return m_textureFile; }

 private:
  std::string m_file, m_textureFile;
  unsigned m_total = 0;
  float m_duration = -1, m_life = 1, m_rate = 0;
  float m_elapsed = 0, m_emitCounter = 0;
  bool m_active = true, m_autoRemove = false;
  int m_positionType = 0;
  std::vector<float> m_ages;  // remaining life of each live particle
};

}  // namespace zge
