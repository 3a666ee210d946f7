/*
 * Works out where a node must go so that a chosen point of it meets a chosen point of its parent
 * or of a sibling. Each named helper passes a Form to the Form overload of layout, which looks up
 * the fractions and picks the target. The general overload then computes the target point, solves
 * for the node's position and sets it. The arithmetic lives in pure functions that touch no node.
 */
#include "zv_dialog/LayoutUtil.h"

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"

using zge::Node;
using zge::Size;
using zge::Vec2;

namespace {
// Indexed by Form, so the rows must keep the order of the enum. Each row holds the parent flag,
// the node's fraction and the target's. Parent rows use the same fraction twice, which keeps the
// node inside the edge; BottomRight puts the node's bottom left corner on the sibling's bottom
// right one, so the node stands beside it.
const LayoutUtil::FormSpec kForms[LayoutUtil::FormCount] = {
    {true, {1, 0}, {1, 0}},         // ParentBottomRight
    {true, {0, 0}, {0, 0}},         // ParentBottomLeft
    {true, {1, 1}, {1, 1}},         // ParentTopRight
    {true, {0, 1}, {0, 1}},         // ParentTopLeft
    {true, {0.5f, 0.5f}, {0.5f, 0.5f}},  // ParentCenter
    {true, {0.5f, 0}, {0.5f, 0}},   // ParentBottom
    {true, {0.5f, 1}, {0.5f, 1}},   // ParentTop
    {true, {1, 0.5f}, {1, 0.5f}},   // ParentRight
    {true, {0, 0.5f}, {0, 0.5f}},   // ParentLeft
    {false, {0, 0}, {1, 0}},        // BottomRight
    {false, {1, 0}, {0, 0}},        // BottomLeft
    {false, {0, 1}, {1, 1}},        // TopRight
    {false, {1, 1}, {0, 1}},        // TopLeft
    {false, {0.5f, 0.5f}, {0.5f, 0.5f}},  // Center
    {false, {0.5f, 1}, {0.5f, 0}},  // Bottom
    {false, {0.5f, 0}, {0.5f, 1}},  // Top
    {false, {0, 0.5f}, {1, 0.5f}},  // Right
    {false, {1, 0.5f}, {0, 0.5f}},  // Left
};
}  // namespace

LayoutUtil::FormSpec LayoutUtil::formSpec(Form form) {
  // A value outside the table falls back to centring in the parent.
  if (form < 0 || form >= FormCount) return kForms[ParentCenter];
  return kForms[form];
}

// The parent's own position plays no part, since children are placed in its content space: (1,
// 0.5) of a 200 by 100 parent is (200, 50).
Vec2 LayoutUtil::parentPoint(const Size& parentContent, const Vec2& f) {
  return Vec2(f.x * parentContent.width, f.y * parentContent.height);
}

// A node's position is where its anchor lies, so the fraction is measured from the anchor. A 40 by
// 20 sibling at (100, 50) with anchor (0.5, 0.5) has its (1, 0) corner at (120, 40).
Vec2 LayoutUtil::siblingPoint(const Box& s, const Vec2& f) {
  return Vec2(s.position.x + (f.x - s.anchor.x) * s.size.width, s.position.y + (f.y - s.anchor.y) * s.size.height);
}

// The inverse of siblingPoint, plus the offset. To put the (0, 0) corner of a 30 by 10 node with a
// centred anchor on (120, 40), the node goes to (135, 45).
Vec2 LayoutUtil::placeAt(const Box& n, const Vec2& f, const Vec2& target, const Vec2& offset) {
  return Vec2(target.x - (f.x - n.anchor.x) * n.size.width + offset.x,
              target.y - (f.y - n.anchor.y) * n.size.height + offset.y);
}

LayoutUtil::Box LayoutUtil::boxOf(const Node* node) {
  Box b;
  b.position = node->getPosition();
  // The anchor as set, even on a node that ignores it for positioning: image buttons are such
  // layers and centre their pictures on their position, and the screens are laid out so.
  b.anchor = node->getAnchorPoint();
  b.size = node->getBoundingBox().size;
  return b;
}

void LayoutUtil::layout(Node* node, float nfx, float nfy, Node* target, float tfx, float tfy, bool targetIsParent,
                        const Vec2& offset) {
  if (!node || !target) {
    zge::log("layout without a node or a target");
    return;
  }
  // A sibling's point is in the space of the sibling's parent and is used unconverted, so node and
  // sibling need to share a parent.
  Vec2 point = targetIsParent ? parentPoint(target->getContentSize(), Vec2(tfx, tfy))
                              : siblingPoint(boxOf(target), Vec2(tfx, tfy));
  node->setPosition(placeAt(boxOf(node), Vec2(nfx, nfy), point, offset));
}

void LayoutUtil::layout(Node* node, Form form, Node* sibling, const Vec2& offset) {
  FormSpec s = formSpec(form);
  // Parent forms ignore the sibling argument. A null node gives a null target here, and the other
  // overload logs it and returns.
  Node* target = s.parent ? (node ? node->getParent() : nullptr) : sibling;
  layout(node, s.nodeFraction.x, s.nodeFraction.y, target, s.targetFraction.x, s.targetFraction.y, s.parent, offset);
}

// The parent helpers pass no sibling because their forms take the target from the node itself.
void LayoutUtil::layoutParentBottomRight(Node* n, const Vec2& o) { layout(n, ParentBottomRight, nullptr, o); }
void LayoutUtil::layoutParentBottomLeft(Node* n, const Vec2& o) { layout(n, ParentBottomLeft, nullptr, o); }
void LayoutUtil::layoutParentTopRight(Node* n, const Vec2& o) { layout(n, ParentTopRight, nullptr, o); }
void LayoutUtil::layoutParentTopLeft(Node* n, const Vec2& o) { layout(n, ParentTopLeft, nullptr, o); }
void LayoutUtil::layoutParentCenter(Node* n, const Vec2& o) { layout(n, ParentCenter, nullptr, o); }
void LayoutUtil::layoutParentBottom(Node* n, const Vec2& o) { layout(n, ParentBottom, nullptr, o); }
void LayoutUtil::layoutParentTop(Node* n, const Vec2& o) { layout(n, ParentTop, nullptr, o); }
void LayoutUtil::layoutParentRight(Node* n, const Vec2& o) { layout(n, ParentRight, nullptr, o); }
void LayoutUtil::layoutParentLeft(Node* n, const Vec2& o) { layout(n, ParentLeft, nullptr, o); }

// In the sibling helpers the first node is the one moved; the second is only read.
void LayoutUtil::layoutBottomRight(Node* n, Node* s, const Vec2& o) { layout(n, BottomRight, s, o); }
void LayoutUtil::layoutBottomLeft(Node* n, Node* s, const Vec2& o) { layout(n, BottomLeft, s, o); }
void LayoutUtil::layoutTopRight(Node* n, Node* s, const Vec2& o) { layout(n, TopRight, s, o); }
void LayoutUtil::layoutTopLeft(Node* n, Node* s, const Vec2& o) { layout(n, TopLeft, s, o); }
void LayoutUtil::layoutCenter(Node* n, Node* s, const Vec2& o) { layout(n, Center, s, o); }
void LayoutUtil::layoutBottom(Node* n, Node* s, const Vec2& o) { layout(n, Bottom, s, o); }
void LayoutUtil::layoutTop(Node* n, Node* s, const Vec2& o) { layout(n, Top, s, o); }
void LayoutUtil::layoutRight(Node* n, Node* s, const Vec2& o) { layout(n, Right, s, o); }
void LayoutUtil::layoutLeft(Node* n, Node* s, const Vec2& o) { layout(n, Left, s, o); }
