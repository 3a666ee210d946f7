/*
 * Draws one game icon with its frame, name and state pictures, and places it on the ring's ellipse
 * by angle. Every placement goes through place(), which sets position, drawing order and, unless
 * the icon is focused, size and brightness by depth. Focus replaces these depth effects with full
 * light and a scale animation. Angles are in degrees, with 180 at the front and 0 at the back.
 */
#include "lobby/Icon_game.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/java/JavaPart.h"

namespace {
constexpr float kPi = 3.14159265f;
const char* const kFrameGray = "icon_gray.png";
const char* const kFrameLight = "icon_light.png";

zge::SpriteFrame* frameNamed(const char* name) { return zge::SpriteFrameCache::getInstance()->frameWithFallback(name); }

std::string iconFolder() {
  zjava::IJavaPart* java = zjava::JavaPart::get();
  return java ? java->getIconPath() : std::string();
}

bool readable(const std::string& path) { return !path.empty() && ::access(path.c_str(), R_OK) == 0; }
}  // namespace

// The folder is put in front without a separator, so it has to end with one. A path longer than
// the buffer is cut off by snprintf.
std::string Icon_game::iconFile(int gameId) {
  char name[256];
  std::snprintf(name, sizeof name, "%sicon_%ld.hyrnp", iconFolder().c_str(), static_cast<long>(gameId));
  return name;
}

std::string Icon_game::nameFile(int gameId) {
  char name[256];
  std::snprintf(name, sizeof name, "%sicon_name_%ld.hyrnp", iconFolder().c_str(), static_cast<long>(gameId));
  return name;
}

Icon_game* Icon_game::Icon_gameWith(float radius, float angle, float yRatio, const tagConfigObj& config) {
  Icon_game* icon = new Icon_game();
  if (icon->initIcon_game(radius, angle, yRatio, config)) {
    icon->autorelease();
    return icon;
  }
  delete icon;
  return nullptr;
}

bool Icon_game::initIcon_game(float radius, float angle, float yRatio, const tagConfigObj& config) {
  const std::string file = iconFile(config.id);
  // The sprite would fall back to the logo: a game without its own icon is left out instead.
  if (!readable(file) || !GraySprite::initWithFile(file)) {
    zge::log("no icon for game %ld", static_cast<long>(config.id));
    return false;
  }
  setName("icon-" + std::to_string(config.id));
  m_config = config;
  m_radius = radius;
  m_yRatio = yRatio;
  const zge::Size size = getContentSize();
  const bool grey = config.state != 1;

  m_frame = zge::Sprite::createWithSpriteFrame(frameNamed(kFrameGray));
  m_frame->setPosition(zge::Vec2(size.width / 2, size.height / 2));
  addChild(m_frame, -1);

  // The name picture is optional: without it m_name stays null and the row below moves up to the
  // name's centre line.
  const std::string nameFile = Icon_game::nameFile(config.id);
  if (readable(nameFile)) {
    m_name = GraySprite::create(nameFile);
    if (m_name) {
      m_name->setPosition(zge::Vec2(size.width / 2, size.height * 0.15f));
      addChild(m_name, 1);
    }
  }
  // The row hangs from the name's lower edge. With an icon height of 200 and a name 40 high, it
  // starts at 30 - 20 = 10.
  const float rowY = size.height * 0.15f - (m_name ? m_name->getContentSize().height / 2 : 0);
  if (config.state == 1) {
    int count = g_GlobalUnits.getGameOnlineCount(config.id);
    if (count == 0) count = kOnlineFallback;
    zge::log("%ld,人数:%d", static_cast<long>(config.id), count);
    char text[32];
    std::snprintf(text, sizeof text, "%d ", count);
    m_online = zge::LabelTTF::create(text, "HelveticaNeue-Bold", 22);
    m_state = GraySprite::createWithSpriteFrame(frameNamed("icon_state_online.png"));
    const float lw = m_online->getContentSize().width;
    const float sw = m_state ? m_state->getContentSize().width : 0;
    // Label and state picture are centred as one group: widths 60 and 40 on an icon 200 wide start
    // at 100 - 50 = 50.
    const float left = size.width / 2 - (lw + sw) / 2;
    m_online->setAnchorPoint(zge::Vec2(0, 1));
    m_online->setPosition(zge::Vec2(left, rowY));
    addChild(m_online, 1);
    if (m_state) {
      m_state->setAnchorPoint(zge::Vec2(0, 1));
      m_state->setPosition(zge::Vec2(left + lw, rowY));
      addChild(m_state, 1);
    }
  } else {
    m_state = GraySprite::createWithSpriteFrame(
        frameNamed(config.state == 2 ? "icon_state_weihu.png" : "icon_state_yanfa.png"));
    if (m_state) {
      m_state->setAnchorPoint(zge::Vec2(0.5f, 1));
      m_state->setPosition(zge::Vec2(size.width / 2, rowY));
      addChild(m_state, 1);
    }
  }
  if (grey) {
    setGray(1);
    GraySprite::setGray(m_name, 1);
    GraySprite::setGray(m_state, 1);
  }
  // Placed last, so that the depth light reaches the pictures created above. The icon has no
  // parent yet, so place() sets the z order directly.
  set_rola(angle);
  return true;
}

// Gives 1 at 180 degrees, 0.5 at 90 and 0 at 0.
float Icon_game::depthAt(float angle) {
  // y = cos θ x Ry, so (y - Ry) / (2 Ry) does not depend on Ry.
  return std::fabs((std::cos(angle * kPi / 180.0f) - 1.0f) / 2.0f);
}

// The z order is -y, so lower icons cover those behind them. At 180 degrees, with radius 400 and a
// total ratio of 0.15, y is -60 and z is 60. The scale runs from 0.7 at the back to 1.0 in front.
void Icon_game::place(float angle, bool depthEffects) {
  const float ry = m_radius * (m_yRatio + m_addYRatio);
  const float rad = angle * kPi / 180.0f;
  const float x = std::sin(rad) * m_radius;
  const float y = std::cos(rad) * ry;
  setPosition(zge::Vec2(x, y));
  m_depth = depthAt(angle);
  if (zge::Node* parent = getParent()) parent->reorderChild(this, static_cast<int>(-y));
  else setZOrder(static_cast<int>(-y));
  if (!depthEffects) return;
  setScale(0.7f + 0.3f * m_depth);
  lightPictures(m_depth);
}

void Icon_game::lightPictures(float light) {
  // Clamped before the cast, because a value outside 0 to 255 does not fit the byte; 0.5 gives
  // 127.
  const uint8_t c = static_cast<uint8_t>(255 * (light < 0 ? 0 : light > 1 ? 1 : light));
  if (m_online) m_online->setColor(zge::Color3B{c, c, c});
  setLight(light);
  if (m_name) m_name->setLight(light);
  if (m_state) m_state->setLight(light);
}

void Icon_game::set_rola(float angle) {
  m_angle = angle;
  place(angle, !m_focus);
}

// Moves the icon without storing the angle, so repeated calls do not add up and getRola() keeps
// the old value. change_rola() does not store it either.
void Icon_game::move_rola(float delta) { place(m_angle + delta, !m_focus); }

void Icon_game::change_rola(float angle) { place(angle, !m_focus); }

void Icon_game::setFocus_rola(float angle) {
  m_angle = angle;
  place(angle, false);
}

void Icon_game::setFocus(bool on) {
  // Removing a focus that is not there does nothing, but setting one again replays the animation
  // and the sound.
  if (!on && !m_focus) return;
  m_focus = on;
  // A scale animation still running from the previous change would compete with the new one.
  stopAllActions();
  if (on) {
    m_frame->setDisplayFrame(frameNamed(kFrameLight));
    lightPictures(1.0f);
    runAction(zge::ScaleTo::create(0.2f, kFocusScale));
    ZV_Music::playEffect("effect_select_game.mp3", false);
  } else {
    m_frame->setDisplayFrame(frameNamed(kFrameGray));
    // The icon may have been turned while focused, so its depth is taken afresh from the stored
    // angle and the scale returns to what place() would give.
    m_depth = depthAt(m_angle);
    lightPictures(m_depth);
    runAction(zge::ScaleTo::create(0.15f, 0.7f + 0.3f * m_depth));
  }
}
