/*
 * Stacks three pictures in one node and shows one at a time: init loads and centres them, and
 * setMode switches which is visible.
 */
#include "rewards/MoveSprite.h"

#include "core/GlobalMath.h"
#include "platform/engine/Sprite.h"

MoveSprite* MoveSprite::create(const std::string& face, const std::string& back, const std::string& back2) {
  return zge::createAndInit<MoveSprite>(face, back, back2);
}

bool MoveSprite::init(const std::string& face, const std::string& back, const std::string& back2) {
  if (!zge::Node::init()) return false;
  // A missing picture is the frame lookup's fallback (with its log line), not a stop.
  m_face = zge::Sprite::createWithSpriteFrame(spriteFrame(face.c_str()));
  m_back = zge::Sprite::createWithSpriteFrame(spriteFrame(back.c_str()));
  m_back2 = zge::Sprite::createWithSpriteFrame(spriteFrame(back2.c_str()));
  // setMode uses the three pointers without a test, so none may be null.
  if (!m_face || !m_back || !m_back2) return false;
  // The face alone sets the card's size; the backs are centred on it.
  const zge::Size s = m_face->getContentSize();
  setContentSize(s);
  setAnchorPoint({0.5f, 0.5f});
  for (zge::Sprite* p : {m_face, m_back, m_back2}) {
    p->setPosition({s.width / 2, s.height / 2});
    addChild(p);
  }
  // Until this call all three pictures are visible.
  setMode(MODE_FACE);
  return true;
}

void MoveSprite::setMode(int mode) {
  // Returns before m_mode changes, so getMode keeps matching the visible picture.
  if (mode < MODE_FACE || mode > MODE_BACK2) return;
  m_mode = mode;
  m_face->setVisible(mode == MODE_FACE);
  m_back->setVisible(mode == MODE_BACK);
  m_back2->setVisible(mode == MODE_BACK2);
}
