// The multi-game hall: the ring for short and long game lists, turning by drag and by fling,
// the rest on a step, the hold that cancels a tap, and opening a game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <unistd.h>

#include "EntryKit.h"
#include "core/ZV_Music.h"
#include "lobby/Hall_Room.h"
#include "lobby/Icon_List.h"
#include "lobby/Icon_game.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Touch.h"

namespace {

class HallTest : public entry::EntryTest {
 protected:
  // Games 370, 101, 102, ... with icons written by the Java part, as the loading screen has them.
  void listGames(int count, bool icons = true, int state = 1) {
    g_GlobalUnits.clearGameConfig();
    for (int i = 0; i < count; ++i) {
      tagConfigObj g;
      g.id = i == 0 ? 370 : 100 + i;
      std::snprintf(g.name, sizeof g.name, "game%d", i);
      g.state = i == 0 ? 1 : state;
      std::snprintf(g.className, sizeof g.className, "com.korvelund.g%d", i);
      std::snprintf(g.downloadUrl, sizeof g.downloadUrl, "http://127.0.0.1/app%d.apk", i);
      g_GlobalUnits.m_gameConfigs.push_back(g);
      if (icons) host()->updateIcon(1, g.id, "");
    }
  }
  Icon_List* openHall() {
    show(Hall_Room::scene());
    Hall_Room* hall = entry::first<Hall_Room>("Hall_Room");
    return hall ? hall->list() : nullptr;
  }
  // The icon index the front slot must hold after b whole steps.
  static int expectedFront(Icon_List* list) {
    const int n = list->iconCount();
    const int b = static_cast<int>(std::lround(list->totalAngle() / Icon_List::kStep));
    return ((-b) % n + n) % n;
  }
  static int indexOf(Icon_List* list, Icon_game* icon) {
    for (int i = 0; i < list->iconCount(); ++i)
      if (list->icon(i) == icon) return i;
    return -1;
  }
  // Around the front, the slots hold the neighbours of the front icon in list order.
  static void expectRingInOrder(Icon_List* list) {
    const int n = list->iconCount();
    const int f = list->frontSlot();
    const int front = indexOf(list, list->frontIcon());
    ASSERT_EQ(front, expectedFront(list));
    for (int k = -4; k <= 4; ++k) {
      Icon_game* icon = list->slotIcon(((f + k) % Icon_List::kSlots + Icon_List::kSlots) % Icon_List::kSlots);
      EXPECT_EQ(indexOf(list, icon), ((front + k) % n + n) % n) << "slot offset " << k;
    }
  }
  void settle(Icon_List* list) {
    for (int i = 0; i < 400 && list->isTurning(); ++i) stepFrames(1);
  }
  zge::Vec2 frontCentre(Icon_List* list) { return zge::worldCenter(list->frontIcon()); }
};

TEST_F(HallTest, RingsOfOneTwoThreeAndTwelveGamesFillEverySlot) {
  struct Case {
    int games, icons;
  } cases[] = {{1, 10}, {2, 10}, {3, 12}, {12, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.games) + " games");
    listGames(c.games);
    Icon_List* list = openHall();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->iconCount(), c.icons);
    for (int s = 0; s < Icon_List::kSlots; ++s) {
      ASSERT_NE(list->slotIcon(s), nullptr);
      EXPECT_TRUE(list->slotIcon(s)->isVisible());
    }
    EXPECT_EQ(list->frontIcon(), list->icon(0));
    EXPECT_EQ(list->frontIcon()->config().id, 370);
    EXPECT_TRUE(list->frontIcon()->isFocus());
    // Every game of the list comes round.
    std::set<int> ids;
    for (int i = 0; i < list->iconCount(); ++i) ids.insert(list->icon(i)->config().id);
    EXPECT_EQ(static_cast<int>(ids.size()), c.games);
  }
}

TEST_F(HallTest, AnEmptyListOrOneWithoutIconsHasNoRing) {
  listGames(0);
  Icon_List* list = openHall();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->iconCount(), 0);
  EXPECT_EQ(list->frontIcon(), nullptr);
  zge::tapAt(zge::Vec2(568, 360));
  stepFrames(3);
  EXPECT_EQ(entry::sceneName(), "hall");

  listGames(3, false);
  host()->updateIcon(1, 101, "");  // only one game has its icon
  list = openHall();
  EXPECT_EQ(list->iconCount(), 10);
  for (int i = 0; i < list->iconCount(); ++i) EXPECT_EQ(list->icon(i)->config().id, 101);
}

TEST_F(HallTest, ADragOfAThirdOfTheWidthTurnsFortyDegrees) {
  listGames(12);
  Icon_List* list = openHall();
  const zge::Vec2 start(800, 300);
  zge::touchDown(start);
  stepFrames(20);  // slow: no fling to speak of
  zge::touchMove(zge::Vec2(800 - 1136 / 3.0f, 300));
  EXPECT_NEAR(list->totalAngle(), 40, 0.01);
  EXPECT_EQ(indexOf(list, list->frontIcon()), expectedFront(list));
}

TEST_F(HallTest, AFastTurnInOneMoveExchangesAtEverySeam) {
  listGames(12);
  Icon_List* list = openHall();
  zge::touchDown(zge::Vec2(1000, 300));
  stepFrames(30);
  // 0.9 of the width in one movement: 108 degrees, three steps at once.
  zge::touchMove(zge::Vec2(1000 - 1136 * 0.9f, 300));
  expectRingInOrder(list);
  for (int s = 0; s < Icon_List::kSlots; ++s) EXPECT_TRUE(list->slotIcon(s)->isVisible());
  zge::touchUp(zge::Vec2(1000 - 1136 * 0.9f, 300));
  settle(list);
  expectRingInOrder(list);
  EXPECT_EQ(list->frontIcon()->config().id, g_GlobalUnits.m_gameConfigs[expectedFront(list) % 12].id);
}

TEST_F(HallTest, AFlickAndAZeroTimeFlickBothRestOnAStep) {
  listGames(3);
  Icon_List* list = openHall();
  for (float dx : {-200.0f, 300.0f}) {
    // Down, move and up within one frame: no time passes on the clock.
    zge::touchDown(zge::Vec2(600, 300));
    zge::touchMove(zge::Vec2(600 + dx, 300));
    zge::touchUp(zge::Vec2(600 + dx, 300));
    EXPECT_TRUE(std::isfinite(list->flingSpeed()));
    EXPECT_LE(std::fabs(list->flingSpeed()), Icon_List::kMaxFlingSpeed);
    settle(list);
    EXPECT_FALSE(list->isTurning());
    const float steps = list->totalAngle() / Icon_List::kStep;
    EXPECT_NEAR(steps, std::round(steps), 1e-3);
    expectRingInOrder(list);
    EXPECT_TRUE(list->frontIcon()->isFocus());
  }
}

TEST_F(HallTest, AZeroTimeTapOnTheFrontGameOpensIt) {
  markSlot(ScreenRegistry::LobbyScene, "lobby-mark");
  listGames(2);
  Icon_List* list = openHall();
  zge::tapAt(frontCentre(list));
  stepFrames(1);
  EXPECT_EQ(entry::sceneName(), "lobby-mark");
}

TEST_F(HallTest, AHoldOfSixTenthsOpensNothingAndTheNextTapOpens) {
  markSlot(ScreenRegistry::LobbyScene, "lobby-mark");
  listGames(2);
  Icon_List* list = openHall();
  const zge::Vec2 at = frontCentre(list);
  zge::touchDown(at);
  advance(0.6);
  EXPECT_FALSE(list->frontIcon()->isFocus());
  zge::touchUp(at);
  stepFrames(1);
  EXPECT_EQ(entry::sceneName(), "hall");
  settle(list);
  EXPECT_TRUE(list->frontIcon()->isFocus());
  zge::tapAt(at);
  stepFrames(1);
  EXPECT_EQ(entry::sceneName(), "lobby-mark");
}

TEST_F(HallTest, AnEndedTouchLeavesNoHoldTimerForTheNextTap) {
  markSlot(ScreenRegistry::LobbyScene, "lobby-mark");
  listGames(2);
  Icon_List* list = openHall();
  const zge::Vec2 at = frontCentre(list);
  // A press on the front icon let go above it, then a tap that straddles the first press's
  // half second.
  zge::touchDown(at);
  advance(0.1);
  zge::touchUp(zge::Vec2(at.x, at.y + 220));
  EXPECT_FALSE(list->holdTimerRunning());
  advance(0.3);
  EXPECT_EQ(entry::sceneName(), "hall");
  zge::touchDown(at);
  advance(0.2);
  zge::touchUp(at);
  stepFrames(1);
  EXPECT_EQ(entry::sceneName(), "lobby-mark");
}

TEST_F(HallTest, AGameNotOnlineOnlyRefocusesAndAMissingSiblingOffersTheDownload) {
  listGames(2, true, 2);
  Icon_List* list = openHall();
  // Turn to game 101 (maintenance): one step to the left.
  zge::dragFrom(zge::Vec2(700, 300), zge::Vec2(-1136 * 0.3f, 0), 8);
  settle(list);
  ASSERT_EQ(list->frontIcon()->config().id, 101);
  zge::tapAt(frontCentre(list));
  settle(list);
  EXPECT_EQ(entry::sceneName(), "hall");
  EXPECT_TRUE(entry::promptTypes().empty());
  EXPECT_EQ(host()->countCalls("startOtherApp"), 0);

  listGames(2, true, 1);
  list = openHall();
  zge::dragFrom(zge::Vec2(700, 300), zge::Vec2(-1136 * 0.3f, 0), 8);
  settle(list);
  ASSERT_EQ(list->frontIcon()->config().id, 101);
  host()->setStartOtherAppResult(0);
  zge::tapAt(frontCentre(list));
  stepFrames(1);
  EXPECT_EQ(host()->countCalls("startOtherApp"), 1);
  EXPECT_EQ(entry::promptTypes(), std::vector<int>{25});
  EXPECT_NE(zge::findByText("您还没有安装game1\n立即加载吗？"), nullptr);
}

TEST_F(HallTest, BackGoesToTheLoginScreenExceptUnderAPrompt) {
  markSlot(ScreenRegistry::LoginScene, "login-mark");
  listGames(2);
  openHall();
  PromptBox* box = PromptBox::PromptBoxWith(zge::Vec2(568, 320), 2);
  zge::Director::getInstance()->getRunningScene()->addChild(box, 100);
  stepFrames(1);
  zge::pressBack();
  stepFrames(1);
  EXPECT_EQ(entry::sceneName(), "hall");
  // The box may have taken the key for itself; whatever is left of it goes.
  for (zge::Node* b : entry::allOfKind("PromptBox")) static_cast<PromptBox*>(b)->closeAction();
  stepFrames(1);
  ASSERT_TRUE(entry::promptTypes().empty());
  zge::pressBack();
  stepFrames(1);
  EXPECT_EQ(entry::sceneName(), "login-mark");
}

TEST_F(HallTest, TheStateRowShowsTheOnlineCountOrTheFallback) {
  listGames(4);
  g_GlobalUnits.m_gameConfigs[2].state = 2;
  g_GlobalUnits.m_gameConfigs[3].state = 0;
  g_GlobalUnits.setGameOnlineCount(370, 4321);
  Icon_List* list = openHall();
  EXPECT_NE(zge::findByText("4321 "), nullptr);
  EXPECT_NE(zge::findByText("1200 "), nullptr);  // 101 has no count
  EXPECT_NE(zge::findByFrame("icon_state_weihu.png"), nullptr);
  EXPECT_NE(zge::findByFrame("icon_state_yanfa.png"), nullptr);
  (void)list;
}

}  // namespace
