/*
 * Builds a tappable icon that swaps to an open picture and unfolds a bubble with up to two text
 * lines. Taps, close() and the owner's calls meet in setOpenState, which records the wanted state
 * and starts a short squeeze; flip runs when the squeeze ends and brings icons and bubble to that
 * state. m_wanted is thus ahead of m_open during a turn. The text setters need the labels that
 * initWithKind makes, so they may be called only on an item that create returned.
 */
#include "table/FrameTaskItem.h"

#include <new>

#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"

namespace {
const char kFont[] = "HelveticaNeue-Bold";
constexpr float kFontSize = 15;
const zge::Color3B kLineColour(150, 50, 0);
constexpr float kLineX = 40;
constexpr float kLineGap = 10;
// Marks the pending turn on the layer, so that setOpenState can cancel it without touching the
// layer's other actions.
constexpr int kTurnTag = 0x7A;

zge::Sprite* frame(const char* name) { return zge::Sprite::createWithSpriteFrameName(name); }

zge::LabelTTF* line() {
  zge::LabelTTF* l = zge::LabelTTF::create("", kFont, kFontSize);
  if (!l) return nullptr;
  // The left middle anchor makes text of any length start at kLineX and stay centred on its
  // height.
  l->setAnchorPoint(zge::Vec2(0, 0.5f));
  l->setColor(kLineColour);
  return l;
}
}  // namespace

FrameTaskItem* FrameTaskItem::create(int kind) {
  auto* item = new (std::nothrow) FrameTaskItem();
  if (item && item->initWithKind(kind)) {
    item->autorelease();
    return item;
  }
  // Also reached when the allocation gave null, which delete accepts.
  delete item;
  return nullptr;
}

bool FrameTaskItem::initWithKind(int kind) {
  if (!zge::Layer::init()) return false;
  // Any value other than kActivity becomes kTask, so a kind of 5 builds the task item.
  m_kind = kind == kActivity ? kActivity : kTask;
  const bool task = m_kind == kTask;
  m_baseScale = task ? 1.0f : 0.8f;
  m_closedIcon = frame(task ? "ft_box2.png" : "taa_btn_pzhd0.png");
  m_openIcon = frame(task ? "ft_box2_open.png" : "taa_btn_pzhd1.png");
  m_caption = frame(task ? "taa_font_rw.png" : "taa_font_hd.png");
  if (!m_closedIcon || !m_openIcon || !m_caption) return false;
  const zge::Size iconSize = m_closedIcon->getContentSize();
  // This is the closed icon's unscaled size. The press tests use kPressSide and kReleaseSide
  // instead of it.
  setContentSize(iconSize);
  for (zge::Sprite* icon : {m_closedIcon, m_openIcon}) {
    icon->setScale(m_baseScale);
    icon->setAnchorPoint(zge::Vec2(0.5f, 0));
    icon->setPosition(iconSize.width / 2, 10);
  }
  m_openIcon->setVisible(false);
  addChild(m_closedIcon, 1);
  addChild(m_openIcon, 2);
  m_caption->setAnchorPoint(zge::Vec2(0.5f, 0));
  m_caption->setPosition(iconSize.width / 2, 5);
  addChild(m_caption, 3);

  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_bubble = zge::Scale9Sprite::createWithSpriteFrameName("ui_rh_bg.png", zge::Rect(11, 11, 23, 23));
  if (!m_bubble) return false;
  m_bubble->setContentSize(zge::Size(win.width * 0.36f, win.height * 0.1f));
  m_bubble->setAnchorPoint(zge::Vec2(0, 0.5f));
  // The bubble's left edge sits at the icon's centre and its z order of 0 is below both icons, so
  // it grows out from behind them.
  m_bubble->setPosition(m_closedIcon->getPosition().x, m_closedIcon->getPosition().y + 26.5f);
  // Scale 0 is the closed bubble; flip animates between 0 and 1.
  m_bubble->setScale(0);
  addChild(m_bubble, 0);
  const zge::Size b = m_bubble->getContentSize();
  if (zge::Sprite* rule = frame("ui_rh_line.png")) {
    rule->setPosition(35, b.height / 2);
    m_bubble->addChild(rule);
  }
  m_upper = line();
  m_lower = line();
  if (!m_upper || !m_lower) return false;
  m_bubble->addChild(m_upper, 1);
  m_bubble->addChild(m_lower, 1);
  // Both texts are still empty here, so this hides both labels.
  layoutLines();

  setTouchMode(zge::TouchMode::OneByOne);
  setTouchPriority(task ? kTaskPriority : kActivityPriority);
  setTouchEnabled(true);
  return true;
}

void FrameTaskItem::setContentText(const std::string& text) {
  m_upperText = text;
  m_upper->setString(text);
  layoutLines();
}

void FrameTaskItem::setDyjTaskText(const std::string& text) {
  m_lowerText = text;
  m_lower->setString(text);
  layoutLines();
}

// Two lines sit kLineGap above and below the middle, a single one on it. With a bubble 64 high the
// lines are at 42 and 22, or one alone at 32.
void FrameTaskItem::layoutLines() {
  const float mid = m_bubble->getContentSize().height / 2;
  const bool upper = !m_upperText.empty(), lower = !m_lowerText.empty();
  m_upper->setVisible(upper);
  m_lower->setVisible(lower);
  if (upper && lower) {
    m_upper->setPosition(kLineX, mid + kLineGap);
    m_lower->setPosition(kLineX, mid - kLineGap);
  } else {
    m_upper->setPosition(kLineX, mid);
    m_lower->setPosition(kLineX, mid);
  }
}

void FrameTaskItem::setOpenState(bool open) {
  // Compares with m_wanted, not m_open: a repeated request during a turn is dropped, while the
  // opposite request is taken at once.
  if (open == m_wanted) return;
  m_wanted = open;
  // The icon of the state to come is squeezed while still hidden, then the state flips.
  zge::Sprite* target = open ? m_openIcon : m_closedIcon;
  // A turn reversed halfway must lose its old callback, as flip reads m_wanted and would swap the
  // icons before the new squeeze is over.
  stopActionByTag(kTurnTag);
  target->stopAllActions();
  target->runAction(zge::ScaleTo::create(kTurnSeconds, 1.0f, 0.6f));
  zge::Action* turn = zge::Sequence::create(zge::DelayTime::create(kTurnSeconds),
                                            zge::CallFunc::create([this] { flip(); }));
  turn->setTag(kTurnTag);
  runAction(turn);
}

void FrameTaskItem::flip() {
  m_open = m_wanted;
  m_openIcon->setVisible(m_open);
  m_closedIcon->setVisible(!m_open);
  m_bubble->stopAllActions();
  // The opening icon overshoots to 1.3 of its height before settling at m_baseScale; the closing
  // icon goes straight back.
  if (m_open) {
    m_openIcon->stopAllActions();
    m_openIcon->runAction(zge::Sequence::create(zge::ScaleTo::create(kTurnSeconds, 1.0f, 1.3f),
                                                zge::ScaleTo::create(kTurnSeconds, m_baseScale)));
    m_bubble->runAction(zge::ScaleTo::create(kBubbleSeconds, 1.0f));
    if (zge::ParticleSystemQuad* burst = zge::ParticleSystemQuad::create("jianshe.plist")) {
      // Each opening adds a new burst, so each must remove itself when it has finished.
      burst->setAutoRemoveOnFinish(true);
      burst->setPosition(30, 45);
      addChild(burst, 4);
    }
  } else {
    m_closedIcon->stopAllActions();
    m_closedIcon->runAction(zge::ScaleTo::create(kTurnSeconds, m_baseScale));
    m_bubble->runAction(zge::ScaleTo::create(kBubbleSeconds, 0.0f));
  }
}

void FrameTaskItem::autoClose(float seconds) {
  scheduleOnce([this](float) { close(); }, seconds, "frametaskitem.autoclose");
}

// A node can be visible itself while a hidden parent keeps it off the screen, so the whole parent
// chain is checked.
bool FrameTaskItem::shownOnScreen() const {
  for (const zge::Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

// Has three outcomes: a touch on the icon is claimed as a press, one on the open bubble is claimed
// but arms nothing, and one elsewhere closes the item and is passed on.
bool FrameTaskItem::ccTouchBegan(zge::Touch* touch, zge::Event*) {
  const zge::Vec2 p = convertToNodeSpace(touch->getLocation());
  if (shownOnScreen() && p.x >= 0 && p.y >= 0 && p.x <= kPressSide && p.y <= kPressSide) {
    m_pressed = true;
    return true;
  }
  if (m_open && shownOnScreen()) {
    // In the bubble's own space its current scale is already accounted for, so the unscaled
    // content size is the right bound.
    const zge::Vec2 b = m_bubble->convertToNodeSpace(touch->getLocation());
    const zge::Size s = m_bubble->getContentSize();
    if (b.x >= 0 && b.y >= 0 && b.x <= s.width && b.y <= s.height) return true;
  }
  close();
  return false;
}

void FrameTaskItem::ccTouchEnded(zge::Touch* touch, zge::Event*) {
  const bool pressed = m_pressed;
  // Cleared before any early return, so a release outside the square can't leave a press armed.
  m_pressed = false;
  if (!pressed || !shownOnScreen()) return;
  const zge::Vec2 p = convertToNodeSpace(touch->getLocation());
  // The release square is larger to forgive a sliding finger: a touch may end at x 65 but can't
  // start there.
  if (p.x < 0 || p.y < 0 || p.x > kReleaseSide || p.y > kReleaseSide) return;
  zge::log("FrameTaskItem Touched");
  ZV_Music::playButtonSound();
  // Toggles the wanted state, so a tap during a turn reverses that turn.
  setOpenState(!m_wanted);
}

void FrameTaskItem::ccTouchCancelled(zge::Touch*, zge::Event*) { m_pressed = false; }
