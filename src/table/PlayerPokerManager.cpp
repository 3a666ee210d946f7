/*
 * Draws a three-seat card table for the local player (view chair 0, with 1 on the left and 2 on
 * the right) and turns taps into play, bury and concede requests sent through the host. A hand
 * runs through showGameStart, updateJiaoFen, showDingZhuAnim and showDiPai, then plays and tricks,
 * and ends in gameEndZhanPai; reconnectOpera enters at the playing stage. Cards are read from the
 * shared SceneData. Sprite colour doubles as rule state, so recolouring a card changes whether it
 * can be tapped. playOutCardVoices stores the lead that turnSelfOpera and checkCanOutPokers later
 * judge by.
 */
#include "table/PlayerPokerManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Touch.h"
#include "table/CardRules.h"
#include "table/PokerCard.h"
#include "table/SceneLogic.h"

using zge::Vec2;

namespace {

// A caption that fades in where it is put, stays `hold` seconds and fades out.
void flashCaption(zge::Sprite* caption, zge::Vec2 at, float hold) {
  // Stopping the earlier flash keeps its pending fade-out and Hide from cutting the new one short.
  // The run lasts hold + 0.5 s: with hold 2.25 the caption is gone after 2.75 s.
  caption->stopAllActions();
  caption->setPosition(at);
  caption->setOpacity(0);
  caption->setVisible(true);
  caption->runAction(zge::Sequence::create(zge::FadeIn::create(0.25f), zge::DelayTime::create(hold),
                                           zge::FadeOut::create(0.25f), zge::Hide::create()));
}

// ---- the layer's choices, in one place ----
// Played cards and piles are drawn at this scale (k).
constexpr float kPlayedScale = 0.45f;
// Card steps: s = w / 23.5, the wide step s2 = w / 19.5.
constexpr float kSpacingDivisor = 23.5f;
// On a screen 1170 wide the wide step is 60 and the narrow one about 49.8.
constexpr float kWideSpacingDivisor = 19.5f;
// Up to 16 cards lie in one row at the wide step, up to 21 in one row at s; more make two rows,
// the lower one holding the last 21.
constexpr int kWideRowMax = 16;
// The two limits pick the layout in sortMyPokers. 16 cards span 15 wide steps, about 0.77 of the
// width, and 21 cards span 20 narrow steps, about 0.85, so both rows leave a margin at the sides.
constexpr int kRowMax = 21;
// The own play starts this share of its card's height above the played row.
constexpr float kOwnLiftShare = 0.15f;
// Raising and lowering share this time, and both moves carry the tag kActMove, so that a new one
// replaces the one still running.
constexpr float kRaiseSeconds = 0.075f;
// Card colours carry the rule state: white selectable, grey locked, grey-white the new bottom.
constexpr uint8_t kWhite = 255;
// Grey also switches off the tap: the touch code tests isWhite for hand cards, the bury button and
// the play button.
constexpr uint8_t kGrey = 155;
// This tint is not pure white either, so a card that carries it fails isWhite and cannot be
// selected until it is whitened again.
constexpr uint8_t kGreyWhite = 200;
// updateBuryHint lights the bury button at exactly this count, and maiPaiBTNOpera refuses to send
// with another one.
constexpr int kBuryCount = 8;
// Points levels with a badge ("table_defen_time_hui1.png" .. "table_defen_time_hui6.png"); the
// catching side's level never goes above 6.
constexpr int kScoreLevels = 6;
// A bottom taken into the banker's hand is tinted this long after the banker is known, unless the
// trump was named first (its re-sort already showed the hand, and bury mode needs white cards).
constexpr float kBottomTintDelay = 4.0f;
// The opening picture takes 0.25 + 0.5 + 1.5 + 0.25 = 2.5 s before its last shrink of 0.2 s, so
// the deck appears just as the picture collapses. Change the two together.
constexpr float kDealDelay = 2.5f;
// The pile cards that turnOverOpera prepares stay hidden for the same 1 s, so they show up at the
// moment the played cards are cleared. If one time changes, the other has to follow.
constexpr float kTrickClearDelay = 1.0f;
// A new point card needs 1 s of waiting and 0.25 s of moving to reach the pile. The pause is
// longer than that, so a tap cannot fan the pile out while a card is still on its way.
constexpr float kPointViewPause = 2.5f;

// Drawing order from back to front. The history overlay (400) dims the played cards and the pile
// but stays under the hand (450) and the buttons (460); the frame pieces and header (500) lie over
// the hand.
constexpr int kZBottom = 100;
constexpr int kZPlayed = 150;
constexpr int kZPile = 200;
constexpr int kZCaption = 300;
constexpr int kZHistory = 400;
constexpr int kZHand = 450;
constexpr int kZButton = 460;
constexpr int kZFrame = 500;
// One below the frame, so that the closing numbers, which lie at kZFrame, stay readable over the
// particles.
constexpr int kZBurst = 499;
constexpr int kZBanner = 525;

// Action tags.
constexpr int kActMove = 7001;
// The pulse repeats without end, so it needs a tag of its own by which it can be stopped once the
// banner has finished its move.
constexpr int kActPulse = 7002;
// Carried by the delayed start of the deal, which runs on the layer itself; stopDeal uses it to
// cancel a deal that has not begun yet.
constexpr int kActDeal = 7003;

// Timer keys.
const char* const kKeyTrickClear = "ppm_trick_clear";
// Keys of the two one-shot timers of a finished trick. showPlayed needs the first one to call off
// a clearing that it has already done itself.
const char* const kKeyPointView = "ppm_point_view";

// A missing picture is logged by name, and initPlayerPokerManager then gives up with false. That
// differs from a missing particle file, which leaves a null pointer and lets the layer go on.
zge::Sprite* spriteOf(const char* frame) {
  zge::Sprite* s = zge::Sprite::createWithSpriteFrameName(frame);
  if (!s) zge::log("PlayerPokerManager: no picture %s", frame);
  return s;
}

// The strip begins at '0'. In ASCII ':' and ';' follow '9', so they are the glyphs with index 10
// and 11, which setAtlasNumber uses for the signs.
zge::LabelAtlas* atlasOf(const char* text, const char* file, unsigned w, unsigned h) {
  zge::LabelAtlas* l = zge::LabelAtlas::create(text, file, w, h, '0');
  if (!l) zge::log("PlayerPokerManager: no digit strip %s", file);
  return l;
}

// Optional effects: a missing particle file costs the effect, not the layer.
zge::ParticleSystemQuad* particleOf(const char* file) {
  zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create(file);
  if (!p) {
    zge::log("PlayerPokerManager: no particle file %s", file);
    return nullptr;
  }
  // The effect waits stopped and hidden until playParticle places, shows and restarts it, so
  // nothing is emitted while the table is being built.
  p->stopSystem();
  p->setVisible(false);
  return p;
}

// Null is what a missing particle file leaves behind; accepting it here spares the callers a test.
// Restarting comes last, so the particles start at the new place.
void playParticle(zge::ParticleSystemQuad* p, const Vec2& at) {
  if (!p) return;
  p->setPosition(at);
  p->setVisible(true);
  p->resetSystem();
}

// Digits of the table's atlases: ';' draws the minus glyph.
void setAtlasNumber(zge::LabelAtlas* label, long value, bool plus = false) {
  // With plus set, 15 becomes ":15" and 0 becomes ":0"; without it they are "15" and "0". A
  // negative value ignores plus: -5 becomes ";5", since the strip has no '-' glyph at the ASCII
  // place.
  if (!label) return;
  char text[24];
  if (value < 0)
    std::snprintf(text, sizeof text, ";%ld", -value);
  else
    std::snprintf(text, sizeof text, plus ? ":%ld" : "%ld", value);
  label->setString(text);
}

float randomAngle(int lo, int hi) { return static_cast<float>(zge::Random::range(lo, hi)); }

void setColorOf(zge::Node* n, uint8_t v) {
  if (n) n->setColor(zge::Color3B(v, v, v));
}

// The test is for exact white. It is the single question asked before a card may be raised or
// lowered, so code that tints a card for looks also locks it.
bool isWhite(const zge::Node* n) { return n && n->getColor() == zge::Color3B::white(); }

// The suit sits in the high nibble, and the low one is masked off: 0x35 and 0x30 both give the
// spade picture. A high nibble above 3 has no picture, which setTrumpPicture reports as false.
const char* suitPicture(uint8_t suit) {
  switch (suit & 0xF0) {
    case 0x30: return "hs_heitao.png";
    case 0x20: return "hs_hongtao.png";
    case 0x10: return "hs_meihua.png";
    case 0x00: return "hs_fangkuai.png";
    default: return nullptr;
  }
}

// Index is the level less one: level 3 uses entry 2. updateDeFen rejects levels above kScoreLevels
// and skips 0 before it reads here.
const char* const kLevelBadges[kScoreLevels] = {
    "table_defen_time_hui1.png", "table_defen_time_hui2.png", "table_defen_time_hui3.png",
    "table_defen_time_hui4.png", "table_defen_time_hui5.png", "table_defen_time_hui6.png",
};

}  // namespace

PlayerPokerManager* PlayerPokerManager::create() { return zge::createAndInit<PlayerPokerManager>(); }

PlayerPokerManager::PlayerPokerManager() = default;

PlayerPokerManager::~PlayerPokerManager() = default;

bool PlayerPokerManager::init() {
  if (!zge::Layer::init()) return false;
  return initPlayerPokerManager();
}

// The layer has to leave the touch dispatcher before it goes off the stage, or touches would still
// be handed to a table that no longer shows.
void PlayerPokerManager::onExit() {
  unregisterTouch();
  zge::Layer::onExit();
}

// Builds the whole node set once; later methods show, hide, move and re-face these nodes and
// create none during play. It returns false as soon as a needed picture, label or card is missing,
// so the other methods use those pointers without a test. Particle pointers may be null.
bool PlayerPokerManager::initPlayerPokerManager() {
  zge::Size win = zge::Director::getInstance()->getWinSize();
  m_w = win.width;
  m_h = win.height;
  setContentSize(win);
  m_fSpacing = m_w / kSpacingDivisor;
  m_fWideSpacing = m_w / kWideSpacingDivisor;
  // Before the trump order applies, sprite i shows slot i of the hand.
  for (int i = 0; i < kHandSprites; ++i) m_order[i] = static_cast<uint8_t>(i);

  // Hand.
  for (int i = 0; i < kHandSprites; ++i) {
    PokerCard* c = PokerCard::create(0);
    if (!c) return false;
    // The slot number is the place in m_ByteHandCard that the sprite stands for. It starts equal
    // to the sprite index, and showSelfPokers rewrites it whenever the order changes.
    c->setSlotIndex(i);
    c->setVisible(false);
    c->setTag(kTagFree);
    addChild(c, kZHand);
    m_pHandCards[i] = c;
  }
  // Played cards of each seat, and the copies that mark a trick's winner.
  for (int seat = 0; seat < 3; ++seat) {
    for (int i = 0; i < kPlayedPerSeat; ++i) {
      PokerCard* c = PokerCard::create(0);
      if (!c) return false;
      c->setScale(kPlayedScale);
      c->setVisible(false);
      addChild(c, kZPlayed);
      m_pOutCards[seat][i] = c;
    }
  }
  // Reads the card height from seat 0's first played card, so it has to follow the loop that
  // creates them.
  m_fOwnLift = kOwnLiftShare * m_pOutCards[0][0]->getContentSize().height;
  for (int i = 0; i < kPlayedPerSeat; ++i) {
    PokerCard* c = PokerCard::create(0);
    if (!c) return false;
    c->setVisible(false);
    // One above the played cards, so the growing copies of the winner's cards cover the originals
    // and not the other way round.
    addChild(c, kZPlayed + 1);
    m_pWinnerCopies[i] = c;
  }
  // Point pile.
  for (int i = 0; i < kPointPile; ++i) {
    PokerCard* c = PokerCard::create(0);
    if (!c) return false;
    c->setScale(kPlayedScale);
    c->setVisible(false);
    addChild(c, kZPile);
    m_pScoreCards[i] = c;
  }
  // Bottom, under a node of its own so that its tags 100..107 stay apart from the hand's.
  m_pBottomNode = zge::Node::create();
  if (!m_pBottomNode) return false;
  addChild(m_pBottomNode, kZBottom);
  for (int i = 0; i < kBottomCards; ++i) {
    PokerCard* c = PokerCard::create(0);
    if (!c) return false;
    c->setVisible(false);
    // Tags run from kTagBottom upwards in index order: the third bottom card gets kTagBottom + 2.
    m_pBottomNode->addChild(c, 0, kTagBottom + i);
    m_pBottomCards[i] = c;
  }
  // The previous trick's overlay with its cards.
  m_pHistoryLayer = zge::LayerColor::create(zge::Color4B(0, 0, 0, 100), m_w, m_h);
  if (!m_pHistoryLayer) return false;
  m_pHistoryLayer->setVisible(false);
  addChild(m_pHistoryLayer, kZHistory);
  for (int seat = 0; seat < 3; ++seat) {
    for (int i = 0; i < kPlayedPerSeat; ++i) {
      PokerCard* c = PokerCard::create(0);
      if (!c) return false;
      c->setScale(kPlayedScale);
      c->setVisible(false);
      // The cards are children of the overlay, so its one visibility flag opens and closes the
      // whole view.
      m_pHistoryLayer->addChild(c);
      m_pHistoryCards[seat][i] = c;
    }
  }
  // The deal's cards share the back's texture.
  zge::SpriteFrame* back = zge::SpriteFrameCache::getInstance()->spriteFrameByName("poker_0.png");
  // The batch node draws its children from a single texture, which is taken from this frame. The
  // picture sheet must be loaded before the layer is created, or init fails here.
  if (!back) return false;
  m_pDealBatch = zge::SpriteBatchNode::createWithTexture(back->getTexture(), 84);
  if (!m_pDealBatch) return false;
  m_pDealBatch->setVisible(false);
  // Just under the hand, so that the real hand covers the flying deck where they overlap.
  addChild(m_pDealBatch, kZHand - 1);
  for (int i = 0; i < kDealCards; ++i) {
    PokerCard* c = PokerCard::create(0);
    if (!c) return false;
    m_pDealBatch->addChild(c);
    m_pDealCards[i] = c;
  }

  // Tractor banner.
  m_pTuoLaJi = spriteOf("action_tuolaji.png");
  if (!m_pTuoLaJi) return false;
  // The anchor at the foot makes the vertical pulse of showTuoLaJiAnim squash the picture towards
  // its lower edge instead of its middle.
  m_pTuoLaJi->setAnchorPoint(Vec2(0.5f, 0));
  m_pTuoLaJi->setVisible(false);
  addChild(m_pTuoLaJi, kZBanner);
  m_pTuoLaJiSmoke = particleOf("yan.plist");
  if (m_pTuoLaJiSmoke) {
    // The smoke is a child of the banner and placed in its coordinates, at the middle of the foot,
    // so it travels and pulses along without actions of its own.
    m_pTuoLaJiSmoke->setPosition(Vec2(m_pTuoLaJi->getContentSize().width / 2, 0));
    m_pTuoLaJi->addChild(m_pTuoLaJiSmoke);
  }

  // Frame pieces.
  m_pTopLeft = spriteOf("tb_top_module.png");
  m_pTopRight = spriteOf("tb_top_module.png");
  m_pBottomFrame = spriteOf("acount_back_bottom.png");
  if (!m_pTopLeft || !m_pTopRight || !m_pBottomFrame) return false;
  // Both corners use the same picture; the left one is mirrored.
  m_pTopLeft->setFlipX(true);
  m_pTopLeft->setAnchorPoint(Vec2(0, 1));
  // Anchored at the top edge and lifted by its own height, the piece starts just above the screen.
  // showBeiLvAnim slides both corners down to m_h.
  m_pTopLeft->setPosition(Vec2(0, m_h + m_pTopLeft->getContentSize().height));
  m_pTopRight->setAnchorPoint(Vec2(1, 1));
  m_pTopRight->setPosition(Vec2(m_w, m_h + m_pTopRight->getContentSize().height));
  addChild(m_pTopLeft, kZFrame);
  addChild(m_pTopRight, kZFrame);
  m_pBottomFrame->setAnchorPoint(Vec2(0.5f, 0));
  m_pBottomFrame->setPosition(Vec2(m_w / 2, 0));
  // These two exact widths stretch the frame; at other widths it keeps its own size. The arrow
  // below reads getScaleY, so the scale has to be set before the arrow is placed.
  if (m_w == 1024) {
    m_pBottomFrame->setScaleX(1.07f);
    m_pBottomFrame->setScaleY(1.2f);
  } else if (m_w == 1136) {
    m_pBottomFrame->setScaleX(1.184f);
  }
  addChild(m_pBottomFrame, kZFrame);

  m_pHistoryArrow = spriteOf("tb_up_arrow.png");
  if (!m_pHistoryArrow) return false;
  m_pHistoryArrow->setPosition(
      Vec2(0.95f * m_w, 0.3f * m_pBottomFrame->getContentSize().height * m_pBottomFrame->getScaleY()));
  // Shown by showHistoryCardBTNs or reconnectOpera once there is a finished trick to look at.
  m_pHistoryArrow->setVisible(false);
  addChild(m_pHistoryArrow, kZFrame);

  // Buttons.
  m_pOutCardBtn = spriteOf("pm_outcard.png");
  m_pBanHeBtn = spriteOf("pm_banhe.png");
  m_pMaiPaiBtn = spriteOf("pm_maipai.png");
  if (!m_pOutCardBtn || !m_pBanHeBtn || !m_pMaiPaiBtn) return false;
  for (zge::Sprite* b : {m_pOutCardBtn, m_pBanHeBtn, m_pMaiPaiBtn}) {
    // Visibility decides whether a button can be hit at all, and colour whether the bury and play
    // buttons react, so hidden is the state to start from.
    b->setVisible(false);
    addChild(b, kZButton);
  }
  m_pBuryHint = zge::LabelTTF::create("还需选择8张牌才可埋底", "Helvetica-Bold", 28);
  if (!m_pBuryHint) return false;
  m_pBuryHint->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pBuryHint->setColor(zge::Color3B::white());
  m_pBuryHint->setPosition(Vec2(0.5f * m_w, 0.85f * m_h));
  m_pBuryHint->setVisible(false);
  addChild(m_pBuryHint, kZButton);

  // Captions, the big number and the trick winner's marker.
  m_pYiShangFen = spriteOf("tb_yishangfen.png");
  m_pDiPaiCaption = spriteOf("tb_dipai.png");
  m_pBigNumber = atlasOf("0", "bigJiaoFenNum.png", 53, 67);
  m_pBiggestCard = spriteOf("tb_biggestcard.png");
  if (!m_pYiShangFen || !m_pDiPaiCaption || !m_pBigNumber || !m_pBiggestCard) return false;
  m_pYiShangFen->setVisible(false);
  m_pDiPaiCaption->setVisible(false);
  addChild(m_pYiShangFen, kZCaption);
  addChild(m_pDiPaiCaption, kZCaption);
  m_pBigNumber->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pBigNumber->setPosition(Vec2(0.5f * m_w, 0.8f * m_h));
  m_pBigNumber->setVisible(false);
  addChild(m_pBigNumber, kZCaption);
  // Scale 0 is the start of the growing spin that turnOverOpera gives the marker.
  m_pBiggestCard->setScale(0);
  m_pBiggestCard->setVisible(false);
  addChild(m_pBiggestCard, kZCaption);

  // Trump-report bubbles by view chair: own, left, right (mirrored).
  const Vec2 bubbleAt[3] = {Vec2(0.51f * m_w, 0.21f * m_h), Vec2(0.2f * m_w, 0.8f * m_h),
                            Vec2(0.77f * m_w, 0.8f * m_h)};
  // The own bubble sits at 0.21 of the height, near the hand cards (450), so it needs the higher
  // frame level to stay in front of them. The other two are far from the hand.
  const int bubbleZ[3] = {kZFrame, kZCaption, kZCaption};
  for (int seat = 0; seat < 3; ++seat) {
    Bubble& b = m_bubbles[seat];
    b.bg = spriteOf("tb_jfsdlg.png");
    b.trumps = atlasOf("0", "baozhu_number.png", 15, 23);
    b.trumpsPic = spriteOf("tb_bz_zz.png");
    b.pairs = atlasOf("0", "baozhu_number.png", 15, 23);
    b.pairsPic = spriteOf("tb_bz_dui.png");
    b.none = spriteOf("tb_bz_wuzhu.png");
    if (!b.bg || !b.trumps || !b.trumpsPic || !b.pairs || !b.pairsPic || !b.none) return false;
    zge::Size bs = b.bg->getContentSize();
    b.bg->setFlipX(seat == 2);
    b.bg->setPosition(bubbleAt[seat]);
    // The bubble rests at scale 0; baozhu blows it up and shrinks it back to 0.
    b.bg->setScale(0);
    b.bg->setVisible(false);
    // Number and caption meet at the middle of the bubble: the number is anchored on its right and
    // the caption on its left, so a second digit grows outwards and does not run into the caption.
    b.trumps->setAnchorPoint(Vec2(1, 0.5f));
    b.trumps->setPosition(Vec2(bs.width / 2, bs.height * 0.62f));
    b.trumpsPic->setAnchorPoint(Vec2(0, 0.5f));
    b.trumpsPic->setPosition(Vec2(bs.width / 2, bs.height * 0.62f));
    b.pairs->setAnchorPoint(Vec2(1, 0.5f));
    b.pairs->setPosition(Vec2(bs.width / 2, bs.height * 0.38f));
    b.pairsPic->setAnchorPoint(Vec2(0, 0.5f));
    b.pairsPic->setPosition(Vec2(bs.width / 2, bs.height * 0.38f));
    b.none->setPosition(Vec2(bs.width / 2, bs.height / 2));
    b.bg->addChild(b.trumps);
    b.bg->addChild(b.trumpsPic);
    b.bg->addChild(b.pairs);
    b.bg->addChild(b.pairsPic);
    b.bg->addChild(b.none);
    addChild(b.bg, bubbleZ[seat]);
  }

  // The deal's opening picture and band.
  for (int i = 0; i < 2; ++i) {
    m_pGameStart[i] = spriteOf("table_game_start.png");
    if (!m_pGameStart[i]) return false;
    m_pGameStart[i]->setPosition(Vec2(m_w / 2, m_h / 2));
    m_pGameStart[i]->setVisible(false);
    addChild(m_pGameStart[i], kZBanner);
  }
  // The band is twice as high as the picture and centred on it: it begins one picture height below
  // the middle of the screen and ends one above.
  m_pStartBand = zge::LayerColor::create(zge::Color4B(255, 255, 255, 75), m_w,
                                         2 * m_pGameStart[0]->getContentSize().height);
  if (!m_pStartBand) return false;
  // Half of the band's height is one picture height, hence the subtraction without a division. One
  // level below the banner keeps the band behind the picture.
  m_pStartBand->setPosition(Vec2(0, m_h / 2 - m_pGameStart[0]->getContentSize().height));
  m_pStartBand->setVisible(false);
  addChild(m_pStartBand, kZBanner - 1);

  // Header.
  m_pCellCaption = spriteOf("dangwsz.png");
  m_pCellLabel = atlasOf("0", "ui_blsz1.png", 15, 20);
  m_pJiaoFenCaption = spriteOf("game_table_jiaofen.png");
  m_pJiaoFenLabel = atlasOf("0", "smallJiaoFenNum.png", 22, 27);
  m_pDeFenCaption = spriteOf("game_table_defen.png");
  m_pDeFenLabel = atlasOf("0", "defen_number.png", 21, 27);
  m_pLevelBadge = spriteOf(kLevelBadges[0]);
  if (!m_pCellCaption || !m_pCellLabel || !m_pJiaoFenCaption || !m_pJiaoFenLabel || !m_pDeFenCaption ||
      !m_pDeFenLabel || !m_pLevelBadge)
    return false;
  const float top = 0.965f * m_h;
  struct Head {
    zge::Sprite* caption;
    zge::LabelAtlas* label;
    // The x values put the cell score 120 from the left edge and the two scores 170 and 95 from
    // the right edge, so they keep their distance to the corners at other screen widths.
    float x, labelScale;
  } heads[] = {{m_pCellCaption, m_pCellLabel, 120, 1},
               {m_pJiaoFenCaption, m_pJiaoFenLabel, m_w - 170, 0.8f},
               {m_pDeFenCaption, m_pDeFenLabel, m_w - 95, 0.8f}};
  for (Head& hd : heads) {
    hd.caption->setPosition(Vec2(hd.x, top));
    hd.caption->setVisible(false);
    hd.label->setAnchorPoint(Vec2(0, 0.5f));
    hd.label->setScale(hd.labelScale);
    // The label is anchored on its left and starts at the caption's right edge, so longer numbers
    // grow to the right. With a caption 40 wide at x 120 the digits begin at 140.
    hd.label->setPosition(Vec2(hd.x + hd.caption->getContentSize().width / 2, top));
    hd.label->setVisible(false);
    addChild(hd.caption, kZFrame);
    addChild(hd.label, kZFrame);
  }
  m_pLevelBadge->setPosition(Vec2(m_w - 35, top));
  m_pLevelBadge->setVisible(false);
  addChild(m_pLevelBadge, kZFrame);

  m_pTrumpSuit = spriteOf("hs_heitao.png");
  if (!m_pTrumpSuit) return false;
  m_pTrumpSuit->setVisible(false);
  addChild(m_pTrumpSuit, kZCaption);
  m_pTrumpSparkle = particleOf("huapailizi.plist");
  // Added only when the particle file was found; the same holds for the two effects below.
  if (m_pTrumpSparkle) addChild(m_pTrumpSparkle, kZCaption + 1);
  m_pGaoYiBa = particleOf("gaoyiba.plist");
  if (m_pGaoYiBa) {
    m_pGaoYiBa->setScale(0.5f);
    m_pGaoYiBa->setRotation(90);
    addChild(m_pGaoYiBa, kZFrame + 1);
  }

  // End of the hand.
  m_pBigDeFen = spriteOf("tb_big_defen.png");
  m_pEndNumber = atlasOf("0", "bigJiaoFenNum.png", 53, 67);
  m_pBonusNumber = atlasOf("0", "bigJiaoFenNum.png", 53, 67);
  if (!m_pBigDeFen || !m_pEndNumber || !m_pBonusNumber) return false;
  m_pBigDeFen->setVisible(false);
  addChild(m_pBigDeFen, kZFrame);
  m_pEndNumber->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pEndNumber->setScale(0.65f);
  m_pEndNumber->setVisible(false);
  addChild(m_pEndNumber, kZFrame);
  m_pBonusNumber->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pBonusNumber->setScale(0.55f);
  m_pBonusNumber->setVisible(false);
  addChild(m_pBonusNumber, kZFrame);
  // Entry 0 bursts where the closing score meets its caption, entry 1 where the bonus is added to
  // that score.
  for (auto& burst : m_pEndBurst) {
    burst = particleOf("yinglebaozha.plist");
    if (burst) addChild(burst, kZBurst);
  }
  return true;
}

// Keeps the pointer without copying the table state, so the state must outlive its use here or be
// replaced by another call. Null is accepted and logged; the methods that read the table test for
// it and then do nothing or return a neutral value.
void PlayerPokerManager::setPPMViewData(SceneData* data) {
  if (!data) zge::log("PlayerPokerManager: no table state");
  m_pSceneData = data;
}

// ---------------------------------------------------------------------------------------------
// small helpers

bool PlayerPokerManager::isBanker() const { return m_pSceneData && m_pSceneData->m_WBanker == 0; }

bool PlayerPokerManager::isLeading() const { return m_pSceneData && m_pSceneData->m_WOneOut == 0; }

// Repeating the current phase is silent, so the log holds real changes only. No order is enforced
// here: the callers that must not go back compare the phase themselves, and updateJiaoFen relies
// on the enum's order for that.
void PlayerPokerManager::setPhase(PokerPhase next) {
  if (next == m_phase) return;
  zge::log("PlayerPokerManager phase %d -> %d", static_cast<int>(m_phase), static_cast<int>(next));
  m_phase = next;
}

void PlayerPokerManager::registerTouch() {
  zge::TouchDispatcher* td = zge::Director::getInstance()->getTouchDispatcher();
  // Again at the end of the list of its priority: served before the bidding panel.
  if (m_bTouchRegistered) td->removeDelegate(this);
  td->addTargetedDelegate(this, -1, false);
  m_bTouchRegistered = true;
}

// The flag makes a second call harmless, which happens when the hand ends and the layer leaves
// later. m_pPressed is forgotten too, because the end of a touch that is under way may not arrive
// any more.
void PlayerPokerManager::unregisterTouch() {
  if (!m_bTouchRegistered) return;
  zge::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
  m_bTouchRegistered = false;
  m_pPressed = nullptr;
}

// Without a host the table stays silent but otherwise works.
void PlayerPokerManager::sound(const char* name) {
  if (m_host) m_host->playSound(name);
}

void PlayerPokerManager::voice(const char* name, int gender) {
  if (m_host) m_host->playActionSound(name, gender);
}

// View chairs are 0 own, 1 left and 2 right. An unknown seat or missing table state gives 0, which
// the voice calls pass on as it is.
int PlayerPokerManager::seatGender(int viewChair) const {
  if (!m_pSceneData) return 0;
  switch (viewChair) {
    case 0: return m_pSceneData->m_iSelfGender;
    case 1: return m_pSceneData->m_iLeftGender;
    case 2: return m_pSceneData->m_iRightGender;
    default: return 0;
  }
}

// Lit means white and unlit means grey. ccTouchBegan reads this colour back, so this call also
// enables or disables the bury and play buttons.
void PlayerPokerManager::setButtonLit(zge::Sprite* button, bool lit) { setColorOf(button, lit ? kWhite : kGrey); }

// A hidden button cannot be hit. Colour is not tested here: the caller adds that test for the
// buttons that can be greyed.
bool PlayerPokerManager::buttonHit(zge::Sprite* button, const Vec2& p) const {
  return button && button->isVisible() && button->getBoundingBox().containsPoint(p);
}

// An index outside the array gives null instead of a stray read; selectSelfPoker and
// unSelectSelfPoker rely on that for their own check. The getters below treat bad seats and
// indices the same way.
PokerCard* PlayerPokerManager::handCard(int index) const {
  return index >= 0 && index < kHandSprites ? m_pHandCards[index] : nullptr;
}

PokerCard* PlayerPokerManager::outCard(int viewChair, int index) const {
  if (viewChair < 0 || viewChair > 2 || index < 0 || index >= kPlayedPerSeat) return nullptr;
  return m_pOutCards[viewChair][index];
}

PokerCard* PlayerPokerManager::bottomCard(int index) const {
  return index >= 0 && index < kBottomCards ? m_pBottomCards[index] : nullptr;
}

PokerCard* PlayerPokerManager::scoreCard(int index) const {
  return index >= 0 && index < kPointPile ? m_pScoreCards[index] : nullptr;
}

PokerCard* PlayerPokerManager::historyCard(int viewChair, int index) const {
  if (viewChair < 0 || viewChair > 2 || index < 0 || index >= kPlayedPerSeat) return nullptr;
  return m_pHistoryCards[viewChair][index];
}

// ---------------------------------------------------------------------------------------------
// hand display

void PlayerPokerManager::orderHand() {
  // m_order[i] names the hand slot that sprite i shows. Before the trump is known this is the
  // plain slot order.
  for (int i = 0; i < kHandSprites; ++i) m_order[i] = static_cast<uint8_t>(i);
  if (!m_bTrumpOrder || !m_pSceneData) return;
  const uint8_t* hand = m_pSceneData->m_ByteHandCard;
  uint8_t nt = m_pSceneData->m_byteNtFlower;
  // Sorts slot numbers, not the hand itself, so m_ByteHandCard stays untouched. The highest play
  // key comes first, and the stable sort leaves equal cards in slot order, so a repeated call
  // gives the same picture.
  std::stable_sort(m_order, m_order + kHandSprites, [hand, nt](uint8_t a, uint8_t b) {
    return cardrules::playKey(hand[a], nt) > cardrules::playKey(hand[b], nt);
  });
}

void PlayerPokerManager::showSelfPokers() {
  if (!m_pSceneData) {
    zge::log("showSelfPokers: no table state");
    return;
  }
  // The order has to be fresh before the sprites are filled, because it depends on the hand and
  // the trump suit, and either may have changed since the last call.
  orderHand();
  for (int i = 0; i < kHandSprites; ++i) {
    PokerCard* c = m_pHandCards[i];
    int slot = m_order[i];
    // Sprite i keeps its place in the row, while the slot and face it stands for change. Its
    // colour is not reset here, so a caller that moves cards around must tint or whiten them
    // afterwards.
    c->setSlotIndex(slot);
    // The protocol layer lets only real hands in; anything else shows as no card.
    if (!c->changePoker(m_pSceneData->m_ByteHandCard[slot])) c->changePoker(0);
  }
  sortMyPokers();
}

// Lays the hand out in two passes, first counting the sprites that show a card and then giving
// each its place. Rule values from 1 to 999 count as cards; the rest are hidden and leave no gap.
// It also drops the selection, so callers that need it must save it first.
void PlayerPokerManager::sortMyPokers() {
  int n = 0;
  for (PokerCard* c : m_pHandCards) {
    int v = c->getPokerRuleValue();
    if (v >= 1 && v <= 999)
      ++n;
    else
      c->setVisible(false);
  }
  const float s = m_fSpacing, s2 = m_fWideSpacing;
  // With 25 cards the upper row gets 4 and the lower one the remaining 21; up to 21 cards this is
  // 0 and the value is not used.
  const int upper = n > kRowMax ? n - kRowMax : 0;
  int j = 0;
  for (PokerCard* c : m_pHandCards) {
    int v = c->getPokerRuleValue();
    if (v < 1 || v > 999) continue;
    float x;
    if (n <= kWideRowMax) {
      c->setRows(false, false);
      // Centres the row: n cards have n - 1 gaps, and half of the width left over goes in front.
      // For 3 cards the first lies one step left of the middle and the last one step right.
      x = (m_w - s2 * static_cast<float>(n - 1)) / 2 + static_cast<float>(j) * s2;
    } else if (n <= kRowMax) {
      c->setRows(false, false);
      x = (m_w - s * static_cast<float>(n - 1)) / 2 + static_cast<float>(j) * s;
    } else if (j < upper) {
      c->setRows(true, true);
      // A short upper row hangs at the right edge: with 25 cards its 4 cards run from w - 5s + 10
      // to w - 2s + 10. From 29 cards on it is set by the second formula, which with 33 cards
      // places 12 from 9.25s to 20.25s.
      if (n < 29)
        x = m_w - s * static_cast<float>(n - kRowMax) + static_cast<float>(j - 1) * s + 10;
      else
        x = (m_w - s * static_cast<float>(n - 10)) / 2 + static_cast<float>(j + 9) * s;
    } else {
      c->setRows(true, false);
      // The 21 cards span 20 steps. As w is 23.5s, they start at 1.75s and end at 21.75s.
      x = (m_w - 20 * s) / 2 + static_cast<float>(j - upper) * s;
    }
    // A raise or lower move that is still running would drag the card away from the position set
    // next.
    c->stopActionByTag(kActMove);
    c->setPosition(Vec2(x, c->resetYPoint()));
    c->setTag(kTagFree);
    c->setVisible(true);
    ++j;
  }
  // Tags and count go back together. Old entries may stay in m_pSelfToOutPokerArray, but with a
  // count of 0 they are not read.
  m_iSelectedCount = 0;
}

void PlayerPokerManager::sortHuaSe() {
  if (!m_pSceneData) return;
  // From here on the hand stays in trump order, through redraws as well, until showGameStart
  // clears the flag.
  m_bTrumpOrder = true;
  // Called ahead of showSelfPokers, which orders the hand again, so that the log below lists the
  // cards in the new order.
  orderHand();
  for (int i = 0; i < kHandSprites; ++i) zge::log("整理手牌  手牌数据为[%d]", m_pSceneData->m_ByteHandCard[m_order[i]]);
  showSelfPokers();
}

void PlayerPokerManager::showGameStart() {
  // The phase is set first because dealBegin, which starts 2.5 s later, runs only while it is
  // still Dealing. A new hand also returns to slot order until its trump is named.
  setPhase(PokerPhase::Dealing);
  m_bTrumpOrder = false;
  using namespace zge;
  // Opening picture, its growing echo and the band behind them.
  Sprite* a = m_pGameStart[0];
  // A start that comes while the last opening still plays must not inherit its scale, fade or
  // Hide, so each of the three nodes is stopped and set back before its new sequence.
  a->stopAllActions();
  a->setScale(0);
  a->setOpacity(255);
  a->setVisible(true);
  a->runAction(Sequence::create(DelayTime::create(0.25f), ScaleTo::create(0.5f, 1), DelayTime::create(1.5f),
                                ScaleTo::create(0.25f, 1.2f), ScaleTo::create(0.2f, 0), Hide::create()));
  Sprite* b = m_pGameStart[1];
  b->stopAllActions();
  b->setScale(1);
  b->setOpacity(255);
  b->setVisible(false);
  // The echo waits 0.75 s, the time in which the first picture has waited 0.25 s and grown for 0.5
  // s, and then swells out of it from the same size.
  b->runAction(Sequence::create(DelayTime::create(0.75f), Show::create(),
                                Spawn::create(ScaleTo::create(0.5f, 2), FadeOut::create(0.5f)), Hide::create()));
  m_pStartBand->stopAllActions();
  m_pStartBand->setOpacity(0);
  m_pStartBand->setVisible(true);
  // The band lasts 0.25 + 0.5 + 1.5 + 0.45 = 2.7 s, as long as the opening picture, so both vanish
  // together.
  m_pStartBand->runAction(Sequence::create(DelayTime::create(0.25f), FadeTo::create(0.5f, 75), DelayTime::create(1.5f),
                                           FadeOut::create(0.45f), Hide::create()));
  showBeiLvAnim();
  Action* deal = Sequence::create(DelayTime::create(kDealDelay), CallFunc::create([this] { dealBegin(); }));
  // The tag lets stopDeal call the start off when the banker becomes known before the deck
  // appears.
  deal->setTag(kActDeal);
  runAction(deal);
}

void PlayerPokerManager::dealBegin() {
  using namespace zge;
  // The phase can move on during the delay, for example through reconnectOpera, which does not
  // cancel the pending start. The deck must not cover a table that is already in play.
  if (m_phase != PokerPhase::Dealing) return;
  const Vec2 centre(m_w / 2, m_h / 2);
  // The bottom rises after a further 2.5 s.
  for (int i = 0; i < kBottomCards; ++i) {
    PokerCard* c = m_pBottomCards[i];
    c->stopAllActions();
    c->changePoker(0);
    c->setScale(0.4f);
    c->setRotation(45);
    // Stacks the cards with a quarter of a unit between neighbours, which gives the pile a visible
    // thickness.
    c->setPosition(centre + Vec2(0, 0.25f * static_cast<float>(i)));
    c->setVisible(true);
    c->runAction(Sequence::create(DelayTime::create(2.5f),
                                  Spawn::create(MoveTo::create(0.25f, Vec2(0.5f * m_w, 0.8f * m_h)),
                                                RotateTo::create(0.25f, randomAngle(-4, 4)),
                                                ScaleTo::create(0.25f, kPlayedScale))));
  }
  // The deck spreads over a circle, then flies to the seats.
  const float radius = 0.35f * m_h;
  // The batch hides all its cards at once, so it has to be shown again for each new deal.
  // dealArrived also reads this flag to tell whether the flight still runs.
  m_pDealBatch->setVisible(true);
  for (int i = 0; i < kDealCards; ++i) {
    PokerCard* c = m_pDealCards[i];
    c->stopAllActions();
    c->setScale(0.4f);
    c->setRotation(45);
    c->setOpacity(255);
    c->setPosition(centre + Vec2(0, 0.25f * static_cast<float>(i)));
    c->setVisible(true);
    float fi = static_cast<float>(i);
    // Spreads the cards evenly over the full circle by index. Card 0 lies at 0 degrees on the
    // right, and the angle is also needed in degrees for the card's turn.
    float deg = 360.0f * fi / kDealCards;
    float rad = deg * 3.14159265f / 180.0f;
    Vec2 onCircle = centre + Vec2(radius * std::cos(rad), radius * std::sin(rad));
    // Cards 0 to 27 go to the left seat, 29 to 55 to the own hand and those from 57 on to the
    // right seat; 28 and 56 have no target.
    bool toPlayer = i >= 29 && i <= 55;
    // The time grows with the index, except for the own cards, where it falls: card 0 takes 0.35 s
    // and card 27 0.62 s, but card 29 takes 0.90 s and card 55 0.64 s.
    float circle = toPlayer ? 0.35f + 0.01f * (84 - fi) : 0.35f + 0.01f * fi;
    FiniteTimeAction* toSeat = nullptr;
    if (i <= 27) {
      toSeat = Sequence::create(Spawn::create(RotateTo::create(0.15f, 0), MoveTo::create(0.15f, Vec2(0.08f * m_w, 0.8f * m_h)),
                                              FadeOut::create(0.15f)),
                                CallFunc::create([this] { dealArrived(); }));
    } else if (toPlayer) {
      toSeat = Sequence::create(Spawn::create(MoveTo::create(0.15f, Vec2(0.5f * m_w, 0.18f * m_h)), ScaleTo::create(0.15f, 1)),
                                CallFunc::create([this] { dealArrived(); }));
    } else if (i >= 57) {
      toSeat = Sequence::create(MoveTo::create(0.3f, Vec2(0.91f * m_w, 0.8f * m_h)), Hide::create(),
                                CallFunc::create([this] { dealArrived(); }));
    }
    // 90 - deg turns each card to face outwards: a card at 0 degrees is turned by 90 and one at 90
    // degrees stands upright. The full turn during the move ends on the same angle.
    FiniteTimeAction* spread =
        Sequence::create(RotateTo::create(0.1f + 0.001f * fi, 90 - deg),
                         Spawn::create(MoveTo::create(circle, onCircle), RotateBy::create(circle, 360)));
    if (toSeat)
      c->runAction(Sequence::create(spread, DelayTime::create(1.2f), toSeat));
    else
      c->runAction(spread);  // cards 28 and 56 stay on the circle
  }
  // The sounds run on timers of their own and do not follow the arrival of the cards.
  schedule(schedule_selector(PlayerPokerManager::onDealSound), 0.01f, 28, 0);
  schedule(schedule_selector(PlayerPokerManager::onDealEndSound), 0.05f, 6, 2.5f);
}

void PlayerPokerManager::onDealSound(float) { sound("sound_outpoker"); }

void PlayerPokerManager::onDealEndSound(float) { sound("sound_fapaiend"); }

void PlayerPokerManager::dealArrived() {
  if (!m_pDealBatch->isVisible() || m_phase != PokerPhase::Dealing) return;
  // The deck has to be gone before the hand shows, or the own cards would be seen twice.
  stopDeal();
  showSelfPokers();
  if (m_phase == PokerPhase::Dealing) setPhase(PokerPhase::Bidding);
}

// Cancels both stages of a deal, the waiting start by its tag and the flying cards one by one. It
// leaves the bottom cards alone, because updateJiaoFen and the restoring code handle those
// themselves. It can be called when no deal runs.
void PlayerPokerManager::stopDeal() {
  stopActionByTag(kActDeal);
  for (PokerCard* c : m_pDealCards) c->stopAllActions();
  m_pDealBatch->setVisible(false);
}

// Slides the two corner pieces in and shows the header after the same 0.5 s, so captions and
// numbers appear when their background is in place. The cell score is the one number refreshed
// here; the others keep their last text.
void PlayerPokerManager::showBeiLvAnim() {
  using namespace zge;
  m_pTopLeft->stopAllActions();
  m_pTopRight->stopAllActions();
  m_pTopLeft->runAction(MoveTo::create(0.5f, Vec2(0, m_h)));
  m_pTopRight->runAction(MoveTo::create(0.5f, Vec2(m_w, m_h)));
  if (m_pSceneData) setAtlasNumber(m_pCellLabel, static_cast<long>(m_pSceneData->m_lCellScore));
  for (Node* n : {static_cast<Node*>(m_pCellCaption), static_cast<Node*>(m_pCellLabel),
                  static_cast<Node*>(m_pJiaoFenCaption), static_cast<Node*>(m_pJiaoFenLabel),
                  static_cast<Node*>(m_pDeFenCaption), static_cast<Node*>(m_pDeFenLabel)}) {
    n->stopAllActions();
    n->runAction(Sequence::create(DelayTime::create(0.5f), Show::create()));
  }
}

void PlayerPokerManager::updateJiaoFen() {
  using namespace zge;
  if (!m_pSceneData) return;
  // Ends the flight before the hand is drawn. The phase is still Dealing at this point if the deal
  // was cut short, and the next test depends on that.
  stopDeal();
  // A banker known while the deal still runs (a first bid of 0): the hand shows at once.
  if (m_phase == PokerPhase::Dealing) showSelfPokers();
  for (PokerCard* c : m_pBottomCards) {
    // Their delayed rise from dealBegin may still be pending and would move them after they were
    // hidden.
    c->stopAllActions();
    c->setVisible(false);
  }
  setAtlasNumber(m_pJiaoFenLabel, m_pSceneData->m_ByteBankerScore);
  m_pJiaoFenLabel->stopAllActions();
  // Hidden for 0.3 s and then shown with a sound, so the change to the final bid is noticed.
  m_pJiaoFenLabel->setVisible(false);
  m_pJiaoFenLabel->runAction(Sequence::create(DelayTime::create(0.3f), Show::create(),
                                              CallFunc::create([this] { sound("sound_xiaojiaofenxian"); })));
  // Moves the phase forward only. If a message comes late, a table that is already burying or
  // playing keeps its phase.
  if (m_phase < PokerPhase::BankerKnown) setPhase(PokerPhase::BankerKnown);
  // While a table is being restored no delayed tint is planned.
  if (m_bRestoring) return;
  // The protocol layer has already put the bottom into the banker's hand: only its display waits.
  runAction(Sequence::create(DelayTime::create(kBottomTintDelay), CallFunc::create([this] {
                               // Four seconds later the trump may be named or another banker may
                               // be known, so both are tested again at that time. sortHuaSe comes
                               // before the tint, because the tint belongs to sprites and a later
                               // sort would leave it on the wrong cards.
                               if (m_phase != PokerPhase::BankerKnown || !isBanker()) return;
                               sortHuaSe();
                               tintBottomInHand();
                             })));
}

// Marks one sprite for each bottom card. Requiring white makes twins work: with the same card
// twice in the bottom, the first pass tints one sprite and the second skips it and takes the
// other. The caller has already made sure that there is table state.
void PlayerPokerManager::tintBottomInHand() {
  for (uint8_t b : m_pSceneData->m_ByteArrayBackCard) {
    if (!cardrules::isCard(b)) continue;
    for (PokerCard* c : m_pHandCards) {
      if (c->isVisible() && c->getPokerByte() == b && isWhite(c)) {
        setColorOf(c, kGreyWhite);
        break;
      }
    }
  }
}

// Both failures, an unknown suit and a missing frame, leave the old picture in place and return
// false, so the callers do not show a wrong suit.
bool PlayerPokerManager::setTrumpPicture(uint8_t suit) {
  const char* pic = suitPicture(suit);
  if (!pic || !m_pTrumpSuit->setDisplayFrameWithName(pic)) {
    zge::log("PlayerPokerManager: trump suit %d has no picture", suit);
    return false;
  }
  return true;
}

void PlayerPokerManager::showDingZhuAnim() {
  using namespace zge;
  if (!m_pSceneData) return;
  // A missing suit picture costs the animation, with its sound and voice, but the phase still
  // moves on below and the banker can still bury.
  if (setTrumpPicture(m_pSceneData->m_byteNtFlower)) {
    Sprite* t = m_pTrumpSuit;
    t->stopAllActions();
    t->setScale(1);
    t->setPosition(Vec2(0.5f * m_w, 0.715f * m_h));
    t->setVisible(true);
    // Copied now, so the voice after 2.2 s fits the banker of this call even if the table state
    // has changed by then.
    int gender = m_pSceneData->m_iBankerGender;
    t->runAction(Sequence::create(
        DelayTime::create(1.7f),
        Spawn::create(ScaleTo::create(0.5f, 0.4f), MoveTo::create(0.5f, Vec2(m_w - 205, 0.965f * m_h))),
        CallFunc::create([this, gender] {
          // The optional effect is tested before use. Its emission is stopped after 3 s, and
          // stopping its actions first keeps an older timer from ending the new burst early.
          if (m_pTrumpSparkle) {
            m_pTrumpSparkle->setScale(3);
            playParticle(m_pTrumpSparkle, m_pTrumpSuit->getPosition());
            m_pTrumpSparkle->stopAllActions();
            m_pTrumpSparkle->runAction(Sequence::create(DelayTime::create(3), CallFunc::create([this] {
                                                          m_pTrumpSparkle->stopSystem();
                                                        })));
          }
          sound("sound_xiaojiaofenxian");
          voice("zhuangjiamaipai", gender);
        })));
  }
  setPhase(PokerPhase::Burying);
  if (isBanker()) {
    m_pBuryHint->setString("还需选择8张牌才可埋底");
    m_pBuryHint->setVisible(true);
    // Nothing is selected yet, so the button starts grey; updateBuryHint lights it at 8 cards.
    setButtonLit(m_pMaiPaiBtn, false);
    m_pMaiPaiBtn->stopAllActions();
    m_pBanHeBtn->stopAllActions();
    // With conceding allowed the two buttons share the line at about 0.37 and 0.63 of the width.
    // Otherwise the bury button stands alone in the middle, and the concede button is not shown.
    if (m_pSceneData->m_bFalowGiveUp) {
      m_pBanHeBtn->setPosition(Vec2(1.1f / 3 * m_w, 0.6f * m_h));
      m_pMaiPaiBtn->setPosition(Vec2(1.9f / 3 * m_w, 0.6f * m_h));
      m_pBanHeBtn->runAction(Sequence::create(DelayTime::create(2), Show::create()));
    } else {
      m_pMaiPaiBtn->setPosition(Vec2(0.5f * m_w, 0.6f * m_h));
    }
    m_pMaiPaiBtn->runAction(Sequence::create(DelayTime::create(2), Show::create()));
  }
  sortHuaSe();
  // Follows the sort and clears the grey-white tint of the bottom, because the banker may bury
  // those cards again and grey-white cards cannot be selected.
  for (PokerCard* c : m_pHandCards) setColorOf(c, kWhite);
  registerTouch();
}

// The bury is done: the hand is drawn from the table state, which also brings raised cards back to
// rest, and eight covered cards fly from the banker's side to the pile place. The concede button
// is left as it is, and showFirstOutCardBTN leaves room for it.
void PlayerPokerManager::showDiPai() {
  using namespace zge;
  if (!m_pSceneData) return;
  setPhase(PokerPhase::Playing);
  m_pBuryHint->setVisible(false);
  m_pMaiPaiBtn->stopAllActions();
  m_pMaiPaiBtn->setVisible(false);
  sortHuaSe();
  // The own seat starts from the middle of the screen; view chairs 1 and 2 start from their own
  // side.
  Vec2 from(0.5f * m_w, 0.5f * m_h);
  if (m_pSceneData->m_WBanker == 1) from = Vec2(0.25f * m_w, 0.65f * m_h);
  if (m_pSceneData->m_WBanker == 2) from = Vec2(0.75f * m_w, 0.65f * m_h);
  for (int i = 0; i < kBottomCards; ++i) {
    PokerCard* c = m_pBottomCards[i];
    c->stopAllActions();
    // Value 0 carries no card, so the buried cards are not given away to the other seats.
    c->changePoker(0);
    c->setScale(0.4f);
    c->setRotation(45);
    c->setOpacity(255);
    c->setPosition(from + Vec2(0, 0.25f * static_cast<float>(i)));
    c->setVisible(true);
    c->runAction(Spawn::create(MoveTo::create(0.25f, Vec2(0.5f * m_w, 0.8f * m_h)),
                               RotateTo::create(0.25f, randomAngle(-4, 4)), ScaleTo::create(0.25f, kPlayedScale)));
  }
  sound("sound_maipai");
}

void PlayerPokerManager::updateDeFen() {
  using namespace zge;
  if (!m_pSceneData) return;
  int gain = m_pSceneData->m_ByteGamePoint;
  // The total is raised at once, but the label follows after 2.5 s. If another gain arrives in
  // between, the running animation is dropped and its points still show, because the next one
  // writes the whole total.
  m_iPointsTotal += gain;
  setAtlasNumber(m_pBigNumber, gain, true);
  LabelAtlas* big = m_pBigNumber;
  big->stopAllActions();
  // Waits 1 s, rises for 0.5 s, rests for 0.5 s and flies to the header for 0.5 s, so the total
  // changes when the number reaches its corner.
  big->runAction(Sequence::create(
      DelayTime::create(1),
      CallFunc::create([this, big] {
        // Set inside the callback because the last flight left the label small and up in the
        // corner; the reset must not be visible before the first second has passed.
        big->setScale(0.75f);
        big->setOpacity(0);
        big->setPosition(Vec2(0.5f * m_w, 0.7f * m_h));
        big->setVisible(true);
        sound("sound_shangfen");
      }),
      Spawn::create(FadeIn::create(0.5f), MoveTo::create(0.5f, Vec2(0.5f * m_w, 0.8f * m_h))), DelayTime::create(0.5f),
      Spawn::create(MoveTo::create(0.5f, Vec2(m_w - 70, 0.965f * m_h)), ScaleTo::create(0.5f, 0.33f)),
      CallFunc::create([this, big] {
        big->setVisible(false);
        setAtlasNumber(m_pDeFenLabel, m_iPointsTotal);
        // Without table state the level is 0, which skips the branch below that reads the state.
        int level = m_pSceneData ? m_pSceneData->m_bScoreLevel : 0;
        if (level > kScoreLevels) {
          zge::log("updateDeFen: points level %d has no badge", level);
        } else if (level != 0 && static_cast<uint32_t>(level) != m_pSceneData->m_level) {
          m_pSceneData->m_level = static_cast<uint32_t>(level);
          m_pLevelBadge->setDisplayFrameWithName(kLevelBadges[level - 1]);
          m_pLevelBadge->stopAllActions();
          m_pLevelBadge->setScale(0);
          m_pLevelBadge->setVisible(true);
          m_pLevelBadge->runAction(Sequence::create(ScaleTo::create(0.35f, 1.2f), ScaleTo::create(0.15f, 1),
                                                    DelayTime::create(0.5f), ScaleTo::create(0.15f, 1.2f),
                                                    ScaleTo::create(0.35f, 0)));
          m_pDeFenLabel->stopAllActions();
          m_pDeFenLabel->setVisible(false);
          // The badge runs for 0.35 + 0.15 + 0.5 + 0.15 + 0.35 = 1.5 s, and the points label stays
          // hidden for the same time, because both share the corner.
          m_pDeFenLabel->runAction(Sequence::create(DelayTime::create(1.5f), Show::create()));
          sound("sound_kuaxiao");
        }
        if (m_pGaoYiBa) playParticle(m_pGaoYiBa, Vec2(m_w - 55, 0.965f * m_h));
        sound("sound_shangfenwan");
      })));
}

void PlayerPokerManager::baozhu(int viewChair, int reports, int trumpCount, int pairCount) {
  using namespace zge;
  // No report means no bubble. A report with a trump count of 0 does open one, with the picture
  // for no trumps in place of the two numbers.
  if (reports == 0) return;
  if (viewChair < 0 || viewChair > 2) {
    zge::log("baozhu: no seat %d", viewChair);
    return;
  }
  Bubble& b = m_bubbles[viewChair];
  bool any = trumpCount > 0;
  if (any) {
    setAtlasNumber(b.trumps, trumpCount);
    setAtlasNumber(b.pairs, pairCount);
  }
  // Both sets are switched on each call, since the bubble is reused and still holds the last
  // report.
  b.trumps->setVisible(any);
  b.trumpsPic->setVisible(any);
  b.pairs->setVisible(any);
  b.pairsPic->setVisible(any);
  b.none->setVisible(!any);
  b.bg->stopAllActions();
  b.bg->setScale(0);
  b.bg->setVisible(true);
  // Opens after 1 s, overshoots to 1.2 and settles, stays for 2 s and shrinks away: 3.8 s in all.
  // It ends at scale 0 without a Hide, so the next report can start from there.
  b.bg->runAction(Sequence::create(DelayTime::create(1), ScaleTo::create(0.35f, 1.2f), ScaleTo::create(0.15f, 1),
                                   DelayTime::create(2), ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.1f, 0)));
}

void PlayerPokerManager::showTuoLaJiAnim(int viewChair) {
  using namespace zge;
  Vec2 from, to;
  float linger = 0;
  switch (viewChair) {
    case 0: from = Vec2(0.55f * m_w, 0.45f * m_h); to = Vec2(0.45f * m_w, 0.45f * m_h); break;
    case 1: from = Vec2(0.3f * m_w, 0.7f * m_h); to = Vec2(0.2f * m_w, 0.7f * m_h); break;
    // The right seat's banner stays 1 s longer at its end point than the other two; linger is 0
    // for those.
    case 2: from = Vec2(0.8f * m_w, 0.7f * m_h); to = Vec2(0.7f * m_w, 0.7f * m_h); linger = 1; break;
    default: zge::log("showTuoLaJiAnim: no seat %d", viewChair); return;
  }
  Sprite* t = m_pTuoLaJi;
  t->stopAllActions();
  // An interrupted pulse can leave the picture squashed, so the scale is set back before the new
  // one starts.
  t->setScale(1);
  t->setPosition(from);
  t->setVisible(true);
  Action* pulse = RepeatForever::create(Sequence::create(ScaleTo::create(0.25f, 1, 0.75f), ScaleTo::create(0.25f, 1, 1)));
  pulse->setTag(kActPulse);
  t->runAction(pulse);
  // An endless action cannot be a step of a sequence, so the pulse runs beside the move. The last
  // step stops it by its tag, or it would go on working on a hidden picture.
  t->runAction(Sequence::create(MoveTo::create(2, to), DelayTime::create(linger), Hide::create(),
                                CallFunc::create([t] { t->stopActionByTag(kActPulse); })));
  if (m_pTuoLaJiSmoke) playParticle(m_pTuoLaJiSmoke, m_pTuoLaJiSmoke->getPosition());
  sound("sound_tuolaji");
}

// ---------------------------------------------------------------------------------------------
// rules

int PlayerPokerManager::checkHuaSe(int count, const uint8_t* cards) const {
  // The count is turned into size_t below, where a negative one would become huge, so it has to be
  // refused before.
  if (count <= 0 || !m_pSceneData) return 0;
  return cardrules::checkHuaSe(static_cast<size_t>(count), cards, m_pSceneData->m_byteNtFlower);
}

int PlayerPokerManager::checkPaiType(int card) const {
  if (card < 0 || card > 0xFF || !m_pSceneData) return 0;
  return cardrules::checkPaiType(static_cast<uint8_t>(card), m_pSceneData->m_byteNtFlower);
}

// The one wrapper here that needs no trump suit, and so it also works without table state.
int PlayerPokerManager::getFuPaiTuoLaJiValue(int card) const {
  if (card < 0 || card > 0xFF) return 0;
  return cardrules::getFuPaiTuoLaJiValue(static_cast<uint8_t>(card));
}

int PlayerPokerManager::getZhuPaiTuoLaJiValue(int card) const {
  if (card < 0 || card > 0xFF || !m_pSceneData) return 0;
  return cardrules::getZhuPaiTuoLaJiValue(static_cast<uint8_t>(card), m_pSceneData->m_byteNtFlower);
}

bool PlayerPokerManager::checkTuoLaJi(int count, const uint8_t* cards) const {
  if (count <= 0 || !m_pSceneData) return false;
  return cardrules::checkTuoLaJi(static_cast<size_t>(count), cards, m_pSceneData->m_byteNtFlower);
}

int PlayerPokerManager::checkOutCardType(int count, const uint8_t* cards) const {
  // Without table state the answer is POKER_SHUAI, the type that is neither a single, a pair nor a
  // tractor. A count of 0 is passed on to the rules.
  if (count < 0 || !m_pSceneData) return cardrules::POKER_SHUAI;
  return cardrules::checkOutCardType(static_cast<size_t>(count), cards, m_pSceneData->m_byteNtFlower);
}

// Judges the present selection and shows the result as the colour of the play button. The return
// value is always 0, so callers must not read a verdict from it. It has to run after each change
// of the selection, or the button keeps its old state.
int PlayerPokerManager::checkCanOutPokers() {
  if (!m_pSceneData) return 0;
  uint8_t cards[kHandSprites];
  int n = m_iSelectedCount;
  for (int i = 0; i < n; ++i) cards[i] = static_cast<uint8_t>(m_pHandCards[m_pSelfToOutPokerArray[i]]->getPokerByte());
  bool lit;
  uint8_t nt = m_pSceneData->m_byteNtFlower;
  if (isLeading()) {
    lit = cardrules::canLead(static_cast<size_t>(n), cards, nt);
    // Compares the card classes for the log; the lead has already been judged by canLead.
    if (n > 1) {
      int cls = cardrules::cardClass(cards[0], nt);
      bool same = std::all_of(cards, cards + n, [&](uint8_t c) { return cardrules::cardClass(c, nt) == cls; });
      if (!same) zge::log("isSameHuaSe:%d...", 0);
    }
  } else {
    if (m_iOutCardType == cardrules::POKER_DUI || m_iOutCardType == cardrules::POKER_TUOLAJI)
      zge::log("m_iOutCardType == POKER_DUI || m_iOutCardType == POKER_TUOLAJI");
    // Following is judged against the stored lead type and the number of pairs that turnSelfOpera
    // found in the hand, so turnSelfOpera must have run for this trick.
    lit = cardrules::canFollow(static_cast<size_t>(n), cards, m_pSceneData->m_ByteOutCardCount, m_iOutCardType,
                               m_pYingPaiDuiCount);
  }
  setButtonLit(m_pOutCardBtn, lit);
  zge::log("checkCanOutPokers:%d...", lit ? 1 : 0);
  return 0;
}

// Tells whether the hand holds no more cards of that side suit than have to be played, in which
// case they all have to go. With 2 cards to play, holding 1 or 2 gives true and holding 3 gives
// false.
bool PlayerPokerManager::adjustFuPai(int suitNibble) {
  if (!m_pSceneData || suitNibble < 0 || suitNibble > 3) return false;
  uint8_t nt = m_pSceneData->m_byteNtFlower;
  // The side class of that suit: 0x30 spades 101 ... 0x00 diamonds 104.
  int cls = cardrules::HUASE_FANGKUAI - suitNibble;
  int held = 0;
  for (PokerCard* c : m_pHandCards)
    if (c->isVisible() && c->getPokerRuleValue() != 0 &&
        cardrules::cardClass(static_cast<uint8_t>(c->getPokerByte()), nt) == cls)
      ++held;
  return held <= m_pSceneData->m_ByteOutCardCount;
}

void PlayerPokerManager::turnSelfOpera() {
  if (!m_pSceneData) return;
  // Prepares the hand for following: it clears the selection, lets the rules sort the slots into
  // free, grey, selected and locked, and carries that over to the sprites. The lead must have been
  // stored by playOutCardVoices before.
  zge::log("m_iOutCardHuaSe:%d...", m_iOutCardHuaSe);
  m_pYingPaiDuiCount = 0;
  // The list has to be empty before cards are raised below, because raiseCard appends and would
  // enter a card a second time.
  emptySelection();
  // Hidden sprites and empty slots take no part.
  uint8_t hand[kHandSprites];
  // The array is filled by sprite index, with 0 for a sprite that shows no card, so that
  // pre.slot[i] later refers to the same sprite i.
  for (int i = 0; i < kHandSprites; ++i) {
    PokerCard* c = m_pHandCards[i];
    c->setTag(kTagFree);
    setColorOf(c, kWhite);
    lowerCard(i);
    hand[i] = (c->isVisible() && c->getPokerRuleValue() != 0) ? static_cast<uint8_t>(c->getPokerByte()) : 0;
  }
  cardrules::Preselection pre;
  cardrules::preselectFollow(hand, kHandSprites, static_cast<size_t>(m_iLeadCount), m_leadCards,
                             m_pSceneData->m_byteNtFlower, &pre);
  zge::log("yingPaiCount:%d,m_ByteOutCardCount:%d...", pre.classCount, m_pSceneData->m_ByteOutCardCount);
  // Turns the side class back into its suit nibble: 101 gives 3 and 104 gives 0. The result
  // decides just this log line.
  if (pre.leadClass >= cardrules::HUASE_HEITAO && adjustFuPai(cardrules::HUASE_FANGKUAI - pre.leadClass))
    zge::log("shouldReturn...");
  if (pre.leadType == cardrules::POKER_DUI) zge::log("dui tan pai opera...duiCount:%d...", pre.pairsHeld);
  if (pre.leadType == cardrules::POKER_TUOLAJI) zge::log("tuolaji tan pai opera...duiCount:%d...", pre.pairsHeld);
  // checkCanOutPokers uses this number to judge the selection while following.
  m_pYingPaiDuiCount = pre.pairsHeld;
  for (int i = 0; i < kHandSprites; ++i) {
    // A grey card cannot be tapped. A selected one is raised but white, so the player may still
    // take it back. A locked one is raised and grey, so it stays in the play whatever is tapped.
    switch (pre.slot[i]) {
      case cardrules::SlotState::Grey: setColorOf(m_pHandCards[i], kGrey); break;
      case cardrules::SlotState::Selected: raiseCard(i); break;
      case cardrules::SlotState::Locked:
        raiseCard(i);
        setColorOf(m_pHandCards[i], kGrey);
        break;
      default: break;
    }
  }
}

void PlayerPokerManager::playOutCardVoices(int viewChair, int count, const uint8_t* cards) {
  // The upper bound also protects the copy into m_leadCards below.
  if (!m_pSceneData || !cards || count <= 0 || count > kPlayedPerSeat) return;
  // A trick takes its type and suit from the seat that led, so plays of the other seats change
  // nothing and have no voice.
  if (viewChair != m_pSceneData->m_WFirstOut) return;
  m_iOutCardType = checkOutCardType(count, cards);
  m_iOutCardHuaSe = checkHuaSe(count, cards);
  // Beside the voice this is the place where the lead is remembered; turnSelfOpera reads these
  // cards and their count. Skipping the call for a leading play would leave the previous trick's
  // lead in force.
  std::memcpy(m_leadCards, cards, static_cast<size_t>(count));
  m_iLeadCount = count;
  zge::log("m_iOutCardType:%d,m_iOutCardHuaSe:%d...", m_iOutCardType, m_iOutCardHuaSe);
  // The name for a mixed throw also serves when no other case applies.
  const char* name = "shuai";
  if (m_iOutCardType == cardrules::POKER_DAN) {
    switch (m_iOutCardHuaSe) {
      case cardrules::HUASE_ZHU: name = "diaozhu"; break;
      case cardrules::HUASE_HEITAO: name = "heitao"; break;
      case cardrules::HUASE_HONGTAO: name = "hongtao"; break;
      case cardrules::HUASE_MEIHUA: name = "meihua"; break;
      case cardrules::HUASE_FANGKUAI: name = "fangkuai"; break;
      default: break;
    }
  } else if (m_iOutCardType == cardrules::POKER_DUI) {
    name = "duizi";
  } else if (m_iOutCardType == cardrules::POKER_TUOLAJI) {
    name = "tuolaji";
  }
  voice(name, seatGender(viewChair));
}

// ---------------------------------------------------------------------------------------------
// selection

void PlayerPokerManager::raiseCard(int index) {
  // Lifts the card, marks it and appends it to the selection, so the list keeps the order of the
  // taps. The card must not be selected already; callers make sure by its tag or by emptying the
  // list first.
  PokerCard* c = m_pHandCards[index];
  c->stopActionByTag(kActMove);
  zge::Action* a = zge::MoveTo::create(kRaiseSeconds, Vec2(c->getPositionX(), c->pokerUpYPoint()));
  a->setTag(kActMove);
  c->runAction(a);
  c->setTag(kTagSelected);
  // The test keeps the list inside its array.
  if (m_iSelectedCount < kHandSprites) m_pSelfToOutPokerArray[m_iSelectedCount++] = index;
}

void PlayerPokerManager::lowerCard(int index) {
  // Moves the card down and nothing else: the tag and the selection list are left to the caller.
  PokerCard* c = m_pHandCards[index];
  // Stops a raise under way before the position is read, so a half-raised card also gets its way
  // down.
  c->stopActionByTag(kActMove);
  if (c->getPositionY() == c->resetYPoint()) return;
  zge::Action* a = zge::MoveTo::create(kRaiseSeconds, Vec2(c->getPositionX(), c->resetYPoint()));
  a->setTag(kActMove);
  c->runAction(a);
}

// Frees the tags of the listed cards and empties the list. The sprites stay where they are, so
// raised cards need lowerCard or a new layout to come down.
void PlayerPokerManager::emptySelection() {
  for (int i = 0; i < m_iSelectedCount; ++i) m_pHandCards[m_pSelfToOutPokerArray[i]]->setTag(kTagFree);
  m_iSelectedCount = 0;
}

void PlayerPokerManager::updateBuryHint() {
  char text[96];
  int n = m_iSelectedCount;
  // With 5 cards chosen the hint asks for 3 more, with 8 it says the bury can go ahead, and with
  // 10 it reports 2 too many.
  if (n < kBuryCount) {
    std::snprintf(text, sizeof text, "还需选择%d张牌才可埋底", kBuryCount - n);
  } else if (n == kBuryCount) {
    std::snprintf(text, sizeof text, "可以埋底了");
  } else {
    std::snprintf(text, sizeof text, "多选择了%d张牌！", n - kBuryCount);
  }
  setButtonLit(m_pMaiPaiBtn, n == kBuryCount);
  m_pBuryHint->setString(text);
}

void PlayerPokerManager::selectSelfPoker(int index) {
  PokerCard* c = handCard(index);
  if (!c || !m_pSceneData) return;
  // Locked, grey and tinted cards are refused here. The tag test keeps a card that is already up
  // from entering the list twice.
  if (!isWhite(c) || c->getTag() == kTagSelected) return;
  raiseCard(index);
  if (isBuryMode()) {
    // Burying picks single cards, so the twin stays down in this mode.
    updateBuryHint();
  } else if (isLeading() || m_pSceneData->m_ByteOutCardCount > 1) {
    // The identical twin goes up with it; no further search from the twin.
    for (int i = 0; i < kHandSprites; ++i) {
      PokerCard* t = m_pHandCards[i];
      if (i == index || !t->isVisible() || t->getPokerRuleValue() == 0 || !isWhite(t) ||
          t->getTag() != kTagFree || t->getPokerByte() != c->getPokerByte())
        continue;
      // The twin is raised directly and not through this method, so the search ends after one
      // partner even if more copies were held. A single card to follow takes no twin, since the
      // play would then be too large.
      raiseCard(i);
      break;
    }
  }
  checkCanOutPokers();
  zge::log("%d select poker:%d,%d...", index, c->getPokerByte(), m_iSelectedCount);
}

void PlayerPokerManager::unSelectSelfPoker(int index) {
  PokerCard* c = handCard(index);
  // Locked cards are grey and so cannot be taken back by a tap.
  if (!c || !isWhite(c)) return;
  c->setTag(kTagFree);
  lowerCard(index);
  int* end = m_pSelfToOutPokerArray + m_iSelectedCount;
  // Closes the gap and keeps the order of the rest: 4, 7, 9 without 7 becomes 4, 9. An index that
  // is not listed changes nothing. The twin is not lowered along with it.
  int* at = std::find(m_pSelfToOutPokerArray, end, index);
  if (at != end) {
    std::copy(at + 1, end, at);
    --m_iSelectedCount;
  }
  if (isBuryMode()) updateBuryHint();
  checkCanOutPokers();
  zge::log("%d unselect poker:%d,%d...", index, c->getPokerByte(), m_iSelectedCount);
}

// ---------------------------------------------------------------------------------------------
// buttons

void PlayerPokerManager::showFirstOutCardBTN() {
  if (!m_pSceneData) return;
  // A new turn begins, so touches are accepted again.
  m_ownPlay = OwnPlay::None;
  setButtonLit(m_pOutCardBtn, false);
  // With conceding allowed the play button stands at about 0.63 of the width, beside the place the
  // concede button had while burying.
  if (m_pSceneData->m_bFalowGiveUp)
    m_pOutCardBtn->setPosition(Vec2(1.9f / 3 * m_w, 0.6f * m_h));
  else
    m_pOutCardBtn->setPosition(Vec2(0.5f * m_w, 0.5f * m_h));
  m_pOutCardBtn->setScale(1);
  m_pOutCardBtn->setVisible(true);
  checkCanOutPokers();
}

void PlayerPokerManager::showOutCardBTN() {
  if (!m_pSceneData) return;
  zge::log("出牌!!!");
  // The play button is back: whatever was sent before has been answered or given up.
  m_ownPlay = OwnPlay::None;
  // The own cards of the last trick lie where the button and the next play belong, so they go
  // first.
  clearPlayerOutCards(0);
  setButtonLit(m_pOutCardBtn, false);
  m_pOutCardBtn->setPosition(Vec2(0.5f * m_w, 0.55f * m_h));
  m_pOutCardBtn->setScale(1);
  m_pOutCardBtn->setVisible(true);
  // Cards chosen ahead of the turn are kept if the rules allow it. The list is copied first
  // because turnSelfOpera empties it; afterwards the old choices that are still white, free and
  // shown go up again. Those that the rules have raised already carry the selected tag and are
  // skipped. When leading, the selection stays as it is.
  if (!isLeading()) {
    int raised[kHandSprites];
    int n = m_iSelectedCount;
    std::copy(m_pSelfToOutPokerArray, m_pSelfToOutPokerArray + n, raised);
    turnSelfOpera();
    for (int k = 0; k < n; ++k) {
      PokerCard* c = m_pHandCards[raised[k]];
      if (isWhite(c) && c->getTag() == kTagFree && c->isVisible() && c->getPokerRuleValue() != 0) raiseCard(raised[k]);
    }
  }
  checkCanOutPokers();
}

void PlayerPokerManager::hidenOutCardBTN() {
  m_pOutCardBtn->setVisible(false);
  // Takes away the limits of the last lead, so the player can choose cards ahead while the others
  // play.
  for (PokerCard* c : m_pHandCards) setColorOf(c, kWhite);
}

void PlayerPokerManager::hidenAllBtn() {
  // The buttons may still have a delayed Show pending, which would bring them back after they were
  // hidden.
  m_pBanHeBtn->stopAllActions();
  m_pMaiPaiBtn->stopAllActions();
  m_pBanHeBtn->setVisible(false);
  m_pMaiPaiBtn->setVisible(false);
  m_pOutCardBtn->setVisible(false);
}

// Removes the controls without touching the phase, the hand or the selection.
void PlayerPokerManager::tuoGuanOpera() {
  hidenAllBtn();
  m_pBuryHint->setVisible(false);
}

// A missing host counts as not sent, so the button methods then leave the hand open, just as for a
// failed request.
int PlayerPokerManager::sendViewMessageToHub(int message) { return m_host ? m_host->sendViewMessage(message) : 0; }

void PlayerPokerManager::outCardBTNOpera() {
  if (!m_pSceneData) return;
  ZV_Music::playButtonSound();
  // Takes the selection through checking, sorting, sending and showing. Up to the send nothing on
  // the table changes, so each early return leaves the player with the same selection.
  int n = m_iSelectedCount;
  m_pSceneData->m_ByteSelfOutCount = static_cast<uint8_t>(std::min(n, kPlayedPerSeat));
  if (n == 0 || n > kPlayedPerSeat) {
    zge::log("outCardBTNOpera: %d cards selected, nothing sent", n);
    return;
  }
  uint8_t cards[kPlayedPerSeat];
  // The list holds sprite indices in tap order; the request needs card values, sorted by play key.
  for (int i = 0; i < n; ++i) cards[i] = static_cast<uint8_t>(m_pHandCards[m_pSelfToOutPokerArray[i]]->getPokerByte());
  cardrules::sortByPlayKey(cards, static_cast<size_t>(n), m_pSceneData->m_byteNtFlower);
  std::memcpy(m_pSceneData->m_ByteSelfOutCard, cards, static_cast<size_t>(n));
  // Clears the tail, so a short play does not carry cards of an earlier, longer one.
  std::memset(m_pSceneData->m_ByteSelfOutCard + n, 0, sizeof m_pSceneData->m_ByteSelfOutCard - static_cast<size_t>(n));
  // Locked only for a play that really went out: one that did not leaves the hand as it was.
  if (!sendViewMessageToHub(VL_PLAY)) {
    zge::log("outCardBTNOpera: the play was not sent, the hand stays open");
    return;
  }
  // From now until the answer, touches do nothing. selfOutCardsFlush, the next play button, a lost
  // connection or the end of the hand sets this back.
  m_ownPlay = OwnPlay::Sent;
  m_pBanHeBtn->stopAllActions();
  m_pBanHeBtn->setVisible(false);
  // The chosen cards leave the hand display at once.
  for (int i = 0; i < n; ++i) m_pHandCards[m_pSelfToOutPokerArray[i]]->setVisible(false);
  emptySelection();
  if (m_host) m_host->hidenCountDown();
  m_pOutCardBtn->setVisible(false);
  // Shows the play before the server has confirmed it; selfOutCardsFlush compares the confirmed
  // cards with it later. The last argument says that the hand display has been dealt with.
  showPlayed(0, n, cards, true);
}

void PlayerPokerManager::banHeBTNOpera() {
  // Conceding leaves the screen as it is when the request did not go out, so the button can be
  // pressed again.
  if (!sendViewMessageToHub(VL_CONCEDE)) {
    zge::log("banHeBTNOpera: the concession was not sent");
    return;
  }
  // The same phase as after a bury, which ends bury mode for later taps.
  setPhase(PokerPhase::BurySent);
  m_pBanHeBtn->stopAllActions();
  m_pMaiPaiBtn->stopAllActions();
  m_pBanHeBtn->setVisible(false);
  m_pBuryHint->setVisible(false);
  m_pMaiPaiBtn->setVisible(false);
  m_pOutCardBtn->setVisible(false);
  zge::log("banHeBTNOpera banhe...");
}

void PlayerPokerManager::maiPaiBTNOpera() {
  if (!m_pSceneData) return;
  // Tests the count again at the moment of sending, independent of the colour of the button.
  if (m_iSelectedCount != kBuryCount) {
    zge::log("maipai != 8...");
    return;
  }
  for (int i = 0; i < kBuryCount; ++i)
    m_pSceneData->m_ByteBuryCard[i] = static_cast<uint8_t>(m_pHandCards[m_pSelfToOutPokerArray[i]]->getPokerByte());
  if (!sendViewMessageToHub(VL_BURY)) {
    zge::log("maiPaiBTNOpera: the bury was not sent");
    return;
  }
  // The phase changes after a successful send; a failed one keeps bury mode, the selection and the
  // button.
  setPhase(PokerPhase::BurySent);
  m_pBuryHint->setVisible(false);
  m_pMaiPaiBtn->stopAllActions();
  m_pMaiPaiBtn->setVisible(false);
  // Only the marks go. The chosen cards stay raised until the hand is drawn again, which showDiPai
  // does.
  emptySelection();
  zge::log("maipai...");
}

// ---------------------------------------------------------------------------------------------
// played cards

Vec2 PlayerPokerManager::playedPlace(int viewChair, int count, int index) const {
  // The row is centred on the seat's place: with 3 cards the offsets are -step, 0 and +step, where
  // a step is 0.45 of the narrow hand spacing. selfOutCardsFlush relies on the same places when it
  // corrects a play.
  const float step = m_fSpacing * kPlayedScale;
  const float half = step * static_cast<float>(count - 1) / 2;
  const float at = static_cast<float>(index) * step;
  switch (viewChair) {
    case 0: return Vec2(m_w / 2 - half + at, 0.55f * m_h);
    case 1: return Vec2(0.25f * m_w - half + at, 0.8f * m_h);
    default: return Vec2(0.75f * m_w - half + at, 0.8f * m_h);
  }
}

void PlayerPokerManager::placePlayed(int viewChair, int count, int index, PokerCard* c) {
  using namespace zge;
  Vec2 to = playedPlace(viewChair, count, index);
  c->stopAllActions();
  c->setOpacity(255);
  c->setVisible(true);
  // The own card starts at full size near the hand and shrinks on its way up. The others start
  // small at their seat's edge and grow. All arrive after 0.15 s at the played scale.
  if (viewChair == 0) {
    c->setScale(1);
    c->setRotation(randomAngle(-4, 4));
    c->setPosition(Vec2(to.x, 0.25f * m_h + m_fOwnLift));
    c->runAction(Spawn::create(ScaleTo::create(0.15f, kPlayedScale), MoveTo::create(0.15f, to)));
  } else {
    c->setScale(0.3f);
    c->setRotation(viewChair == 1 ? randomAngle(-4, 4) : randomAngle(-4, 3));
    c->setPosition(viewChair == 1 ? Vec2(0.08f * m_w, 0.7f * m_h) : Vec2(0.91f * m_w, 0.7f * m_h));
    c->runAction(Spawn::create(MoveTo::create(0.15f, to), ScaleTo::create(0.15f, kPlayedScale)));
  }
}

void PlayerPokerManager::clearPlayerOutCards(int viewChair) {
  if (viewChair < 0 || viewChair > 2) return;
  // Stops the cards first, since an unfinished flight would otherwise go on while the card is
  // hidden.
  for (PokerCard* c : m_pOutCards[viewChair]) {
    c->stopAllActions();
    c->setVisible(false);
  }
}

void PlayerPokerManager::clearTrick() {
  for (int seat = 0; seat < 3; ++seat) clearPlayerOutCards(seat);
}

void PlayerPokerManager::showPlayerOutCards(int viewChair, int count, const uint8_t* cards) {
  showPlayed(viewChair, count, cards, false);
}

void PlayerPokerManager::showPlayed(int viewChair, int count, const uint8_t* cards, bool pressed) {
  // The count is checked against the sprites of a seat before anything is cleared, so a refused
  // play leaves the table unchanged.
  if (!m_pSceneData || !cards || viewChair < 0 || viewChair > 2 || count < 0 || count > kPlayedPerSeat) {
    zge::log("showPlayerOutCards: seat %d with %d cards refused", viewChair, count);
    return;
  }
  // Remembered before the flag is reset below, because the removal of cards from the hand further
  // down depends on it.
  bool restoring = m_bRestoring;
  // A new play came before the 1 s timer of the finished trick. The old trick is cleared now and
  // the timer called off, or it would wipe the new card off the table. The button change that
  // belongs to the timer is skipped as well.
  if (m_bTrickClearPending) {
    unschedule(kKeyTrickClear);
    m_bTrickClearPending = false;
    clearTrick();
  } else {
    m_bRestoring = false;
  }
  clearPlayerOutCards(viewChair);
  sound("sound_outpoker");
  zge::log("wOutCardUser:%d,bOutCardCount:%d...", viewChair, count);
  zge::log("m_pSceneData->m_WOutCardUser:%d,m_pSceneData->m_WFirstOut:%d...", m_pSceneData->m_WOutCardUser,
           m_pSceneData->m_WFirstOut);
  // The own play gets its voice from selfOutCardsFlush once it is confirmed; speaking here too
  // would repeat it.
  if (viewChair != 0) playOutCardVoices(viewChair, count, cards);
  for (int i = 0; i < count; ++i) {
    PokerCard* c = m_pOutCards[viewChair][i];
    if (!c->changePoker(cards[i])) c->changePoker(0);
    placePlayed(viewChair, count, i, c);
    // The tag records which card lies at this place, so selfOutCardsFlush can see what has to be
    // corrected.
    if (viewChair == 0) c->setTag(cards[i]);
  }
  if (viewChair == 0) {
    // A pressed play has already left the hand display; a reported one leaves it only where the
    // hand shows more copies than the protocol layer still holds.
    if (!restoring && !pressed) {
      const uint8_t* hand = m_pSceneData->m_ByteHandCard;
      for (int i = 0; i < count; ++i) {
        int shown = 0;
        for (PokerCard* h : m_pHandCards)
          shown += h->isVisible() && h->getPokerRuleValue() != 0 && h->getPokerByte() == cards[i];
        int held = static_cast<int>(std::count(hand, hand + kHandSprites, cards[i]));
        // Compares copies and not mere presence: with 2 copies on show and 1 still held, one
        // sprite is hidden. If the hand was already redrawn, both numbers match and nothing more
        // is taken away.
        if (shown <= held) continue;
        for (PokerCard* h : m_pHandCards) {
          if (h->isVisible() && h->getPokerRuleValue() != 0 && h->getPokerByte() == cards[i]) {
            h->setVisible(false);
            break;
          }
        }
      }
    }
    // The own play ends the selection: marks, greys and raised positions are cleared together, so
    // the hand is free for choosing ahead.
    m_iSelectedCount = 0;
    for (PokerCard* h : m_pHandCards) {
      h->setTag(kTagFree);
      setColorOf(h, kWhite);
      h->stopActionByTag(kActMove);
      h->setPositionY(h->resetYPoint());
    }
  }
  if (checkOutCardType(count, cards) == cardrules::POKER_TUOLAJI) showTuoLaJiAnim(viewChair);
}

void PlayerPokerManager::selfOutCardsFlush(int viewChair, int count, const uint8_t* cards) {
  using namespace zge;
  zge::log("selfOutCardsFlush...");
  if (!m_pSceneData || !cards || viewChair != 0 || count < 0 || count > kPlayedPerSeat) {
    zge::log("selfOutCardsFlush: seat %d with %d cards refused", viewChair, count);
    return;
  }
  // The play is already on the table, so it is compared with the server's answer place by place
  // and just the differences are changed. Cards beyond the confirmed count are hidden.
  if (m_ownPlay == OwnPlay::Sent) {
    for (int i = count; i < kPlayedPerSeat; ++i) m_pOutCards[0][i]->setVisible(false);
    for (int i = 0; i < count; ++i) {
      PokerCard* c = m_pOutCards[0][i];
      if (c->isVisible() && c->getTag() == cards[i]) continue;
      zge::log("%d getTag:%d,%d...", i, c->getTag(), cards[i]);
      if (!c->changePoker(cards[i])) c->changePoker(0);
      c->setTag(cards[i]);
      Vec2 to = playedPlace(0, count, i);
      // A wrong card on show is replaced in place with a short shrink and growth; a card that was
      // missing is shown and moved to its place.
      if (c->isVisible()) {
        c->stopAllActions();
        c->setPosition(to);
        c->runAction(Sequence::create(ScaleTo::create(0.15f, 0.25f), ScaleTo::create(0.15f, kPlayedScale)));
      } else {
        c->stopAllActions();
        c->setVisible(true);
        c->runAction(Spawn::create(ScaleTo::create(0.1f, kPlayedScale), MoveTo::create(0.1f, to)));
      }
    }
  } else {
    zge::log("selfOutCardsFlush else opera...");
    // The server reports a play that was not pressed here, so it is shown like one from another
    // seat, and the cards also leave the hand display.
    showPlayerOutCards(0, count, cards);
  }
  // Also stores the lead when the own seat opened the trick, which showPlayed leaves out for seat
  // 0.
  playOutCardVoices(0, count, cards);
  // The protocol layer has taken the played cards out of the hand: show the hand it holds.
  showSelfPokers();
  // The answer has come, so touches on the hand work again.
  m_ownPlay = OwnPlay::None;
}

// The answer to a sent play may not arrive any more, and without this the table would go on
// ignoring touches.
void PlayerPokerManager::onConnectionLost() {
  if (m_ownPlay == OwnPlay::Sent) zge::log("PlayerPokerManager: connection lost, the hand is released");
  m_ownPlay = OwnPlay::None;
}

// ---------------------------------------------------------------------------------------------
// tricks, history and the point pile

void PlayerPokerManager::setHistoryData() {
  if (!m_pSceneData) return;
  // Keeps one seat's play of the trick now on the table. The seat is a view chair and indexes the
  // array, so it is checked first, as is the room for another trick.
  int seat = m_pSceneData->m_WOutCardUser;
  if (seat < 0 || seat > 2 || m_iHistoryTrick >= kMaxTricks) {
    zge::log("setHistoryData: seat %d of trick %d not kept", seat, m_iHistoryTrick);
    return;
  }
  int count = std::min<int>(m_pSceneData->m_ByteOutCardCount, kPlayedPerSeat);
  std::memcpy(m_historyCard[m_iHistoryTrick][seat], m_pSceneData->m_OutCardData, static_cast<size_t>(count));
  // Fills the rest with 0, which showPreHistoryCard takes as no card.
  std::memset(m_historyCard[m_iHistoryTrick][seat] + count, 0, static_cast<size_t>(kPlayedPerSeat - count));
  m_historyCount[m_iHistoryTrick] = static_cast<uint8_t>(count);
  // The last play of a trick closes it: the next play goes into a new entry. The view index moves
  // along but not past the number of finished tricks.
  if (m_pSceneData->m_bTurnOver) {
    ++m_iHistoryTrick;
    m_iViewTrick = std::min(m_iViewTrick + 1, m_iHistoryTrick);
  }
}

void PlayerPokerManager::showHistoryCardBTNs() {
  if (m_iHistoryTrick >= 1) m_pHistoryArrow->setVisible(true);
}

void PlayerPokerManager::showPreHistoryCard() {
  using namespace zge;
  // Needs one finished trick, and does nothing while the overlay is already open.
  if (m_iHistoryTrick < 1 || m_pHistoryLayer->isVisible()) return;
  m_pHistoryLayer->setVisible(true);
  // The index rests one past the last finished trick, so stepping back shows that trick: after 5
  // tricks it goes from 5 to 4, the fifth entry. Closing the overlay sets it to the number of
  // finished tricks again.
  if (m_iViewTrick > 0) --m_iViewTrick;
  int t = std::min(m_iViewTrick, kMaxTricks - 1);
  int n = m_historyCount[t];
  const float step = m_fSpacing * kPlayedScale;
  const float half = step * static_cast<float>(n - 1) / 2;
  const Vec2 centre[3] = {Vec2(0.5f * m_w, 0.5f * m_h), Vec2(0.25f * m_w, 0.75f * m_h), Vec2(0.75f * m_w, 0.75f * m_h)};
  for (int seat = 0; seat < 3; ++seat) {
    for (int i = 0; i < kPlayedPerSeat; ++i) {
      PokerCard* c = m_pHistoryCards[seat][i];
      c->stopAllActions();
      uint8_t b = m_historyCard[t][seat][i];
      // Places past the count, unknown cards and empty entries are hidden, since the sprites still
      // hold the trick shown before.
      if (i >= n || !c->changePoker(b) || b == 0) {
        c->setVisible(false);
        continue;
      }
      c->setPosition(Vec2(centre[seat].x - half + static_cast<float>(i) * step, centre[seat].y));
      c->setRotation(randomAngle(-4, 4));
      c->setOpacity(0);
      c->setVisible(true);
      c->runAction(FadeIn::create(0.25f));
    }
  }
  ZV_Music::playButtonSound();
  zge::log("showPreHistoryCard...");
}

void PlayerPokerManager::turnOverOpera() {
  using namespace zge;
  if (!m_pSceneData) return;
  // Set together with the timer. showPlayed reads it to clear the trick at once when the next play
  // is faster than the timer.
  m_bTrickClearPending = true;
  scheduleOnce([this](float dt) { onTrickClear(dt); }, kTrickClearDelay, kKeyTrickClear);

  // The winner is the seat that leads the next trick. With no valid seat the trick is still
  // cleared by the timer, but nothing is collected and no marker shows.
  int winner = m_pSceneData->m_WOneOut;
  if (winner < 0 || winner > 2) {
    zge::log("turnOverOpera: no winner seat %d", winner);
    sound("sound_daqidepai");
    return;
  }
  // Points go to the pile only when a seat other than the banker takes the trick.
  if (winner != m_pSceneData->m_WBanker) {
    int moved = 0;
    for (int seat = 0; seat < 3; ++seat) {
      for (PokerCard* played : m_pOutCards[seat]) {
        // Cards without points stay out of the pile, and so do the unused sprites of a seat.
        if (!played->isVisible() || cardrules::cardPoints(static_cast<uint8_t>(played->getPokerByte())) == 0) continue;
        if (m_iScorePokersCount >= kPointPile) {
          zge::log("turnOverOpera: the point pile is full");
          break;
        }
        // A pile card takes over the face, the x position and the turn of the played one and stays
        // hidden until the trick is cleared. It then seems that the played card itself moves to
        // the pile.
        PokerCard* p = m_pScoreCards[m_iScorePokersCount++];
        p->stopAllActions();
        p->changePoker(played->getPokerByte());
        p->setScale(kPlayedScale);
        p->setOpacity(255);
        p->setPosition(Vec2(played->getPositionX(), seat == 0 ? 0.46f * m_h : 0.8f * m_h));
        p->setRotation(played->getRotation());
        p->setVisible(false);
        p->runAction(Sequence::create(DelayTime::create(1), Show::create(),
                                      Spawn::create(MoveTo::create(0.25f, Vec2(0.5f * m_w, 0.8f * m_h)),
                                                    RotateTo::create(0.25f, 0))));
        ++moved;
        zge::log("m_iScorePokersCount:%d...", m_iScorePokersCount);
      }
    }
    if (moved > 0) {
      runAction(Sequence::create(DelayTime::create(1), CallFunc::create([this] { sound("sound_pkshangfen"); })));
      // The view stays shut until the new cards have arrived, and an open one is closed, because
      // its row was laid out for the smaller pile.
      m_bPointViewAllowed = false;
      scheduleOnce([this](float dt) { onPointViewAllowed(dt); }, kPointViewPause, kKeyPointView);
      if (m_bPointViewOpen) closeScoreView();
    }
  }
  sound("sound_daqidepai");

  // The winner's cards flare and the biggest-card marker turns on his side.
  int k = 0;
  for (PokerCard* played : m_pOutCards[winner]) {
    if (!played->isVisible() || k >= kPlayedPerSeat) continue;
    // Copies carry the flare, so the played cards themselves keep their size and stay until the
    // timer clears them.
    PokerCard* copy = m_pWinnerCopies[k++];
    copy->stopAllActions();
    copy->changePoker(played->getPokerByte());
    copy->setScale(kPlayedScale);
    copy->setRotation(played->getRotation());
    copy->setOpacity(255);
    copy->setPosition(Vec2(played->getPositionX(), winner == 0 ? 0.6f * m_h : 0.85f * m_h));
    copy->setVisible(true);
    copy->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.5f, 0.75f), FadeOut::create(0.5f)), Hide::create()));
  }
  const Vec2 markAt[3] = {Vec2(0.525f * m_w, 0.6f * m_h), Vec2(0.275f * m_w, 0.85f * m_h),
                          Vec2(0.775f * m_w, 0.85f * m_h)};
  Sprite* mark = m_pBiggestCard;
  mark->stopAllActions();
  mark->setPosition(markAt[winner]);
  // The marker starts from nothing, as its last run left it transparent, hidden, turned and at
  // scale 0.75.
  mark->setScale(0);
  mark->setRotation(0);
  mark->setOpacity(255);
  mark->setVisible(true);
  mark->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.5f, 0.75f), RotateBy::create(0.5f, 360)),
                                   DelayTime::create(0.5f), FadeOut::create(0.25f), Hide::create()));
}

void PlayerPokerManager::onTrickClear(float) {
  // The flag falls first, since the timer has fired and there is nothing left for a following play
  // to call off. Then the table is cleared before the button shows, and the own turn decides
  // between offering the button and freeing the hand.
  m_bTrickClearPending = false;
  clearTrick();
  if (m_pSceneData && m_pSceneData->m_WCurrentUser == 0)
    showOutCardBTN();
  else
    hidenOutCardBTN();
}

void PlayerPokerManager::onPointViewAllowed(float) { m_bPointViewAllowed = true; }

void PlayerPokerManager::lastOutCard() {
  for (PokerCard* c : m_pHandCards) c->setVisible(false);
}

void PlayerPokerManager::fanOut(PokerCard* const* cards, int count, float y, float seconds) {
  using namespace zge;
  // Spreads the cards from the pile into a centred row, holds them for the given seconds and sends
  // them back to the pile place. The whole trip takes seconds + 0.5.
  const float step = m_fSpacing * kPlayedScale;
  const float half = step * static_cast<float>(count - 1) / 2;
  for (int i = 0; i < count; ++i) {
    PokerCard* c = cards[i];
    c->stopAllActions();
    c->setVisible(true);
    c->runAction(Sequence::create(MoveTo::create(0.25f, Vec2(m_w / 2 - half + static_cast<float>(i) * step, y)),
                                  DelayTime::create(seconds),
                                  MoveTo::create(0.25f, Vec2(0.5f * m_w, 0.8f * m_h))));
  }
}

void PlayerPokerManager::checkScoreCard() {
  using namespace zge;
  // Refused while new cards are on their way and while the view is open, so that two runs of the
  // animation do not overlap.
  if (!m_pSceneData || !m_bPointViewAllowed || m_bPointViewOpen) return;
  const float stay = 2.5f;
  // The caption needs 0.25 + 2.25 + 0.25 = 2.75 s and the cards start back after 0.25 + 2.5 = 2.75
  // s, so it is gone as they leave.
  auto flash = [](zge::Sprite* caption, zge::Vec2 at) { flashCaption(caption, at, 2.25f); };
  const float step = m_fSpacing * kPlayedScale;
  bool any = false;
  if (m_iScorePokersCount > 0) {
    any = true;
    float left = m_w / 2 - step * static_cast<float>(m_iScorePokersCount - 1) / 2;
    flash(m_pYiShangFen, Vec2(left - m_pYiShangFen->getContentSize().width / 2 - 30, 0.83f * m_h));
    fanOut(m_pScoreCards, m_iScorePokersCount, 0.83f * m_h, stay);
  }
  // Just the banker gets to see the buried cards. They are given their faces now and lose them
  // again when they start back, so the resting pile stays covered.
  if (isBanker()) {
    any = true;
    // Eight cards have seven gaps, and half of that is 3.5 steps from the middle to the first
    // card.
    float left = m_w / 2 - step * 3.5f;
    flash(m_pDiPaiCaption, Vec2(left - m_pDiPaiCaption->getContentSize().width / 2 - 30, 0.68f * m_h));
    for (int i = 0; i < kBottomCards; ++i) {
      PokerCard* c = m_pBottomCards[i];
      if (!c->changePoker(m_pSceneData->m_ByteBuriedCard[i])) c->changePoker(0);
    }
    fanOut(m_pBottomCards, kBottomCards, 0.68f * m_h, stay);
    sound("sound_chakandipai_open");
    runAction(Sequence::create(DelayTime::create(0.25f + stay), CallFunc::create([this] {
                                 for (PokerCard* c : m_pBottomCards) c->changePoker(0);
                                 sound("sound_chakandipai_close");
                               })));
  }
  // With an empty pile and another seat as banker there is nothing to show, and the view does not
  // count as open.
  if (!any) return;
  m_bPointViewOpen = true;
  // Falls after 0.25 + 2.5 + 0.25 = 3 s, when the cards are back on the pile.
  runAction(Sequence::create(DelayTime::create(0.5f + stay), CallFunc::create([this] { m_bPointViewOpen = false; })));
}

void PlayerPokerManager::closeScoreView() {
  using namespace zge;
  // Ends the view before its time: captions vanish at once and the cards go home without waiting.
  m_pYiShangFen->stopAllActions();
  m_pYiShangFen->setVisible(false);
  m_pDiPaiCaption->stopAllActions();
  m_pDiPaiCaption->setVisible(false);
  sound("sound_chakandipai_close");
  for (int i = 0; i < m_iScorePokersCount; ++i) {
    PokerCard* c = m_pScoreCards[i];
    // A card still on its way to the pile keeps going there.
    if (!c->isVisible()) continue;
    c->stopAllActions();
    c->runAction(MoveTo::create(0.25f, Vec2(0.5f * m_w, 0.8f * m_h)));
  }
  for (PokerCard* c : m_pBottomCards) {
    if (!c->isVisible()) continue;
    c->stopAllActions();
    c->changePoker(0);
    c->runAction(MoveTo::create(0.25f, Vec2(0.5f * m_w, 0.8f * m_h)));
  }
  m_bPointViewOpen = false;
}

void PlayerPokerManager::gameEndZhanPai() {
  using namespace zge;
  // Touches and a waiting play end here in any case, also when the rest is skipped. A last-trick
  // winner of -1 means there is no result to show.
  unregisterTouch();
  setPhase(PokerPhase::Ended);
  m_ownPlay = OwnPlay::None;
  if (!m_pSceneData || m_pSceneData->m_iLastTurnWinner == -1) return;
  SceneData* d = m_pSceneData;
  // A points animation still running would write its total and bring the label back next to the
  // closing score.
  m_pBigNumber->stopAllActions();
  m_pBigNumber->setVisible(false);
  m_pDeFenLabel->stopAllActions();
  m_pDeFenLabel->setVisible(false);

  m_pBigDeFen->stopAllActions();
  m_pBigDeFen->setOpacity(0);
  m_pBigDeFen->setPosition(Vec2(0.25f * m_w, 0.85f * m_h));
  m_pBigDeFen->setVisible(true);
  m_pBigDeFen->runAction(Sequence::create(
      DelayTime::create(1), Spawn::create(FadeIn::create(0.5f), MoveTo::create(0.5f, Vec2(0.455f * m_w, 0.85f * m_h))),
      CallFunc::create([this] { sound("sound_gameend_defen"); })));
  long shown = d->m_iEndPoint;
  // If a seat other than the banker won the last trick, the bonus is held back at first. With 90
  // at the end and a bonus of 20 the label begins at 70 and is set to 90 when the bonus arrives.
  if (d->m_iLastTurnWinner != static_cast<int32_t>(d->m_WBanker)) shown -= d->m_iKouDiPoint;
  setAtlasNumber(m_pEndNumber, shown);
  m_pEndNumber->stopAllActions();
  m_pEndNumber->setOpacity(0);
  m_pEndNumber->setPosition(Vec2(0.75f * m_w, 0.85f * m_h));
  m_pEndNumber->setVisible(true);
  m_pEndNumber->runAction(Sequence::create(
      DelayTime::create(1), Spawn::create(FadeIn::create(0.5f), MoveTo::create(0.5f, Vec2(0.545f * m_w, 0.85f * m_h)))));
  if (m_pEndBurst[0])
    runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([this] {
                                 // At 1.5 s the caption and the number, which come from both
                                 // sides, have met in the middle.
                                 playParticle(m_pEndBurst[0], Vec2(0.5f * m_w, 0.85f * m_h));
                               })));

  auto flash = [](zge::Sprite* caption, zge::Vec2 at) { flashCaption(caption, at, 0.6f); };
  const float step = m_fSpacing * kPlayedScale;
  // The point pile fans out and drifts away.
  int pile = m_iScorePokersCount;
  if (pile > 0) {
    float half = step * static_cast<float>(pile - 1) / 2;
    flash(m_pYiShangFen, Vec2(m_w / 2 - half - m_pYiShangFen->getContentSize().width / 2 - 30, 0.83f * m_h));
    for (int i = 0; i < pile; ++i) {
      PokerCard* c = m_pScoreCards[i];
      float rise = c->getContentSize().height * c->getScaleY() / 4;
      c->stopAllActions();
      c->setVisible(true);
      c->runAction(Sequence::create(MoveTo::create(0.25f, Vec2(m_w / 2 - half + static_cast<float>(i) * step, 0.83f * m_h)),
                                    Spawn::create(MoveBy::create(0.5f, Vec2(0, rise)), FadeOut::create(0.5f)),
                                    Hide::create()));
    }
  }
  // The bottom turns face up.
  flash(m_pDiPaiCaption, Vec2(m_w / 2 - step * 3.5f - m_pDiPaiCaption->getContentSize().width / 2 - 30, 0.68f * m_h));
  for (int i = 0; i < kBottomCards; ++i) {
    PokerCard* c = m_pBottomCards[i];
    c->stopAllActions();
    // Hidden bottom cards are first put on the pile place. Those on show start from where they
    // are.
    if (!c->isVisible()) {
      c->changePoker(0);
      c->setPosition(Vec2(0.5f * m_w, 0.8f * m_h));
      c->setScale(0.4f);
      c->setRotation(45);
      c->setOpacity(255);
      c->setVisible(true);
    }
    uint8_t b = d->m_ByteBuriedCard[i];
    float x = (m_w - 7 * step) / 2 + static_cast<float>(i) * step;
    // Built as a list because the last two steps are added for point cards only. The order
    // matters: the card drops, spreads to its place and turns its face up last.
    std::vector<FiniteTimeAction*> steps = {
        MoveTo::create(0.25f, Vec2(c->getPositionX(), 0.68f * m_h)),
        Spawn::create(RotateTo::create(0.1f, randomAngle(-4, 4)), MoveTo::create(0.1f, Vec2(x, 0.68f * m_h))),
        CallFunc::create([c, b] {
          if (!c->changePoker(b)) c->changePoker(0);
        })};
    // If the bottom earned a bonus, its point cards hop up by a tenth of their height, one after
    // the other: card 0 after 0.5 s and card 4 after 0.7 s.
    if (d->m_iKouDiPoint > 0 && cardrules::cardPoints(b) > 0) {
      float rise = c->getContentSize().height * kPlayedScale / 10;
      steps.push_back(DelayTime::create(0.5f + 0.05f * static_cast<float>(i)));
      steps.push_back(MoveBy::create(0.1f, Vec2(0, rise)));
    }
    c->runAction(Sequence::create(steps));
  }
  if (d->m_iKouDiPoint > 0) {
    LabelAtlas* bonus = m_pBonusNumber;
    setAtlasNumber(bonus, d->m_iKouDiPoint, true);
    bonus->stopAllActions();
    bonus->setOpacity(0);
    bonus->setPosition(Vec2(0.5f * m_w, 0.6f * m_h));
    bonus->setVisible(true);
    // Copied into the callback, which runs after 2.5 s and should not depend on the table state of
    // that time.
    long end = d->m_iEndPoint;
    bonus->runAction(Sequence::create(
        DelayTime::create(1.5f), CallFunc::create([this] { sound("sound_shangfen"); }), FadeIn::create(0.25f),
        DelayTime::create(0.25f),
        Spawn::create(FadeOut::create(0.5f), MoveTo::create(0.5f, Vec2(0.545f * m_w, 0.75f * m_h))),
        CallFunc::create([this, end] {
          setAtlasNumber(m_pEndNumber, end);
          // Needs no test of its own for a missing effect, because playParticle accepts null.
          playParticle(m_pEndBurst[1], Vec2(0.545f * m_w, 0.75f * m_h));
          sound("sound_shangfenwan");
        })));
  }
}

void PlayerPokerManager::reconnectOpera() {
  using namespace zge;
  if (!m_pSceneData) return;
  SceneData* d = m_pSceneData;
  // Puts the table straight into the state of a running hand, without the opening, the deal or the
  // flight of the bottom.
  for (int i = 0; i < kBottomCards; ++i) {
    PokerCard* c = m_pBottomCards[i];
    c->stopAllActions();
    c->changePoker(0);
    c->setScale(kPlayedScale);
    c->setRotation(randomAngle(-4, 4));
    c->setOpacity(255);
    c->setPosition(Vec2(0.5f * m_w, 0.8f * m_h));
    c->setVisible(true);
  }
  m_iPointsTotal += d->m_ByteGamePoint;
  setAtlasNumber(m_pDeFenLabel, m_iPointsTotal);
  setAtlasNumber(m_pJiaoFenLabel, d->m_ByteBankerScore);
  m_pJiaoFenLabel->stopAllActions();
  // The label was hidden when it was built, so it needs the Show here even though its text is
  // already set.
  m_pJiaoFenLabel->runAction(Sequence::create(DelayTime::create(0.5f), Show::create()));
  if (setTrumpPicture(d->m_byteNtFlower)) {
    m_pTrumpSuit->stopAllActions();
    m_pTrumpSuit->setPosition(Vec2(m_w - 205, 0.965f * m_h));
    m_pTrumpSuit->setScale(0.4f);
    m_pTrumpSuit->setVisible(true);
  }
  // The point pile.
  int pile = std::min<int>(d->m_ByteScoreCardCount, kPointPile);
  m_iScorePokersCount = 0;
  for (int i = 0; i < pile; ++i) {
    uint8_t b = d->m_ByteScoreCard[i];
    // Skips entries that are no cards without leaving a gap, so the first m_iScorePokersCount
    // sprites are the pile, as the fan-out expects.
    if (!cardrules::isCard(b)) continue;
    PokerCard* c = m_pScoreCards[m_iScorePokersCount++];
    c->stopAllActions();
    c->changePoker(b);
    c->setScale(kPlayedScale);
    c->setRotation(0);
    c->setOpacity(255);
    c->setPosition(Vec2(0.5f * m_w, 0.8f * m_h));
    c->setVisible(true);
  }
  // The sprites behind the pile may still show cards from before, so they are hidden.
  for (int i = m_iScorePokersCount; i < kPointPile; ++i) {
    m_pScoreCards[i]->stopAllActions();
    m_pScoreCards[i]->setVisible(false);
  }
  zge::log("reconnectOpera 椅子号[%d]", d->m_WOrcSelfChairID);
  // History: the finished tricks; the one on the table now is the view hub's.
  int plays = d->m_ByteOutHandCnt;
  if (plays > 2) {
    // Three plays make a trick, but a trick just completed still lies on the table and is not
    // counted: 7 plays give 2 finished tricks, 6 give 1 and 3 give 0.
    int finished = plays / 3 - (plays % 3 == 0 ? 1 : 0);
    finished = std::min(finished, static_cast<int>(kMaxTricks));
    // The stored history is ordered by the server's chairs, while the view wants own, left and
    // right, so each seat is looked up through its chair number.
    const uint16_t chairOf[3] = {d->m_WOrcSelfChairID, d->m_WOrcLeftPlayerChairID, d->m_WOrcRightPlayerChairID};
    for (uint16_t chair : chairOf) {
      if (chair > 2) {
        zge::log("reconnectOpera: seat chair %d unknown, no history", chair);
        // One unknown chair drops the whole history, because the number is used as an array index
        // below.
        finished = 0;
      }
    }
    for (int t = 0; t < finished && m_iHistoryTrick < kMaxTricks; ++t) {
      int count = 0;
      // The trick gets the largest count of its three seats. If one seat has fewer cards, its row
      // is filled with 0 and those places stay empty in the view.
      for (int seat = 0; seat < 3; ++seat) count = std::max<int>(count, d->m_ByteHistoryCount[t][chairOf[seat]]);
      count = std::min(count, kPlayedPerSeat);
      for (int seat = 0; seat < 3; ++seat) {
        int own = std::min<int>(d->m_ByteHistoryCount[t][chairOf[seat]], kPlayedPerSeat);
        std::memcpy(m_historyCard[m_iHistoryTrick][seat], d->m_ByteHistoryCard[t][chairOf[seat]], static_cast<size_t>(own));
        std::memset(m_historyCard[m_iHistoryTrick][seat] + own, 0, static_cast<size_t>(kPlayedPerSeat - own));
      }
      m_historyCount[m_iHistoryTrick] = static_cast<uint8_t>(count);
      ++m_iHistoryTrick;
      // Moves together with the number of tricks, so that the first look back shows the latest
      // one.
      ++m_iViewTrick;
    }
    if (m_iHistoryTrick > 0) m_pHistoryArrow->setVisible(true);
  }
  setPhase(PokerPhase::Playing);
  // Draws the hand in trump order after the phase is set; touches are taken up last, when the
  // table is complete.
  sortHuaSe();
  registerTouch();
}

// ---------------------------------------------------------------------------------------------
// touches

bool PlayerPokerManager::ccTouchBegan(zge::Touch* touch, zge::Event*) {
  // While a play waits for its answer the touch is claimed but does nothing, so the hand cannot
  // change under it.
  if (m_ownPlay == OwnPlay::Sent) return true;
  Vec2 p = convertToNodeSpace(touch->getLocation());
  m_pPressed = nullptr;
  // With the history open, a touch above the lowest tenth of the screen closes it and has no other
  // effect. Below that line the buttons and cards are still tested.
  if (m_pHistoryLayer->isVisible() && p.y > 0.1f * m_h) {
    m_pHistoryLayer->setVisible(false);
    m_iViewTrick = m_iHistoryTrick;
    return true;
  }
  // Buttons come before cards, so a button lying over the hand wins. The concede button needs no
  // colour test, since it is not greyed.
  if (buttonHit(m_pBanHeBtn, p)) {
    m_pPressed = m_pBanHeBtn;
  } else if (buttonHit(m_pMaiPaiBtn, p) && isWhite(m_pMaiPaiBtn)) {
    m_pPressed = m_pMaiPaiBtn;
  } else if (buttonHit(m_pOutCardBtn, p) && isWhite(m_pOutCardBtn)) {
    m_pPressed = m_pOutCardBtn;
  } else if (buttonHit(m_pHistoryArrow, p)) {
    m_pPressed = m_pHistoryArrow;
  }
  if (m_pPressed) {
    // A button merely shrinks on touch and acts on release; cards react to the touch itself.
    m_pPressed->setScale(0.9f);
    return true;
  }
  // Neighbouring cards overlap and later ones are drawn on top, so the search runs from the last
  // to the first and stops at the card the player sees. Locked cards are passed over.
  for (int i = kHandSprites - 1; i >= 0; --i) {
    PokerCard* c = m_pHandCards[i];
    if (!c->isVisible() || c->getPokerRuleValue() == 0 || !isWhite(c)) continue;
    if (!c->getBoundingBox().containsPoint(p)) continue;
    if (c->getTag() == kTagFree)
      selectSelfPoker(i);
    else
      unSelectSelfPoker(i);
    break;
  }
  return true;
}

void PlayerPokerManager::ccTouchEnded(zge::Touch* touch, zge::Event*) {
  // The button gets its size back in any case, also when a sent play makes the rest of the method
  // do nothing.
  zge::Sprite* pressed = m_pPressed;
  m_pPressed = nullptr;
  if (pressed) pressed->setScale(1);
  if (m_ownPlay == OwnPlay::Sent) return;
  Vec2 p = convertToNodeSpace(touch->getLocation());
  // A button acts only if the touch began and ended on it, so sliding off before letting go calls
  // the press off.
  auto acts = [&](zge::Sprite* b) { return pressed == b && b->getBoundingBox().containsPoint(p); };
  if (acts(m_pBanHeBtn)) {
    banHeBTNOpera();
    return;
  }
  if (acts(m_pMaiPaiBtn)) {
    maiPaiBTNOpera();
    return;
  }
  if (acts(m_pHistoryArrow)) {
    showPreHistoryCard();
    return;
  }
  PokerCard* first = m_pScoreCards[0];
  // The pile counts as tapped while its first card lies within 1 unit of the middle, which is its
  // resting place. In a fanned row of several cards the first one lies further left. With a single
  // card the test still holds, and checkScoreCard refuses by its open flag.
  if (m_iScorePokersCount > 0 && first->isVisible() && std::fabs(first->getPositionX() - 0.5f * m_w) < 1 &&
      first->getBoundingBox().containsPoint(p)) {
    checkScoreCard();
    return;
  }
  // Comes last, so a release on the pile opens the point view even if the play button lies under
  // the same spot.
  if (acts(m_pOutCardBtn)) outCardBTNOpera();
}

void PlayerPokerManager::ccTouchCancelled(zge::Touch*, zge::Event*) {
  // A cancelled touch runs no action; it just gives the button its size back.
  if (m_pPressed) m_pPressed->setScale(1);
  m_pPressed = nullptr;
}
