// Widgets that no live screen creates: a row of image buttons, a label with a drop shadow, a
// number drawn from a digit strip, a clipped window over movable content, and an action that
// moves a node on a circle.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/Label.h"
#include "platform/engine/Node.h"
#include "platform/engine/Nodes.h"

class ImageButton;

class ImageMenu : public zge::Layer {
 public:
  static ImageMenu* create() { return zge::createAndInit<ImageMenu>(); }
  ImageMenu() { m_contentSize = zge::Size(); }
  const char* kind() const override { return "ImageMenu"; }
  void addImageButton(ImageButton* button);
  // Button i of n at (i × p − p × (n − 1) / 2, 0): p is the distance between centres.
  void alignItemsHorizontallyWithPadding(float padding);
  void setChildTouchRect(const zge::Rect& rect);
  void setTouchEnabled(bool enabled) override;
  void onEnter() override;
  void removeChild(zge::Node* child, bool cleanup = true) override;
  const std::vector<ImageButton*>& getButtons() const { return m_buttons; }

 private:
  std::vector<ImageButton*> m_buttons;  // children, so held by the tree
};

class MyLabelTTF : public zge::Node {
 public:
  using zge::Node::init;
  static MyLabelTTF* create(const std::string& text, const std::string& font, float size);
  bool init(const std::string& text, const std::string& font, float size);
  const char* kind() const override { return "MyLabelTTF"; }
  void setString(const std::string& text);
  void setHorizontalAlignment(zge::TextHAlignment h);
  void setAnchorPoint(const zge::Vec2& a) override;
  // The main label only; the shadow stays black.
  void setColor(const zge::Color3B& c) override;
  zge::LabelTTF* getLabel() const { return m_label; }
  zge::LabelTTF* getShadow() const { return m_shadow; }

 private:
  zge::LabelTTF* m_label = nullptr;
  zge::LabelTTF* m_shadow = nullptr;
};

class MyNumber : public zge::Node {
 public:
  using zge::Node::init;
  enum { kCellPlus = 10, kCellMinus = 11, kCellComma = 12 };
  static MyNumber* creatMyNumberWith(const std::string& stripImage, int value, const zge::Vec2& position,
                                     float cellWidth, float cellHeight);
  static MyNumber* creatMyNumberWith(const std::string& stripImage, int value, const zge::Vec2& position,
                                     float cellWidth, float cellHeight, bool withSign);
  static MyNumber* creatMyNumberWith(const std::string& stripImage, int value, const zge::Vec2& position,
                                     float cellWidth, float cellHeight, bool withSign, bool grouped);
  ~MyNumber() override;
  bool init(const std::string& stripImage, int value, const zge::Vec2& position, float cellWidth, float cellHeight);
  const char* kind() const override { return "MyNumber"; }

  void setNumber(int v);
  void setNum_Sign(int v);
  void setNumFormat_UNSign(int v);
  void setNumFormat_Sign(int v);
  zge::Size getNumberSize() const;
  int getNumber() const { return m_value; }
  // Strip cells of the last layout, left to right.
  const std::vector<int>& getCells() const { return m_cells; }

  virtual const std::vector<zge::Node*>& getRGBAChildren() const { return getChildren(); }
  virtual zge::Node* getRGBAParent() const { return getParent(); }

  // The cells of a layout, left to right: digits 0..9, then plus, minus, comma. Works on the
  // full 32-bit range (the magnitude of the most negative value is taken in 64 bits).
  static std::vector<int> layoutCells(int value, bool withSign, bool grouped);

 private:
  void show(int v, bool withSign, bool grouped);
  int m_value = 0;
  float m_cellW = 0, m_cellH = 0;
  zge::Texture2D* m_strip = nullptr;  // retained
  std::vector<int> m_cells;
  int m_digitCount = 0;
  float m_totalW = 0, m_totalH = 0;
};

class MyClippingNode : public zge::Node {
 public:
  using zge::Node::init;
  enum { kTagClip = 101, kTagContent = 102 };
  static MyClippingNode* createWithSize(const zge::Size& size);
  bool init(const zge::Size& size);
  const char* kind() const override { return "MyClippingNode"; }
  void addMyNode(zge::Node* node, int z);
  void addMyNode(zge::Node* node, int z, int tag);
  // The window slides by the offset while the content stays where it is on screen.
  void moveWin(float offsetX, float offsetY);
  zge::ClippingNode* getClip() const { return m_clip; }
  zge::Node* getContent() const { return m_content; }

 private:
  zge::ClippingNode* m_clip = nullptr;
  zge::Node* m_content = nullptr;
};

// Moves its target on a circle, one step per drawn frame: angle 0 straight above the centre,
// growing clockwise; over the duration the node turns by turnAngle / 180 full turns.
class CircleBy : public zge::ActionInterval {
 public:
  static CircleBy* create(float duration, const zge::Vec2& centre, float radius, float turnAngle,
                          float startDegrees);
  bool init(float duration, const zge::Vec2& centre, float radius, float turnAngle, float startDegrees);
  CircleBy* copy() const;
  void startWithTarget(zge::Node* target) override;
  void update(float t) override;
  float getStepPerFrame() const { return m_step; }
  float getStartRadians() const { return m_start; }

 private:
  zge::Vec2 m_centre;
  float m_radius = 0, m_turn = 0, m_startDegrees = 0, m_start = 0, m_step = 0;
  int64_t m_counter = 1;
};
