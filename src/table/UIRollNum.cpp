/*
 * Shows a signed number as a row of cells cut from one picture strip and rolls it up from zeros.
 * initWith splits the value into cells, lowest digit first, lays them out right to left and
 * schedules the roll. After the start delay step advances one cell at a time, using m_rollIndex as
 * its place, and unschedules itself after the last.
 */
#include "table/UIRollNum.h"

#include "core/ZV_Music.h"
#include "platform/engine/Log.h"

namespace {
const char kStrip[] = "gjs_winner_num.png";
const char kStepSound[] = "rollcoins.mp3";
const char kRollKey[] = "rollnum.step";
}  // namespace

UIRollNum* UIRollNum::UIRollNumWith(int64_t value, const zge::Vec2& position, float cellWidth, float cellHeight) {
  auto* roll = new (std::nothrow) UIRollNum();
  // A counter that fails to build is deleted here and null returned; a good one is autoreleased,
  // so the caller must add it to a parent to keep it.
  if (roll && roll->initWith(value, position, cellWidth, cellHeight)) {
    roll->autorelease();
    return roll;
  }
  delete roll;
  return nullptr;
}

zge::Rect UIRollNum::cellRect(int cell) const { return zge::Rect(cell * m_cellW, 0, m_cellW, m_cellH); }

bool UIRollNum::initWith(int64_t value, const zge::Vec2& position, float cellWidth, float cellHeight) {
  // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
  if (!(cellWidth > 0) || !(cellHeight > 0)) {
    zge::log("UIRollNum: bad cell size");
    return false;
  }
  m_cellW = cellWidth;
  m_cellH = cellHeight;
  // Unsigned, so the most negative value has a magnitude too.
  m_magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  uint64_t rest = m_magnitude;
  int digits = 0;
  // Runs at least once, so 0 still gets a cell. 1234 gives 4, 3, 2, separator, 1.
  do {
    if (digits > 0 && digits % 3 == 0) m_cells.push_back({true, 0, 0, nullptr});
    m_cells.push_back({false, static_cast<int>(rest % 10), 0, nullptr});
    rest /= 10;
    ++digits;
  } while (rest != 0);

  zge::Sprite* probe = zge::Sprite::create(kStrip);
  if (!probe) return false;
  if (!initWithTexture(probe->getTexture(), cellRect(value < 0 ? kMinusCell : kPlusCell))) return false;
  const size_t n = m_cells.size();
  for (size_t i = 0; i < n; ++i) {
    Cell& c = m_cells[i];
    c.sprite = zge::Sprite::createWithTexture(getTexture(), cellRect(c.separator ? kSeparatorCell : 0));
    if (!c.sprite) return false;
    // The most significant cell sits right of the sign.
    const float x = (static_cast<float>(n - i) + 0.5f) * m_cellW;
    c.sprite->setPosition(x, m_cellH / 2);
    addChild(c.sprite);
  }
  setContentSize(zge::Size(static_cast<float>(n + 1) * m_cellW, m_cellH));
  setPosition(position);
  m_rolling = true;
  scheduleOnce([this](float) { schedule([this](float dt) { step(dt); }, kStepSeconds, kRollKey); }, kStartDelay,
               "rollnum.start");
  return true;
}

void UIRollNum::step(float) {
  if (m_rollIndex < m_cells.size()) {
    ++m_steps;
    Cell& c = m_cells[m_rollIndex];
    if (c.separator) {
      ++m_rollIndex;
    } else {
      ZV_Music::playEffect(kStepSound, false);
      // Advances before comparing, so a target of 3 takes three steps and a target of 0 a full
      // turn of ten. 1000 takes 10 + 10 + 10 + 1 + 1 = 32 steps, the separator being one silent
      // step.
      c.shown = (c.shown + 1) % 10;
      c.sprite->setTextureRect(cellRect(c.shown));
      if (c.shown == c.target) ++m_rollIndex;
    }
  }
  // Tested after the advance, so the roll ends in the same step that completes the last cell.
  if (m_rollIndex >= m_cells.size()) {
    m_rolling = false;
    unschedule(kRollKey);
  }
}

std::string UIRollNum::shownText() const {
  std::string text;
  for (size_t i = m_cells.size(); i-- > 0;)
    text.push_back(m_cells[i].separator ? '<' : static_cast<char>('0' + m_cells[i].shown));
  return text;
}
