/*
 * Checks the small widgets, one group of tests for each. Numbers are tested first as a plain cell
 * layout and then as sprites cut from a digit strip, which the fixture puts into the texture
 * cache. The circle action is advanced frame by frame with stepFrames and compared with positions
 * computed from its step angle. The clipping, label, menu item and scaling tests build a widget
 * and read back its children, positions and scales.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Menu.h"
#include "widgets/WidgetFixture.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/MyMenuItem.h"
#include "zv_myclass/SmallWidgets.h"

namespace {

// Strip cells as text: digits, '+', '-', ','.
std::string cellsText(const std::vector<int>& cells) {
  std::string s;
  // Indexes 0 to 9 are the digits, 10 is plus, 11 is minus, and anything higher reads as the
  // comma. Cells 11, 1, 12, 0, 0, 0 give "-1,000".
  for (int c : cells) s += c < 10 ? static_cast<char>('0' + c) : c == 10 ? '+' : c == 11 ? '-' : ',';
  return s;
}

class SmallWidgetsTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // 260 / 20 = 13 cells: ten digits, plus, minus and comma. The cache key must be the name the
    // tests pass to MyNumber.
    zge::Texture2D* strip = zge::Texture2D::createWithSize("w_digits.png", 260, 30);
    zge::TextureCache::getInstance()->addTexture("w_digits.png", strip);
  }
};

}  // namespace

// The sign flag matters for zero and positive values, as a minus is shown either way. Commas are
// counted from the right, so 999 gets none. INT_MIN is in the table because its magnitude,
// 2147483648, does not fit in an int and simple negation would overflow.
TEST(MyNumberLayout, SignAndGroupingTable) {
  struct {
    int value;
    bool sign, grouped;
    const char* shown;
  } cases[] = {
      {0, false, false, "0"},
      {7, false, false, "7"},
      {-42, false, false, "-42"},
      {0, true, false, "+0"},
      {15, true, false, "+15"},
      {-15, true, false, "-15"},
      {999, false, true, "999"},
      {1000, false, true, "1,000"},
      {-1000, false, true, "-1,000"},
      {1234567, false, true, "1,234,567"},
      {1234567, true, true, "+1,234,567"},
      {-1234567, true, true, "-1,234,567"},
      {2000000000, false, false, "2000000000"},
      {INT_MAX, false, true, "2,147,483,647"},
      {INT_MIN, false, false, "-2147483648"},
      {INT_MIN, true, true, "-2,147,483,648"},
  };
  for (auto& c : cases)
    EXPECT_EQ(cellsText(MyNumber::layoutCells(c.value, c.sign, c.grouped)), c.shown)
        << c.value << " sign " << c.sign << " grouped " << c.grouped;
}

TEST_F(SmallWidgetsTest, MyNumberCellsAreCentredStripRectangles) {
  MyNumber* n = MyNumber::creatMyNumberWith("w_digits.png", -1000, zge::Vec2(50, 60), 20, 30, false, true);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->getPosition(), zge::Vec2(50, 60));
  ASSERT_EQ(n->getChildrenCount(), 6u);  // -1,000
  // Six cells of 20 give a width of 120, and the sign and comma are as wide as a digit. Around the
  // origin the cell centres run from -50 to 50.
  EXPECT_EQ(n->getNumberSize(), zge::Size(120, 30));
  EXPECT_TRUE(zge::Log::contains("MyNumber::getNumberSize"));
  const auto& kids = n->getChildren();
  auto* minus = static_cast<zge::Sprite*>(kids[0]);
  auto* last = static_cast<zge::Sprite*>(kids[5]);
  EXPECT_FLOAT_EQ(minus->getPositionX(), -50);  // W/2 - 5 × 20 - 10
  EXPECT_FLOAT_EQ(last->getPositionX(), 50);
  // The cell index times the cell width gives the place in the strip: 220 for the minus and 240
  // for the comma.
  EXPECT_EQ(minus->getTextureRect().origin.x, 11 * 20);
  EXPECT_EQ(static_cast<zge::Sprite*>(kids[2])->getTextureRect().origin.x, 12 * 20);  // the comma
  EXPECT_TRUE(n->isCascadeColorEnabled());
  EXPECT_TRUE(n->isCascadeOpacityEnabled());
  n->setNum_Sign(0);
  EXPECT_EQ(cellsText(n->getCells()), "+0");
  // The six old cells are gone, not added to: just the plus and the zero remain.
  EXPECT_EQ(n->getChildrenCount(), 2u);
  n->setNumber(INT_MIN);
  // A minus and ten digits make 11. With commas there would be 14, so the grouping asked for at
  // creation no longer applies here.
  EXPECT_EQ(n->getChildrenCount(), 11u);
  EXPECT_EQ(n->getRGBAParent(), nullptr);
  // Comparing addresses proves that both getters hand out the same container and not a copy.
  EXPECT_EQ(&n->getRGBAChildren(), &n->getChildren());
}

TEST_F(SmallWidgetsTest, MyNumberWithoutItsStripIsNull) {
  EXPECT_EQ(MyNumber::creatMyNumberWith("no_digits.png", 5, zge::Vec2(), 10, 10), nullptr);
}

TEST_F(SmallWidgetsTest, CircleByStepsOncePerFrameFromAboveClockwise) {
  zge::Node* n = zge::Node::create();
  scene()->addChild(n);
  // 1 s at 35 frames with a turn angle of 90: half a circle (b / 180 turns).
  CircleBy* c = CircleBy::create(1.0f, zge::Vec2(100, 100), 50, 90, 0);
  ASSERT_NE(c, nullptr);
  // Half a turn spread over 35 frames is about 0.0898 radians a frame.
  EXPECT_NEAR(c->getStepPerFrame(), 2 * M_PI / 35 * 0.5, 1e-6);
  n->runAction(c);
  stepFrames(1);
  // First step: angle = step × 1.
  double a = c->getStepPerFrame();
  // Sine for x and cosine for y put angle 0 at the top of the circle, and a growing angle moves
  // the node to the right first, so clockwise.
  EXPECT_NEAR(n->getPositionX(), 100 + 50 * std::sin(a), 1e-3);
  EXPECT_NEAR(n->getPositionY(), 100 + 50 * std::cos(a), 1e-3);
  stepFrames(40);
  // 36 steps of a half turn spread over 35 frames: just past the bottom.
  EXPECT_NEAR(n->getPositionY(), 100 + 50 * std::cos(36 * a), 1e-3);
  // The action must stop after 36 steps, where y is about 50.2. Had it gone on through all 41
  // frames, y would be about 57.
  EXPECT_LT(n->getPositionY(), 51);
}

// The copy has to carry the start angle, already turned into radians, and the step as well as the
// duration.
TEST_F(SmallWidgetsTest, CircleByStartAngleAndCopy) {
  CircleBy* c = CircleBy::create(2.0f, zge::Vec2(0, 0), 10, 180, 90);
  EXPECT_NEAR(c->getStartRadians(), M_PI / 2, 1e-6);
  CircleBy* d = c->copy();
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(d->getStartRadians(), c->getStartRadians());
  EXPECT_FLOAT_EQ(d->getStepPerFrame(), c->getStepPerFrame());
  EXPECT_FLOAT_EQ(d->getDuration(), 2.0f);
}

// Zero seconds means zero frames, so the step must not come from dividing by the frame count. The
// node goes from the top of the circle, (0, 10), straight to the bottom, (0, -10), and the action
// then ends by itself.
TEST_F(SmallWidgetsTest, CircleByWithZeroDurationDoesTheTurnAtOnce) {
  zge::Node* n = zge::Node::create();
  scene()->addChild(n);
  CircleBy* c = CircleBy::create(0.0f, zge::Vec2(0, 0), 10, 90, 0);  // a half circle
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(std::isfinite(c->getStepPerFrame()));
  n->runAction(c);
  stepFrames(2);
  EXPECT_NEAR(n->getPositionX(), 0, 1e-3);
  EXPECT_NEAR(n->getPositionY(), -10, 1e-3);
  EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(SmallWidgetsTest, ClippingWindowSlidesOverStillContent) {
  MyClippingNode* c = MyClippingNode::createWithSize(zge::Size(200, 100));
  ASSERT_NE(c, nullptr);
  zge::ClippingNode* clip = c->getClip();
  EXPECT_EQ(c->getChildByTag(MyClippingNode::kTagClip), clip);
  EXPECT_EQ(clip->getChildByTag(MyClippingNode::kTagContent), c->getContent());
  EXPECT_EQ(clip->getContentSize(), zge::Size(200, 100));
  EXPECT_EQ(clip->getAnchorPoint(), zge::Vec2(0.5f, 0.5f));
  EXPECT_EQ(c->getContent()->getPosition(), zge::Vec2(100, 50));
  auto* stencil = static_cast<zge::DrawNode*>(clip->getStencil());
  ASSERT_NE(stencil, nullptr);
  EXPECT_EQ(stencil->getDrawnBounds().size, zge::Size(200, 100));
  zge::Node* item = zge::Node::create();
  // The item lands in the content node with the given tag, not directly under the widget, so it is
  // affected by the clipping.
  c->addMyNode(item, 1, 7);
  scene()->addChild(c);
  zge::Vec2 before = item->convertToWorldSpace(zge::Vec2());
  // For the item to keep its world position, the content has to shift by (-30, 10) relative to the
  // window.
  c->moveWin(30, -10);
  EXPECT_EQ(item->convertToWorldSpace(zge::Vec2()), before);
  EXPECT_EQ(c->getContent()->getChildByTag(7), item);
}

TEST_F(SmallWidgetsTest, ShadowLabelSitsUnderTheMainOne) {
  MyLabelTTF* l = MyLabelTTF::create("金币", "Arial", 20);
  ASSERT_NE(l, nullptr);
  // The first child is drawn first, so the shadow lies beneath the main text.
  EXPECT_EQ(l->getChildren()[0], l->getShadow());
  EXPECT_EQ(l->getShadow()->getPosition(), zge::Vec2(1, -1));
  EXPECT_EQ(l->getShadow()->getColor(), zge::Color3B::black());
  // Colour goes to the main label alone and the shadow stays black, while text, anchor and
  // alignment have to reach both, or the two would drift apart.
  l->setColor(zge::Color3B(255, 0, 0));
  EXPECT_EQ(l->getLabel()->getColor(), zge::Color3B(255, 0, 0));
  EXPECT_EQ(l->getShadow()->getColor(), zge::Color3B::black());
  l->setString("x");
  l->setAnchorPoint(zge::Vec2(0, 1));
  l->setHorizontalAlignment(zge::TextHAlignment::Right);
  for (zge::LabelTTF* x : {l->getLabel(), l->getShadow()}) {
    EXPECT_EQ(x->getString(), "x");
    EXPECT_EQ(x->getAnchorPoint(), zge::Vec2(0, 1));
    EXPECT_EQ(x->getHorizontalAlignment(), zge::TextHAlignment::Right);
  }
}

TEST_F(SmallWidgetsTest, MenuItemFactoriesTable) {
  struct {
    const char* what;
    // The parameter types pick the overload that takes frame names; createMyMenuItem also has one
    // that takes sprites.
    zge::MenuItemSprite* (*make)(const std::string&, const std::string&, zge::Ref*, zge::SEL_MenuHandler);
    int normalGray;    // -1 plain sprite
    int selectedGray;  // effect type of the selected image
    bool enlarged;
    int disabledGray;  // -1 plain sprite
  } cases[] = {
      {"createMyMenuItem", &MyMenuItem::createMyMenuItem, -1, 2, true, 1},
      {"createMyMenuItem2", &MyMenuItem::createMyMenuItem2, -1, 2, false, 1},
      {"createMyMenuItem3", &MyMenuItem::createMyMenuItem3, -1, 2, true, -1},
      {"createMyMenuItemGray", &MyMenuItem::createMyMenuItemGray, 1, 1, true, 1},
  };
  // Tells a GraySprite from a plain sprite by its dynamic type. A null node would also give -1,
  // which is why the disabled image is checked for null before its effect.
  auto grayOf = [](zge::Node* n) {
    auto* g = dynamic_cast<GraySprite*>(n);
    return g ? g->getGray() : -1;
  };
  for (auto& c : cases) {
    zge::MenuItemSprite* item = c.make("w_btn_n.png", "w_btn_p.png", nullptr, nullptr);
    ASSERT_NE(item, nullptr) << c.what;
    EXPECT_EQ(grayOf(item->getNormalImage()), c.normalGray) << c.what;
    EXPECT_EQ(grayOf(item->getSelectedImage()), c.selectedGray) << c.what;
    EXPECT_EQ(static_cast<zge::Sprite*>(item->getSelectedImage())->getFrameName(), "w_btn_p.png") << c.what;
    ASSERT_NE(item->getDisabledImage(), nullptr) << c.what;
    EXPECT_EQ(grayOf(item->getDisabledImage()), c.disabledGray) << c.what;
    zge::Node* sel = item->getSelectedImage();
    if (c.enlarged) {
      // Enlarging a 100 x 40 picture by 5 % adds 5 to the width and 2 to the height. Moving it
      // back by half of each, 2.5 and 1, keeps its centre in place.
      EXPECT_FLOAT_EQ(sel->getScale(), 1.05f) << c.what;
      EXPECT_FLOAT_EQ(sel->getPositionX(), -2.5f) << c.what;  // 2.5 % of 100
      EXPECT_FLOAT_EQ(sel->getPositionY(), -1.0f) << c.what;
    } else {
      EXPECT_FLOAT_EQ(sel->getScale(), 1.0f) << c.what;
      EXPECT_EQ(sel->getPosition(), item->getNormalImage()->getPosition()) << c.what;
    }
  }
}

TEST_F(SmallWidgetsTest, MenuItemFromSpritesAndResetImage) {
  zge::Sprite* n = zge::Sprite::createWithSpriteFrameName("w_btn_n.png");
  zge::Sprite* s = zge::Sprite::createWithSpriteFrameName("w_btn_p.png");
  zge::MenuItemSprite* item = MyMenuItem::createMyMenuItem(n, s, nullptr, nullptr);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getNormalImage(), n);
  // The sprite overload makes no disabled picture, and it enlarges the sprite it was given instead
  // of a copy.
  EXPECT_EQ(item->getDisabledImage(), nullptr);
  EXPECT_FLOAT_EQ(s->getScale(), 1.05f);
  zge::Sprite* n2 = zge::Sprite::createWithSpriteFrameName("w_other.png");
  zge::Sprite* s2 = zge::Sprite::createWithSpriteFrameName("w_other.png");
  MyMenuItem::resetImage(item, n2, s2);
  EXPECT_EQ(item->getNormalImage(), n2);
  EXPECT_EQ(item->getSelectedImage(), s2);
  // resetImage enlarges the new selected picture as well: 2.5 % of a width of 60 is 1.5.
  EXPECT_FLOAT_EQ(s2->getPositionX(), -1.5f);
  MyMenuItem::resetImage(nullptr, n2, s2);
  EXPECT_EQ(MyMenuItem::createMyMenuItem(nullptr, s, nullptr, nullptr), nullptr);
}

TEST_F(SmallWidgetsTest, FittingHelpers) {
  zge::Sprite* s = zge::Sprite::createWithSpriteFrameName("w_btn_n.png");  // 100 x 40
  GameUiPublicCode::fitToBgSize(zge::Size(1136, 640), s);
  // Each axis is scaled on its own, 1136 / 100 and 640 / 40, so the picture's proportions are not
  // kept.
  EXPECT_FLOAT_EQ(s->getScaleX(), 11.36f);
  EXPECT_FLOAT_EQ(s->getScaleY(), 16.0f);
  zge::Node* parent = zge::Node::create();
  parent->setContentSize(zge::Size(50, 80));
  GameUiPublicCode::fitToParentNode(parent, s);
  // 50 / 100 and 80 / 40. The scale is replaced, not multiplied by the one from the previous call.
  EXPECT_FLOAT_EQ(s->getScaleX(), 0.5f);
  EXPECT_FLOAT_EQ(s->getScaleY(), 2.0f);
  GameUiPublicCode::fitTheScreen(zge::Size(1136, 640), s);
  // This helper divides the screen size by a fixed 960 x 640, so the sprite's own size plays no
  // part.
  EXPECT_FLOAT_EQ(s->getScaleX(), 1136.0f / 960);
  EXPECT_FLOAT_EQ(s->getScaleY(), 1.0f);
  // Null nodes and empty ones change nothing.
  GameUiPublicCode::fitToBgSize(zge::Size(1, 1), nullptr);
  GameUiPublicCode::fitToParentNode(nullptr, s);
  GameUiPublicCode::fitTheScreen(zge::Size(1, 1), nullptr);
  // A node without a size would mean dividing by zero, so its scale has to stay at 1.
  zge::Node* empty = zge::Node::create();
  GameUiPublicCode::fitToBgSize(zge::Size(10, 10), empty);
  EXPECT_FLOAT_EQ(empty->getScaleX(), 1.0f);
}
