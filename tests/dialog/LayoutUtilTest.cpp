/*
 * Places nodes with the layout helpers and compares their bounding boxes with coordinates worked
 * out by hand. Two tables drive the main test: one lists the named forms with their expected
 * corners, the other varies anchors and scale, and each pairing goes through both the named
 * function and the general layout call fed by formSpec. The smaller tests take the edge rule for
 * siblings, layers that ignore their anchor, the point formulas and missing arguments. Boxes are
 * read straight after each call, so no scene or frame stepping is needed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Node.h"
#include "zv_dialog/LayoutUtil.h"

namespace {

using zge::Node;
using zge::Rect;
using zge::Size;
using zge::Vec2;

using ParentFn = void (*)(Node*, const Vec2&);
using SiblingFn = void (*)(Node*, Node*, const Vec2&);

// A row sets exactly one of the two function pointers, and the test picks the call by whether
// parentFn is null.
struct Case {
  const char* name;
  ParentFn parentFn;
  SiblingFn siblingFn;
  LayoutUtil::Form form;
  // ParentTopRight is 200 - 40 = 160 and 100 - 20 = 80. The sibling forms put the node outside the
  // sibling's box: Right starts at 70 + 60 = 130 and is centred at 35 + (30 - 20) / 2 = 40, while
  // Bottom ends at 35 and so starts at 35 - 20 = 15.
  Vec2 origin;  // expected bottom-left of the node's box, before the offset
};

// Parent content 200 x 100; sibling box (70, 35, 60, 30); node box 40 x 20.
const Case kCases[] = {
    {"ParentBottomRight", LayoutUtil::layoutParentBottomRight, nullptr, LayoutUtil::ParentBottomRight, {160, 0}},
    {"ParentBottomLeft", LayoutUtil::layoutParentBottomLeft, nullptr, LayoutUtil::ParentBottomLeft, {0, 0}},
    {"ParentTopRight", LayoutUtil::layoutParentTopRight, nullptr, LayoutUtil::ParentTopRight, {160, 80}},
    {"ParentTopLeft", LayoutUtil::layoutParentTopLeft, nullptr, LayoutUtil::ParentTopLeft, {0, 80}},
    {"ParentCenter", LayoutUtil::layoutParentCenter, nullptr, LayoutUtil::ParentCenter, {80, 40}},
    {"ParentBottom", LayoutUtil::layoutParentBottom, nullptr, LayoutUtil::ParentBottom, {80, 0}},
    {"ParentTop", LayoutUtil::layoutParentTop, nullptr, LayoutUtil::ParentTop, {80, 80}},
    {"ParentRight", LayoutUtil::layoutParentRight, nullptr, LayoutUtil::ParentRight, {160, 40}},
    {"ParentLeft", LayoutUtil::layoutParentLeft, nullptr, LayoutUtil::ParentLeft, {0, 40}},
    {"BottomRight", nullptr, LayoutUtil::layoutBottomRight, LayoutUtil::BottomRight, {130, 35}},
    {"BottomLeft", nullptr, LayoutUtil::layoutBottomLeft, LayoutUtil::BottomLeft, {30, 35}},
    {"TopRight", nullptr, LayoutUtil::layoutTopRight, LayoutUtil::TopRight, {130, 45}},
    {"TopLeft", nullptr, LayoutUtil::layoutTopLeft, LayoutUtil::TopLeft, {30, 45}},
    {"Center", nullptr, LayoutUtil::layoutCenter, LayoutUtil::Center, {80, 40}},
    {"Bottom", nullptr, LayoutUtil::layoutBottom, LayoutUtil::Bottom, {80, 15}},
    {"Top", nullptr, LayoutUtil::layoutTop, LayoutUtil::Top, {80, 65}},
    {"Right", nullptr, LayoutUtil::layoutRight, LayoutUtil::Right, {130, 40}},
    {"Left", nullptr, LayoutUtil::layoutLeft, LayoutUtil::Left, {30, 40}},
};

// Dividing the content by the scale keeps the visible box at 40 x 20, so one set of expected
// corners serves every shape. At scale 2 the content is 20 x 10.
struct Shape {
  const char* name;
  Vec2 nodeAnchor;
  float nodeScale;  // content is 40 x 20 divided by the scale
  Vec2 siblingAnchor;
  bool nodeIgnoresAnchor;
};

// The odd anchors differ between x and y and between node and sibling, so mixing up either pair
// would move the box.
const Shape kShapes[] = {
    {"centred anchors", {0.5f, 0.5f}, 1, {0.5f, 0.5f}, false},
    {"corner anchors", {0, 0}, 1, {1, 1}, false},
    {"odd anchors, scaled node", {0.2f, 0.9f}, 2, {0.7f, 0.1f}, false},
};

TEST(LayoutUtilTest, EveryFormPutsTheNodeWhereItsNameSays) {
  // Different amounts and signs on the two axes show a swapped or negated offset.
  const Vec2 offset(3, -2);
  for (const Shape& shape : kShapes) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(shape.name) + " / " + c.name);
      Node* parent = Node::create();
      parent->setContentSize(Size(200, 100));
      parent->setScale(3);  // the parent form reads the unscaled content size
      Node* sibling = Node::create();
      sibling->setContentSize(Size(60, 30));
      sibling->setAnchorPoint(shape.siblingAnchor);
      // Adding anchor times size keeps the sibling's box at (70, 35) for any anchor. With (0.7,
      // 0.1) the position is (112, 38), and taking off (42, 3) leads back to (70, 35).
      sibling->setPosition(70 + shape.siblingAnchor.x * 60, 35 + shape.siblingAnchor.y * 30);
      parent->addChild(sibling);
      Node* node = Node::create();
      node->setContentSize(Size(40 / shape.nodeScale, 20 / shape.nodeScale));
      node->setScale(shape.nodeScale);
      node->setAnchorPoint(shape.nodeAnchor);
      node->ignoreAnchorPointForPosition(shape.nodeIgnoresAnchor);
      // A position far away shows that the helper sets both coordinates; a value left alone would
      // miss the expected corner.
      node->setPosition(999, -999);
      parent->addChild(node);

      if (c.parentFn)
        c.parentFn(node, offset);
      else
        c.siblingFn(node, sibling, offset);
      // The box is in the parent's coordinates: it includes the node's own scale but not the
      // parent's scale of 3.
      Rect box = node->getBoundingBox();
      EXPECT_NEAR(box.origin.x, c.origin.x + offset.x, 1e-3);
      EXPECT_NEAR(box.origin.y, c.origin.y + offset.y, 1e-3);

      // The general form with the table's fractions gives the same place.
      node->setPosition(999, -999);
      // The spec holds a point on the node, a point on the target and whether that target is the
      // parent. The parent flag has to agree with the target passed, so both are taken from the
      // same spec.
      LayoutUtil::FormSpec spec = LayoutUtil::formSpec(c.form);
      LayoutUtil::layout(node, spec.nodeFraction.x, spec.nodeFraction.y, spec.parent ? parent : sibling,
                         spec.targetFraction.x, spec.targetFraction.y, spec.parent, offset);
      box = node->getBoundingBox();
      EXPECT_NEAR(box.origin.x, c.origin.x + offset.x, 1e-3);
      EXPECT_NEAR(box.origin.y, c.origin.y + offset.y, 1e-3);
    }
  }
}

// Neither node has a parent here, which the sibling form does not need. With b at (0.5, 0.5) the
// sibling's bottom edge is 200 - 25 = 175, and the node's top edge must meet it for each of the
// four node anchors.
TEST(LayoutUtilTest, BottomPutsTheTopEdgeOnTheSiblingsBottomEdgeWhateverTheAnchors) {
  for (Vec2 a : {Vec2(0, 0), Vec2(0.5f, 0.5f), Vec2(1, 1), Vec2(0.3f, 0.8f)}) {
    for (Vec2 b : {Vec2(0, 0), Vec2(0.5f, 0.5f), Vec2(1, 0)}) {
      Node* sibling = Node::create();
      sibling->setContentSize(Size(80, 50));
      sibling->setAnchorPoint(b);
      sibling->setPosition(300, 200);
      Node* node = Node::create();
      node->setContentSize(Size(30, 100));
      node->setAnchorPoint(a);
      LayoutUtil::layoutBottom(node, sibling);
      EXPECT_NEAR(node->getBoundingBox().getMaxY(), sibling->getBoundingBox().getMinY(), 1e-3);
      EXPECT_NEAR(node->getBoundingBox().getMidX(), sibling->getBoundingBox().getMidX(), 1e-3);
    }
  }
}

TEST(LayoutUtilTest, ImageButtonLayersAreCentredOnTheirPosition) {
  // A layer that ignores its anchor for positioning still counts it: image buttons are such
  // layers with their pictures centred on their position.
  Node* parent = Node::create();
  parent->setContentSize(Size(200, 100));
  zge::Layer* button = zge::Layer::create();
  button->setContentSize(Size(40, 20));
  parent->addChild(button);
  LayoutUtil::layoutParentBottom(button, Vec2(0, 10));
  // The x is the middle of the parent, 100. The y is the bottom edge 0 plus half the button's
  // height, 10, plus the offset 10, which is 20; if the anchor were left out it would be 10.
  EXPECT_EQ(button->getPosition(), Vec2(100, 20));
}

TEST(LayoutUtilTest, PureFormulasMatchTheDescription) {
  // A Box is position, anchor and size, in that order.
  LayoutUtil::Box sibling{{100, 50}, {0.5f, 0.5f}, {60, 30}};
  Vec2 top = LayoutUtil::siblingPoint(sibling, Vec2(0.5f, 1));
  // Relative to the anchor the point is 0 x 60 across and 0.5 x 30 up, so (100, 50) becomes (100,
  // 65).
  EXPECT_EQ(top, Vec2(100, 65));
  EXPECT_EQ(LayoutUtil::parentPoint(Size(200, 100), Vec2(1, 0.5f)), Vec2(200, 50));
  LayoutUtil::Box node{{0, 0}, {0, 0}, {40, 20}};
  // The node's bottom middle goes on the point: 100 - 20 + 1 = 81 and 65 + 2 = 67.
  EXPECT_EQ(LayoutUtil::placeAt(node, Vec2(0.5f, 0), top, Vec2(1, 2)), Vec2(81, 67));
}

// Covers a node without a parent, a null sibling and a null node; each call must return without
// moving anything.
TEST(LayoutUtilTest, MissingNodeOrParentChangesNothing) {
  Node* orphan = Node::create();
  orphan->setPosition(7, 8);
  LayoutUtil::layoutParentCenter(orphan);
  LayoutUtil::layoutTop(orphan, nullptr);
  LayoutUtil::layoutTop(nullptr, orphan);
  EXPECT_EQ(orphan->getPosition(), Vec2(7, 8));
}

}  // namespace
