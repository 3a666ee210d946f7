#include "platform/engine/TestKit.h"

#include <cstdio>
#include <memory>

#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"

namespace zge {

namespace {
ManualClock* g_clock = nullptr;
}

ManualClock& VirtualTime::install() {
  if (!g_clock) {
    auto c = std::make_unique<ManualClock>();
    g_clock = c.get();
    Clock::setSource(std::move(c));
  }
  return *g_clock;
}

bool VirtualTime::installed() { return g_clock != nullptr; }

void VirtualTime::stepFrame() {
  Director* d = Director::getInstance();
  double dt = d->getAnimationInterval();
  if (g_clock) g_clock->advance(dt);
  d->mainLoop(dt);
}

void VirtualTime::stepFrames(int n) {
  for (int i = 0; i < n; ++i) stepFrame();
}

void VirtualTime::advance(double seconds) {
  double dt = Director::getInstance()->getAnimationInterval();
  int frames = static_cast<int>(seconds / dt + 0.999999);
  stepFrames(frames);
}

bool VirtualTime::runUntil(const std::function<bool()>& done, double maxSeconds) {
  double dt = Director::getInstance()->getAnimationInterval();
  for (double t = 0; t <= maxSeconds; t += dt) {
    if (done()) return true;
    stepFrame();
  }
  return done();
}

namespace {
void dumpNode(const Node* n, int depth, std::string& out) {
  char line[512];
  std::string desc = n->describe();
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
