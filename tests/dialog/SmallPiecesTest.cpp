/*
 * Checks the small overlays around the dialogs: the screen lock, the login spinner, the tip bubble
 * and the paged guide, along with the core's own route to the lock and the prompt box. The tests
 * put an overlay up, advance simulated time or tap, and then look at the scene tree to see whether
 * it is still there. A probe placed beneath shows which overlays keep touches to themselves and
 * which let them through. The lock is a shared instance whose countdown lives apart from the
 * overlay node in the scene.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/UiSeams.h"
#include "dialog/DialogTestUtil.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "zv_dialog/DoLoginWaitting.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/PromptBox.h"
#include "zv_dialog/TipBubbleLayer.h"
#include "zv_dialog/UIGuideView.h"

namespace {

using dlgtest::DialogTest;
using dlgtest::Probe;
using zge::Vec2;

// Looks the overlay up afresh in the running scene on each call, so it gives null after an unlock
// or a scene change instead of a stale pointer.
zge::Node* overlay() {
  zge::Scene* s = zge::Director::getInstance()->getRunningScene();
  return s ? s->getChildByTag(LockSceneLayer::kOverlayTag) : nullptr;
}

using LockTest = DialogTest;

TEST_F(LockTest, OverlayGoesWhenTheCountdownRunsOut) {
  LockSceneLayer::instance()->LockScene(10);
  zge::Node* o = overlay();
  ASSERT_NE(o, nullptr);
  // The highest possible z-order draws the lock above its siblings.
  EXPECT_EQ(o->getZOrder(), INT_MAX);
  EXPECT_EQ(o->getOpacity(), 150);
  EXPECT_NE(zge::findNode([](zge::Node* n) { return dynamic_cast<DoLoginWaitting*>(n) != nullptr; }, o), nullptr);
  advance(9.9);
  EXPECT_NE(overlay(), nullptr);
  advance(0.2);
  EXPECT_EQ(overlay(), nullptr);
}

TEST_F(LockTest, ASecondLockNeitherShortensNorExtends) {
  LockSceneLayer::instance()->LockScene(10);
  advance(1);
  // Times from the first lock: the 2 s lock made at 1 s would end at 3 s, yet the overlay is there
  // at 4 s; the 30 s lock is ignored too, as the overlay is gone at 10.2 s.
  LockSceneLayer::instance()->LockScene(2);
  advance(3);
  EXPECT_NE(overlay(), nullptr) << "the short lock did not replace the first countdown";
  LockSceneLayer::instance()->LockScene(30);
  advance(6.2);
  EXPECT_EQ(overlay(), nullptr) << "the long lock did not extend it either";
}

TEST_F(LockTest, UnlockRemovesTheOverlayAndWithoutOneOnlyResetsTheCountdown) {
  LockSceneLayer::instance()->UnLockScene();
  EXPECT_EQ(overlay(), nullptr);
  EXPECT_EQ(LockSceneLayer::instance()->getCountdown(), 0);
  LockSceneLayer::instance()->LockScene(10);
  LockSceneLayer::instance()->UnLockScene();
  EXPECT_EQ(overlay(), nullptr);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  // The core's unlock reaches it too.
  LockSceneLayer::instance()->LockScene(10);
  uiseam::unlockScene();
  EXPECT_EQ(overlay(), nullptr);
}

TEST_F(LockTest, LockTakesEveryTouch) {
  Probe* below = Probe::make(-100000);
  scene->addChild(below);
  LockSceneLayer::instance()->LockScene(5);
  tap(Vec2(500, 300));
  EXPECT_EQ(below->began, 0);
  LockSceneLayer::instance()->UnLockScene();
  stepFrames(1);
  tap(Vec2(500, 300));
  EXPECT_EQ(below->began, 1);
}

// A fresh process has no running scene until the first frame after runWithScene.
class NoSceneTest : public zvtest::ZvTest {};

TEST_F(NoSceneTest, LockAndUnlockWithNoRunningSceneDoNothing) {
  ASSERT_EQ(zge::Director::getInstance()->getRunningScene(), nullptr);
  LockSceneLayer* lock = LockSceneLayer::instance();
  lock->LockScene(3);
  // The request is dropped whole: a log line, no countdown and no locked state.
  EXPECT_EQ(lock->getCountdown(), 0);
  EXPECT_FALSE(lock->isLocked());
  EXPECT_TRUE(zge::Log::contains("screen lock with no running scene"));
  lock->UnLockScene();
  EXPECT_EQ(lock->getCountdown(), 0);
  // The first scene can be locked as usual.
  zge::Director::getInstance()->runWithScene(zge::Scene::create());
  // runWithScene() just queues the scene; it is the running one after this frame.
  stepFrames(1);
  lock->LockScene(3);
  EXPECT_TRUE(lock->isLocked());
}

TEST_F(LockTest, SceneChangeTakesTheOverlayAwayButTheCountdownRuns) {
  LockSceneLayer::instance()->LockScene(2);
  zge::Director::getInstance()->replaceScene(zge::Scene::create());
  stepFrames(1);
  EXPECT_EQ(overlay(), nullptr);
  // The overlay left with its old scene, but the countdown belongs to the shared instance: just
  // under 2 s remain after one frame, and about 0 after 2.1 s more.
  EXPECT_GT(LockSceneLayer::instance()->getCountdown(), 1.5f);
  advance(2.1);
  EXPECT_LT(LockSceneLayer::instance()->getCountdown(), 0.01f);
}

using SpinnerTest = DialogTest;

TEST_F(SpinnerTest, SpinnerTurnsAndSwallowsUntilDismissed) {
  Probe* below = Probe::make(-100000);
  scene->addChild(below);
  DoLoginWaitting* w = DoLoginWaitting::DoLoginWaittingWith();
  scene->addChild(w);
  advance(0.1);
  EXPECT_LE(w->getRing()->getRotation(), -45.0f);  // 15 degrees a frame at most
  tap(Vec2(100, 100));
  EXPECT_EQ(below->began, 0);
  w->dissmiss();
  EXPECT_EQ(w->getParent(), nullptr);
  tap(Vec2(100, 100));
  EXPECT_EQ(below->began, 1);
}

TEST_F(SpinnerTest, DimmedVariantHasItsShade) {
  WaittingDlg* w = WaittingDlg::DlgWith();
  scene->addChild(w);
  // The shade is the first child, so it is drawn beneath the rest of the dialog.
  zge::Node* shade = w->getChildren().front();
  EXPECT_STREQ(shade->kind(), "LayerColor");
  EXPECT_EQ(shade->getOpacity(), 155);
  w->dissmiss();
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

using BubbleTest = DialogTest;

TEST_F(BubbleTest, GoesAfterThreeSecondsUnlessKept) {
  TipBubbleLayer* t = TipBubbleLayer::create("提示", true, 0, false);
  TipBubbleLayer* kept = TipBubbleLayer::create("一直在", false, 0, true);
  // The bubble removes itself after 3 s, and this reference lets its parent be read afterwards:
  // still present at 2.9 s, gone at 3.1 s.
  zge::RefPtr<TipBubbleLayer> keep(t);
  scene->addChild(t);
  scene->addChild(kept);
  EXPECT_FLOAT_EQ(t->getScale(), 0.1f);
  advance(0.5);
  EXPECT_FLOAT_EQ(t->getScale(), 1.0f);
  advance(2.4);
  EXPECT_EQ(t->getParent(), scene);
  advance(0.2);
  EXPECT_EQ(t->getParent(), nullptr);
  advance(10);
  EXPECT_EQ(kept->getParent(), scene);
}

TEST_F(BubbleTest, BubbleSitsOverOrUnderTheArrow) {
  for (bool above : {true, false}) {
    SCOPED_TRACE(above);
    TipBubbleLayer* t = TipBubbleLayer::create("提示文字", above, 12, true);
    zge::Sprite* arrow = nullptr;
    zge::Node* bubble = nullptr;
    for (zge::Node* c : t->getChildren()) {
      if (c->describe() == "taa_img_tsjt.png") arrow = dynamic_cast<zge::Sprite*>(c);
      if (c->describe() == "taa_img_tsk.png") bubble = c;
    }
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(arrow->getZOrder(), 2);
    EXPECT_EQ(arrow->isFlipY(), !above);
    // 4 characters of 18 pt: 72 x 22.5, plus the margins.
    EXPECT_EQ(bubble->getContentSize(), zge::Size(72 + 30, 22.5f + 20));
    zge::Rect a = arrow->getBoundingBox(), b = bubble->getBoundingBox();
    // The third argument of create() shifts the bubble sideways against the arrow, here by 12;
    // vertically the two overlap by 5, whether the bubble is above or below.
    EXPECT_NEAR(b.getMidX(), a.getMidX() + 12, 1e-3);
    if (above) {
      EXPECT_NEAR(b.getMinY(), a.getMaxY() - 5, 1e-3);
    } else {
      EXPECT_NEAR(b.getMaxY(), a.getMinY() + 5, 1e-3);
    }
  }
}

struct GuideSink : zge::Ref {
  GuideSink() = default;
  int calls = 0;
  UIGuideView* last = nullptr;
  void done(UIGuideView* v) {
    ++calls;
    last = v;
  }
};

using GuideTest = DialogTest;

TEST_F(GuideTest, ThreePagesNeedThreeOksAndTheCallbackRunsOnce) {
  zge::RefPtr<GuideSink> sink(new GuideSink());
  sink->release();
  UIGuideView* v = UIGuideView::createGuideDlg({{"UIGuide_btn.png", 10, 0}, {"qq_icon.png", 20, 5}, {"mail_icon.png", 0, 0}});
  v->setTarget(sink.get(), guide_selector(GuideSink::done));
  scene->addChild(v);
  // The first page is up from creation, so three pages take three taps: two to turn, and a third
  // to run the callback and remove the guide.
  EXPECT_EQ(v->getShownCount(), 1);
  advance(0.6);
  EXPECT_FLOAT_EQ(v->getPanel()->getScale(), 1.0f);
  // (100, 100) lies outside the panel, whose corner is at (253, 200), so a tap there counts as OK
  // as well.
  tap(Vec2(100, 100));
  EXPECT_EQ(v->getShownCount(), 2);
  EXPECT_EQ(v->getPanel()->getChildByTag(UIGuideView::kPageTag)->describe(), "qq_icon.png");
  tap(Vec2(100, 100));
  EXPECT_EQ(v->getShownCount(), 3);
  EXPECT_EQ(sink->calls, 0);
  EXPECT_EQ(v->getParent(), scene);
  tap(Vec2(100, 100));
  EXPECT_EQ(sink->calls, 1);
  EXPECT_EQ(sink->last, v);
  EXPECT_EQ(v->getParent(), nullptr);
  EXPECT_EQ(buttonSounds(), 3);
}

TEST_F(GuideTest, PagePictureSitsOnThePanelsLeftMiddle) {
  UIGuideView* v = UIGuideView::createGuideDlg({{"qq_icon.png", 30, -4}});
  zge::Node* page = v->getPanel()->getChildByTag(UIGuideView::kPageTag);
  ASSERT_NE(page, nullptr);
  zge::Rect r = page->getBoundingBox();
  // The page's x is its left edge on the panel; its y is measured from half the panel height, 240
  // / 2 = 120, which puts the middle at 116.
  EXPECT_NEAR(r.getMinX(), 30, 1e-3);
  EXPECT_NEAR(r.getMidY(), 120 - 4, 1e-3);
  EXPECT_EQ(v->getPanel()->getPosition(), Vec2((1136 - 630) / 2.0f, (640 - 240) / 2.0f));
}

TEST_F(GuideTest, WithoutACallbackTheLastOkStillCloses) {
  UIGuideView* v = UIGuideView::createGuideDlg({{"qq_icon.png", 0, 0}});
  scene->addChild(v);
  advance(0.6);
  tap(Vec2(100, 100));
  EXPECT_EQ(v->getParent(), nullptr);
}

TEST_F(GuideTest, GuideDoesNotSwallowSoTouchesGoOnBelow) {
  Probe* below = Probe::make(5);
  scene->addChild(below);
  UIGuideView* v = UIGuideView::createGuideDlg({{"qq_icon.png", 0, 0}, {"mail_icon.png", 0, 0}});
  scene->addChild(v);
  // One tap does both jobs: the probe below receives it and the guide turns to page 2.
  tap(Vec2(100, 100));
  EXPECT_EQ(below->began, 1);
  EXPECT_EQ(v->getShownCount(), 2);
}

using SeamTest = DialogTest;

TEST_F(SeamTest, CorePromptShowsAType11BoxWithTheText) {
  uiseam::showPromptType11("服务器维护中");
  PromptBox* box = nullptr;
  for (zge::Node* c : scene->getChildren())
    if ((box = dynamic_cast<PromptBox*>(c))) break;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getPromptType(), 11);
  EXPECT_EQ(box->getZOrder(), 60);
  // Type 11 allows its text to be replaced, which is how the given message gets in.
  EXPECT_EQ(box->getMainLabel()->getString(), "服务器维护中");
}

}  // namespace
