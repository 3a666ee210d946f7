/*
 * Steps the director frame by frame, looks nodes up in the scene tree and feeds touches and keys
 * to the director as input. The stepping functions share one clock pointer set by install(), and
 * all of them come down to stepFrame(). Most finders pass a predicate to findNode(), which runs
 * one depth-first search from the given root or the running scene. Taps and drags are put together
 * from the same three touch calls, so they reach the director along the path of single touches.
 */
#include "platform/engine/TestKit.h"

#include <cstdio>
#include <memory>

#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Transition.h"

namespace zge {

namespace {
// Not owned here: install() hands the clock to Clock and keeps only this pointer, so it is good
// only while that source stays set.
ManualClock* g_clock = nullptr;
}

ManualClock& VirtualTime::install() {
  if (!g_clock) {
    auto c = std::make_unique<ManualClock>();
    // Taken before the move below, which leaves c empty.
    g_clock = c.get();
    Clock::setSource(std::move(c));
  }
  return *g_clock;
}

bool VirtualTime::installed() { return g_clock != nullptr; }

void VirtualTime::stepFrame() {
  Director* d = Director::getInstance();
  double dt = d->getAnimationInterval();
  // The clock moves before the loop runs, so code in this frame that reads it sees the new time.
  // Without an installed clock the director is still stepped by dt.
  if (g_clock) g_clock->advance(dt);
  d->mainLoop(dt);
}

void VirtualTime::stepFrames(int n) {
  for (int i = 0; i < n; ++i) stepFrame();
}

void VirtualTime::advance(double seconds) {
  double dt = Director::getInstance()->getAnimationInterval();
  // Rounds up to whole frames. At 0.25 s a frame, 0.6 s gives 2.4 + 0.999999, so 3 frames, while
  // 0.5 s gives 2.999999 and stays at 2.
  int frames = static_cast<int>(seconds / dt + 0.999999);
  stepFrames(frames);
}

bool VirtualTime::runUntil(const std::function<bool()>& done, double maxSeconds) {
  double dt = Director::getInstance()->getAnimationInterval();
  // The predicate is tested before each frame, so one that already holds costs no step. With
  // maxSeconds 1 and dt 0.25, t runs 0 to 1 and up to five frames are stepped.
  for (double t = 0; t <= maxSeconds; t += dt) {
    if (done()) return true;
    stepFrame();
  }
  // The last frame of the loop has not been tested yet.
  return done();
}

namespace {
void dumpNode(const Node* n, int depth, std::string& out) {
  char line[512];
  std::string desc = n->describe();
  // The "%*s" with an empty string prints depth * 2 spaces, which makes the indent.
  std::snprintf(line, sizeof line, "%*s%s tag=%d%s%s%s pos=(%.0f,%.0f)%s\n", depth * 2, "", n->kind(), n->getTag(),
                n->getName().empty() ? "" : " name=", n->getName().c_str(),
                desc.empty() ? "" : (" \"" + desc + "\"").c_str(), n->getPositionX(), n->getPositionY(),
                n->isVisible() ? "" : " hidden");
  out += line;
  for (const Node* c : n->getChildren()) dumpNode(c, depth + 1, out);
}

Node* searchNode(Node* n, const std::function<bool(Node*)>& match) {
  if (!n) return nullptr;
  if (match(n)) return n;
  // Searched before the transition's own children, so a match in the incoming scene wins.
  if (auto* tr = dynamic_cast<TransitionScene*>(n))  // the incoming scene during a transition
    if (Node* f = searchNode(tr->getInScene(), match)) return f;
  for (Node* c : n->getChildren())
    if (Node* f = searchNode(c, match)) return f;
  return nullptr;
}
}  // namespace

std::string dumpScene(const Node* root) {
  if (!root) root = Director::getInstance()->getRunningScene();
  std::string out;
  if (root) dumpNode(root, 0, out);
  return out;
}

Node* findNode(const std::function<bool(Node*)>& match, Node* root) {
  if (!root) root = Director::getInstance()->getRunningScene();
  return searchNode(root, match);
}

Node* findByTagPath(const std::vector<int>& tags, Node* root) {
  Node* n = root ? root : Director::getInstance()->getRunningScene();
  // Each tag picks a direct child of the node reached so far: {3, 7} is child 7 of child 3. An
  // empty list gives the starting node.
  for (int tag : tags) {
    if (!n) return nullptr;
    n = n->getChildByTag(tag);
  }
  return n;
}

Node* findByName(const std::string& name, Node* root) {
  return findNode([&](Node* n) { return n->getName() == name; }, root);
}

}  // namespace zge

#include "platform/engine/EditBox.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"

namespace zge {

Node* findByFrame(const std::string& frameName, Node* root) {
  return findNode(
      [&](Node* n) {
        if (auto* s = dynamic_cast<Sprite*>(n)) return s->getFrameName() == frameName;
        if (auto* s9 = dynamic_cast<Scale9Sprite*>(n)) return s9->getFrameName() == frameName;
        // Compared by describe(), the same text that dumpScene() prints in quotes.
        if (auto* p = dynamic_cast<ProgressTimer*>(n)) return p->describe() == frameName;
        return false;
      },
      root);
}

Node* findByText(const std::string& text, Node* root) {
  return findNode(
      [&](Node* n) {
        if (auto* l = dynamic_cast<LabelTTF*>(n)) return l->getString() == text;
        if (auto* a = dynamic_cast<LabelAtlas*>(n)) return a->getString() == text;
        return false;
      },
      root);
}

Vec2 worldCenter(const Node* node) {
  Size s = node->getContentSize();
  return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

void touchDown(const Vec2& p, int id) { Director::getInstance()->handleTouch(TouchPhase::Began, id, p); }
void touchMove(const Vec2& p, int id) { Director::getInstance()->handleTouch(TouchPhase::Moved, id, p); }
void touchUp(const Vec2& p, int id) { Director::getInstance()->handleTouch(TouchPhase::Ended, id, p); }

void tapAt(const Vec2& p) {
  touchDown(p);
  touchUp(p);
}

bool tapNode(const Node* node) {
  if (!node) return false;
  tapAt(worldCenter(node));
  return true;
}

void dragFrom(const Vec2& start, const Vec2& delta, int steps) {
  // Keeps the division below away from zero and makes at least one move.
  if (steps < 1) steps = 1;
  touchDown(start);
  // With 4 steps and a delta of (40, 0) the moves land 10, 20, 30 and 40 from the start, so the
  // last one is already where the touch ends.
  for (int i = 1; i <= steps; ++i) touchMove(start + delta * (static_cast<float>(i) / static_cast<float>(steps)));
  touchUp(start + delta);
}

bool dragNode(const Node* node, const Vec2& delta, int steps) {
  if (!node) return false;
  dragFrom(worldCenter(node), delta, steps);
  return true;
}

void pressBack() { Director::getInstance()->handleKey(KeypadMSG::Back); }
void pressMenu() { Director::getInstance()->handleKey(KeypadMSG::Menu); }

bool typeInto(EditBox* box, const std::string& text) {
  if (!box) return false;
  box->beginEditing();
  box->typeText(text);
  box->pressReturn();
  box->endEditing();
  return true;
}

}  // namespace zge
