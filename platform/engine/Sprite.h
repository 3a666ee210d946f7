// Sprites, batch nodes and nine-slice sprites.
#pragma once
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/Texture.h"

namespace zge {

struct BlendFunc {
  unsigned src = 1, dst = 0x0303;  // one, one minus source alpha
};

class Sprite : public Node {
 public:
  static Sprite* create();
  // A picture file of the asset folder (or its manifest box); null when neither exists.
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& rect);
  static Sprite* createWithSpriteFrameName(const std::string& name);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
  ~Sprite() override;

  bool init() override;
  virtual bool initWithFile(const std::string& file);
  virtual bool initWithSpriteFrame(SpriteFrame* frame);
  // Every way of making a sprite ends here.
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

  const char* kind() const override { return "Sprite"; }
  std::string describe() const override { return m_frameName; }

  void setDisplayFrame(SpriteFrame* frame);
  void setSpriteFrame(SpriteFrame* frame) { setDisplayFrame(frame); }
  // A new frame by name; false (picture unchanged) when the cache has no such frame.
  bool setDisplayFrameWithName(const std::string& name);
  SpriteFrame* displayFrame() const;
  bool isFrameDisplayed(SpriteFrame* frame) const;
  // Frame or file name shown (empty for a bare texture).
  const std::string& getFrameName() const { return m_frameName; }
  void setTexture(Texture2D* texture);
  Texture2D* getTexture() const { return m_texture; }
  void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return m_rect; }
  bool isTextureRectRotated() const { return m_rotated; }
  void setFlipX(bool f) { m_flipX = f; }
  void setFlipY(bool f) { m_flipY = f; }
  bool isFlipX() const { return m_flipX; }
  bool isFlipY() const { return m_flipY; }
  void setBlendFunc(const BlendFunc& b) { m_blend = b; }
  const BlendFunc& getBlendFunc() const { return m_blend; }

 protected:
  Texture2D* m_texture = nullptr;
  SpriteFrame* m_frame = nullptr;  // retained; null for a file or texture sprite
  std::string m_frameName;
  Rect m_rect;
  bool m_rotated = false;
  bool m_flipX = false, m_flipY = false;
  BlendFunc m_blend;
};

// Children share its texture; headless it is a plain node that keeps the texture.
class SpriteBatchNode : public Node {
 public:
  static SpriteBatchNode* create(const std::string& file, unsigned capacity = 29);
  static SpriteBatchNode* createWithTexture(Texture2D* texture, unsigned capacity = 29);
  ~SpriteBatchNode() override;
  const char* kind() const override { return "SpriteBatchNode"; }
  Texture2D* getTexture() const { return m_texture; }

 private:
  Texture2D* m_texture = nullptr;
};

struct EdgeInsets {
  float left = 0, top = 0, right = 0, bottom = 0;
};

// A picture cut in nine: the corners keep their size, the edges stretch along their length and
// the centre both ways. Cap insets are a rectangle of the original picture (the centre piece);
// a zero rectangle means the middle third each way.
class Scale9Sprite : public Node {
 public:
  static Scale9Sprite* create(const std::string& file);
  static Scale9Sprite* create(const std::string& file, const Rect& capInsets);
  static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
  static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
  static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
  ~Scale9Sprite() override;
  bool initWithFrame(SpriteFrame* frame, const Rect& capInsets);

  const char* kind() const override { return "Scale9Sprite"; }
  std::string describe() const override { return m_frameName; }
  const std::string& getFrameName() const { return m_frameName; }

  void setContentSize(const Size& s) override;
  void setPreferredSize(const Size& s) { setContentSize(s); }
  Size getPreferredSize() const { return m_contentSize; }
  const Size& getOriginalSize() const { return m_original; }
  void setCapInsets(const Rect& r);
  const Rect& getCapInsets() const { return m_capInsets; }
  // Insets in effect (left, top, right, bottom) after the zero-rectangle rule.
  EdgeInsets getInsets() const;
  // The nine pieces in node space, row by row from the bottom left. The corners keep their
  // size until the content is smaller than the two insets, then shrink in proportion.
  void getSlices(Rect out[9]) const;
  void setSpriteFrame(SpriteFrame* frame);

 private:
  SpriteFrame* m_frame = nullptr;
  std::string m_frameName;
  Size m_original;
  Rect m_capInsets;
};

}  // namespace zge
