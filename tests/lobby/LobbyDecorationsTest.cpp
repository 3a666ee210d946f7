// The two widgets nothing opens: the speech frame scales in and goes, the table shows a face on
// each taken seat and the empty picture on the others.
#include <gtest/gtest.h>

#include "lobby/PopFrame.h"
#include "lobby/RoomTable.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/TestKit.h"
#include "support/Fixture.h"

namespace {
class LobbyDecorations : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    startClient();
  }
};

TEST_F(LobbyDecorations, SpeechFrameScalesInThenRemovesItself) {
  zge::Scene* s = zge::Scene::create();
  zge::Director::getInstance()->replaceScene(s);
  // Lets the new scene take over before the frame is added to it and its actions run.
  stepFrames(1);
  PopFrame* f = PopFrame::PopFrameWith(true);
  ASSERT_NE(f, nullptr);
  // It starts at scale 0, so it stays invisible until actionIn() grows it to 1.
  EXPECT_FLOAT_EQ(f->getScaleX(), 0);
  EXPECT_NE(zge::findByText("首充可得双倍金币哦", f), nullptr);
  s->addChild(f);
  f->actionIn();
  advance(0.5);
  EXPECT_FLOAT_EQ(f->getScaleX(), 1);
  f->actionOut();
  advance(0.6);
  // The frame removes itself from its parent once actionOut() has finished, so f must not be used
  // from here on.
  EXPECT_EQ(s->getChildrenCount(), 0u);
  // The argument decides whether the text is there at all: false builds the frame without it.
  EXPECT_EQ(zge::findByText("首充可得双倍金币哦", PopFrame::PopFrameWith(false)), nullptr);
}

TEST_F(LobbyDecorations, TableSeatsByHowManyAreTaken) {
  struct Case {
    // Empty seats are the three seats less those taken, so 2 taken leaves 1. The table picture
    // changes when no seat is left.
    int taken;
    const char* table;
    int empty;
  } cases[] = {{0, "ui_fangjpz.png", 3}, {2, "ui_fangjpz.png", 1}, {3, "ui_fangjmz.png", 0}};
  for (const Case& c : cases) {
    RoomTable* t = RoomTable::RoomTableWith(c.taken);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getFrameName(), c.table);
    EXPECT_EQ(t->getOpacity(), 76);
    int empty = 0;
    for (int i = 0; i < RoomTable::kSeats; ++i) {
      const std::string& f = t->seat(i)->getFrameName();
      // Any seat that is not empty must show a face whose name starts with one of the two
      // prefixes; rfind from position 0 tests just the start.
      if (f == "ui_fangjwjtx2.png") ++empty;
      else EXPECT_TRUE(f.rfind("dating_tx_b", 0) == 0 || f.rfind("dating_tx_g", 0) == 0) << f;
    }
    EXPECT_EQ(empty, c.empty);
  }
}
}  // namespace
