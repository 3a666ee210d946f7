/*
 * Runs the waiting show from a small set of sprites. init makes the caption, the magnifier and the
 * dots once and keeps them hidden; the show and stop calls then only place, animate and hide them.
 * The deck works differently: shuffleAnim creates it on demand and stopShuffleCardAnim removes it,
 * so a null m_pShuffle means that no deck is shown. A maker put into the table's layer slots at
 * start-up hands the layer out as an IShuffleAnim.
 */
#include "table/CardAnim.h"

#include <cstdio>

#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "table/TRQsound.h"

namespace {

const int kShuffleFrames = 11;
const float kShuffleFrameTime = 0.15f;

zge::Sprite* frameSprite(const char* name) {
  return zge::Sprite::createWithSpriteFrame(zge::SpriteFrameCache::getInstance()->frameWithFallback(name));
}

struct ShuffleSlot {
  ShuffleSlot() { tableLayerSlots().shuffleAnim = []() -> IShuffleAnim* { return CardAnim::create(); }; }
} g_shuffleSlot;

}  // namespace

CardAnim* CardAnim::create() { return zge::createAndInit<CardAnim>(); }

bool CardAnim::init() {
  if (!zge::Layer::init()) return false;
  m_pCaption = frameSprite("table_now_match.png");
  m_pSearch = frameSprite("table_search.png");
  // The other methods use these sprites without a null test, so init has to fail when one is
  // absent.
  if (!m_pCaption || !m_pSearch) {
    zge::log("CardAnim: a picture is missing");
    return false;
  }
  m_pCaption->setVisible(false);
  m_pSearch->setVisible(false);
  addChild(m_pCaption);
  addChild(m_pSearch);
  for (zge::Sprite*& dot : m_pDots) {
    dot = frameSprite("table_point.png");
    if (!dot) {
      zge::log("CardAnim: a picture is missing");
      return false;
    }
    dot->setVisible(false);
    addChild(dot);
  }
  return true;
}

void CardAnim::showShuffleCardAnim() {
  TRQsound::begainBackMusic();
  shuffleAnim();
  showMatchAnim();
}

void CardAnim::stopShuffleCardAnim() {
  TRQsound::endBackMusic();
  stopAllActions();
  if (m_pShuffle) {
    // The pointer is cleared along with the removal: the sprite may be gone once its parent lets
    // go, and shuffleAnim makes a new deck only when it finds null.
    m_pShuffle->removeFromParent();
    m_pShuffle = nullptr;
  }
  stopMatchAnim();
}

void CardAnim::shuffleAnim() {
  if (m_pShuffle) return;  // one deck shuffles at a time
  zge::Animation* anim = zge::Animation::create();
  if (!anim) return;
  char name[32];
  for (int i = 0; i < kShuffleFrames; ++i) {
    std::snprintf(name, sizeof name, "shuffle_card%d.png", i);
    // A missing frame is logged and left out, which shortens the loop; with all eleven it lasts 11
    // * 0.15 = 1.65 seconds.
    if (!anim->addSpriteFrameWithName(name)) zge::log("CardAnim: frame %s is missing", name);
  }
  anim->setDelayPerUnit(kShuffleFrameTime);
  m_pShuffle = frameSprite("shuffle_card0.png");
  if (!m_pShuffle) return;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_pShuffle->setPosition(0.5f * win.width, 0.6f * win.height);
  addChild(m_pShuffle);
  if (!anim->getFrames().empty()) m_pShuffle->runAction(zge::RepeatForever::create(zge::Animate::create(anim)));
}

void CardAnim::showMatchAnim() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const float W = win.width, H = win.height;
  const zge::Size cs = m_pCaption->getContentSize();
  const zge::Size ms = m_pSearch->getContentSize();
  // Ends an earlier run first; a second call would otherwise stack another endless action on each
  // sprite.
  stopMatchAnim();

  m_pCaption->setPosition(0.5f * W, 0.45f * H);
  m_pCaption->setOpacity(255);
  m_pCaption->setVisible(true);

  m_pSearch->setPosition(0.5f * W - cs.width / 2 - ms.width, 0.44f * H);
  m_pSearch->setOpacity(255);
  m_pSearch->setVisible(true);
  const float w = ms.width, h = ms.height;
  // The offsets of the two curves cancel out, so the magnifier is back at its start after each
  // second and the endless repeat does not drift.
  zge::BezierConfig down{zge::Vec2(-w, 0), zge::Vec2(0, h / 2.25f), zge::Vec2(-w, h / 2.25f)};
  zge::BezierConfig up{zge::Vec2(w, 0), zge::Vec2(0, -h / 2.25f), zge::Vec2(w, -h / 2.25f)};
  m_pSearch->runAction(zge::RepeatForever::create(
      zge::Sequence::create(zge::BezierBy::create(0.5f, down), zge::BezierBy::create(0.5f, up))));

  for (int i = 0; i < 6; ++i) {
    zge::Sprite* dot = m_pDots[i];
    const float dw = dot->getContentSize().width;
    dot->setPosition(0.5f * W + cs.width / 2 + static_cast<float>(i + 1) * dw, 0.45f * H);
    dot->setOpacity(255);
    dot->setVisible(false);
    // Dot i appears after i half seconds and the rest of its cycle fills up to 3 seconds, so the
    // dots light one by one and go out together: dot 5 waits 2.5 seconds and shows for 0.5.
    const float lead = 0.5f * static_cast<float>(i);
    dot->runAction(zge::RepeatForever::create(zge::Sequence::create(
        zge::DelayTime::create(lead), zge::Show::create(), zge::DelayTime::create(3.0f - lead), zge::Hide::create())));
  }
}

void CardAnim::stopMatchAnim() {
  m_pCaption->stopAllActions();
  m_pCaption->setVisible(false);
  m_pSearch->stopAllActions();
  m_pSearch->setVisible(false);
  for (zge::Sprite* dot : m_pDots) {
    dot->stopAllActions();
    dot->setVisible(false);
  }
}

void CardAnim::hideMatchAnim() {
  auto fadeAway = [](zge::Sprite* s) {
    // The endless actions must end first, or a dot's cycle would show it again after the fade. The
    // fade leaves the opacity at 0, which showMatchAnim sets back to 255.
    s->stopAllActions();
    s->runAction(zge::Sequence::create(zge::FadeOut::create(0.5f), zge::Hide::create()));
  };
  fadeAway(m_pCaption);
  fadeAway(m_pSearch);
  for (zge::Sprite* dot : m_pDots) fadeAway(dot);
}
