// Placing a node against its parent or a sibling by anchor fractions.
#pragma once
#include "platform/engine/Geometry.h"

namespace zge {
class Node;
}

class LayoutUtil {
 public:
  // What the placement reads of a node: its position, its anchor point and its bounding box
  // size (scale included).
  struct Box {
    zge::Vec2 position;
    zge::Vec2 anchor;
    zge::Size size;
  };

  enum Form {
    ParentBottomRight,
    ParentBottomLeft,
    ParentTopRight,
    ParentTopLeft,
    ParentCenter,
    ParentBottom,
    ParentTop,
    ParentRight,
    ParentLeft,
    BottomRight,
    BottomLeft,
    TopRight,
    TopLeft,
    Center,
    Bottom,
    Top,
    Right,
    Left,
    FormCount
  };
  struct FormSpec {
    bool parent;
    zge::Vec2 nodeFraction;
    zge::Vec2 targetFraction;
  };
  static FormSpec formSpec(Form form);

  // Pure placement: the target point for a parent (of the given content size, in its own space)
  // or a sibling, then the node position that puts the node's point on it.
  static zge::Vec2 parentPoint(const zge::Size& parentContent, const zge::Vec2& fraction);
  static zge::Vec2 siblingPoint(const Box& sibling, const zge::Vec2& fraction);
  static zge::Vec2 placeAt(const Box& node, const zge::Vec2& nodeFraction, const zge::Vec2& targetPoint,
                           const zge::Vec2& offset);

  // The node's box as placement reads it.
  static Box boxOf(const zge::Node* node);

  // Moves node so its point at (nodeFx, nodeFy) lies on the target's point at (targetFx,
  // targetFy), plus the offset. A missing node, target, or parent changes nothing.
  static void layout(zge::Node* node, float nodeFx, float nodeFy, zge::Node* target, float targetFx, float targetFy,
                     bool targetIsParent, const zge::Vec2& offset = zge::Vec2());
  static void layout(zge::Node* node, Form form, zge::Node* sibling, const zge::Vec2& offset = zge::Vec2());

  static void layoutParentBottomRight(zge::Node* node, const zge::Vec2& offset = zge::Vec2());
  static void layoutParentBottomLeft(zge::Node* node, const zge::Vec2& offset = zge::Vec2());
  static void layoutParentTopRight(zge::Node* node, const zge::Vec2& offset = zge::Vec2());
  static void layoutParentTopLeft(zge::Node* node, const zge::Vec2& offset = zge::Vec2());
  static void layoutParentCenter(zge::Node* node, const zge::Vec2& offset = zge::Vec2());
  static void layoutParentBottom(zge::Node* node, const zge::Vec2& offset = zge::Vec2());
  static void layoutParentTop(zge::Node* node, const zge::Vec2& offset = zge::Vec2());
  static void layoutParentRight(zge::Node* node, const zge::Vec2& offset = zge::Vec2());
  static void layoutParentLeft(zge::Node* node, const zge::Vec2& offset = zge::Vec2());

  static void layoutBottomRight(zge::Node* node, zge::Node* sibling, const zge::Vec2& offset = zge::Vec2());
  static void layoutBottomLeft(zge::Node* node, zge::Node* sibling, const zge::Vec2& offset = zge::Vec2());
  static void layoutTopRight(zge::Node* node, zge::Node* sibling, const zge::Vec2& offset = zge::Vec2());
  static void layoutTopLeft(zge::Node* node, zge::Node* sibling, const zge::Vec2& offset = zge::Vec2());
  static void layoutCenter(zge::Node* node, zge::Node* sibling, const zge::Vec2& offset = zge::Vec2());
  static void layoutBottom(zge::Node* node, zge::Node* sibling, const zge::Vec2& offset = zge::Vec2());
  static void layoutTop(zge::Node* node, zge::Node* sibling, const zge::Vec2& offset = zge::Vec2());
  static void layoutRight(zge::Node* node, zge::Node* sibling, const zge::Vec2& offset = zge::Vec2());
  static void layoutLeft(zge::Node* node, zge::Node* sibling, const zge::Vec2& offset = zge::Vec2());
};
