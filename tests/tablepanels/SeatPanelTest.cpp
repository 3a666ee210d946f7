// Seat panels as the table and the result screen show them.
#include <gtest/gtest.h>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Person.h"
#include "platform/engine/TestKit.h"
#include "support/Fixture.h"
#include "table/TRQUserInfoFromSprite.h"
#include "zv_myclass/GraySprite.h"

namespace {

using zge::Vec2;

// Builds single seat panels in a bare running scene and reads back their child nodes, with no
// table logic or server records involved. The helper panel() creates one of the kinds and hangs it
// in the scene, or passes on null when the kind is refused, which is why callers check the pointer
// before using it. Tests then call the panel's setters and look at picture names, texts, colours
// and positions. Blinking and spinning are checked by advancing the clock at 35 frames a second.
class SeatPanelTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    zge::Director::getInstance()->setAnimationInterval(1.0 / 35);
    scene = zge::Scene::create();
    zge::Director::getInstance()->runWithScene(scene);
    stepFrames(1);
  }
  TRQUserInfoFromSprite* panel(int kind, const std::string& face = "tx_boy8.png") {
    TRQUserInfoFromSprite* p = TRQUserInfoFromSprite::TRQUserInfoFromSpriteWith(Vec2(300, 300), face, kind);
    if (p) scene->addChild(p);
    return p;
  }
  zge::Scene* scene = nullptr;
};

TEST_F(SeatPanelTest, EachKindLaysOutItsBoxBadgeAndLines) {
  struct Case {
    int kind;
    const char* box;
    Vec2 boxAnchor;
    float plateScale;
    // 0.4 puts the badge within the panel's width, while 1.425 puts it beyond the far edge, as
    // kinds 2 and 3 have it.
    float badgeX;  // share of the panel width
    Vec2 lineAnchor;
    // Only kind 2 turns the face round; kind 3 shares its badge place but not the flip.
    bool mirrored;
  };
  const Case cases[] = {
      {0, "trq_self_headBG.png", Vec2(0, 0), 1.3f, 0.4f, Vec2(0, 0.77f), false},
      {1, "trq_userinfoback.png", Vec2(0.5f, 0.8f), 1.2f, 0.4f, Vec2(0.5f, 0.77f), false},
      {2, "trq_userinfoback.png", Vec2(0.5f, 0.8f), 1.2f, 1.425f, Vec2(0.5f, 0.77f), true},
      {3, "trq_userinfoback.png", Vec2(0, 0), 1.2f, 1.425f, Vec2(0.5f, 0.77f), false},
  };
  // Panels of earlier rounds stay in the scene, which does no harm because each check goes through
  // p. The trace adds the kind to a failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TRQUserInfoFromSprite* p = panel(c.kind);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getFrameName(), "trans.png");
    EXPECT_FLOAT_EQ(p->getScale(), 0.8f);
    const float W = p->getContentSize().width;
    GraySprite* box = p->getInfoBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(p->getChildByTag(TRQUserInfoFromSprite::kInfoBoxTag), box);
    EXPECT_EQ(box->getFrameName(), c.box);
    EXPECT_EQ(box->getAnchorPoint(), c.boxAnchor);
    EXPECT_FLOAT_EQ(box->getScale(), 1.45f);
    EXPECT_EQ(box->getZOrder(), -3);
    EXPECT_FLOAT_EQ(p->getLevelPlate()->getScale(), c.plateScale);
    // Before any setUserInfo the plate carries the picture of level 0.
    EXPECT_EQ(p->getLevelPlate()->getFrameName(), "trq_userinfoback0.png");
    EXPECT_FLOAT_EQ(p->getLevelBadge()->getPositionX(), c.badgeX * W);
    EXPECT_LT(p->getLevelBadge()->getPositionY(), 0);
    EXPECT_EQ(p->getNicknameLabel()->getAnchorPoint(), c.lineAnchor);
    // The text lines hang under the box, not under the panel, so they move and scale with the box.
    EXPECT_EQ(p->getNicknameLabel()->getParent(), box);
    EXPECT_EQ(p->getFace()->getFrameName(), "table_tx_boy8.png");
    EXPECT_EQ(p->getFace()->isFlipX(), c.mirrored);
    EXPECT_FALSE(p->getTurnMarker()->isVisible());
  }
}

TEST_F(SeatPanelTest, ANegativeKindGivesNoPanel) {
  // Emptied first, so the message found below must come from this refusal.
  zge::Log::clearCaptured();
  EXPECT_EQ(panel(-1), nullptr);
  EXPECT_TRUE(zge::Log::contains("kind -1 refused"));
}

TEST_F(SeatPanelTest, SetUserInfoShowsTheLinesPlateAndBadge) {
  TRQUserInfoFromSprite* p = panel(1);
  ASSERT_NE(p, nullptr);
  p->setUserInfo("月下", 1, 1234567, "江西", 6);
  EXPECT_EQ(p->getNicknameLabel()->getString(), "月下");
  EXPECT_EQ(p->getGoldLabel()->getString(), "1,234,567 金币");
  EXPECT_EQ(p->getLocationLabel()->getString(), "江西");
  EXPECT_EQ(p->getLevelPlate()->getFrameName(), "trq_userinfoback6.png");
  // At levels 6 and 7 the badge picture depends on gender: 1 gives "_nan" and 0 gives "_nv". Level
  // 3 has a single picture without such an ending.
  EXPECT_EQ(p->getLevelBadge()->getFrameName(), "userinfo_level6_nan.png");
  EXPECT_EQ(p->getGold(), 1234567);
  EXPECT_EQ(p->getLevel(), 6);
  p->setUserInfo("风", 0, -5000, "", 7);
  // The sign stays in front and the digits are still grouped by three.
  EXPECT_EQ(p->getGoldLabel()->getString(), "-5,000 金币");
  EXPECT_EQ(p->getLevelBadge()->getFrameName(), "userinfo_level7_nv.png");
}

TEST_F(SeatPanelTest, ALevelWithoutPicturesKeepsThePlateAndBadge) {
  TRQUserInfoFromSprite* p = panel(0);
  ASSERT_NE(p, nullptr);
  // Gives the panel level 3 pictures to fall back on; the bad levels below must leave exactly
  // these in place.
  p->setUserInfo("a", 1, 10, "b", 3);
  // 8 is the first number past level 7, which does have pictures; the others try a negative and a
  // far too large level. The text lines still change, so a bad level does not stop the rest of the
  // update.
  for (int level : {8, -1, 1000}) {
    SCOPED_TRACE(level);
    zge::Log::clearCaptured();
    p->setUserInfo("c", 1, 20, "d", level);
    EXPECT_EQ(p->getLevelPlate()->getFrameName(), "trq_userinfoback3.png");
    EXPECT_EQ(p->getLevelBadge()->getFrameName(), "userinfo_level3.png");
    EXPECT_EQ(p->getNicknameLabel()->getString(), "c");
    EXPECT_TRUE(zge::Log::contains("no pictures for level"));
  }
}

TEST_F(SeatPanelTest, ALongNameIsCutAtACharacterBoundary) {
  TRQUserInfoFromSprite* p = panel(0);
  ASSERT_NE(p, nullptr);
  std::string name;
  for (int i = 0; i < 40; ++i) name += "霜";  // 3 bytes each
  p->setUserInfo(name, 0, 0, name, 1);
  const std::string shown = p->getNicknameLabel()->getString();
  // The 40 characters take 120 bytes. 63 bytes hold 21 whole characters; one byte more would
  // already cut into the 22nd and leave broken UTF-8.
  EXPECT_EQ(shown.size(), 63u);
  EXPECT_EQ(shown, name.substr(0, 63));
  EXPECT_EQ(p->getLocationLabel()->getString().size(), 63u);
}

TEST_F(SeatPanelTest, FacesComeFromTheTablesFacePictures) {
  TRQUserInfoFromSprite* p = panel(2, "tx_girl3.png");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getFace()->getFrameName(), "table_tx_girl3.png");
  // The caller gives the plain face name and the panel adds "table_" itself. The flip belongs to
  // the kind, so it has to survive a change of picture.
  p->setFace("tx_boy2.png");
  EXPECT_EQ(p->getFace()->getFrameName(), "table_tx_boy2.png");
  EXPECT_EQ(p->getFaceName(), "table_tx_boy2.png");
  EXPECT_TRUE(p->getFace()->isFlipX());
  zge::Log::clearCaptured();
  p->setFace("tx_girl-20.png");  // a face id the server should not send
  // An unknown face is logged and the last good picture stays.
  EXPECT_EQ(p->getFace()->getFrameName(), "table_tx_boy2.png");
  EXPECT_TRUE(zge::Log::contains("no face"));
}

TEST_F(SeatPanelTest, TheOwnPanelsMarkBlinksWithoutEnd) {
  TRQUserInfoFromSprite* p = panel(0);
  ASSERT_NE(p, nullptr);
  p->setSelfIdentify();
  // The second call is on purpose: marking the same panel twice must still leave one mark.
  p->setSelfIdentify();
  int marks = 0;
  zge::Node* mark = nullptr;
  // The mark is found by its picture among the children. The check on the count also makes sure
  // that mark is not null before it is used.
  for (zge::Node* n : p->getChildren())
    if (n->describe() == "trq_uib_self.png") {
      ++marks;
      mark = n;
    }
  ASSERT_EQ(marks, 1);
  EXPECT_EQ(mark->getPosition(), p->getLevelPlate()->getPosition());
  EXPECT_EQ(mark->getZOrder(), -3);
  stepFrames(1);
  // The readings follow a two-second cycle: dark at the start, bright after 1 s, dark after 2 s,
  // bright again after 3 s. The last one shows that the blinking repeats. With one second for a
  // fade from 0 to 255, a frame changes the opacity by about 7, so the limits leave room for a few
  // frames.
  EXPECT_LT(mark->getOpacity(), 20);
  advance(1.0);
  EXPECT_GT(mark->getOpacity(), 230);
  advance(1.0);
  EXPECT_LT(mark->getOpacity(), 25);
  advance(1.0);
  EXPECT_GT(mark->getOpacity(), 230);
}

TEST_F(SeatPanelTest, TheTurnMarkerSpinsAndTheClockShowsIt) {
  TRQUserInfoFromSprite* p = panel(1);
  ASSERT_NE(p, nullptr);
  zge::Sprite* marker = p->getTurnMarker();
  EXPECT_EQ(marker->getFrameName(), "head_action.png");
  EXPECT_FLOAT_EQ(marker->getScale(), 1.14f);
  p->setTurnMarkerVisible(true);
  EXPECT_TRUE(zge::shownOnScreen(marker));
  const float before = marker->getRotation();
  // One second is 35 frames, about 350 degrees at 10 a frame, so the limit of 300 allows for some
  // five frames less.
  advance(1.0);
  EXPECT_LT(marker->getRotation(), before - 300);  // about 10 degrees a frame, the clock's way
  p->setTurnMarkerVisible(false);
  EXPECT_FALSE(marker->isVisible());
}

TEST_F(SeatPanelTest, LabelColoursChangeAndReset) {
  TRQUserInfoFromSprite* p = panel(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getNicknameLabel()->getColor(), zge::Color3B(252, 198, 52));
  EXPECT_EQ(p->getGoldLabel()->getColor(), zge::Color3B(190, 116, 0));
  p->setLabelColor(zge::Color3B(1, 2, 3), zge::Color3B(4, 5, 6), zge::Color3B(7, 8, 9));
  // The third colour is the one for the location line. After the reset that line has the same
  // brown the gold line started with, not the nickname's yellow.
  EXPECT_EQ(p->getLocationLabel()->getColor(), zge::Color3B(7, 8, 9));
  p->resetTextColor();
  EXPECT_EQ(p->getLocationLabel()->getColor(), zge::Color3B(190, 116, 0));
  EXPECT_EQ(p->getNicknameLabel()->getFontName(), "HelveticaNeue-Bold");
  EXPECT_FLOAT_EQ(p->getNicknameLabel()->getFontSize(), 14);
}

}  // namespace
