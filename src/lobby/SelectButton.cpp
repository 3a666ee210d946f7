/*
 * Shows a boy side and a girl side, keeps track of which is chosen and which face number is drawn,
 * and plays the closing animation once registration is done. Both sides share one face number, so
 * switching sides keeps it and only a tap on the side already chosen draws another. Each change
 * goes through choose, which recolours the four sprites and moves the tick. doRegisterOverAnim
 * then uses the last choice to decide which face stays on screen.
 */
#include "lobby/SelectButton.h"

#include <cstdio>
#include <cstdlib>

#include "core/ZV_Music.h"
#include "lobby/RegistScene.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Touch.h"
#include "zv_myclass/GraySprite.h"

namespace {
zge::SpriteFrame* frameNamed(const std::string& name) {
  return zge::SpriteFrameCache::getInstance()->frameWithFallback(name);
}
// Both kinds use the same numbering, so a face number needs a boy and a girl picture: 3 gives
// tx_boy3.png and tx_girl3.png.
std::string faceName(const char* kind, int face) {
  char name[32];
  std::snprintf(name, sizeof name, "tx_%s%d.png", kind, face);
  return name;
}
// Returns a fresh action for each node, since a running action belongs to one target. The
// half-second wait matches the slide of the chosen face, so the new parts appear once it has
// arrived; they overshoot to 1.2 and settle at 1.0 after 0.95 s in all.
zge::FiniteTimeAction* popIn() {
  return zge::Sequence::create(zge::DelayTime::create(0.5f), zge::Show::create(), zge::ScaleTo::create(0.25f, 1.2f),
                               zge::ScaleTo::create(0.2f, 1.0f));
}
}  // namespace

SelectButton* SelectButton::SelectButtonWith(const zge::Vec2& centre, float halfSpacing) {
  SelectButton* b = new SelectButton();
  if (b->initWith(centre, halfSpacing)) {
    b->autorelease();
    return b;
  }
  delete b;
  return nullptr;
}

bool SelectButton::initWith(const zge::Vec2& centre, float halfSpacing) {
  if (!zge::Layer::init()) return false;
  setName("SelectButton");
  m_centre = centre;
  m_half = halfSpacing;
  // The proposals of the screen are drawn before; the face needs only some variety.
  RegistScene::seedOnce();
  // The remainder is 0 to 7, so the face number runs from 1 to 8.
  m_face = static_cast<int>(lrand48() % 8 + 1);
  m_boyButton = GraySprite::createWithSpriteFrame(frameNamed("bt_nanwj1.png"));
  m_girlButton = GraySprite::createWithSpriteFrame(frameNamed("bt_nvwj1.png"));
  m_boyButton->setName("select-boy");
  m_girlButton->setName("select-girl");
  m_boyButton->setPosition(zge::Vec2(centre.x - halfSpacing, centre.y - 7));
  m_girlButton->setPosition(zge::Vec2(centre.x + halfSpacing, centre.y - 7));
  addChild(m_boyButton);
  addChild(m_girlButton);
  m_boyFace = GraySprite::createWithSpriteFrame(frameNamed(faceName("boy", m_face)));
  m_girlFace = GraySprite::createWithSpriteFrame(frameNamed(faceName("girl", m_face)));
  m_boyFace->setName("select-boy-face");
  m_girlFace->setName("select-girl-face");
  const float bh = m_boyButton->getContentSize().height;
  m_boyFace->setAnchorPoint(zge::Vec2(0.5f, 0));
  m_girlFace->setAnchorPoint(zge::Vec2(0.5f, 0));
  // The face stands on its lower edge, 42.5 percent of the button height above the button's
  // centre. For a button 100 px high that is 42.5 up, while its top edge is at 50, so the two
  // overlap by 7.5 px.
  m_boyFace->setPosition(zge::Vec2(centre.x - halfSpacing, centre.y - 7 + bh * 0.85f / 2));
  m_girlFace->setPosition(zge::Vec2(centre.x + halfSpacing, centre.y - 7 + bh * 0.85f / 2));
  addChild(m_boyFace);
  addChild(m_girlFace);
  m_tick = zge::Sprite::createWithSpriteFrame(frameNamed("gou_xuanze.png"));
  m_tick->setName("select-tick");
  addChild(m_tick, 2);
  m_hint = zge::LabelTTF::create("点击可更换头像", "HelveticaNeue-Bold", 20);
  m_hint->setColor(zge::Color3B{173, 139, 81});
  m_hint->setPosition(zge::Vec2(centre.x, centre.y - 7 - bh / 2 - 16));
  addChild(m_hint);
  // Needs both buttons, both faces and the tick, so it follows their creation. The tick's bounce
  // is stopped right after and its scale reset, so the screen opens with the girl side chosen and
  // nothing moving.
  choose(2, false);
  m_tick->stopAllActions();
  m_tick->setScale(1);
  setTouchEnabled(true);
  return true;
}

void SelectButton::registerWithTouchDispatcher() {
  zge::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, false);
}

// Claims each touch, because the end of a touch is delivered only to a delegate that claimed its
// beginning. The false given at registration means the claim doesn't keep the touch from others.
bool SelectButton::ccTouchBegan(zge::Touch*, zge::Event*) { return true; }

bool SelectButton::hits(zge::Node* node, const zge::Vec2& world) const {
  if (!node || !node->isVisible()) return false;
  // Bounding boxes are in the parent's space, which for these sprites is this layer, so the world
  // point is converted to the layer and not to the node.
  return node->getBoundingBox().containsPoint(convertToNodeSpace(world));
}

void SelectButton::ccTouchEnded(zge::Touch* touch, zge::Event*) {
  const zge::Vec2 p = touch->getLocation();
  if (hits(m_boyButton, p) || hits(m_boyFace, p)) {
    ZV_Music::playRegisterSetHeadSound();
    // The comparison is made before choose overwrites m_gender. From the initial girl side, a
    // first tap on the boy gives false and only switches; a second gives true and draws a new
    // number, which may happen to equal the old one.
    choose(1, m_gender == 1);
  } else if (hits(m_girlButton, p) || hits(m_girlFace, p)) {
    ZV_Music::playRegisterSetHeadSound();
    choose(2, m_gender == 2);
  }
}

void SelectButton::choose(int side, bool redraw) {
  if (redraw) {
    m_face = static_cast<int>(lrand48() % 8 + 1);
    showFaces();
  }
  m_gender = side;
  const bool boy = side == 1;
  m_boyButton->setGray(boy ? 0 : 1);
  m_boyFace->setGray(boy ? 0 : 1);
  m_girlButton->setGray(boy ? 1 : 0);
  m_girlFace->setGray(boy ? 1 : 0);
  GraySprite* chosen = boy ? m_boyButton : m_girlButton;
  const zge::Size cs = chosen->getContentSize();
  // Puts the tick on the upper left corner of the chosen button: a 100 by 80 button at (200, 300)
  // has it at (150, 340).
  m_tick->setPosition(zge::Vec2(chosen->getPosition().x - cs.width / 2, chosen->getPosition().y + cs.height / 2));
  // Without this, quick taps would leave several scalings fighting over the tick.
  m_tick->stopAllActions();
  m_tick->runAction(zge::Sequence::create(zge::ScaleTo::create(0.3f, 1.4f), zge::ScaleTo::create(0.3f, 1.0f)));
}

void SelectButton::showFaces() {
  m_boyFace->setDisplayFrame(frameNamed(faceName("boy", m_face)));
  m_girlFace->setDisplayFrame(frameNamed(faceName("girl", m_face)));
}

void SelectButton::doRegisterOverAnim(const std::string& account) {
  const bool boy = m_gender == 1;
  zge::Node* others[] = {boy ? m_girlButton : m_boyButton, boy ? m_girlFace : m_boyFace, m_tick, m_hint};
  for (zge::Node* n : others)
    n->runAction(zge::Sequence::create(zge::FadeOut::create(0.25f), zge::Hide::create()));
  GraySprite* face = boy ? m_boyFace : m_girlFace;
  // Only x changes: the face slides to the middle, where the hint is centred, and keeps its
  // height. The hint is merely hidden by its own action, not removed, so its position can still be
  // read.
  face->runAction(zge::MoveTo::create(0.5f, zge::Vec2(m_hint->getPosition().x, face->getPosition().y)));
  (boy ? m_boyButton : m_girlButton)->runAction(zge::Sequence::create(zge::FadeOut::create(0.25f), zge::Hide::create()));

  zge::Sprite* light = zge::Sprite::createWithSpriteFrame(frameNamed("regist_over_light.png"));
  light->setPosition(zge::Vec2(m_centre.x, m_centre.y + 60));
  zge::Sprite* plate = zge::Sprite::createWithSpriteFrame(frameNamed("regist_over_name_back.png"));
  plate->setPosition(zge::Vec2(m_centre.x, m_centre.y - 60));
  zge::LabelTTF* name = zge::LabelTTF::create(account, "HelveticaNeue", 24);
  name->setName("register-over-account");
  name->setPosition(zge::Vec2(plate->getContentSize().width / 2, plate->getContentSize().height / 2));
  plate->addChild(name);
  zge::Sprite* chair = zge::Sprite::createWithSpriteFrame(frameNamed("lm_chair.png"));
  chair->setPosition(zge::Vec2(m_centre.x, m_centre.y - 20));
  zge::Sprite* come = zge::Sprite::createWithSpriteFrame(frameNamed("regist_over_player_come.png"));
  come->setPosition(zge::Vec2(m_centre.x, m_centre.y + 110));
  zge::Node* parts[] = {light, chair, plate, come};
  // The orders follow the array: light -1, behind the layer's other sprites, then chair 0, plate 1
  // and the last picture 2.
  int z = -1;
  for (zge::Node* n : parts) {
    n->setScale(0);
    n->setVisible(false);
    addChild(n, z++);
    n->runAction(popIn());
  }
}
