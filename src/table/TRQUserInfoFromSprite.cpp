/*
 * Builds the seat panel's tree of sprites and labels once in init, then changes it in place: the
 * setters swap sprite frames, strings and colours instead of making new nodes. Pictures are looked
 * up by name in the shared frame cache, and an update that finds no picture leaves the old one
 * showing. The setters use the child pointers unchecked, so they may run only on a panel whose
 * init returned true.
 */
#include "table/TRQUserInfoFromSprite.h"

#include <cstdio>

#include "core/GlobalMath.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Log.h"
#include "platform/engine/Texture.h"
#include "zv_myclass/GraySprite.h"

namespace {

const char kFont[] = "HelveticaNeue-Bold";
constexpr float kFontSize = 14;
const zge::Color3B kNicknameColour(252, 198, 52);
const zge::Color3B kLineColour(190, 116, 0);
// Texts from the server are cut to this many bytes (at a character boundary): a seat line is
// short, and a longer one would only run off the panel.
constexpr size_t kMaxTextBytes = 64;

zge::SpriteFrame* frameNamed(const std::string& name) {
  return zge::SpriteFrameCache::getInstance()->spriteFrameByName(name);
}

std::string bounded(const std::string& text) {
  if (text.size() <= kMaxTextBytes) return text;
  // text[cut] is the first byte dropped, so the loop steps back while it is a UTF-8 continuation
  // byte (10xxxxxx). With three-byte characters, byte 64 is the second byte of the 22nd character;
  // cut moves to 63 and 21 whole characters remain.
  size_t cut = kMaxTextBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

// Level 3 gives "trq_userinfoback3.png". The longest int takes 11 characters, so the name needs at
// most 32 bytes with its terminator.
std::string plateFrame(int level) {
  char name[48];
  std::snprintf(name, sizeof name, "%s%d%s", "trq_userinfoback", level, ".png");
  return name;
}

}  // namespace

TRQUserInfoFromSprite* TRQUserInfoFromSprite::TRQUserInfoFromSpriteWith(const zge::Vec2& position,
                                                                        const std::string& faceFrameName, int kind) {
  return zge::createAndInit<TRQUserInfoFromSprite>(position, faceFrameName, kind);
}

bool TRQUserInfoFromSprite::init(const zge::Vec2& position, const std::string& faceFrameName, int kind) {
  if (kind < 0) {
    zge::log("TRQUserInfoFromSprite: kind %d refused", kind);
    return false;
  }
  zge::SpriteFrame* trans = frameNamed("trans.png");
  if (!trans || !initWithSpriteFrame(trans)) {
    zge::log("TRQUserInfoFromSprite: no trans.png");
    return false;
  }
  m_kind = kind;
  setPosition(position);
  setScale(0.8f);
  // Child positions are fractions of this content size, while the 0.8 scale set on the panel
  // shrinks the children along with it.
  const float W = getContentSize().width;
  const float H = getContentSize().height;

  m_faceName = "table_" + faceFrameName;
  zge::SpriteFrame* faceFrame = frameNamed(m_faceName);
  // A new panel has no earlier face to keep, so a missing picture goes through the cache's
  // fallback here, unlike in setFace. m_faceName still holds the name that was asked for.
  if (!faceFrame) faceFrame = zge::SpriteFrameCache::getInstance()->frameWithFallback(m_faceName);
  m_face = zge::Sprite::createWithSpriteFrame(faceFrame);
  if (!m_face) return false;
  m_face->setName("seat.face");
  m_face->setPosition(0.47f * W, 0.272f * H);
  m_face->setFlipX(kind == kRight);
  addChild(m_face);

  // Level 0 stands in until setUserInfo brings the real level. The z orders stack the parts: box
  // -3, plate -2, marker -1, with the face and badge in front.
  m_levelPlate = zge::Sprite::createWithSpriteFrame(frameNamed(plateFrame(0)));
  if (!m_levelPlate) return false;
  m_levelPlate->setName("seat.plate");
  m_levelPlate->setPosition(0.5f * W, 0.2f * H);
  m_levelPlate->setScale(kind == kSelf ? 1.3f : 1.2f);
  addChild(m_levelPlate, -2);

  m_turnMarker = zge::Sprite::createWithSpriteFrame(frameNamed("head_action.png"));
  if (!m_turnMarker) return false;
  m_turnMarker->setName("seat.marker");
  m_turnMarker->setPosition(0.5f * W, 0.2f * H);
  m_turnMarker->setScale(1.14f);
  m_turnMarker->setVisible(false);
  addChild(m_turnMarker, -1);
  // Ten degrees every 0.028 s makes a full turn in 36 steps, about one second. The spin is started
  // once here; showing or hiding the marker later only switches its visibility.
  zge::RotateBy* turn = zge::RotateBy::create(0.028f, -10);
  zge::RepeatForever* spin = turn ? zge::RepeatForever::create(turn) : nullptr;
  if (spin) m_turnMarker->runAction(spin);

  // The box lies beneath the plate: beside the face on the own seat, below it on the others.
  const bool side = kind == kLeft || kind == kRight;
  m_infoBox = GraySprite::createWithSpriteFrame(frameNamed(kind == kSelf ? "trq_self_headBG.png" : "trq_userinfoback.png"));
  if (!m_infoBox) return false;
  m_infoBox->setName("seat.infobox");
  // Box and plate share one position, so the anchor alone decides where the box lies: (0, 0) puts
  // its corner there, while (0.5, 0.8) centres it sideways and leaves four fifths of its height
  // below.
  m_infoBox->setAnchorPoint(side ? zge::Vec2(0.5f, 0.8f) : zge::Vec2(0, 0));
  m_infoBox->setPosition(m_levelPlate->getPosition());
  m_infoBox->setScale(1.45f);
  addChild(m_infoBox, -3, kInfoBoxTag);

  // No gender is known yet, so the first badge takes it from the face name: 1 if it contains
  // "boy", otherwise 0. setUserInfo later passes the real one.
  int badgeGender = faceFrameName.find("boy") != std::string::npos ? 1 : 0;
  m_levelBadge = zge::Sprite::createWithSpriteFrame(frameNamed(CGlobalMath::getUserLevel(0, badgeGender)));
  if (!m_levelBadge) return false;
  m_levelBadge->setName("seat.badge");
  m_levelBadge->setScale(0.8f);
  m_levelBadge->setAnchorPoint(zge::Vec2(1, 0));
  const float bh = m_levelBadge->getContentSize().height;
  if (kind == kSelf)
    m_levelBadge->setPosition(0.4f * W, -0.35f * bh);
  else if (kind == kLeft)
    m_levelBadge->setPosition(0.4f * W, -0.3f * bh);
  else
    m_levelBadge->setPosition(1.425f * W, -0.3f * bh);
  addChild(m_levelBadge);

  // These positions are fractions of the info box, not of the panel. The own seat's lines start at
  // a common left edge; the others are centred, and 1.15 puts the nickname above the box's top
  // edge.
  if (kind == kSelf) {
    m_nicknameLabel = addLine(zge::Vec2(0.2f, 0.82f), zge::Vec2(0, 0.77f));
    m_goldLabel = addLine(zge::Vec2(0.2f, 0.58f), zge::Vec2(0, 0.77f));
    m_locationLabel = addLine(zge::Vec2(0.2f, 0.32f), zge::Vec2(0, 0.77f));
  } else {
    m_nicknameLabel = addLine(zge::Vec2(0.5f, 1.15f), zge::Vec2(0.5f, 0.77f));
    m_goldLabel = addLine(zge::Vec2(0.5f, 0.7f), zge::Vec2(0.5f, 0.77f));
    m_locationLabel = addLine(zge::Vec2(0.5f, 0.4f), zge::Vec2(0.5f, 0.77f));
  }
  if (!m_nicknameLabel || !m_goldLabel || !m_locationLabel) return false;
  m_nicknameLabel->setName("seat.nickname");
  m_goldLabel->setName("seat.gold");
  m_locationLabel->setName("seat.location");
  resetTextColor();
  return true;
}

// Needs m_infoBox to exist already, so init must create the box first. As children of the box, the
// labels also take on its 1.45 scale.
zge::LabelTTF* TRQUserInfoFromSprite::addLine(const zge::Vec2& where, const zge::Vec2& anchor) {
  zge::LabelTTF* label = zge::LabelTTF::create("", kFont, kFontSize);
  if (!label) return nullptr;
  const zge::Size box = m_infoBox->getContentSize();
  label->setAnchorPoint(anchor);
  label->setPosition(where.x * box.width, where.y * box.height);
  m_infoBox->addChild(label);
  return label;
}

void TRQUserInfoFromSprite::showLevelPictures(int level, int gender) {
  zge::SpriteFrame* plate = frameNamed(plateFrame(level));
  std::string badgeName = CGlobalMath::getUserLevel(level, gender);
  zge::SpriteFrame* badge = badgeName.empty() ? nullptr : frameNamed(badgeName);
  // Both pictures must be found before either is changed, so plate and badge cannot end up showing
  // different levels.
  if (!plate || !badge) {
    zge::log("TRQUserInfoFromSprite: no pictures for level %d, kept", level);
    return;
  }
  m_levelPlate->setDisplayFrame(plate);
  m_levelBadge->setDisplayFrame(badge);
}

void TRQUserInfoFromSprite::setUserInfo(const std::string& nickname, int gender, int gold,
                                        const std::string& location, int level) {
  // The shortened texts are what is stored, so the getters return them rather than the full input.
  // The level is stored even when showLevelPictures keeps the old pictures.
  m_nickname = bounded(nickname);
  m_location = bounded(location);
  m_gold = gold;
  m_level = level;
  m_nicknameLabel->setString(m_nickname);
  char line[64];
  std::snprintf(line, sizeof line, "%s 金币", addCommaToNumber(gold).c_str());
  m_goldLabel->setString(line);
  m_locationLabel->setString(m_location);
  showLevelPictures(level, gender);
}

void TRQUserInfoFromSprite::setFace(const std::string& faceName) {
  std::string name = "table_" + bounded(faceName);
  zge::SpriteFrame* frame = frameNamed(name);
  if (!frame) {
    zge::log("TRQUserInfoFromSprite: no face %s, kept", name.c_str());
    return;
  }
  // The name changes only once its frame is found, so after a failed call getFaceName still gives
  // the previous name.
  m_faceName = name;
  m_face->setDisplayFrame(frame);
}

void TRQUserInfoFromSprite::setSelfIdentify() {
  if (m_selfMark) return;
  zge::Sprite* mark = zge::Sprite::createWithSpriteFrame(frameNamed("trq_uib_self.png"));
  if (!mark) return;
  zge::FadeIn* in = zge::FadeIn::create(1);
  zge::FadeOut* out = zge::FadeOut::create(1);
  zge::Sequence* blink = in && out ? zge::Sequence::create(in, out) : nullptr;
  zge::RepeatForever* forever = blink ? zge::RepeatForever::create(blink) : nullptr;
  if (!forever) return;
  // Set only after the mark and all its actions exist; a call that failed earlier leaves it null,
  // and a later call can try again.
  m_selfMark = mark;
  mark->setName("seat.self");
  mark->setPosition(m_levelPlate->getPosition());
  // The cycle begins with the fade-in, so the mark starts fully transparent; one blink lasts two
  // seconds.
  mark->setOpacity(0);
  addChild(mark, -3);
  mark->runAction(forever);
}

void TRQUserInfoFromSprite::setLabelColor(const zge::Color3B& nickname, const zge::Color3B& gold,
                                          const zge::Color3B& location) {
  m_nicknameLabel->setColor(nickname);
  m_goldLabel->setColor(gold);
  m_locationLabel->setColor(location);
}

void TRQUserInfoFromSprite::resetTextColor() { setLabelColor(kNicknameColour, kLineColour, kLineColour); }

void TRQUserInfoFromSprite::setTurnMarkerVisible(bool shown) { m_turnMarker->setVisible(shown); }

void TRQUserInfoFromSprite::onParticeMoveStart(zge::ParticleSystemQuad* particle) {
  if (!particle) return;
  particle->setPosition(getContentSize().width / 2, -0.2f * m_levelBadge->getContentSize().height);
  // A particle system that already has a parent stays there, so repeated starts do not add it
  // twice; its position then counts in that parent's coordinates.
  if (!particle->getParent()) addChild(particle);
  particle->resetSystem();
}

void TRQUserInfoFromSprite::onParticeMoveDone(zge::ParticleSystemQuad* particle) {
  // The system stays in the tree after stopping, and onParticeMoveStart can restart it without
  // adding it again.
  if (particle) particle->stopSystem();
}
