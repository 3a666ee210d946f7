/*
 * Runs one clock face that is built once and reused for each turn. playerCountDown and
 * dingZhuCountDown both go through startCountDown, which resets the shared face, ring and number
 * and schedules tick once a second; only then do they mark a seat, place the face and scale it
 * open. From there tick lowers m_remain and redraws, until it reaches 0, auto-play takes over the
 * own seat's turn, or hidenCountDown stops it. The table gets its clock through a factory stored
 * in tableLayerSlots during static initialisation.
 */
#include "table/GameTimer.h"

#include <algorithm>
#include <string>

#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "table/TRQUserInfoFromSprite.h"
#include "table/TRQsound.h"

namespace {

// ---- the clock's choices ----
// - The countdown ends at 0 and never goes below: a tick with no time left stops the clock, so a
//   countdown started at 0 or less shows 0 and is not counted further.
// - The ring fills over the last 15 seconds; longer countdowns leave it empty until then.
const int kWarnFrom = 9;
const int kRedAt = 5;
const float kRingSpan = 15.0f;

zge::Sprite* frameSprite(const char* name) {
  return zge::Sprite::createWithSpriteFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback(name));
}

// The constructor of the global below stores the factory, so the table can make a clock through
// ITurnTimer without naming this class.
struct TimerSlot {
  TimerSlot() {
    tableLayerSlots().turnTimer = [](TRQUserInfoFromSprite* own, TRQUserInfoFromSprite* left,
                                     TRQUserInfoFromSprite* right, PlayerPokerManager* cards) -> ITurnTimer* {
      return GameTimer::create(own, left, right, cards);
    };
  }
} g_timerSlot;

}  // namespace

GameTimer* GameTimer::create(TRQUserInfoFromSprite* own, TRQUserInfoFromSprite* left, TRQUserInfoFromSprite* right,
                             PlayerPokerManager* cards) {
  GameTimer* t = new GameTimer();
  if (t->initWith(own, left, right, cards)) {
    // Autorelease comes only after a successful init, which leaves a failed object free to be
    // deleted directly.
    t->autorelease();
    return t;
  }
  delete t;
  return nullptr;
}

bool GameTimer::initWith(TRQUserInfoFromSprite* own, TRQUserInfoFromSprite* left, TRQUserInfoFromSprite* right,
                         PlayerPokerManager* cards) {
  if (!zge::Layer::init()) return false;
  m_pSeat[0] = own;
  m_pSeat[1] = left;
  m_pSeat[2] = right;
  m_pCards = cards;
  const zge::Size win = zge::Director::getInstance()->getWinSize();

  m_pFace = frameSprite("timer_bg.png");
  zge::Sprite* fg = frameSprite("timer_fg.png");
  m_pRing = fg ? zge::ProgressTimer::create(fg) : nullptr;
  m_pLabel = zge::LabelAtlas::create("30", "timernumber.png", 29, 38, '0');
  // Checked before anything is attached: the other methods use these three pointers without a null
  // test.
  if (!m_pFace || !m_pRing || !m_pLabel) {
    zge::log("GameTimer: a picture is missing");
    return false;
  }
  m_pFace->setPosition(win.width / 2, win.height / 2);
  m_pFace->setVisible(false);
  addChild(m_pFace);
  const zge::Size fs = m_pFace->getContentSize();
  m_pRing->setType(zge::ProgressTimerType::Radial);
  m_pRing->setPercentage(0);
  m_pRing->setPosition(fs.width / 2, fs.height / 2);
  m_pFace->addChild(m_pRing);
  m_pLabel->setAnchorPoint(zge::Vec2(0.5f, 0.5f));
  m_pLabel->setPosition(fs.width / 2, fs.height / 2);
  m_pFace->addChild(m_pLabel, 1);
  return true;
}

void GameTimer::showMarker(int viewChair) {
  // Exactly one seat matches, or none: -1 clears the markers on all three. A missing seat is
  // skipped.
  for (int i = 0; i < 3; ++i)
    if (m_pSeat[i]) m_pSeat[i]->setTurnMarkerVisible(i == viewChair);
}

void GameTimer::startCountDown(int seconds) {
  // The old actions must go first, or a Hide still pending from the last tick's pulse would blank
  // the new number. Since that Hide may already have run, the label is also made visible again
  // below.
  m_pFace->stopAllActions();
  m_pRing->stopAllActions();
  m_pLabel->stopAllActions();
  m_remain = std::max(0, seconds);
  m_pLabel->setString(std::to_string(m_remain));
  m_pLabel->setColor(zge::Color3B(255, 255, 255));
  m_pLabel->setScale(1);
  m_pLabel->setVisible(true);
  unschedule(schedule_selector(GameTimer::tick));
  schedule(schedule_selector(GameTimer::tick), 1.0f);
  showMarker(-1);
  m_pFace->setRotation(0);
  // Left at scale 0 so the caller's ScaleTo pops the face open. The markers were cleared too, so
  // callers must mark their seat after this call.
  m_pFace->setScale(0);
  m_pRing->setPercentage(0);
}

void GameTimer::playerCountDown(int viewChair, int seconds, bool) {
  m_own = viewChair == 0;
  startCountDown(seconds);
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const float W = win.width, H = win.height;
  switch (viewChair) {
    case 0:
      showMarker(0);
      // Own turns of exactly 30 or 16 seconds raise the face by 100 and bounce it through 1.2;
      // other lengths use the plain spot.
      if (seconds == 30 || seconds == 16) {
        m_pFace->setPosition((seconds == 30 ? 0.347f : 0.23f) * W, m_ownHeight * H + 100);
        m_pFace->setVisible(true);
        m_pFace->runAction(zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.2f), zge::ScaleTo::create(0.25f, 1)));
      } else {
        m_pFace->setPosition(0.347f * W, m_ownHeight * H);
        m_pFace->setVisible(true);
        m_pFace->runAction(zge::ScaleTo::create(0.35f, 1));
      }
      break;
    case 1:
    case 2:
      showMarker(viewChair);
      // With the starting offset of 0.06 the side seats' clock sits at 0.80 of the height, and at
      // 0.86 once updateTimerPosition has run.
      m_pFace->setPosition((viewChair == 1 ? 0.15f : 0.83f) * W, (0.86f - m_sideOffset) * H);
      m_pFace->setVisible(true);
      m_pFace->runAction(zge::ScaleTo::create(0.35f, 0.75f));
      break;
    default:
      m_pFace->setVisible(false);
      zge::log("GameTimer: countdown for seat %d has no face", viewChair);
      break;
  }
}

void GameTimer::dingZhuCountDown(int seconds) {
  m_own = true;
  startCountDown(seconds);
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  showMarker(0);
  m_pFace->setPosition(0.225f * win.width, 0.56f * win.height);
  m_pFace->setVisible(true);
  m_pFace->runAction(zge::ScaleTo::create(0.35f, 1));
}

void GameTimer::updateTimerPosition() {
  // Takes effect at the next playerCountDown; a face already showing stays where it is, and
  // dingZhuCountDown uses its own fixed spot.
  m_ownHeight = 0.6f;
  m_sideOffset = 0;
}

void GameTimer::hidenCountDown() {
  unschedule(schedule_selector(GameTimer::tick));
  m_pFace->stopAllActions();
  m_pFace->setVisible(false);
  showMarker(-1);
}

void GameTimer::tick(float) {
  if (m_remain <= 0) {
    m_remain = 0;
    unschedule(schedule_selector(GameTimer::tick));
    return;
  }
  --m_remain;
  // Auto-play ends the own seat's countdown here, before any warning or redraw, so the label keeps
  // the previous number. Turning auto-play off does not resume it; a new countdown does.
  if (m_own && m_autoPlay) {
    unschedule(schedule_selector(GameTimer::tick));
    return;
  }
  if (m_remain <= kWarnFrom) {
    TRQsound::TimeUpMusic();
    m_pFace->runAction(zge::Sequence::create(zge::ScaleTo::create(0.15f, 0.6f), zge::ScaleTo::create(0.15f, 0.75f)));
  }
  if (m_remain == kRedAt) m_pLabel->setColor(zge::Color3B(255, 0, 0));
  m_pLabel->stopAllActions();
  m_pLabel->setScale(1);
  m_pLabel->setString(std::to_string(m_remain));
  // With 15 seconds left this gives 0%, with 8 it gives 50% and with 1 it gives 100%. The clamp
  // handles both ends: 30 left would be negative, and 0 left would be about 107%.
  m_pRing->setPercentage(std::clamp((kRingSpan - static_cast<float>(m_remain)) / (kRingSpan - 1) * 100.0f, 0.0f, 100.0f));
  if (m_remain > 0) {
    // The pulse lasts 0.8 seconds and then hides the number, so it blinks off briefly before the
    // next tick shows it again.
    m_pLabel->runAction(zge::Sequence::create(zge::Show::create(), zge::ScaleTo::create(0.15f, 1.2f),
                                              zge::ScaleTo::create(0.15f, 1), zge::DelayTime::create(0.5f),
                                              zge::Hide::create()));
  } else {
    // The last pulse has no Hide, so the 0 stays on screen.
    m_pLabel->runAction(zge::Sequence::create(zge::ScaleTo::create(0.5f, 0), zge::Show::create(),
                                              zge::ScaleTo::create(0.5f, 1)));
    unschedule(schedule_selector(GameTimer::tick));
  }
}
