/*
 * Plays the break-through show as a chain of timed steps. showAnim picks the seat and builds the
 * arrow; flyToSeat, showBackground, showCardsAndScores and showNumber then follow in that order
 * through action callbacks and one-shot timers, and clearShow takes the children down. The steps
 * share m_seat and the raw m_pSceneData pointer, which is read again after showAnim has returned,
 * so the scene data must outlive the show. The later steps use the sprites from showAnim without
 * another null check, so none of them can be entered on its own.
 */
#include "table/ChongGuan.h"

#include <cstdlib>
#include <new>

#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "table/PokerCard.h"
#include "table/TRQsound.h"

namespace {

// The values double as indexes into m_SeatEnd, m_pScores and the position arrays below, so their
// order must not change.
enum Seat { kOwn = 0, kLeft = 1, kRight = 2 };

// The constructor of the static object fills the table's slot during static initialisation, so the
// table can build the show without naming this class.
struct Registration {
  Registration() {
    tableLayerSlots().breakThrough = [](int viewChair) -> IBreakThrough* { return ChongGuan::create(viewChair); };
  }
} g_registration;

zge::Size winSize() { return zge::Director::getInstance()->getWinSize(); }

zge::Sprite* frameSprite(const char* name) { return zge::Sprite::createWithSpriteFrameName(name); }

// The word pops from 1.3 to its size, overshoots a little and settles.
zge::FiniteTimeAction* wordPop() {
  return zge::Sequence::create(zge::Spawn::create(zge::ScaleTo::create(0.2f, 1.0f), zge::FadeTo::create(0.2f, 255)),
                               zge::ScaleTo::create(0.15f, 1.15f), zge::ScaleTo::create(0.1f, 1.0f));
}

}  // namespace

// Returns an autoreleased show, or null when init refuses the seat; a caller that keeps it must
// add it to a parent or retain it.
ChongGuan* ChongGuan::create(int viewSeat) {
  auto* show = new (std::nothrow) ChongGuan();
  if (show && show->init(viewSeat)) {
    show->autorelease();
    return show;
  }
  delete show;
  return nullptr;
}

bool ChongGuan::init(int viewSeat) {
  if (!zge::Layer::init()) return false;
  // m_seat indexes arrays of three without further checks, so a seat outside 0 to 2 ends here.
  if (viewSeat < 0 || viewSeat > 2) {
    zge::log("ChongGuan: seat %d refused", viewSeat);
    return false;
  }
  // Only a starting value: showAnim replaces it with the seat it finds in the records.
  m_seat = viewSeat;
  m_cardSpacing = winSize().width / 23.5f;
  m_cards.reserve(kMaxCards);
  return true;
}

std::vector<uint8_t> ChongGuan::shownCards(const tagSeatEndRecord& record) {
  std::vector<uint8_t> out;
  for (uint8_t byte : record.cbCards) {
    if (byte == 0) continue;
    // The cap counts kept cards, not bytes read, so zero bytes between cards use up no room.
    if (out.size() >= static_cast<size_t>(kMaxCards)) break;
    out.push_back(byte);
  }
  return out;
}

// The glyphs ':', ';' and '<' follow '9' in ASCII, so an atlas starting at '0' finds them in the
// cells right after its digits. A plus of 12345 becomes ":12<345".
std::string ChongGuan::scoreText(bool plus, uint64_t magnitude) {
  std::string digits = std::to_string(magnitude);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where the digits still to come are a multiple of three: for 12345 that
    // is at i = 2, with three left. The test i > 0 keeps one from leading a number such as 123.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back('<');
    grouped.push_back(digits[i]);
  }
  return std::string(1, plus ? ':' : ';') + grouped;
}

void ChongGuan::showAnim(SceneData* data) {
  if (!data) {
    zge::log("ChongGuan: no table state");
    return;
  }
  m_pSceneData = data;
  int seat = -1;
  // The first seat with a non-zero count wins, in the order self, left, right: counts of 0, 2, 1
  // give seat 1.
  for (int view = 0; view < 3 && seat < 0; ++view)
    if (data->m_SeatEnd[view].cbSpecialCount != 0) seat = view;
  if (seat < 0) {
    zge::log("ChongGuan: no seat broke through");
    return;
  }
  m_seat = seat;
  // Listed in view order so that m_seat can index it.
  const int genders[3] = {data->m_iSelfGender, data->m_iLeftGender, data->m_iRightGender};
  TRQsound::playActionSound("chongguan", genders[m_seat]);

  const zge::Size win = winSize();
  TRQsound::playSound("sound_maipai");
  m_pArrow = frameSprite("chongguan_arrow.png");
  m_pLight = frameSprite("gea_light.png");
  m_pChong = frameSprite("chong_zi.png");
  m_pGuan = frameSprite("guan_zi.png");
  // The steps that follow dereference all four sprites, so the show stops here before any of them
  // is added or an action starts.
  if (!m_pArrow || !m_pLight || !m_pChong || !m_pGuan) {
    zge::log("ChongGuan: pictures missing");
    return;
  }
  m_pArrow->setPosition(100, 100);
  addChild(m_pArrow, 1);
  m_pArrow->runAction(zge::MoveTo::create(0.1f, zge::Vec2(win.width * 0.5f, win.height * 0.6f)));

  const zge::Size arrow = m_pArrow->getContentSize();
  // The light is a child of the arrow, so its position is in the arrow's own coordinates and half
  // the content size centres it; z -1 draws it behind the arrow.
  m_pLight->setPosition(arrow.width / 2, arrow.height / 2);
  m_pArrow->addChild(m_pLight, -1);
  m_pLight->runAction(zge::RepeatForever::create(zge::RotateBy::create(1.0f, 90.0f)));
  m_pChong->setPosition(95, 70);
  m_pGuan->setPosition(205, 100);
  for (zge::Sprite* word : {m_pChong, m_pGuan}) {
    // wordPop holds only target values, so the scale and opacity it starts from are set here.
    word->setScale(1.3f);
    word->setOpacity(190);
    m_pArrow->addChild(word, 2);
  }
  // Each word gets its own wordPop, since a running action belongs to one node.
  m_pChong->runAction(wordPop());
  // The second word starts 0.2 s after the first and carries the hand-over: 0.2 + 0.45 + 0.2 puts
  // flyToSeat about 0.85 s after this point.
  m_pGuan->runAction(zge::Sequence::create(zge::DelayTime::create(0.2f), wordPop(), zge::DelayTime::create(0.2f),
                                           zge::CallFunc::create([this] { flyToSeat(); })));
}

// Sends the arrow off in one of two ways: to a side seat it flies and shrinks, for the own seat it
// swells in place. Both sequences end in showBackground.
void ChongGuan::flyToSeat() {
  const zge::Size win = winSize();
  TRQsound::playSound("sound_chongguanfly");
  m_pLight->setVisible(false);
  auto next = [this] { showBackground(); };
  if (m_seat == kLeft || m_seat == kRight) {
    // The words are gone after 0.8 s, before the arrow's sequence of about 0.95 s ends.
    for (zge::Sprite* word : {m_pChong, m_pGuan})
      word->runAction(zge::Sequence::create(zge::DelayTime::create(0.5f), zge::FadeTo::create(0.15f, 120),
                                            zge::FadeTo::create(0.15f, 0)));
    const zge::Vec2 to = m_seat == kLeft ? zge::Vec2(win.width * 0.2f + 80, win.height * 0.85f)
                                         : zge::Vec2(win.width * 0.8f - 80, win.height * 0.85f);
    // A spawn lasts as long as its longest part, so the last one takes 0.25 s although its scaling
    // is done after 0.2 s. The two short moves by +10 and -10 cancel out and leave the arrow on
    // its target.
    m_pArrow->runAction(zge::Sequence::create(
        zge::Spawn::create(zge::MoveTo::create(0.3f, to), zge::ScaleTo::create(0.3f, 0.45f)),
        zge::Spawn::create(zge::MoveBy::create(0.15f, zge::Vec2(10, 0)), zge::ScaleTo::create(0.15f, 0.48f)),
        zge::Spawn::create(zge::MoveBy::create(0.1f, zge::Vec2(-10, 0)), zge::ScaleTo::create(0.1f, 0.45f)),
        zge::FadeTo::create(0.0f, 120), zge::Spawn::create(zge::ScaleTo::create(0.2f, 1.2f), zge::FadeOut::create(0.25f)),
        zge::DelayTime::create(0.15f), zge::CallFunc::create(next)));
  } else {
    for (zge::Sprite* word : {m_pChong, m_pGuan})
      word->runAction(zge::Sequence::create(zge::FadeTo::create(0.15f, 150), zge::FadeTo::create(0.15f, 0)));
    m_pArrow->runAction(zge::Sequence::create(
        zge::Spawn::create(zge::ScaleTo::create(0.15f, 1.4f), zge::FadeTo::create(0.15f, 150)),
        zge::Spawn::create(zge::ScaleTo::create(0.15f, 1.8f), zge::FadeOut::create(0.15f)), zge::DelayTime::create(0.2f),
        zge::CallFunc::create(next)));
  }
}

void ChongGuan::showBackground() {
  const zge::Size win = winSize();
  // Hiding the arrow hides its children too; the nodes stay until clearShow.
  m_pArrow->setVisible(false);
  m_pBackground = frameSprite("chongguan_bg.png");
  // Unlike the four pictures of showAnim, the background may be missing: nothing later uses it,
  // and the show goes on.
  if (m_pBackground) {
    const zge::Vec2 at[3] = {zge::Vec2(win.width * 0.45f + 50, win.height * 0.6f),
                             zge::Vec2(win.width * 0.08f + 200, win.height * 0.85f),
                             zge::Vec2(win.width * 0.91f - 190, win.height * 0.85f)};
    m_pBackground->setPosition(at[m_seat]);
    addChild(m_pBackground);
  }
  scheduleOnce([this](float) { showCardsAndScores(); }, 0.15f, "chongguan.cards");
}

void ChongGuan::showCardsAndScores() {
  const zge::Size win = winSize();
  const tagSeatEndRecord& record = m_pSceneData->m_SeatEnd[m_seat];
  const std::vector<uint8_t> bytes = shownCards(record);
  m_cardCount = static_cast<int>(bytes.size());
  const zge::Vec2 centre[3] = {zge::Vec2(win.width * 0.5f, win.height * 0.5f), zge::Vec2(win.width * 0.25f, win.height * 0.75f),
                               zge::Vec2(win.width * 0.75f, win.height * 0.75f)};
  const float step = m_cardSpacing * kCardScale;
  // Centres the row. On a window 1175 wide the spacing is 50 and the step 22.5, so five cards at
  // the own seat start at 587.5 - 45 = 542.5 and end at 632.5.
  const float first = centre[m_seat].x - step * static_cast<float>(m_cardCount - 1) / 2;
  for (int i = 0; i < m_cardCount; ++i) {
    PokerCard* card = PokerCard::create(bytes[i]);
    if (!card) {
      zge::log("ChongGuan: card byte %d has no picture", bytes[i]);
      // The position comes from i, so a card without a picture leaves a gap in the row, and
      // m_cards ends up shorter than m_cardCount.
      continue;
    }
    card->setScale(kCardScale);
    // A random tilt of -4 to 4 degrees.
    card->setRotation(static_cast<float>(std::rand() % 9 - 4));
    card->setPosition(first + step * static_cast<float>(i), centre[m_seat].y);
    card->setOpacity(0);
    card->runAction(zge::FadeIn::create(0.25f));
    addChild(card, 3);
    m_cards.push_back(card);
  }

  // The others each pay half of what the breaking seat takes; 64 bits hold any amount's magnitude.
  const int64_t amount = record.lAmount;
  const uint64_t magnitude = amount < 0 ? static_cast<uint64_t>(-amount) : static_cast<uint64_t>(amount);
  const zge::Vec2 at[3] = {zge::Vec2(win.width * 0.5f, win.height * 0.15f), zge::Vec2(20, win.height * 0.55f),
                           zge::Vec2(win.width - 300, win.height * 0.55f)};
  for (int view = 0; view < 3; ++view) {
    const bool breaking = view == m_seat;
    zge::LabelAtlas* label =
        zge::LabelAtlas::create(scoreText(breaking, breaking ? magnitude : magnitude / 2),
                                breaking ? "gjs_winner_num.png" : "gjs_loser_num.png", 36, 48, '0');
    // A label that can't be made leaves its m_pScores entry as it was; the other seats still get
    // theirs.
    if (!label) continue;
    label->setScale(0.8f);
    label->setPosition(at[view]);
    addChild(label, 4);
    m_pScores[view] = label;
  }
  scheduleOnce([this](float) { showNumber(); }, 0.75f, "chongguan.number");
}

void ChongGuan::showNumber() {
  const zge::Size win = winSize();
  TRQsound::playSound("sound_chongguanword");
  const int number = m_pSceneData->m_SeatEnd[m_seat].cbSpecialCount;
  m_pNumber = zge::LabelAtlas::create(std::to_string(number), "chongguannum.png", 28, 36, '0');
  // Without the number there is no sequence to end the show, so it is cleared at once.
  if (!m_pNumber) {
    clearShow();
    return;
  }
  const zge::Vec2 at[3] = {zge::Vec2(win.width * 0.45f + 30, win.height * 0.6f + 26),
                           zge::Vec2(win.width * 0.08f + 190, win.height * 0.85f + 30),
                           zge::Vec2(win.width * 0.91f - 200, win.height * 0.85f + 30)};
  m_pNumber->setPosition(at[m_seat]);
  addChild(m_pNumber, 5);
  m_pNumber->runAction(zge::MoveBy::create(0.15f, zge::Vec2(0, -40)));
  zge::LabelAtlas* number_label = m_pNumber;
  // Runs on the layer, not on the label, since its last callback removes the children. The burst
  // comes at 0.1 s, while the label is still falling, and the clearing about 0.75 s after it.
  runAction(zge::Sequence::create(zge::DelayTime::create(0.1f), zge::CallFunc::create([this, number_label] {
                                    zge::ParticleSystemQuad* burst = zge::ParticleSystemQuad::create("yinglebaozha.plist");
                                    if (!burst) return;
                                    const zge::Size s = number_label->getContentSize();
                                    const zge::Vec2 p = number_label->getPosition();
                                    const zge::Vec2 a = number_label->getAnchorPoint();
                                    // Finds the middle of the label's bottom edge whatever its
                                    // anchor: with anchor (0, 0) and a width of 56 it lies 28 to
                                    // the right of the position.
                                    burst->setPosition(p.x + s.width * (0.5f - a.x), p.y - s.height * a.y);
                                    burst->setAutoRemoveOnFinish(true);
                                    addChild(burst, 6);
                                  }),
                                  zge::DelayTime::create(0.75f), zge::CallFunc::create([this] { clearShow(); })));
}

// The raw pointers are reset together with the children, so the accessors don't hand out removed
// nodes. m_seat stays, and breakingSeat still answers afterwards.
void ChongGuan::clearShow() {
  removeAllChildren();
  m_cards.clear();
  for (auto*& s : m_pScores) s = nullptr;
  m_pArrow = m_pChong = m_pGuan = m_pLight = m_pBackground = nullptr;
  m_pNumber = nullptr;
}
