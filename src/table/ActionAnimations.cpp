/*
 * Shows the banner at the end of a round and plays its sounds. showGameResult is the entry: when
 * bottom points were scored it shows the bottom banner first and schedules the result banner
 * behind it, otherwise it schedules the result at once. Both banners reuse the sprites made in
 * init by swapping their frames, so each sets the pictures and positions it needs.
 * showResultBanner turns the table state into a kind and level, then starts timed actions on the
 * sprites, one of which calls playEndSounds. The table state must be set beforehand and stay valid
 * until the scheduled callback has run.
 */
#include "table/ActionAnimations.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "table/TRQsound.h"

namespace {

zge::Sprite* frameSprite(const char* name) { return zge::Sprite::createWithSpriteFrameName(name); }

// A missing frame is logged and a null sprite is skipped silently, so a packaging gap does not
// stop the banner.
void setFrame(zge::Sprite* sprite, const char* name) {
  if (sprite && !sprite->setDisplayFrameWithName(name)) zge::log("ActionAnimations: no frame %s", name);
}

// One row per result kind. The effect is played without a null test, so every row needs one.
struct EndSound {
  int kind;
  const char* voice;  // null: none, "" : "ji<level>"
  const char* effect;
};
const EndSound kEndSounds[] = {
    {ActionAnimations::kConceded, nullptr, "sound_lose"},
    {ActionAnimations::kBankerLost, "", "sound_lose"},
    {ActionAnimations::kSmallCut, "xiaodao", "sound_lose"},
    {ActionAnimations::kBigCut, "dadao", "sound_lose"},
    {ActionAnimations::kWonLevel1, "guozhuang", "sound_win"},
    {ActionAnimations::kWonLevel2, "xiaoguang", "sound_win"},
    {ActionAnimations::kWonLevel3, "qingguang", "sound_win"},
};

// The hub builds the banner layer through its slot.
struct Registration {
  // Runs during static initialisation and stores only a factory; no layer is created until the
  // slot is called.
  Registration() {
    tableLayerSlots().endAnimations = []() -> IEndAnimations* { return ActionAnimations::create(); };
  }
} g_registration;

}  // namespace

ActionAnimations* ActionAnimations::create() { return zge::createAndInit<ActionAnimations>(); }

// Used for both the loss picture and the spoken level, so the two agree: 0 becomes 1 and 9 becomes
// 6.
int ActionAnimations::clampLossLevel(int level) { return std::clamp(level, kMinLossLevel, kMaxLossLevel); }

bool ActionAnimations::init() {
  if (!zge::Layer::init()) return false;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_pRibbon = frameSprite("gea_win_ribbon.png");
  m_pLight = frameSprite("gea_light.png");
  m_pGoldBg = frameSprite("gea_goldBG.png");
  m_pCircle = frameSprite("gea_circle_light.png");
  m_pFace = frameSprite("gea_smile.png");
  m_pLine = frameSprite("gea_lose_blackline.png");
  m_pTitle = frameSprite("gea_win_guo.png");
  m_pSubtitle = frameSprite("gea_win_zhuang.png");
  // One missing picture fails the whole init, which lets the later methods use these pointers
  // without testing them.
  if (!m_pRibbon || !m_pLight || !m_pGoldBg || !m_pCircle || !m_pFace || !m_pLine || !m_pTitle || !m_pSubtitle)
    return false;
  m_pRibbon->setPosition(win.width / 2, win.height / 2);
  addChild(m_pRibbon);
  const zge::Size rib = m_pRibbon->getContentSize();

  m_pLight->setPosition(rib.width / 2, rib.height * 0.55f);
  // Children with negative order are drawn behind the ribbon, the light (-2) behind the gold
  // background (-1). Their positions are in the ribbon's own space, so they move and scale with
  // it.
  m_pRibbon->addChild(m_pLight, -2);
  m_pLight->runAction(zge::RepeatForever::create(zge::RotateBy::create(1.0f, 90.0f)));

  m_pGoldBg->setAnchorPoint(zge::Vec2(0.5f, 1.0f));
  m_pGoldBg->setPosition(rib.width / 2, rib.height);
  m_pRibbon->addChild(m_pGoldBg, -1);

  m_pCircle->setPosition(rib.width / 2, rib.height * 0.6f);
  m_pCircle->setVisible(false);
  m_pRibbon->addChild(m_pCircle);
  // Each half-second round grows and fades the circle, then resets it. Without the reset the
  // second round would start at scale 1.35 and opacity 0, and nothing more would be seen. The
  // captured pointer is valid when used, as the action runs on that same sprite.
  m_pCircle->runAction(zge::RepeatForever::create(zge::Sequence::create(
      zge::Spawn::create(zge::ScaleTo::create(0.5f, 1.35f), zge::FadeOut::create(0.5f)),
      zge::CallFunc::create([c = m_pCircle] {
        c->setScale(1.0f);
        c->setOpacity(255);
      }))));

  m_pFace->setPosition(rib.width / 2, rib.height * 0.6f);
  m_pFace->setRotation(30.0f);
  m_pRibbon->addChild(m_pFace);

  m_pLine->setVisible(false);
  m_pRibbon->addChild(m_pLine);

  m_pTitle->setPosition(rib.width * 0.275f, rib.height / 2);
  m_pRibbon->addChild(m_pTitle);
  m_pSubtitle->setPosition(rib.width * 0.725f, rib.height / 2);
  m_pRibbon->addChild(m_pSubtitle);
  setVisible(false);
  return true;
}

// Plays the voice and effect of the first row matching the kind; an unknown kind stays silent. An
// empty voice stands for the numbered one, so level 4 plays "ji4", while a null voice leaves just
// the effect.
void ActionAnimations::playEndSounds(int kind, int level, int gender) {
  for (const EndSound& s : kEndSounds) {
    if (s.kind != kind) continue;
    if (s.voice && *s.voice) {
      TRQsound::playActionSound(s.voice, gender);
    } else if (s.voice) {
      char voice[8];
      std::snprintf(voice, sizeof voice, "ji%d", clampLossLevel(level));
      TRQsound::playActionSound(voice, gender);
    }
    TRQsound::playSound(s.effect);
    return;
  }
}

void ActionAnimations::showGameResult() {
  // showResultBanner dereferences this pointer without a test and relies on the check here.
  if (!m_pSceneData) {
    zge::log("ActionAnimations: no table state");
    return;
  }
  if (m_pSceneData->m_iKouDiPoint > 0) {
    showBottomBanner();
    zge::log("koudi...");
    scheduleOnce([this](float) { showResultBanner(); }, kBottomSeconds, "aa.result");
  } else {
    // Even with no delay the result goes through the scheduler, so it is not built inside this
    // call.
    scheduleOnce([this](float) { showResultBanner(); }, 0.0f, "aa.result");
  }
}

void ActionAnimations::showBottomBanner() {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  m_pGoldBg->setVisible(false);
  m_pFace->setVisible(false);
  setFrame(m_pRibbon, "gea_win_ribbon.png");
  m_pRibbon->setPosition(win.width / 2, win.height / 2);
  const zge::Size rib = m_pRibbon->getContentSize();
  setFrame(m_pTitle, "gea_win_kou.png");
  m_pTitle->setPosition(rib.width * 0.35f, rib.height * 0.7f);
  setFrame(m_pSubtitle, "gea_win_di.png");
  m_pSubtitle->setPosition(rib.width * 0.65f, rib.height * 0.7f);
  // Pops from nothing to 1.2 and settles at 1.0, half a second in all.
  m_pRibbon->setScale(0.0f);
  m_pRibbon->runAction(zge::Sequence::create(zge::ScaleTo::create(0.35f, 1.2f), zge::ScaleTo::create(0.15f, 1.0f)));
  TRQsound::playSound("sound_koudi");
  setVisible(true);
}

void ActionAnimations::showResultBanner() {
  // A repeated call ends here, so the actions and sounds are not started twice.
  if (m_resultShown) return;
  m_resultShown = true;
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  const SceneData& d = *m_pSceneData;
  // A last-turn winner of -1 marks a conceded round and is tested first, so m_iBankerWin has no
  // say in it.
  const bool conceded = d.m_iLastTurnWinner == -1;
  m_pFace->setVisible(true);
  m_iLevel = d.m_ByteResultLevel;
  if (conceded) {
    m_pRibbon->setPosition(win.width / 2, win.height / 2);
    m_pLight->setVisible(false);
    m_pGoldBg->setVisible(false);
    setFrame(m_pRibbon, "gea_lose_ribbon.png");
    setFrame(m_pFace, "gea_cry0.png");
    setFrame(m_pTitle, "gea_lose_ban.png");
    setFrame(m_pSubtitle, "gea_lose_he.png");
    m_iKind = kConceded;
  } else if (d.m_iBankerWin != 0) {
    // Runs beside the endless pulse from init, which has been going on unseen; the circle appears
    // after 3.5 seconds.
    m_pCircle->runAction(zge::Sequence::create(zge::DelayTime::create(3.5f), zge::Show::create()));
    if (m_iLevel == 3) {
      setFrame(m_pTitle, "gea_win_da.png");
      setFrame(m_pSubtitle, "gea_win_guang.png");
      m_iKind = kWonLevel3;
    } else if (m_iLevel == 2) {
      setFrame(m_pTitle, "gea_win_xiao.png");
      setFrame(m_pSubtitle, "gea_win_guang.png");
      m_iKind = kWonLevel2;
    } else if (m_iLevel == 1) {
      setFrame(m_pTitle, "gea_win_guo.png");
      setFrame(m_pSubtitle, "gea_win_zhuang.png");
      m_iKind = kWonLevel1;
    }
  } else {
    m_pLight->setVisible(false);
    m_pGoldBg->setVisible(false);
    setFrame(m_pRibbon, "gea_lose_ribbon.png");
    setFrame(m_pFace, "gea_cry0.png");
    // Only levels 1 to 6 are packaged: a level outside reads as the nearest one.
    if (m_iLevel < kMinLossLevel || m_iLevel > kMaxLossLevel)
      zge::log("ActionAnimations: loss level %d outside 1..6", m_iLevel);
    // A level of 0 is logged, then shown as gea_lose_1.png, and the corrected value also goes on
    // to the sounds.
    m_iLevel = clampLossLevel(m_iLevel);
    char title[32];
    std::snprintf(title, sizeof title, "gea_lose_%d.png", m_iLevel);
    setFrame(m_pTitle, title);
    setFrame(m_pSubtitle, "gea_lose_ji.png");
    m_iKind = kBankerLost;
  }

  // Read after the frame was chosen, since the win and loss ribbons may differ in size and the
  // word positions depend on it.
  const zge::Size rib = m_pRibbon->getContentSize();
  // Stops a bottom banner pop that may still be running and would fight the new scale. With X at 0
  // and Y at 1 the ribbon then opens sideways.
  m_pRibbon->stopAllActions();
  m_pRibbon->setVisible(false);
  m_pRibbon->setScaleX(0.0f);
  m_pRibbon->setScaleY(1.0f);
  m_pFace->setScale(0.0f);
  for (zge::Sprite* s : {m_pTitle, m_pSubtitle}) {
    s->setVisible(false);
    s->setScale(1.5f);
    s->setOpacity(0);
  }
  // The words start invisible and enlarged at the ribbon's top corners and fly to their places
  // from there.
  m_pTitle->setPosition(0.0f, rib.height);
  m_pSubtitle->setPosition(rib.width, rib.height);

  const bool bankerTookLast = d.m_iLastTurnWinner >= 0 && d.m_iLastTurnWinner == static_cast<int32_t>(d.m_WBanker);
  // Taken off the delays below. If the banker, say seat 2, also won the last turn, u is 0 and the
  // ribbon opens at 2.5 seconds; otherwise u is 2.5 and it opens immediately.
  const float u = bankerTookLast ? 0.0f : 2.5f;

  // The face grows a quarter second after the ribbon starts, then swings between -30 and 30
  // degrees: 15 rounds of 1.5 seconds, 22.5 in all.
  std::vector<zge::FiniteTimeAction*> face = {zge::DelayTime::create(2.75f - u), zge::ScaleTo::create(0.5f, 1.0f),
                                              zge::Repeat::create(zge::Sequence::create(zge::RotateTo::create(0.75f, -30.0f),
                                                                                        zge::RotateTo::create(0.75f, 30.0f)),
                                                                  15)};
  m_pFace->runAction(zge::Sequence::create(face));

  // Copied by value because the sounds play later, once the ribbon is open: 2.75 seconds after
  // this call when u is 0, 0.25 when it is 2.5.
  const int kind = m_iKind, level = m_iLevel, gender = d.m_iBankerGender;
  m_pRibbon->runAction(zge::Sequence::create(zge::DelayTime::create(2.5f - u), zge::Show::create(),
                                             zge::ScaleTo::create(0.25f, 1.0f),
                                             zge::CallFunc::create([kind, level, gender] { playEndSounds(kind, level, gender); })));

  const zge::Vec2 places[2] = {zge::Vec2(rib.width * 0.275f, rib.height / 2), zge::Vec2(rib.width * 0.725f, rib.height / 2)};
  zge::Sprite* words[2] = {m_pTitle, m_pSubtitle};
  for (int i = 0; i < 2; ++i)
    words[i]->runAction(zge::Sequence::create(
        zge::DelayTime::create(2.75f - u), zge::Show::create(),
        zge::Spawn::create(zge::ScaleTo::create(0.35f, 1.0f), zge::FadeIn::create(0.35f), zge::MoveTo::create(0.35f, places[i]))));

  // The conceded and lost branches have hidden the light, so it grows in for a won round only. Its
  // delay does not depend on u.
  if (m_pLight->isVisible()) {
    m_pLight->setScale(0.0f);
    m_pLight->setVisible(false);
    m_pLight->runAction(zge::Sequence::create(zge::DelayTime::create(2.75f), zge::Show::create(), zge::ScaleTo::create(0.5f, 1.0f)));
  }

  // A conceded round has u at 2.5, so its ribbon starts immediately and the layer must be visible
  // now. Otherwise the layer is shown at 2.5 seconds, the moment the ribbon opens when u is 0.
  if (conceded)
    setVisible(true);
  else
    runAction(zge::Sequence::create(zge::DelayTime::create(2.5f), zge::Show::create()));
}
