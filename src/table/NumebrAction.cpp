/*
 * Shows a change of number as a flip between two digit labels at one spot: the old value grows and
 * fades away while the new one fades in and grows to the base scale. initWithString has to build
 * both labels first; the other methods skip labels that are null. toMinScale sets the base scale
 * that later flips measure from.
 */
#include "table/NumebrAction.h"

#include <cstdint>

#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"

bool NumebrAction::initWithString(const std::string& text, const std::string& image, unsigned cellWidth,
                                  unsigned cellHeight, unsigned firstChar) {
  if (m_pIn || m_pOut) removeAllChildren();
  m_pIn = zge::LabelAtlas::create(text, image, cellWidth, cellHeight, firstChar);
  m_pOut = zge::LabelAtlas::create(text, image, cellWidth, cellHeight, firstChar);
  if (!m_pIn || !m_pOut) {
    zge::log("NumebrAction: no atlas %s", image.c_str());
    m_pIn = m_pOut = nullptr;
    return false;
  }
  // The outgoing label starts transparent and lies under the incoming one, so a single value shows
  // until the first setNum.
  m_pOut->setOpacity(0);
  addChild(m_pOut);
  addChild(m_pIn);
  return true;
}

void NumebrAction::setPos(const zge::Vec2& pos) {
  for (zge::LabelAtlas* l : {m_pIn, m_pOut})
    if (l) l->setPosition(pos);
}

void NumebrAction::setText(const std::string& text) {
  if (m_pIn) m_pIn->setString(text);
}

void NumebrAction::setColor(const zge::Color3B& color) {
  zge::Node::setColor(color);
  for (zge::LabelAtlas* l : {m_pIn, m_pOut})
    if (l) l->setColor(color);
}

void NumebrAction::toMinScale(float scale) {
  m_baseScale = scale;
  for (zge::LabelAtlas* l : {m_pIn, m_pOut})
    if (l) l->setScale(scale);
}

void NumebrAction::setNum(int64_t value, bool up, float duration, int64_t previous) {
  if (!m_pIn || !m_pOut) return;
  m_pIn->stopAllActions();
  m_pOut->stopAllActions();
  m_pIn->setString(std::to_string(value));
  m_pIn->setOpacity(50);
  m_pIn->setScale(m_baseScale - 0.2f);
  m_pIn->runAction(zge::Spawn::create(zge::FadeTo::create(duration, 255), zge::ScaleTo::create(duration, m_baseScale)));
  int64_t before = previous;
  // -1 stands for an unknown previous value: 10 with up set leaves as 11, without it as 9. At the
  // ends of int64_t the value itself is used, so the step cannot overflow.
  if (previous == -1) before = up ? (value < INT64_MAX ? value + 1 : value) : (value > INT64_MIN ? value - 1 : value);
  m_pOut->setString(std::to_string(before));
  m_pOut->setOpacity(170);
  m_pOut->setScale(m_baseScale);
  m_pOut->runAction(zge::Spawn::create(zge::FadeTo::create(duration, 0), zge::ScaleTo::create(duration, m_baseScale + 0.3f)));
}
