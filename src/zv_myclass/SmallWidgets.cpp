/*
 * Implements several small independent widgets: a row of buttons, a label with a shadow, a number
 * drawn from an image strip, a movable clipping window and an action that moves a node round a
 * circle. Most are built through createAndInit, and their later calls rely on the children or
 * texture that init prepared. MyNumber first turns a value into a list of cell indices and then
 * builds one sprite per cell. CircleBy counts its updates and derives each position from that
 * count.
 */
#include "zv_myclass/SmallWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "zv_myclass/ImageButton.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// ---- ImageMenu ----

void ImageMenu::addImageButton(ImageButton* button) {
  // A button that already has a parent is refused, which also keeps it from being listed twice.
  if (!button || button->getParent()) return;
  m_buttons.push_back(button);
  addChild(button);
}

void ImageMenu::removeChild(zge::Node* child, bool cleanup) {
  // The list holds no reference: a button leaving the tree leaves the list first.
  m_buttons.erase(std::remove(m_buttons.begin(), m_buttons.end(), child), m_buttons.end());
  zge::Layer::removeChild(child, cleanup);
}

// The padding is the distance between button positions, not the gap between their edges. Three
// buttons with padding 100 land at -100, 0 and 100, so the row is centred on the menu's origin.
void ImageMenu::alignItemsHorizontallyWithPadding(float padding) {
  float n = static_cast<float>(m_buttons.size());
  for (size_t i = 0; i < m_buttons.size(); ++i)
    m_buttons[i]->setPosition(static_cast<float>(i) * padding - padding * (n - 1) / 2, 0);
}

// The rectangle is in each button's own space and replaces the one taken from its picture.
void ImageMenu::setChildTouchRect(const zge::Rect& rect) {
  for (ImageButton* b : m_buttons) b->setTouchRect(rect);
}

// Each button registers for touches by itself, so switching only the layer would leave the buttons
// live.
void ImageMenu::setTouchEnabled(bool enabled) {
  zge::Layer::setTouchEnabled(enabled);
  for (ImageButton* b : m_buttons) b->setTouchEnabled(enabled);
}

void ImageMenu::onEnter() {
  zge::Layer::onEnter();
  // Entering the scene turns touches on again, even if they were switched off before.
  setTouchEnabled(true);
}

// ---- MyLabelTTF ----

MyLabelTTF* MyLabelTTF::create(const std::string& text, const std::string& font, float size) {
  return zge::createAndInit<MyLabelTTF>(text, font, size);
}

bool MyLabelTTF::init(const std::string& text, const std::string& font, float size) {
  m_shadow = zge::LabelTTF::create(text, font, size);
  m_label = zge::LabelTTF::create(text, font, size);
  if (!m_shadow || !m_label) return false;
  m_shadow->setColor(zge::Color3B::black());
  m_shadow->setPosition(1, -1);
  // Shadow first, so the main label is drawn over it.
  addChild(m_shadow);
  addChild(m_label);
  return true;
}

void MyLabelTTF::setString(const std::string& text) {
  m_label->setString(text);
  m_shadow->setString(text);
}

void MyLabelTTF::setHorizontalAlignment(zge::TextHAlignment h) {
  m_label->setHorizontalAlignment(h);
  m_shadow->setHorizontalAlignment(h);
}

void MyLabelTTF::setAnchorPoint(const zge::Vec2& a) {
  // Until init has made the labels, the call goes to the node itself. Afterwards both labels take
  // the anchor, which keeps the shadow's offset of (1, -1).
  if (!m_label) {
    zge::Node::setAnchorPoint(a);
    return;
  }
  m_label->setAnchorPoint(a);
  m_shadow->setAnchorPoint(a);
}

// Only the main label is coloured; the shadow stays black.
void MyLabelTTF::setColor(const zge::Color3B& c) {
  if (m_label)
    m_label->setColor(c);
  else
    zge::Node::setColor(c);
}

// ---- MyNumber ----

std::vector<int> MyNumber::layoutCells(int value, bool withSign, bool grouped) {
  // Widened before negating, because the smallest int has no positive counterpart in 32 bits.
  int64_t mag = value < 0 ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  std::vector<int> run;  // right to left
  int digits = 0;
  // The loop runs at least once, so 0 still gives one digit.
  do {
    // The comma is added before the next digit, not after the third, so 123456 becomes 123,456
    // with no comma in front.
    if (grouped && digits > 0 && digits % 3 == 0) run.push_back(kCellComma);
    run.push_back(static_cast<int>(mag % 10));
    mag /= 10;
    ++digits;
  } while (mag > 0);
  // With withSign, zero counts as positive and gets a plus. Without it, a negative value still
  // shows its minus.
  if (withSign)
    run.push_back(value < 0 ? kCellMinus : kCellPlus);
  else if (value < 0)
    run.push_back(kCellMinus);
  return std::vector<int>(run.rbegin(), run.rend());
}

MyNumber* MyNumber::creatMyNumberWith(const std::string& stripImage, int value, const zge::Vec2& position,
                                      float cellWidth, float cellHeight) {
  return creatMyNumberWith(stripImage, value, position, cellWidth, cellHeight, false, false);
}

MyNumber* MyNumber::creatMyNumberWith(const std::string& stripImage, int value, const zge::Vec2& position,
                                      float cellWidth, float cellHeight, bool withSign) {
  return creatMyNumberWith(stripImage, value, position, cellWidth, cellHeight, withSign, false);
}

MyNumber* MyNumber::creatMyNumberWith(const std::string& stripImage, int value, const zge::Vec2& position,
                                      float cellWidth, float cellHeight, bool withSign, bool grouped) {
  MyNumber* n = zge::createAndInit<MyNumber>(stripImage, value, position, cellWidth, cellHeight);
  if (!n) return nullptr;
  // init only loads the strip; the digit sprites are made here.
  n->show(value, withSign, grouped);
  return n;
}

MyNumber::~MyNumber() {
  if (m_strip) m_strip->release();
}

bool MyNumber::init(const std::string& stripImage, int value, const zge::Vec2& position, float cellWidth,
                    float cellHeight) {
  m_value = value;
  m_cellW = cellWidth;
  m_cellH = cellHeight;
  setPosition(position);
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  // The strip is retained because each later show cuts new sprites from it. On failure m_strip
  // stays null, which the destructor checks.
  m_strip = zge::TextureCache::getInstance()->addImage(stripImage);
  if (!m_strip) {
    zge::log("MyNumber: no strip image %s", stripImage.c_str());
    return false;
  }
  m_strip->retain();
  return true;
}

// Rebuilds the number from nothing: actions running on this node are stopped and all its children
// removed, including those added by others.
void MyNumber::show(int v, bool withSign, bool grouped) {
  stopAllActions();
  removeAllChildren();
  m_value = v;
  m_cells = layoutCells(v, withSign, grouped);
  m_digitCount = 0;
  // Cells below 10 are digits; signs and commas are left out of this count but still take up
  // width.
  for (int c : m_cells) m_digitCount += c < 10 ? 1 : 0;
  size_t n = m_cells.size();
  m_totalW = static_cast<float>(n) * m_cellW;
  m_totalH = m_cellH;
  setContentSize(zge::Size(m_totalW, m_totalH));
  for (size_t k = 0; k < n; ++k) {
    float i = static_cast<float>(n - 1 - k);  // 0 = rightmost
    // The cell index picks the slice of the strip: with cells 20 wide, digit 7 starts at x = 140.
    zge::Sprite* s = zge::Sprite::createWithTexture(
        m_strip, zge::Rect(static_cast<float>(m_cells[k]) * m_cellW, 0, m_cellW, m_cellH));
    if (!s) continue;
    // Centres the row on the node: three cells of width 20 land at -20, 0 and 20. The place comes
    // from the index, so a sprite that could not be made leaves a gap and does not shift the
    // others.
    s->setPosition(m_totalW / 2 - i * m_cellW - m_cellW / 2, 0);
    addChild(s);
  }
}

// Each of these four setters replaces the format as well as the value, so a sign or grouping
// chosen earlier does not carry over.
void MyNumber::setNumber(int v) { show(v, false, false); }
void MyNumber::setNum_Sign(int v) { show(v, true, false); }
void MyNumber::setNumFormat_UNSign(int v) { show(v, false, true); }
void MyNumber::setNumFormat_Sign(int v) { show(v, true, true); }

// Signs and commas count as full cells: -1,234 takes six, or 120 at a width of 20.
zge::Size MyNumber::getNumberSize() const {
  zge::Size s(static_cast<float>(m_cells.size()) * m_cellW, m_cellH);
  zge::log("MyNumber::getNumberSize  %f,   %f", s.width, s.height);
  return s;
}

// ---- MyClippingNode ----

MyClippingNode* MyClippingNode::createWithSize(const zge::Size& size) {
  return zge::createAndInit<MyClippingNode>(size);
}

bool MyClippingNode::init(const zge::Size& size) {
  zge::DrawNode* stencil = zge::DrawNode::create();
  if (!stencil) return false;
  zge::Vec2 rect[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
  zge::Color4B white(255, 255, 255, 255);
  stencil->drawPolygon(rect, 4, white, 0, white);
  m_clip = zge::ClippingNode::create(stencil);
  m_content = zge::Node::create();
  if (!m_clip || !m_content) return false;
  m_clip->setContentSize(size);
  // Centres the window on this node's origin.
  m_clip->setAnchorPoint(zge::Vec2(0.5f, 0.5f));
  // Puts the content's origin in the middle of the window, so a node added at (0, 0) shows up
  // there.
  m_content->setPosition(size.width / 2, size.height / 2);
  m_clip->addChild(m_content, 0, kTagContent);
  addChild(m_clip, 0, kTagClip);
  return true;
}

void MyClippingNode::addMyNode(zge::Node* node, int z) {
  if (node) m_content->addChild(node, z);
}

void MyClippingNode::addMyNode(zge::Node* node, int z, int tag) {
  if (node) m_content->addChild(node, z, tag);
}

// The content lies inside the window, so it is moved back by the same amount and stays put while
// the window slides over it. For a window 200 wide moved by 10, the window goes from x = 0 to 10
// and the content from 100 to 90.
void MyClippingNode::moveWin(float offsetX, float offsetY) {
  m_clip->setPosition(m_clip->getPosition() + zge::Vec2(offsetX, offsetY));
  m_content->setPosition(m_content->getPosition() - zge::Vec2(offsetX, offsetY));
}

// ---- CircleBy ----

CircleBy* CircleBy::create(float duration, const zge::Vec2& centre, float radius, float turnAngle,
                           float startDegrees) {
  return zge::createAndInit<CircleBy>(duration, centre, radius, turnAngle, startDegrees);
}

bool CircleBy::init(float duration, const zge::Vec2& centre, float radius, float turnAngle, float startDegrees) {
  if (!initWithDuration(duration)) return false;
  m_centre = centre;
  m_radius = radius;
  m_turn = turnAngle;
  m_startDegrees = startDegrees;
  m_start = static_cast<float>(startDegrees / 360.0 * 2 * kPi);
  // The step is fixed from the frame interval in force now; a later change of frame rate does not
  // alter it. With 2 seconds at 1/60 there are 120 frames, and a turnAngle of 180 gives 2 * pi /
  // 120 per frame, one full circle over the run.
  double interval = zge::Director::getInstance()->getAnimationInterval();
  double frames = interval > 0 ? duration / interval : 0;
  // Without a frame to spread it over, the whole turn happens on the first step.
  m_step = frames >= 1 ? static_cast<float>(2 * kPi / frames * (turnAngle / 180.0))
                       : static_cast<float>(2 * kPi * (turnAngle / 180.0));
  return true;
}

// Passes on the original parameters, so the copy works out its own step and starts from the
// beginning.
CircleBy* CircleBy::copy() const { return create(m_duration, m_centre, m_radius, m_turn, m_startDegrees); }

void CircleBy::startWithTarget(zge::Node* target) {
  zge::ActionInterval::startWithTarget(target);
  // Starting at 1 makes the first update move a full step away from the start angle, and running
  // the action again begins from there.
  m_counter = 1;
}

// The time argument is ignored: progress depends on how many times this is called.
void CircleBy::update(float) {
  if (!m_target) return;
  double angle = static_cast<double>(m_step) * static_cast<double>(m_counter) + m_start;
  // With sine for x and cosine for y, angle 0 is the top of the circle and growing angles go
  // clockwise: 90 degrees is the point to the right of the centre.
  m_target->setPosition(m_centre.x + m_radius * static_cast<float>(std::sin(angle)),
                        m_centre.y + m_radius * static_cast<float>(std::cos(angle)));
  ++m_counter;
}
