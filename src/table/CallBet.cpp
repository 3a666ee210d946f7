/*
 * Runs the bidding panel of a three-seat card table, from the first called score to the named
 * trump. The pictures are built once and stay hidden until updateBet opens the panel; later turns
 * redraw it from the shared table state in m_data. Touches act according to m_mode: a choice is
 * written into m_data first, then a view message goes to the hub. Once the banker is known,
 * delayChooseFaceCard clears the bidding parts, and timers lead through the bottom cards to the
 * trump step, which dingZhu closes. m_stage keeps a late timer from reopening that step, and
 * m_bRestoring skips the waiting shows when a hand is rebuilt.
 */
#include "table/CallBet.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/ZV_Music.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Texture.h"
#include "table/PokerCard.h"
#include "table/SceneLogic.h"
#include "table/TRQsound.h"
#include "zv_myclass/GraySprite.h"

namespace {

// ---- rules of the bidding ----
// A called score above 100 means nobody has bid yet; 105 marks the first bidder's turn, who may
// not pass.
constexpr int kFirstBidderScore = 105;
// A pass is a value of its own because 0 is a real bid. As bids go in steps of 5, 1 can never be
// mistaken for one.
constexpr int kPassBid = 1;
constexpr int kTopBid = 100;
// Cell i stands for 100 - 5 * i, so the 20 cells run from 100 down to 5. Zero has no cell and is
// bid with its own button.
constexpr int kCells = 20;
// The multiplier marker shows the level a contract plays at, as the game server counts it:
// 75..100 level 1, 45..74 level 2, below 45 level 3, 0 level 4. So 45 draws level 2.
constexpr int kLevelTwoFrom = 45;
constexpr int kLevelOneFrom = 75;

// A score the turn message may carry: a bid (0, or 5..100 in steps of 5), a pass, or above 100
// (nobody has bid yet).
bool isCalledScore(int s) { return s > kTopBid || s == kPassBid || (s >= 0 && s % 5 == 0); }

// ---- look ----
const char kBarBid[] = "tb_fstbg.png";
// The own turn uses kBarBid. On another seat's turn the panel opens with this picture, and every
// later redraw for a waiting player uses kBarWaitLater.
const char kBarWait[] = "tb_fstfg.png";
const char kBarWaitLater[] = "tb_fstfg2.png";
const char kCircle[] = "tb_jf_circle.png";
const char kSmallDigits[] = "smallJiaoFenNum.png";
const char kBigDigits[] = "bigJiaoFenNum.png";
const char kExplosion[] = "yinglebaozha.plist";
constexpr uint8_t kBandOpacity = 155;
constexpr uint8_t kDimmedCell = 128;
constexpr uint8_t kChosenSuit = 155;
// Where the large circle sits while the seats bid (window fractions): between the bar and the
// pass and zero buttons.
constexpr float kCircleX = 0.5f, kCircleY = 0.78f;
// The band darkens the table above the hand.
constexpr float kBandBottom = 0.3f;

// Ties the suit byte kept in the table state to its picture, place and voice. The divisor serves
// twice: it places the cell on the bar, and dingZhu starts the flying picture from the same x. For
// spades in a 1280 wide window that is 1280 / 3.2 = 400.
struct SuitCell {
  uint8_t suit;
  const char* frame;
  float xDivisor;  // x = w / divisor
  const char* voice;
  const char* name;
};
// The order matters: m_suitCells is filled by the same index, and ccTouchEnded reads the suit of a
// touched cell from kSuits[i].
const SuitCell kSuits[4] = {
    {0x30, "hs_heitao.png", 3.2f, "heitaoz", "callbet.suit.spades"},
    {0x20, "hs_hongtao.png", 2.28f, "hongtaoz", "callbet.suit.hearts"},
    {0x10, "hs_meihua.png", 1.78f, "meihuaz", "callbet.suit.clubs"},
    {0x00, "hs_fangkuai.png", 1.45f, "fangkuaiz", "callbet.suit.diamonds"},
};
// Returns null for a byte that is none of the four suits; dingZhu then goes on without picture and
// voice.
const SuitCell* suitOf(uint8_t suit) {
  for (const SuitCell& s : kSuits)
    if (s.suit == suit) return &s;
  return nullptr;
}

zge::SpriteFrame* frameNamed(const char* name) { return zge::SpriteFrameCache::getInstance()->spriteFrameByName(name); }

zge::Sprite* sprite(const char* frame) { return zge::Sprite::createWithSpriteFrame(frameNamed(frame)); }

GraySprite* graySprite(const char* frame) { return GraySprite::createWithSpriteFrame(frameNamed(frame)); }

// Shown on the screen: the node and every parent visible.
bool shown(const zge::Node* node) {
  if (!node) return false;
  for (const zge::Node* n = node; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

// A shown node whose box holds the point.
bool hits(const zge::Node* node, const zge::Vec2& world) {
  if (!shown(node)) return false;
  // The point is taken into the node's own space, so the box test uses the unscaled content size
  // and still fits a node that is drawn scaled or sits inside a scaled parent.
  zge::Vec2 p = node->convertToNodeSpace(world);
  const zge::Size& s = node->getContentSize();
  return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

// Accepts null like grey and run below. This is needed after a restore, when dingZhu has removed
// the large circle and its title and cleared their pointers.
void setShown(zge::Node* node, bool on) {
  if (node) node->setVisible(on);
}

void grey(GraySprite* s, bool greyed) {
  if (s) s->setGray(greyed ? 1 : 0);
}

std::string decimal(int n) { return std::to_string(n); }

void run(zge::Node* node, zge::Action* action) {
  if (node && action) node->runAction(action);
}

}  // namespace

CallBet* CallBet::create() { return zge::createAndInit<CallBet>(); }

CallBet::CallBet() = default;
CallBet::~CallBet() = default;

bool CallBet::init() {
  if (!zge::Layer::init()) return false;
  zge::Size win = zge::Director::getInstance()->getWinSize();
  m_w = win.width;
  m_h = win.height;
  // The panel stays hidden until the first updateBet, which also turns touches on.
  setVisible(false);
  setTouchPriority(-1);

  m_band = zge::LayerColor::create(zge::Color4B(0, 0, 0, 0), m_w, (1 - kBandBottom) * m_h);
  if (!m_band) return false;
  m_band->setName("callbet.band");
  m_band->setPosition(0, kBandBottom * m_h);
  addChild(m_band, 0);

  // The calls stop at the first one that fails, and init fails with it. Inside buildBar the bar
  // has to exist before the cells, since cellPoint reads its height.
  if (!buildBar() || !buildCircle() || !buildBubbles() || !buildNotices() || !buildButtons()) {
    zge::log("CallBet: a picture is missing");
    return false;
  }

  m_lineTip = sprite("tb_linetip.png");
  if (!m_lineTip) return false;
  m_lineTip->setName("callbet.linetip");
  m_lineTip->setPosition(0.5f * m_w, 0.39f * m_h);
  m_lineTip->setVisible(false);
  addChild(m_lineTip, 2);

  // The arrows belong to the tip: they show and hide with it.
  m_trumpTip = sprite("tb_card_huase_tip.png");
  if (!m_trumpTip) return false;
  m_trumpTip->setName("callbet.trumptip");
  m_trumpTip->setPosition(0.5f * m_w, 0.6f * m_h);
  m_trumpTip->setVisible(false);
  addChild(m_trumpTip, 2);
  for (int side = 0; side < 2; ++side) {
    zge::Sprite* arrow = sprite("tb_jf_arrow.png");
    if (!arrow) return false;
    const zge::Size tip = m_trumpTip->getContentSize();
    const float aw = arrow->getContentSize().width;
    // The arrows are placed in the tip's own coordinates, one arrow width beyond each side. With a
    // tip 300 wide and an arrow 40 wide they sit at x = -40 and x = 340.
    arrow->setPosition(side == 0 ? -aw : tip.width + aw, tip.height / 2);
    arrow->setFlipX(side == 1);
    m_trumpTip->addChild(arrow);
  }

  m_slideHint = sprite("outtips_finger.png");
  if (!m_slideHint) return false;
  m_slideHint->setName("callbet.slidehint");
  m_slideHint->setPosition(0, 0.35f * m_h);
  m_slideHint->setVisible(false);
  addChild(m_slideHint, 8);
  // The trail is decoration: if it cannot be created the panel still works, whereas a missing
  // picture makes init fail.
  if (zge::ParticleSystemQuad* trail = zge::ParticleSystemQuad::create("shouzhiyidong.plist")) {
    const zge::Size s = m_slideHint->getContentSize();
    trail->setPosition(s.width / 2, s.height / 2);
    m_slideHint->addChild(trail, -1);
  }
  return true;
}

bool CallBet::buildBar() {
  m_barPicture = sprite(kBarBid);
  if (!m_barPicture) return false;
  const float barH = m_barPicture->getContentSize().height;
  m_bar = zge::Node::create();
  if (!m_bar) return false;
  m_bar->setName("callbet.bar");
  m_bar->setContentSize(zge::Size(m_w, barH));
  // The centred anchor lets the bar grow from its middle, and checkScore relies on it when it
  // finds the top edge as position plus half the height.
  m_bar->setAnchorPoint(zge::Vec2(0.5f, 0.5f));
  m_bar->setPosition(0.5f * m_w, 0.55f * m_h);
  m_bar->setScale(0);
  addChild(m_bar, 1);

  m_barPicture->setName("callbet.barpicture");
  m_barPicture->setPosition(m_w / 2, barH / 2);
  setBarPicture(kBarBid);
  m_bar->addChild(m_barPicture, 0);

  // Anchored at its right end: its width is the range of scores still open.
  m_redFill = zge::LayerColor::create(zge::Color4B(218, 21, 0, 80), m_w, barH);
  if (!m_redFill) return false;
  m_redFill->setName("callbet.redfill");
  // The layer has to honour its anchor, otherwise the right end would not stay fixed while the
  // width is scaled.
  m_redFill->ignoreAnchorPointForPosition(false);
  m_redFill->setAnchorPoint(zge::Vec2(1, 0.5f));
  m_redFill->setPosition(m_w, barH / 2);
  m_redFill->setScale(0, 0.95f);
  m_bar->addChild(m_redFill, 1);

  for (int i = 0; i < kCells; ++i) {
    zge::LabelAtlas* cell = zge::LabelAtlas::create(decimal(kTopBid - 5 * i), kSmallDigits, 22, 27, '0');
    if (!cell) return false;
    cell->setName("callbet.cell." + decimal(kTopBid - 5 * i));
    cell->setAnchorPoint(zge::Vec2(0.5f, 0.5f));
    cell->setPosition(cellPoint(i));
    m_bar->addChild(cell, 2);
    m_cells[i] = cell;
  }

  m_cellCircle = sprite(kCircle);
  if (!m_cellCircle) return false;
  m_cellCircle->setName("callbet.cellcircle");
  m_cellCircle->setScale(0.5f);
  // The tag remembers the last score that was picked. checkScore compares against it so that a
  // finger resting in one cell does not repeat the sound.
  m_cellCircle->setTag(m_selected);
  m_cellCircle->setPosition(cellPoint(0));
  m_cellCircle->setVisible(false);
  m_bar->addChild(m_cellCircle, 3);

  m_marker = sprite("callbet_times_1.png");
  m_redLine = sprite("tb_yijiao.png");
  if (!m_marker || !m_redLine) return false;
  m_marker->setName("callbet.marker");
  m_marker->setPosition(m_w / 40, 0.9f * barH);
  m_marker->setVisible(false);
  m_bar->addChild(m_marker, 4);
  m_redLine->setName("callbet.redline");
  m_redLine->setPosition(m_w / 40, 0.13f * barH);
  m_redLine->setVisible(false);
  m_bar->addChild(m_redLine, 4);

  for (int i = 0; i < 4; ++i) {
    zge::Sprite* cell = sprite(kSuits[i].frame);
    if (!cell) return false;
    cell->setName(kSuits[i].name);
    // The suit cells are children of the bar, so they need the bar visible and at full scale;
    // chooseFaceCard restores both. The bar is as wide as the window, so window fractions hold
    // inside it.
    cell->setPosition(m_w / kSuits[i].xDivisor, 0.42f * barH);
    cell->setVisible(false);
    m_bar->addChild(cell, 5);
    m_suitCells[i] = cell;
  }
  return true;
}

bool CallBet::buildCircle() {
  m_bigCircle = graySprite(kCircle);
  if (!m_bigCircle) return false;
  m_bigCircle->setName("callbet.circle");
  m_bigCircle->setPosition(kCircleX * m_w, kCircleY * m_h);
  m_bigCircle->setScale(0);
  addChild(m_bigCircle, 3);

  m_title = sprite("tb_ddqtrjf.png");
  if (!m_title) return false;
  m_title->setName("callbet.title");
  m_title->setTag(kTitleWait);
  m_title->setOpacity(0);
  // The title starts upside down and transparent. The opening in updateBet turns it by another 180
  // degrees while it fades in, which leaves it upright.
  m_title->setRotation(180);
  m_bigCircle->addChild(m_title);
  updateQXJF();

  m_number = zge::LabelAtlas::create(decimal(kTopBid), kBigDigits, 53, 67, '0');
  if (!m_number) return false;
  m_number->setName("callbet.number");
  m_number->setAnchorPoint(zge::Vec2(0.5f, 0.5f));
  m_number->setPosition(kCircleX * m_w, kCircleY * m_h);
  m_number->setScale(0);
  m_number->setVisible(false);
  // The number is a child of the panel and not of the circle. So delayChooseFaceCard can hide the
  // circle and still let the number fly to the corner.
  addChild(m_number, 4);
  return true;
}

bool CallBet::buildBubbles() {
  const zge::Vec2 bubbleAt[2] = {zge::Vec2(0.2f * m_w, 0.87f * m_h), zge::Vec2(0.79f * m_w, 0.87f * m_h)};
  const zge::Vec2 holderAt[2] = {zge::Vec2(0.19f * m_w, 0.87f * m_h), zge::Vec2(0.77f * m_w, 0.87f * m_h)};
  // Index 0 belongs to view seat 1 on the left and index 1 to view seat 2 on the right. The
  // player's own seat 0 has no bubble.
  for (int side = 0; side < 2; ++side) {
    zge::Sprite* bubble = sprite("tb_jfsdlg.png");
    zge::Node* holder = zge::Node::create();
    zge::LabelAtlas* score = zge::LabelAtlas::create("0", kSmallDigits, 22, 27, '0');
    zge::Sprite* fen = sprite("tb_fen.png");
    zge::Sprite* pass = sprite("tb_bujiao.png");
    if (!bubble || !holder || !score || !fen || !pass) return false;
    bubble->setName(side == 0 ? "callbet.bubble.left" : "callbet.bubble.right");
    bubble->setPosition(bubbleAt[side]);
    bubble->setFlipX(side == 1);
    bubble->setVisible(false);
    addChild(bubble, 5);
    holder->setName(side == 0 ? "callbet.bubblecontent.left" : "callbet.bubblecontent.right");
    holder->setPosition(holderAt[side]);
    // The holder itself draws nothing, so its fade has to be passed on to the labels and pictures
    // inside it.
    holder->setCascadeOpacityEnabled(true);
    holder->setVisible(false);
    addChild(holder, 6);
    // The score ends and the next picture begins at the holder's origin. The two therefore meet at
    // the same spot whether the score has one digit or three; longer scores grow to the left.
    score->setAnchorPoint(zge::Vec2(1, 0.5f));
    fen->setAnchorPoint(zge::Vec2(0, 0.5f));
    holder->addChild(score);
    holder->addChild(fen);
    holder->addChild(pass);
    m_bubbles[side] = bubble;
    m_holders[side] = holder;
    m_bubbleParts[side] = {score, fen, pass};
  }
  return true;
}

zge::Sprite* CallBet::addNotice(const char* frame, const zge::Vec2& where, bool dots) {
  zge::Sprite* notice = sprite(frame);
  if (!notice) return nullptr;
  notice->setPosition(where);
  notice->setVisible(false);
  addChild(notice, 7);
  if (!dots) return notice;
  const zge::Size s = notice->getContentSize();
  for (int i = 0; i < 6; ++i) {
    zge::Sprite* dot = sprite("tb_point.png");
    if (!dot) return nullptr;
    // showNotice reads this tag to work out when the dot lights, so the tags must run from 0 to 5
    // in drawing order.
    dot->setTag(i);
    // The dots are 1.5 dot widths apart. With dots 10 wide the first centre lies 7.5 beyond the
    // notice's right edge, the next at 22.5, and the last at 82.5.
    dot->setPosition(s.width + (i + 0.5f) * dot->getContentSize().width * 1.5f, s.height / 2);
    dot->setVisible(false);
    notice->addChild(dot);
  }
  return notice;
}

bool CallBet::buildNotices() {
  m_freeNotice = addNotice("mfndyh.png", zge::Vec2(0.5f * m_w, 0.5f * m_h), false);
  m_choosingNotice = addNotice("zjzzxzp.png", zge::Vec2(0.5f * m_w, 0.6f * m_h), true);
  m_buryingNotice = addNotice("zjmhdpjgc.png", zge::Vec2(0.5f * m_w, 0.6f * m_h), true);
  if (!m_freeNotice || !m_choosingNotice || !m_buryingNotice) return false;
  m_freeNotice->setName("callbet.notice.free");
  m_choosingNotice->setName("callbet.notice.choosing");
  m_buryingNotice->setName("callbet.notice.burying");
  return true;
}

bool CallBet::buildButtons() {
  m_pass = graySprite("tb_giveupbtn.png");
  m_zero = graySprite("jiaofen_zero.png");
  m_concede = graySprite("pm_banhe.png");
  if (!m_pass || !m_zero || !m_concede) return false;
  m_pass->setName("callbet.pass");
  m_pass->setPosition(0.35f * m_w, 0.85f * m_h);
  m_zero->setName("callbet.zero");
  m_zero->setPosition(0.65f * m_w, 0.85f * m_h);
  m_concede->setName("callbet.concede");
  m_concede->setPosition(0.19f * m_w, 0.7f * m_h);
  for (GraySprite* b : {m_pass, m_zero, m_concede}) {
    b->setVisible(false);
    addChild(b, 9);
  }
  return true;
}

// ---- geometry ----

zge::Vec2 CallBet::cellPoint(int index) const {
  const float barH = m_bar ? m_bar->getContentSize().height : 0;
  // Even cells lie in the upper row and odd ones in the lower, so neighbours in a row are two
  // columns apart and the digits have room. Index 7, the score 65, lies at x = 7.5 / 20 = 0.375 of
  // the width, in the lower row.
  return zge::Vec2((index + 0.5f) * m_w / kCells, (index % 2 == 0 ? 0.73f : 0.27f) * barH);
}

// Columns cover the window's width edge to edge; a touch left or right of it is in none.
int CallBet::columnAt(float x) const {
  // Written as a negated comparison so that a coordinate that is not a number is refused too; the
  // cast below must not see one.
  if (!(x >= 0) || x > m_w) return -1;
  int i = static_cast<int>(x / (m_w / kCells));
  // A touch exactly on the right edge divides to 20, one past the last column, and is pulled back
  // to 19. Inside a 1280 wide window a column is 64 wide, so x = 500 gives column 7.
  return std::min(i, kCells - 1);
}

// Chairs are counted from the player's view: 0 is at the bottom, 1 at the upper left, 2 at the
// upper right. With no known banker the point equals the place where shouQiDiPaiAnim gathers the
// cards, so they stay there before they vanish.
zge::Vec2 CallBet::bankerPoint() const {
  switch (m_data ? m_data->m_WBanker : kNoChair) {
    case 0: return zge::Vec2(0.5f * m_w, 0.2f * m_h);
    case 1: return zge::Vec2(0.2f * m_w, 0.8f * m_h);
    case 2: return zge::Vec2(0.8f * m_w, 0.8f * m_h);
    default: return zge::Vec2(0.5f * m_w, 0.8f * m_h);
  }
}

// Returns -1 when there is no table state or the view is no seat; playJiaoFenSound then plays no
// voice.
int CallBet::viewGender(unsigned view) const {
  if (!m_data || view > 2) return -1;
  const int32_t genders[3] = {m_data->m_iSelfGender, m_data->m_iLeftGender, m_data->m_iRightGender};
  return genders[view];
}

// ---- small pieces ----

const char* CallBet::markerFrameFor(int score) {
  if (score == 0) return "callbet_times_4.png";
  if (score >= 2 && score < kLevelTwoFrom) return "callbet_times_3.png";
  if (score >= kLevelTwoFrom && score < kLevelOneFrom) return "callbet_times_2.png";
  // From 75 up there is no frame to set, and scaleRedLine leaves the marker as it is. Until a
  // lower bid changes it, that is the level 1 picture from buildBar. For comparison, 45 gives
  // callbet_times_2.png and 40 gives callbet_times_3.png.
  return nullptr;
}

void CallBet::setBarPicture(const char* frame) {
  if (!m_barPicture) return;
  // If the new frame cannot be set, the old picture keeps its stretch, which still fits its own
  // width.
  if (m_barPicture->getFrameName() != frame && !m_barPicture->setDisplayFrameWithName(frame)) return;
  const float pw = m_barPicture->getContentSize().width;
  // The pictures may differ in width, so the stretch is worked out anew after each change: one 960
  // wide in a 1280 wide window gets 1.33. A width of zero would divide by zero and is left alone.
  if (pw > 0) m_barPicture->setScaleX(m_w / pw);
}

void CallBet::updateQXJF() {
  if (!m_title || !m_bigCircle) return;
  // The picture and its height in the circle follow from the tag alone, so a caller has to set the
  // tag first.
  const char* frame = m_title->getTag() == kTitleBid     ? "tb_qjf.png"
                      : m_title->getTag() == kTitleTrump ? "tb_qxzp.png"
                                                         : "tb_ddqtrjf.png";
  m_title->setDisplayFrameWithName(frame);
  const zge::Size c = m_bigCircle->getContentSize();
  m_title->setPosition(c.width / 2, (m_title->getTag() == kTitleWait ? 0.55f : 0.75f) * c.height);
}

// Turns the title once round in half a second and swaps the picture at the midpoint, when it is
// fully faded. The tag changes at once, ahead of the picture, so a second call with the same tag
// does not start the turn again. The turns are relative, so the title must stand upright
// beforehand; updateBet sees to that with resetTitleAndNumber.
void CallBet::turnTitle(int tag) {
  if (!m_title || m_title->getTag() == tag) return;
  m_title->setTag(tag);
  m_title->stopAllActions();
  zge::Spawn* out = zge::Spawn::create(zge::RotateBy::create(0.25f, 180), zge::FadeOut::create(0.25f));
  zge::Spawn* in = zge::Spawn::create(zge::RotateBy::create(0.25f, 180), zge::FadeIn::create(0.25f));
  zge::CallFunc* swap = zge::CallFunc::create([this] { updateQXJF(); });
  if (out && in && swap) run(m_title, zge::Sequence::create(out, swap, in));
  else updateQXJF();
}

void CallBet::resetTitleAndNumber() {
  if (m_title) {
    m_title->stopAllActions();
    m_title->setRotation(0);
    m_title->setOpacity(255);
    // Stopping the actions may have cut off a turn before its picture swap. The tag already holds
    // the new state, so this catches up on the swap.
    updateQXJF();
  }
  if (m_number) {
    m_number->stopAllActions();
    m_number->setRotation(0);
    m_number->setScale(1);
  }
}

void CallBet::runSlideHint(float toX) {
  if (!m_slideHint) return;
  m_slideHint->stopAllActions();
  m_slideHint->setVisible(false);
  // One pass takes 1.5 s: half a second of waiting, then a one-second slide from the left edge to
  // toX. From the second pass on, the finger waits visibly at toX before it jumps back.
  zge::Sequence* once = zge::Sequence::create(zge::DelayTime::create(0.5f), zge::Place::create(zge::Vec2(0, 0.35f * m_h)),
                                              zge::Show::create(), zge::MoveTo::create(1, zge::Vec2(toX, 0.35f * m_h)));
  if (once) run(m_slideHint, zge::RepeatForever::create(once));
}

void CallBet::stopSlideHint() {
  if (!m_slideHint) return;
  m_slideHint->stopAllActions();
  m_slideHint->setVisible(false);
}

// Dot i lights 0.5 i s into a 3-second cycle; all go out together at its end.
void CallBet::showNotice(zge::Sprite* notice) {
  if (!notice) return;
  notice->setVisible(true);
  for (zge::Node* dot : notice->getChildren()) {
    const int i = dot->getTag();
    // A notice can be started again while it runs. Stopping and hiding every dot first puts all
    // six back in step, since each cycle lasts 3 s whatever its delay.
    dot->stopAllActions();
    dot->setVisible(false);
    zge::Sequence* cycle = zge::Sequence::create(zge::DelayTime::create(0.5f * i), zge::Show::create(),
                                                 zge::DelayTime::create(3 - 0.5f * i), zge::Hide::create());
    if (cycle) run(dot, zge::RepeatForever::create(cycle));
  }
}

// A hub that was set explicitly wins; otherwise the parent is used if it is one. The result can be
// null, so callers have to check it.
CallBetHub* CallBet::hub() const { return m_hub ? m_hub : dynamic_cast<CallBetHub*>(getParent()); }

void CallBet::sendToHub(int message) {
  CallBetHub* h = hub();
  if (!h) {
    zge::log("CallBet: no view hub, view message %d not sent", message);
    return;
  }
  h->sendViewMessage(message);
}

void CallBet::jiaoFenXiaoShiSound() { TRQsound::playSound("sound_jiaofenxiaoshi"); }
void CallBet::dingZhuSound() { TRQsound::playSound("sound_quedingjiaofen"); }

void CallBet::playJiaoFenSound(int score, unsigned bidder) {
  const int gender = viewGender(bidder);
  if (gender < 0) {
    zge::log("CallBet: bid of seat %u not voiced", bidder);
    return;
  }
  // The voice files are named after the score, so 85 plays "85". A pass has to be caught first
  // because it would otherwise ask for a voice named "1".
  if (score == kPassBid) {
    TRQsound::playActionSound("bujiao", gender);
    return;
  }
  TRQsound::playActionSound(decimal(score).c_str(), gender);
}

void CallBet::showBidBubble(int score, unsigned bidder) {
  if (bidder != 1 && bidder != 2) return;
  const int side = static_cast<int>(bidder) - 1;
  zge::Sprite* bubble = m_bubbles[side];
  zge::Node* holder = m_holders[side];
  BubbleParts& parts = m_bubbleParts[side];
  const bool pass = score == kPassBid;
  parts.pass->setVisible(pass);
  parts.score->setVisible(!pass);
  parts.fen->setVisible(!pass);
  if (!pass) parts.score->setString(decimal(score));
  // Bubble and holder are reused for each call and run the same one-second sequence, so they stay
  // together. The last call left them hidden and faded out; scale, opacity and visibility must all
  // be reset before they run again.
  for (zge::Node* n : {static_cast<zge::Node*>(bubble), holder}) {
    n->stopAllActions();
    n->setScale(0);
    n->setOpacity(255);
    n->setVisible(true);
    run(n, zge::Sequence::create(zge::ScaleTo::create(0.35f, 1.2f), zge::ScaleTo::create(0.15f, 1),
                                 zge::FadeOut::create(0.5f), zge::Hide::create()));
  }
  // A copy of the call flies off toward the seat.
  zge::Node* copy = zge::Node::create();
  zge::Sprite* copyPass = pass ? sprite("tb_bujiao.png") : nullptr;
  zge::LabelAtlas* copyScore = pass ? nullptr : zge::LabelAtlas::create(decimal(score), kSmallDigits, 22, 27, '0');
  zge::Sprite* copyFen = pass ? nullptr : sprite("tb_fen.png");
  if (copy && (copyPass || (copyScore && copyFen))) {
    copy->setName("callbet.bubblecopy");
    copy->setPosition(holder->getPosition());
    if (copyPass) copy->addChild(copyPass);
    if (copyScore) {
      copyScore->setAnchorPoint(zge::Vec2(1, 0.5f));
      copyFen->setAnchorPoint(zge::Vec2(0, 0.5f));
      copy->addChild(copyScore);
      copy->addChild(copyFen);
    }
    addChild(copy, 6);
    const zge::Vec2 to = side == 0 ? zge::Vec2(0.07f * m_w, 0.87f * m_h) : zge::Vec2(0.9f * m_w, 0.87f * m_h);
    // Unlike the bubble, the copy is made for each call, so it has to remove itself once it
    // reaches the seat, or copies would pile up.
    run(copy, zge::Sequence::create(zge::MoveTo::create(0.5f, to), zge::RemoveSelf::create()));
  }
  TRQsound::playSound("sound_jiaofenqipao");
}

// ---- bidding ----

void CallBet::updateBet() {
  if (!m_data) {
    zge::log("CallBet: no table state");
    return;
  }
  const bool mine = m_data->m_WNextBidUser == 0;
  // The first bidder cannot pass, however the turn reached the panel.
  const bool mayPass = m_data->m_ByteCallScore != kFirstBidderScore;
  // After a bid ccTouchEnded shrinks the small circle for half a second and then hides it. If the
  // next turn arrives sooner, that leftover action would hide the circle that is shown again
  // below.
  if (m_cellCircle) m_cellCircle->stopAllActions();

  // The first call opens the panel with its animations and returns before the called score is
  // read. A restore falls through instead, so that the standing bid is drawn as well.
  if (!m_bShown) {
    m_bShown = true;
    setVisible(true);
    run(m_redFill, zge::ScaleTo::create(0.3f, 1, 0.95f));
    setShown(m_redLine, false);
    setShown(m_marker, false);
    run(m_bar, zge::ScaleTo::create(0.5f, 1));
    run(m_bigCircle, zge::ScaleTo::create(0.5f, 1));
    if (m_number) {
      m_number->setVisible(true);
      // Two full turns, so the number ends upright.
      run(m_number, zge::Spawn::create(zge::ScaleTo::create(0.5f, 1), zge::RotateBy::create(0.5f, 720)));
    }
    run(m_band, zge::FadeTo::create(0.5f, kBandOpacity));
    setShown(m_lineTip, true);
    setShown(m_pass, true);
    setShown(m_zero, true);
    if (!mine) {
      m_mode = kModeWaiting;
      if (m_title) m_title->setTag(kTitleWait);
      grey(m_bigCircle, true);
      grey(m_pass, true);
      grey(m_zero, true);
      setBarPicture(kBarWait);
    } else {
      m_mode = kModeBidding;
      setShown(m_cellCircle, true);
      if (m_cellCircle) m_cellCircle->setScale(0.4f);
      grey(m_bigCircle, false);
      grey(m_pass, false);
      grey(m_zero, false);
      setBarPicture(kBarBid);
      if (m_title) m_title->setTag(kTitleBid);
      runSlideHint(2 * m_w / kCells);
      // Overrides the general showing above: the pass button goes away again when the own seat is
      // the first bidder.
      setShown(m_pass, mayPass);
    }
    updateQXJF();
    if (m_title) {
      m_title->setOpacity(0);
      m_title->setRotation(180);
      run(m_title, zge::Spawn::create(zge::RotateBy::create(0.5f, 180), zge::FadeIn::create(0.5f)));
    }
    TRQsound::playSound("sound_jiaofenxian");
    setTouchEnabled(true);
    if (!m_bRestoring) return;
  }

  // Has to come before turnTitle, whose relative turns would otherwise start from a half-turned
  // title. It also ends the number's endless pulse from the previous own turn.
  resetTitleAndNumber();
  if (!mine) {
    m_mode = kModeWaiting;
    setShown(m_lineTip, false);
    setShown(m_cellCircle, true);
    if (m_cellCircle) m_cellCircle->setScale(0.4f);
    grey(m_bigCircle, true);
    grey(m_pass, true);
    grey(m_zero, true);
    setBarPicture(kBarWaitLater);
    turnTitle(kTitleWait);
    stopSlideHint();
  } else {
    m_mode = kModeBidding;
    setShown(m_lineTip, true);
    setShown(m_cellCircle, true);
    if (m_cellCircle) m_cellCircle->setScale(0.4f);
    if (m_number) {
      zge::Sequence* pulse = zge::Sequence::create(zge::ScaleTo::create(0.25f, 1.2f), zge::ScaleTo::create(0.25f, 1));
      if (pulse) run(m_number, zge::RepeatForever::create(pulse));
    }
    setBarPicture(kBarBid);
    setShown(m_pass, mayPass);
    turnTitle(kTitleBid);
    grey(m_bigCircle, false);
    grey(m_pass, false);
    grey(m_zero, false);
    runSlideHint(2 * m_w / 18);
  }

  const int s = m_data->m_ByteCallScore;
  // Nobody has bid yet, so there is no voice, bubble or new limit.
  if (s > kTopBid) return;
  if (!isCalledScore(s)) {
    zge::log("CallBet: called score %d is no bid, not shown", s);
    return;
  }
  if (CallBetHub* h = hub()) h->setTimes(m_data->m_bPublicLevel);
  const unsigned bidder = m_data->m_WBidUser;
  playJiaoFenSound(s, bidder);
  showBidBubble(s, bidder);
  // A pass or a zero gets voice and bubble but leaves the limit alone. Any other bid becomes the
  // new limit, which itself can no longer be chosen: after 85 the highest open score is 80.
  if (s >= 2) {
    m_bound = s;
    if (m_number) m_number->setString(decimal(s));
    scaleRedLine(s);
    if (zge::ParticleSystemQuad* burst = zge::ParticleSystemQuad::create(kExplosion)) {
      burst->setAutoRemoveOnFinish(true);
      burst->setPosition(m_bigCircle ? m_bigCircle->getPosition() : zge::Vec2(kCircleX * m_w, kCircleY * m_h));
      addChild(burst, 4);
    }
    TRQsound::playSound("sound_quedingjiaofen");
  }
}

// Moves the red line, marker, small circle and red fill to score n and dims the cells above it. It
// serves both the bids that arrive and the player's own choice, before any answer to it.
void CallBet::scaleRedLine(int n) {
  setShown(m_redLine, true);
  setShown(m_marker, true);
  if (n == 0) {
    if (m_marker) m_marker->setDisplayFrameWithName(markerFrameFor(0));
    // Zero has no cell, so the line stands in the middle of the last column, at 19.5 / 20 = 0.975
    // of the width, and the fill closes completely.
    const float x = 19.5f * m_w / kCells;
    if (m_marker) m_marker->setPositionX(x);
    if (m_redLine) m_redLine->setPositionX(x);
    if (m_redFill) {
      m_redFill->stopAllActions();
      run(m_redFill, zge::ScaleTo::create(0.3f, 0, 0.95f));
    }
    setShown(m_cellCircle, false);
    return;
  }
  setShown(m_cellCircle, true);
  // A value outside this range makes line, marker and circle visible but moves nothing.
  if (n < 2 || n > 104) return;
  if (m_number) m_number->setString(decimal(n));
  if (m_redFill) {
    // The fill reaches from the right end to the middle of the score's column. For 85 that is (80
    // / 5 + 0.5) / 20 = 0.825, and column 3 has its middle at 0.175 from the left. At 100 the same
    // sum would give 0.975, so the full width is set directly.
    const float width = n == kTopBid ? 1.0f : ((n - 5) / 5 + 0.5f) / kCells;
    m_redFill->stopAllActions();
    run(m_redFill, zge::ScaleTo::create(0.3f, width, 0.95f));
  }
  const int k = (kTopBid - n) / 5;
  if (m_cellCircle) m_cellCircle->setPosition(cellPoint(k));
  if (const char* frame = markerFrameFor(n))
    if (m_marker) m_marker->setDisplayFrameWithName(frame);
  const float x = (k + 0.5f) * m_w / kCells;
  if (m_marker) m_marker->setPositionX(x);
  if (m_redLine) m_redLine->setPositionX(x);
  // For 85, k is 3 and the cells 100, 95 and 90 are dimmed; the cell of the bid itself keeps its
  // brightness.
  for (int i = 0; i < k && i < kCells; ++i)
    if (m_cells[i]) m_cells[i]->setOpacity(kDimmedCell);
}

// Turns a touch into the score of its column and moves the small circle there. The whole area
// below the bar's top edge counts, not just the bar; above that edge lie the buttons and the large
// circle.
int CallBet::checkScore(const zge::Vec2& p) {
  if (!m_bar) return kNoScore;
  const float top = m_bar->getPositionY() + m_bar->getContentSize().height / 2;
  if (p.y >= top) return kNoScore;
  const int column = columnAt(p.x);
  if (column < 0) return kNoScore;
  const int score = kTopBid - 5 * column;
  if (m_cellCircle) m_cellCircle->setPosition(cellPoint(column));
  // A score at or above the limit is returned, but the number and tag keep the last open score.
  // ccTouchEnded refuses such a score by the same comparison.
  if (score >= m_bound) return score;
  if (m_cellCircle && score == m_cellCircle->getTag()) return score;
  if (m_cellCircle) m_cellCircle->setTag(score);
  if (m_number) m_number->setString(decimal(score));
  TRQsound::playSound("sound_jiaofenyidong");
  return score;
}

// Sends the bid of the pass and zero buttons. The message carries nothing but its number, so the
// score must be in m_data before it goes out. The mode changes before sending too, so a second
// touch cannot bid twice and a mode set in reply is not overwritten.
void CallBet::_callBet_sendServer(int score) {
  if (m_mode != kModeBidding || !m_data) return;
  setShown(m_pass, false);
  setShown(m_zero, false);
  m_data->m_iSelfBid = score;
  m_mode = kModeWaiting;
  sendToHub(VL_BID);
}

bool CallBet::ccTouchBegan(zge::Touch* touch, zge::Event* event) {
  (void)event;
  stopSlideHint();
  // Remembers the mode in which the touch began; moves and the release compare it with the current
  // one, as a turn may change while the finger is down.
  m_touchMode = m_mode;
  const zge::Vec2 p = touch->getLocation();
  if (m_mode == kModeBidding) {
    if (hits(m_pass, p)) {
      _callBet_sendServer(kPassBid);
      // The bid is already sent, so the touch is not claimed and its release must not count as a
      // choice on the bar.
      return false;
    }
    if (hits(m_zero, p)) {
      _callBet_sendServer(0);
      if (m_number) m_number->setString("0");
      scaleRedLine(0);
      return false;
    }
    m_selected = checkScore(p);
    if (m_number) m_number->setScale(1.1f);
    return true;
  }
  // Conceding takes a press and a release on the button, and here only the press is noted. A
  // hidden button cannot be hit, so this stays closed unless chooseFaceCard has shown it.
  if (m_mode == kModeTrump && hits(m_concede, p)) {
    m_concede->setScale(0.9f);
    m_concedePressed = true;
  }
  return true;
}

void CallBet::ccTouchMoved(zge::Touch* touch, zge::Event* event) {
  (void)event;
  // Both must match: a finger already down when the own turn starts must not begin to pick scores.
  if (m_mode != kModeBidding || m_touchMode != kModeBidding) return;
  m_selected = checkScore(touch->getLocation());
}

void CallBet::ccTouchEnded(zge::Touch* touch, zge::Event* event) {
  (void)event;
  const zge::Vec2 p = touch->getLocation();
  // Only a touch that began in this turn's mode acts on it.
  const bool sameTurn = m_touchMode == m_mode;
  m_touchMode = 0;
  if (m_mode == kModeBidding && sameTurn) {
    // A release on a closed score sends nothing and the turn stays open. With a limit of 85,
    // letting go on 90 has no effect, while 80 is sent.
    if (m_selected >= m_bound || !m_data) return;
    if (m_cellCircle) {
      m_cellCircle->stopAllActions();
      run(m_cellCircle, zge::Sequence::create(zge::ScaleTo::create(0.5f, 0), zge::Hide::create()));
    }
    if (m_selected < 1) {
      setShown(m_pass, false);
      // Shows the standing limit again, capped at 100 because the limit can lie above the highest
      // bid.
      if (m_number) m_number->setString(decimal(std::min(m_bound, kTopBid)));
    } else {
      scaleRedLine(m_selected);
    }
    m_data->m_iSelfBid = m_selected;
    m_mode = kModeWaiting;
    sendToHub(VL_BID);
    return;
  }
  // The press is copied and cleared before the checks below, so the button springs back even if
  // the mode changed while it was held.
  const bool pressed = m_concedePressed;
  m_concedePressed = false;
  if (pressed && m_concede) m_concede->setScale(1);
  if (m_mode != kModeTrump || !sameTurn || !m_data) return;
  for (int i = 0; i < 4; ++i) {
    if (!hits(m_suitCells[i], p)) continue;
    // The suit must be in the table state before VL_TRUMP is sent. Here only the chosen cell is
    // faded; dingZhu draws the rest.
    m_data->m_byteNtFlower = kSuits[i].suit;
    m_suitCells[i]->setOpacity(kChosenSuit);
    m_mode = kModeWaiting;
    sendToHub(VL_TRUMP);
    ZV_Music::playButtonSound();
    setShown(m_lineTip, false);
    return;
  }
  if (pressed && hits(m_concede, p)) {
    m_mode = kModeWaiting;
    sendToHub(VL_CONCEDE);
  }
}

void CallBet::ccTouchCancelled(zge::Touch* touch, zge::Event* event) {
  (void)touch;
  (void)event;
  // A cancelled touch undoes the pressed looks and sends nothing.
  m_touchMode = 0;
  if (m_concedePressed && m_concede) m_concede->setScale(1);
  m_concedePressed = false;
  if (m_number && m_mode == kModeBidding) m_number->setScale(1);
}

// ---- banker, bottom and trump ----

void CallBet::delayChooseFaceCard() {
  if (!m_data) {
    zge::log("CallBet: no table state");
    return;
  }
  setShown(m_band, false);
  setShown(m_redFill, false);
  setShown(m_bar, false);
  stopSlideHint();
  setShown(m_cellCircle, false);
  for (int side = 0; side < 2; ++side) {
    setShown(m_bubbles[side], false);
    setShown(m_holders[side], false);
  }
  setShown(m_redLine, false);
  setShown(m_marker, false);
  // Hiding the bar is not enough for its children: chooseFaceCard shows the same bar again under
  // the suit cells, and the digits, line and marker must not come back with it.
  for (zge::LabelAtlas* cell : m_cells) setShown(cell, false);
  setShown(m_trumpTip, false);
  setShown(m_lineTip, false);
  setShown(m_pass, false);
  setShown(m_zero, false);
  setShown(m_bigCircle, false);
  m_stage = Stage::BankerKnown;
  // The trump mode starts before the suit cells are visible. Touches until then do nothing,
  // because hits refuses a hidden node.
  m_mode = m_data->m_WBanker == 0 ? kModeTrump : kModeWaiting;
  if (m_data->m_WBanker > 2) zge::log("CallBet: banker seat %u is no seat", static_cast<unsigned>(m_data->m_WBanker));

  if (m_number) {
    m_number->stopAllActions();
    m_number->setString(decimal(m_data->m_ByteBankerScore));
    m_number->setVisible(true);
    run(m_number, zge::Sequence::create(
                      zge::Spawn::create(zge::ScaleTo::create(0.5f, 0.35f),
                                         zge::MoveTo::create(0.5f, zge::Vec2(0.84f * m_w, 0.965f * m_h))),
                      zge::Hide::create()));
  }
  if (!m_bRestoring) {
    showDiPaiAnim();
    return;
  }
  // A restore skips the bottom show, which leads to the trump step: a banker who has yet to name
  // the trump gets the step at once.
  if (m_data->m_iGameStatus == GS_BANKER) chooseFaceCard();
}

// The panel and the list have to give up the cards together, since shouQiDiPaiAnim calls into
// every card left in the list.
void CallBet::removeBottomCards() {
  for (PokerCard* card : m_bottom) card->removeFromParent();
  m_bottom.clear();
}

void CallBet::showDiPaiAnim() {
  if (!m_data) return;
  removeBottomCards();
  const float step = 0.45f * m_w / 23.5f;
  // Centres the eight cards, whose middle lies between the fourth and fifth, 3.5 steps from the
  // first. In a 1280 wide window a step is about 24.5 and the cards run from about 554 to 726.
  const float x0 = 0.5f * m_w - 3.5f * step;
  for (int i = 0; i < 8; ++i) {
    int byte = m_data->m_ByteArrayBackCard[i];
    if (!PokerCard::hasPicture(byte)) {
      zge::log("CallBet: bottom card 0x%02X is no card, shown face down", byte);
      // Byte 0 is the card back, the same value shouQiDiPaiAnim uses to turn the cards over.
      byte = 0;
    }
    PokerCard* card = PokerCard::create(byte);
    if (!card) continue;
    card->setName("callbet.bottom");
    card->setScale(0.45f);
    card->setRotation(static_cast<float>(zge::Random::range(-4, 4)));
    card->setPosition(x0 + i * step, 0.8f * m_h);
    card->setOpacity(0);
    addChild(card, 10);
    run(card, zge::FadeIn::create(0.25f));
    m_bottom.push_back(card);
  }
  // The cards fade in for 0.25 s and stay readable for 2.5 s before they are collected.
  scheduleOnce([this](float) { shouQiDiPaiAnim(); }, 0.25f + 2.5f, "callbet.collect");
}

void CallBet::shouQiDiPaiAnim() {
  const zge::Vec2 middle(0.5f * m_w, 0.8f * m_h);
  const zge::Vec2 banker = bankerPoint();
  for (PokerCard* card : m_bottom) {
    card->changePoker(0);
    run(card, zge::Sequence::create(zge::DelayTime::create(0.25f), zge::MoveTo::create(0.2f, middle),
                                    zge::DelayTime::create(0.3f), zge::MoveTo::create(0.25f, banker),
                                    zge::Hide::create()));
  }
  // The sum equals the length of the cards' sequence up to the hiding, so the trump step starts as
  // they reach the banker. A change to one of the times above must be repeated here.
  scheduleOnce([this](float) { chooseFaceCard(); }, 0.25f + 0.2f + 0.3f + 0.25f, "callbet.trumpstep");
}

void CallBet::chooseFaceCard() {
  // The trump may have been named already (a restore, or a quick banker).
  if (!m_data || m_stage != Stage::BankerKnown) return;
  // Another seat is banker: the title fades and the bar folds flat, and the notice appears after
  // 0.35 s, just when the fold ends.
  if (m_data->m_WBanker != 0) {
    if (m_title) run(m_title, zge::Sequence::create(zge::FadeOut::create(0.25f), zge::Hide::create()));
    run(m_bar, zge::Sequence::create(zge::ScaleTo::create(0.35f, 1, 0), zge::Hide::create()));
    scheduleOnce([this](float) { showNotice(m_choosingNotice); }, 0.35f, "callbet.choosing");
    return;
  }
  setBarPicture(kBarBid);
  if (m_barPicture) {
    m_barPicture->setScaleY(0.5f);
    m_barPicture->setVisible(true);
  }
  if (m_bigCircle) {
    // The bidding may have left actions running on the circle, and delayChooseFaceCard hid it.
    // Scale, place and colour are therefore all set anew before it is shown.
    m_bigCircle->stopAllActions();
    m_bigCircle->setScale(1);
    m_bigCircle->setPosition(0.5f * m_w, 0.7f * m_h);
    grey(m_bigCircle, false);
    m_bigCircle->setVisible(true);
  }
  for (zge::Sprite* cell : m_suitCells) setShown(cell, true);
  if (m_bar) {
    m_bar->stopAllActions();
    m_bar->setScale(1);
    m_bar->setVisible(true);
  }
  setShown(m_trumpTip, true);
  if (m_concede) {
    grey(m_concede, false);
    // The table state decides whether conceding is offered; while the button is hidden, touches on
    // it have no effect.
    m_concede->setVisible(m_data->m_bFalowGiveUp != 0);
  }
  if (m_title) {
    m_title->setVisible(true);
    turnTitle(kTitleTrump);
  }
  if (m_redFill) run(m_redFill, zge::FadeOut::create(0.5f));
}

// Squeezes the circle flat sideways in 0.35 s and lets the burst follow 0.5 s after the start,
// when the circle has gone.
void CallBet::foldLargeCircle() {
  if (!m_bigCircle) return;
  jiaoFenXiaoShiSound();
  run(m_bigCircle, zge::ScaleTo::create(0.35f, 0, m_bigCircle->getScaleY()));
  scheduleOnce(
      [this](float) {
        // The circle is tested again because dingZhu can remove it on a restore while this timer
        // is waiting.
        if (!m_bigCircle) return;
        if (zge::ParticleSystemQuad* burst = zge::ParticleSystemQuad::create(kExplosion)) {
          burst->setAutoRemoveOnFinish(true);
          burst->setPosition(m_bigCircle->getPosition());
          addChild(burst, 4);
        }
      },
      0.5f, "callbet.foldburst");
}

void CallBet::dingZhu() {
  if (!m_data) {
    zge::log("CallBet: no table state");
    return;
  }
  m_mode = kModeWaiting;
  // Set before the timers are cancelled below. If the bottom cards are still on show, their
  // collecting can start the trump timer anew, and chooseFaceCard then turns back at this stage.
  m_stage = Stage::TrumpNamed;
  unschedule("callbet.trumpstep");
  unschedule("callbet.choosing");
  const SuitCell* suit = suitOf(m_data->m_byteNtFlower);
  if (!suit) zge::log("CallBet: trump suit %d is no suit, not shown", m_data->m_byteNtFlower);

  if (m_data->m_WBanker != 0) {
    setShown(m_choosingNotice, false);
    showNotice(m_buryingNotice);
    // An unknown suit costs just the picture and the voice; notices, sounds and the closing of the
    // panel go on.
    if (suit) {
      if (zge::Sprite* picture = sprite(suit->frame)) {
        picture->setName("callbet.trumppicture");
        picture->setPosition(0.5f * m_w, 0.71f * m_h);
        picture->setScale(0);
        addChild(picture, 11);
        run(picture, zge::Sequence::create(zge::ScaleTo::create(0.35f, 1.2f), zge::ScaleTo::create(0.15f, 1),
                                           zge::DelayTime::create(0.7f), zge::Hide::create()));
      }
      TRQsound::playActionSound(suit->voice, m_data->m_iBankerGender);
    }
    dingZhuSound();
    scheduleOnce([this](float) { setShown(m_freeNotice, true); }, 2.0f, "callbet.free");
  } else {
    setShown(m_concede, false);
    if (suit) {
      if (zge::Sprite* picture = sprite(suit->frame)) {
        picture->setName("callbet.trumppicture");
        // Starts from the x of the suit's cell, so the chosen suit seems to rise from the bar to
        // the circle's place in the middle. The sound follows when it arrives after 0.5 s.
        picture->setPosition(m_w / suit->xDivisor, 0.5f * m_h);
        picture->setScale(0.725f);
        addChild(picture, 11);
        run(picture, zge::Sequence::create(
                         zge::Spawn::create(zge::ScaleTo::create(0.5f, 1),
                                            zge::MoveTo::create(0.5f, zge::Vec2(0.5f * m_w, 0.7f * m_h))),
                         zge::CallFunc::create([this] { dingZhuSound(); }), zge::DelayTime::create(0.7f),
                         zge::Hide::create()));
      }
      TRQsound::playActionSound(suit->voice, m_data->m_iBankerGender);
    }
    if (m_title) run(m_title, zge::FadeOut::create(0.5f));
    run(m_band, zge::FadeOut::create(0.5f));
    // Waits 0.85 s like the folding of the large circle below and also takes 0.35 s, so bar and
    // circle close together.
    run(m_bar, zge::Sequence::create(zge::DelayTime::create(0.85f), zge::ScaleTo::create(0.35f, 1, 0), zge::Hide::create()));
  }

  if (!m_bRestoring) {
    scheduleOnce([this](float) { foldLargeCircle(); }, 0.85f, "callbet.fold");
  } else if (m_bigCircle) {
    // The title is a child of the circle and goes with it, so both pointers must be cleared
    // together. The number belongs to the panel and stays.
    m_bigCircle->removeFromParent();
    m_bigCircle = nullptr;
    m_title = nullptr;
  }
  setShown(m_trumpTip, false);
}

// Puts the panel into the state a restored hand needs, for the banker and trump stages. Any other
// status is logged and changes nothing.
void CallBet::hideUIOperator(int status) {
  if (!m_data) {
    zge::log("CallBet: no table state");
    return;
  }
  if (status == GS_BANKER) {
    // The place matters although the circle is hidden below: it is where the trump step shows it,
    // and foldLargeCircle puts its burst at the circle's position.
    if (m_bigCircle) m_bigCircle->setPosition(0.5f * m_w, 0.7f * m_h);
  } else if (status == GS_TRUMP) {
    if (m_data->m_WBanker != 0) showNotice(m_buryingNotice);
  } else {
    zge::log("CallBet: restore of hand status %d has nothing to hide", status);
    return;
  }
  // On a restore dingZhu may already have removed title and circle; setShown accepts the cleared
  // pointers, so either order of the two calls works.
  setShown(m_title, false);
  setShown(m_bigCircle, false);
  setShown(m_barPicture, false);
}
