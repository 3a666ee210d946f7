/*
 * Runs the life of one reward pop-up over a shared count of live ones. DlgWith builds everything
 * in initWithPoints, which raises the count as its last step, so a failed build never shows up in
 * isShowed. While the phase is Shown, addTask stacks text lines under the title. taskHide then
 * moves to Hiding and arms a single timer, and removeSelf ends in Gone, lowering the count and
 * dropping the children. The title and the sparkles are placed from m_centre and m_halfHeight, so
 * the picture has to be set up before them.
 */
#include "rewards/TaskDialog.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "core/DialogRegistry.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "zv_dialog/TipBubbleLayer.h"

namespace {

// Counted pop-ups not yet gone. Each one adds one in initWithPoints and takes it back once, in
// removeSelf or in the destructor, whichever comes first.
int g_live = 0;

// The constructor of this static object enters the dialog in the registry during static
// initialisation, so it can be opened by name. The points travel in args.kind.
struct Registration {
  Registration() {
    DialogRegistry::set(
        "TaskDialog", [](const DialogArgs& args) -> zge::Node* { return TaskDialog::DlgWith(args.kind); },
        [] { return TaskDialog::isShowed(); });
  }
} g_registration;

const char kFont[] = "HelveticaNeue-Bold";
// The sparkle timer repeats, so removeSelf needs this key to stop it.
const char kSparkleKey[] = "taskdialog.sparkle";
const char kHideKey[] = "taskdialog.hide";
constexpr float kPi = 3.14159265f;

zge::Sprite* frame(const char* name) { return zge::Sprite::createWithSpriteFrameName(name); }

// Three rays turning one way, each breathing between two scales and opacities.
zge::Node* rays(const zge::Vec2& at, const float angles[3], bool startSmall, float degreesPerSecond) {
  zge::Node* node = zge::Node::create();
  if (!node) return nullptr;
  node->setPosition(at);
  for (int i = 0; i < 3; ++i) {
    zge::Sprite* ray = frame("task_bj.png");
    if (!ray) continue;
    ray->setRotation(angles[i]);
    // The starting state equals the low or high end of the breath, and the first half of the loop
    // leads away from it. Starting at the other end would leave the first three seconds with
    // almost nothing to show.
    ray->setScale(startSmall ? 0.8f : 1.0f);
    ray->setOpacity(startSmall ? 155 : 255);
    zge::FiniteTimeAction* grow = zge::Spawn::create(zge::FadeTo::create(3, 254), zge::ScaleTo::create(3, 1.0f));
    zge::FiniteTimeAction* shrink = zge::Spawn::create(zge::FadeTo::create(3, 155), zge::ScaleTo::create(3, 0.8f));
    ray->runAction(zge::RepeatForever::create(
        startSmall ? zge::Sequence::create(grow, shrink) : zge::Sequence::create(shrink, grow)));
    node->addChild(ray);
  }
  // The one-second turn is repeated endlessly, so 60 degrees per second makes a full circle in six
  // seconds, as long as one breath of three seconds each way. A negative value turns the other
  // way.
  node->runAction(zge::RepeatForever::create(zge::RotateBy::create(1.0f, degreesPerSecond)));
  return node;
}

}  // namespace

// A pop-up that is hiding still counts as shown until removeSelf runs.
bool TaskDialog::isShowed() { return g_live > 0; }

// Covers a pop-up destroyed before its hide timer fired, for example together with its parent.
// After removeSelf the phase is Gone and the count is already lowered; after a failed init it was
// never raised.
TaskDialog::~TaskDialog() {
  if (m_counted && m_phase != Phase::Gone) --g_live;
}

// The bounds are inclusive: 10 gets the first text and 11 the second. The step from 100 to 101 is
// also where bigReward changes the picture and the number of icons. Zero and negative amounts get
// the first text.
const char* TaskDialog::bubbleText(int points) {
  if (points <= 10) return "小小意思，请笑纳！";
  if (points <= 50) return "哎呀呀~奖励才这么点，\n我要继续努力才行！";
  if (points <= 100) return "哈哈！还真是高级别\n高奖励~赢的爽！";
  if (points <= 200) return "哇，大胜了一盘！\n超多奖励~爽！";
  if (points <= 400) return "噢耶~赢这么多，\n我都不好意思了！";
  return "发财啦！发财啦！\n马上可以兑奖啦！";
}

// The result is autoreleased, so the caller must add it to a parent to keep it. A failed init is
// deleted directly, because it has not been handed to the pool yet.
TaskDialog* TaskDialog::DlgWith(int points) {
  auto* dialog = new (std::nothrow) TaskDialog();
  if (dialog && dialog->initWithPoints(points)) {
    dialog->autorelease();
    return dialog;
  }
  delete dialog;
  return nullptr;
}

bool TaskDialog::initWithPoints(int points) {
  if (!zge::Layer::init()) return false;
  m_points = points;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_centre = zge::Vec2(win.width * 0.5f, win.height * 0.7f);

  // 1. The dark layer with the strip hanging from its lower edge.
  zge::Sprite* strip = frame("task_img_bottom.png");
  // Without the strip the height is 0 and the shade alone takes the full window height.
  const float stripH = strip ? strip->getContentSize().height : 0;
  if (zge::LayerColor* shade = zge::LayerColor::create(zge::Color4B(0, 0, 0, 178), win.width, win.height - stripH)) {
    shade->setPosition(0, stripH + 60);
    addChild(shade, 0);
  }
  if (strip) {
    strip->setAnchorPoint(zge::Vec2(0.5f, 1));
    const float w = strip->getContentSize().width;
    // Rounded up to a whole factor so the strip never falls short of the window: a strip 300 wide
    // in a window 1000 wide is stretched 4 times, to 1200.
    if (w > 0) strip->setScaleX(std::ceil(win.width / w));
    strip->setPosition(win.width / 2, stripH + 60);
    addChild(strip, 0);
  }

  // 2. The reward picture drops in.
  const bool big = bigReward(points);
  m_picture = frame(big ? "rec_xiaodian.png" : "task_smile.png");
  if (!m_picture) return false;
  const zge::Vec2 target = big ? zge::Vec2(m_centre.x - 30, m_centre.y) : m_centre;
  const float finalScale = big ? 2.0f : 1.0f;
  if (big) {
    m_picture->setColor(zge::Color3B(200, 200, 200));
    if (zge::Sprite* second = frame("rec_xiaodian.png")) {
      second->setColor(zge::Color3B(200, 200, 200));
      second->setPosition(65, 40);
      m_picture->addChild(second);
    }
    // Left uncoloured and added last, so it lies bright over the two greyed ones. Both extra
    // pictures are children of m_picture and grow with it.
    if (zge::Sprite* third = frame("rec_xiaodian.png")) {
      third->setPosition(45, 30);
      m_picture->addChild(third);
    }
  }
  m_picture->setScale(big ? 1.0f : 0.5f);
  // Measured at the final scale, not the current one, because the title and the sparkles are
  // placed around the settled picture. A frame 100 high gives 100 for a big reward and 50
  // otherwise.
  m_halfHeight = m_picture->getContentSize().height * finalScale / 2;
  m_picture->setPosition(target.x, win.height + m_halfHeight);
  m_picture->runAction(zge::Spawn::create(zge::EaseElasticOut::create(zge::MoveTo::create(0.3f, target), 0.9f),
                                          zge::ScaleTo::create(0.3f, finalScale)));
  addChild(m_picture, 3);

  // 3. The title.
  m_title = frame("gongxinin.png");
  if (!m_title) return false;
  // Anchored at its top edge, so it hangs from the picture's lower edge. lineY relies on this when
  // it subtracts the whole title height.
  m_title->setAnchorPoint(zge::Vec2(0.5f, 1));
  m_title->setPosition(m_centre.x, m_centre.y - m_halfHeight);
  m_title->setScale(0.4f);
  m_title->runAction(zge::ScaleTo::create(0.3f, 1.0f));
  addChild(m_title, 5, kTitleTag);

  // 4. Light rays and the glow behind the picture.
  const float first[3] = {30, 90, 150}, second[3] = {0, 60, 120};
  // The two sets are offset by 30 degrees, turn against each other and breathe in opposite phase,
  // so one is bright while the other is dim.
  if (zge::Node* a = rays(m_centre, first, true, 60)) addChild(a, 1);
  if (zge::Node* b = rays(m_centre, second, false, -60)) addChild(b, 1);
  if (zge::ParticleSystemQuad* back = zge::ParticleSystemQuad::create("taskshengjiback.plist")) {
    back->setPosition(m_centre);
    addChild(back, 2);
  }

  // 5. Sparkles, 6. flying coupons, 7. the bubble.
  schedule([this](float dt) { sparkle(dt); }, kSparkleSeconds, kSparkleKey);
  for (int i = 0; i < flyingIcons(points); ++i) addFlyingIcon(i);
  const std::string text = bubbleText(points);
  scheduleOnce(
      [this, text](float) {
        const zge::Size w = zge::Director::getInstance()->getWinSize();
        if (TipBubbleLayer* bubble = TipBubbleLayer::create(text, true, -60, false)) {
          bubble->setPosition(w.width * 0.5f - 120, 70);
          addChild(bubble, 301);
        }
      },
      1.0f, "taskdialog.bubble");

  setTouchMode(zge::TouchMode::OneByOne);
  setTouchPriority(kTouchPriority);
  setTouchEnabled(true);
  // Kept after the last early return, so that only a finished pop-up is counted.
  ++g_live;
  m_counted = true;
  return true;
}

// Picks a random direction and a separate random reach for each axis, 10 to 39 beyond the
// picture's half height. With a half height of 50, each reach lies between 60 and 89.
void TaskDialog::sparkle(float) {
  zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("taskshanguang.plist");
  if (!p) return;
  const float angle = static_cast<float>(std::rand() % 360) * kPi / 180.0f;
  const float dx = m_halfHeight + static_cast<float>(std::rand() % 30) + 10;
  const float dy = m_halfHeight + static_cast<float>(std::rand() % 30) + 10;
  // Ten of these are made each second, so they have to remove themselves or they would pile up as
  // children.
  p->setAutoRemoveOnFinish(true);
  p->setPosition(m_centre.x + dx * std::sin(angle), m_centre.y + dy * std::cos(angle));
  addChild(p, 4);
}

// The index is not used; the icons differ only in their random wait. Each one stays hidden through
// the wait, flies for half a second, then plays the sound and a small burst and hides again. It
// remains a child until removeSelf clears them.
void TaskDialog::addFlyingIcon(int) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  zge::Sprite* icon = frame("taa_img_dh_xd0.png");
  if (!icon) return;
  icon->setPosition(win.width / 2, win.height * 0.7f);
  icon->setVisible(false);
  zge::Animation* turn = zge::Animation::create();
  for (int f = 0; f < 6; ++f) turn->addSpriteFrameWithName("taa_img_dh_xd" + std::to_string(f) + ".png");
  turn->setDelayPerUnit(0.1f);
  if (!turn->getFrames().empty()) icon->runAction(zge::RepeatForever::create(zge::Animate::create(turn)));
  zge::BezierConfig path;
  path.controlPoint_1 = zge::Vec2(win.width / 2 + 700, win.height * 0.7f - 200);
  path.controlPoint_2 = zge::Vec2(win.width / 2 - 200, 100);
  path.endPosition = zge::Vec2(win.width / 2 + 20, 30);
  // Gives 1.0 to 1.5 seconds in steps of a tenth, so several icons can share a start.
  const float wait = static_cast<float>(std::rand() % 6 + 10) / 10.0f;
  icon->runAction(zge::Sequence::create(
      zge::DelayTime::create(wait), zge::Show::create(), zge::BezierTo::create(0.5f, path),
      zge::CallFunc::create([this] {
        ZV_Music::playEffect("effect_liquan_fadein.mp3", false);
        const zge::Size w = zge::Director::getInstance()->getWinSize();
        if (zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("kaxiaoshi.plist")) {
          p->setScale(0.2f);
          p->setAutoRemoveOnFinish(true);
          p->setPosition(w.width / 2 - 20, 30);
          addChild(p, 301);
        }
      }),
      zge::Hide::create()));
  addChild(icon, 300);
}

float TaskDialog::lineY(int count) const {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const float titleY = m_title->getPosition().y;
  const float titleH = m_title->getContentSize().height;
  return titleY - titleH - (static_cast<float>(count) - 0.5f) * m_capHeight -
         win.height * 0.015f * static_cast<float>(count);
}

// The index starts at 0, unlike the count in lineY, and an index out of range gives null.
zge::Node* TaskDialog::line(int i) const {
  return i >= 0 && i < static_cast<int>(m_lineNodes.size()) ? m_lineNodes[static_cast<size_t>(i)] : nullptr;
}

void TaskDialog::addTask(const std::string& text) {
  if (m_phase != Phase::Shown) return;
  ++m_lines;
  zge::Node* node = zge::Node::create();
  zge::LabelTTF* label = zge::LabelTTF::create(text, kFont, 24);
  zge::Sprite* left = frame("task_textback0.png");
  zge::Sprite* middle = frame("task_textback1.png");
  zge::Sprite* right = frame("task_textback0.png");
  if (!node || !label || !left || !middle || !right) return;
  label->setColor(zge::Color3B(255, 255, 255));
  const float labelW = label->getContentSize().width;
  const float middleW = middle->getContentSize().width > 0 ? middle->getContentSize().width : 1;
  const float capW = left->getContentSize().width;
  // Must be set before lineY is called below, which reads it.
  m_capHeight = left->getContentSize().height;
  // The middle piece is stretched slightly wider than the label, and the caps are set a little
  // inside its ends so no seam shows. For a label of 200 and a middle of 20 the scale is 10.3, a
  // width of 206, while the caps' inner edges lie at 101.5 from the centre instead of 103.
  middle->setScaleX(labelW / middleW + 0.3f);
  right->setFlipX(true);
  const float capX = middleW * 0.5f * (labelW / middleW + 0.15f) + capW * 0.5f;
  left->setPosition(-capX, 0);
  right->setPosition(capX, 0);
  node->addChild(middle, 0);
  node->addChild(left, 0);
  node->addChild(right, 0);
  node->addChild(label, 1);
  const float titleY = m_title->getPosition().y;
  node->setPosition(m_centre.x, titleY);
  node->runAction(zge::EaseElasticOut::create(zge::MoveTo::create(0.2f, zge::Vec2(m_centre.x, lineY(m_lines))), 0.9f));
  addChild(node, 6);
  // The list holds plain pointers; the nodes belong to the child list, so both are cleared
  // together in removeSelf.
  m_lineNodes.push_back(node);
}

// The pop-up stays up for kHideSeconds after this call, but addTask already ignores new lines.
void TaskDialog::taskHide() {
  // One removal, however often the hide is asked.
  if (m_phase != Phase::Shown) return;
  m_phase = Phase::Hiding;
  scheduleOnce([this](float) { removeSelf(); }, kHideSeconds, kHideKey);
}

void TaskDialog::removeSelf() {
  if (m_phase == Phase::Gone) return;
  m_phase = Phase::Gone;
  unschedule(kSparkleKey);
  // Done after the phase is set to Gone, which keeps the destructor from lowering the count again.
  --g_live;
  removeAllChildrenWithCleanup(true);
  m_picture = nullptr;
  m_title = nullptr;
  m_lineNodes.clear();
  // Its touch handler goes with it, so the table takes touches again.
  setTouchEnabled(false);
  // Removal from the parent may drop the last reference while this method still runs from its own
  // timer. The extra reference lasts until the autorelease pool is drained.
  retain();
  autorelease();
  removeFromParentAndCleanup(true);
}
