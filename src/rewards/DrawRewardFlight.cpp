/*
 * Flies a burst of animated icons from a point on the screen to one of the frame's two bars.
 * launch places the icons on the frame's overlay and gives each its own delay, curve and landing
 * callback. The callbacks share one counter, which both blocks a second launch and picks out the
 * last landing. That landing settles the bars and calls done.
 */
#include "rewards/DrawRewardFlight.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/GlobalMath.h"
#include "core/GlobalUnits.h"
#include "core/GlobalUserData.h"
#include "core/ZV_Music.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionsMore.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "rewards/CoinXiaoDianBar.h"
#include "rewards/TaskAndActivityDialogBase.h"

using zge::Vec2;

void DrawRewardFlight::launch(TaskAndActivityDialogBase* frame, const Vec2& startWorld, bool gold, int value,
                              std::function<void()> done) {
  // A refused call never runs done, so a caller that locks something for the flight must rule out
  // both cases beforehand.
  if (!frame || *inFlight > 0) return;
  CoinXiaoDianBar* bar = gold ? frame->getGoldBar() : frame->getCouponBar();
  zge::Node* icon = bar ? bar->getIcon() : nullptr;
  zge::Node* target = icon ? icon : bar;
  const Vec2 end = target ? target->convertToWorldSpace(
                                Vec2(target->getContentSize().width / 2, target->getContentSize().height / 2))
                          : Vec2();
  zge::Node* layer = frame->getOverlay();
  // Start and target come from different parents, so both go through world space into the
  // overlay's own coordinates.
  const Vec2 s = layer->convertToNodeSpace(startWorld);
  const Vec2 e = layer->convertToNodeSpace(end);
  *inFlight = kIcons;
  // The callbacks hold their own reference to the counter, so it stays valid even if this struct
  // is destroyed during the flight.
  std::shared_ptr<int> left = inFlight;
  const char* pattern = gold ? "taa_img_dh_jb%d.png" : "taa_img_dh_xd%d.png";
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  for (int i = 0; i < kIcons; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, 0);
    zge::Sprite* coin = zge::Sprite::createWithSpriteFrame(spriteFrame(name));
    auto* anim = zge::Animation::create();
    for (int f = 0; f < 6; ++f) {
      std::snprintf(name, sizeof name, pattern, f);
      anim->addSpriteFrame(spriteFrame(name));
    }
    anim->setDelayPerUnit(0.1f);
    coin->runAction(zge::RepeatForever::create(zge::Animate::create(anim)));
    coin->setPosition(s);
    coin->setVisible(false);
    layer->addChild(coin, 10, kFirstTag + i);
    zge::BezierConfig bc;
    bc.endPosition = e;
    // The curve first pulls level with the target straight above or below the start, then towards
    // a random point up to 100 right of the target and up to 100 above or below it, which spreads
    // the icons out.
    bc.controlPoint_1 = Vec2(s.x, e.y);
    bc.controlPoint_2 = Vec2(e.x + static_cast<float>(std::rand() % 101), e.y + static_cast<float>(std::rand() % 201 - 100));
    // Flight times run from 0 to 1.0 s in tenths, so after the half second delay the icons land in
    // an order unrelated to i.
    const float t = static_cast<float>(std::rand() % 11) / 10.0f;
    // frame is captured as a bare pointer and has to live until the last icon lands.
    auto arrive = [frame, gold, value, left, done](zge::Node* c) {
      ZV_Music::playEffect(gold ? "yingqujinbichongfu.mp3" : "effect_liquan_fadein.mp3", false);
      CoinXiaoDianBar* b = gold ? frame->getGoldBar() : frame->getCouponBar();
      if (b) {
        if (zge::Node* ic = b->getIcon()) {
          ic->runAction(zge::Sequence::create(zge::ScaleTo::create(0.1f, 1.4f), zge::ScaleTo::create(0.1f, 1.0f)));
          if (zge::ParticleSystemQuad* p = zge::ParticleSystemQuad::create("kaxiaoshi.plist")) {
            p->setScale(0.2f);
            p->setAutoRemoveOnFinish(true);
            p->setPosition(ic->getContentSize().width / 2, ic->getContentSize().height / 2);
            ic->addChild(p);
          }
        }
        // Integer division: a value of 110 adds 5 per icon, 100 in total, and the setValue calls
        // below bring in the remainder.
        b->addValue(value / kIcons);
      }
      c->removeFromParentAndCleanup(true);
      if (--*left > 0) return;
      *left = 0;
      if (const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData()) {
        frame->getGoldBar()->setValue(u->lGold);
        frame->getCouponBar()->setValue(u->lCoupons);
      }
      if (done) done();
    };
    coin->runAction(zge::Sequence::create(zge::DelayTime::create(0.5f), zge::Show::create(), zge::BezierTo::create(t, bc),
                                          zge::CallFuncN::create(arrive)));
  }
}
