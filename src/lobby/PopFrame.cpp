/*
 * Builds a speech frame at zero scale, so nothing shows until actionIn() springs it open a little
 * past full size and settles it. actionOut() shrinks it again and takes it off its parent.
 */
#include "lobby/PopFrame.h"

#include "core/GlobalMath.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Label.h"

PopFrame* PopFrame::PopFrameWith(bool big) {
  auto* f = new PopFrame();
  if (!f->initWithSpriteFrame(spriteFrame(big ? "popframe_bigsize.png" : "popframe_smallsize.png"))) {
    delete f;
    return nullptr;
  }
  f->autorelease();
  f->setAnchorPoint({0, 1});
  f->setScale(0);
  if (big) {
    zge::LabelTTF* text = zge::LabelTTF::create("首充可得双倍金币哦", "Arial", 28);
    text->setPosition({f->getContentSize().width / 2, f->getContentSize().height / 2});
    f->addChild(text);
  }
  return f;
}

void PopFrame::actionIn() {
  runAction(zge::Sequence::create(zge::ScaleTo::create(0.05f, 1.1f), zge::ScaleTo::create(0.2f, 1.0f)));
}

void PopFrame::actionOut() {
  // With kOutSeconds at 0.2 the frame leaves its parent after 0.4 s: the shrinking, then an equal
  // pause.
  runAction(zge::Sequence::create(zge::ScaleTo::create(kOutSeconds, 0), zge::DelayTime::create(kOutSeconds),
                                  zge::RemoveSelf::create()));
}
