// The table's extras, driven by the stand-ins' switches: the match-queue dialog of a server with
// nobody of the player's level, the broadcast banner and the opened task chest at the deal, the
// auto-play overlay of an idle seat and the drag that leaves it, then at the hand's end the reward
// pop-up with two task lines, the break-through show and the result screen.
#include <string>

#include "core/EntityMgr.h"
#include "platform/engine/Director.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Person.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TestKit.h"
#include "rewards/TaskDialog.h"
#include "table/ChongGuan.h"
#include "table/FrameTask.h"
#include "table/FrameTaskItem.h"
#include "table/GameGFMessageDeal.h"
#include "table/GameJieSuan.h"
#include "table/MatchError.h"
#include "table/SceneControl.h"
#include "table/SceneView.h"
#include "table/TRQUserInfoFromSprite.h"
#include "tools/driver/Driver.h"
#include "tools/driver/Scenarios.h"
#include "tools/driver/TableTouchPlayer.h"
#include "tools/standin/StandinServers.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/OwnUserData.h"
#include "zv_net/RoomFrame.h"

namespace zvtest {

namespace {

template <typename T>
T* onScreen() {
  return dynamic_cast<T*>(zge::findNode([](zge::Node* n) { return dynamic_cast<T*>(n) != nullptr; }));
}

SceneView* tableView() {
  SceneControl* t = runningTable();
  return t ? t->getSceneView() : nullptr;
}

FrameTask* tips() {
  SceneView* v = tableView();
  return v ? dynamic_cast<FrameTask*>(v->tableTips()) : nullptr;
}

bool run(ScenarioContext& ctx, std::string* failure) {
  auto fail = [&](const std::string& why) {
    if (failure) *failure = why;
    ctx.print("table-extras: " + why);
    return false;
  };
  if (!ctx.servers) return fail("needs the embedded stand-ins (their switches drive this road)");
  Driver& d = ctx.driver;
  zge::Person person(ctx.print);

  // The switches: every extra of a hand, and nobody of the player's level until asked.
  for (size_t i = 0; i < ctx.servers->gameServerCount(); ++i) {
    standin::GameServer* g = ctx.servers->game(i);
    standin::TableOptions o;
    o.botDelay = 0.3;
    o.extras = standin::TableExtras::all();
    g->setTableOptions(o);
    g->faults().noOpponents = true;
  }
  ctx.print("stand-in switches: table extras on, no opponents of the level");

  // Into the table as the lobby's quick start does; the server answers with the match flag.
  MsgDispatch* dispatch = EntityMgr::instance()->getDispatch();
  RoomFrame* room = EntityMgr::instance()->createActor()->getRoomFrame();
  room->reset();
  dispatch->resetGameServerList();
  if (!dispatch->connectGameServer()) return fail("no game server");
  tagUserData me = buildOwnUserData(d.user());
  me.wTableID = INVALID_TABLE;
  me.wChairID = INVALID_CHAIR;
  room->setMeUserItem(&me);
  zge::NotificationCenter::getInstance()->postNotification("GOTO_GAME");
  if (!d.pump([] { return onScreen<MatchError>() != nullptr; }, 15)) return fail("no match-queue dialog");
  d.pump([] { return false; }, 0.6);
  ctx.print("the server finds nobody of the level: the match-queue dialog counts down from 15");
  ctx.reached("match-dialog");
  if (!person.tap(zge::Look::frame("match_low.png"))) return fail("no wider-match button");
  if (!d.pump(
          [] {
            SceneView* v = tableView();
            return v && v->seatPanel(1) && v->seatPanel(2) && v->seatPanel(1)->isVisible() &&
                   v->seatPanel(2)->isVisible();
          },
          15))
    return fail("not seated after asking for a wider match");
  ctx.print("matched more widely: seated with two other players");

  // The deal: a broadcast and the tips of the first hand.
  if (!d.pump(
          [] {
            FrameTask* t = tips();
            if (!t) return false;
            const float top = zge::Director::getInstance()->getWinSize().height;
            zge::Sprite* banner = t->messageDeal()->banner();
            return banner->getPosition().y <= top - banner->getContentSize().height + 0.5f;
          },
          20))
    return fail("no broadcast banner");
  ctx.print("broadcast: " + tips()->messageDeal()->bannerLabel()->getString());
  ctx.reached("broadcast");
  if (!d.pump([] { return tips() && tips()->taskItem()->isOpen() && tips()->taskItem()->getScaleY() >= 0.99f; }, 10))
    return fail("the task chest did not open");
  d.pump([] { return false; }, 0.5);
  ctx.print("task chest: " + tips()->taskItem()->upperText() + " / " + tips()->taskItem()->lowerText());
  ctx.reached("open-chest");

  // Idle: the server plays for the seat and the overlay comes; a drag of its handle leaves it.
  if (!d.pump([] { return tableView() && tableView()->isAutoPlay(); }, 60)) return fail("no auto-play overlay");
  d.pump([] { return false; }, 0.5);
  ctx.print("idle at the own turn: the server plays for the seat, the auto-play overlay is up");
  ctx.reached("auto-play");
  if (!person.drag(zge::Look::frame("show_trustee.png"), zge::Vec2(320, 0), 8))
    return fail("no auto-play handle");
  if (!d.pump([] { return tableView() && !tableView()->isAutoPlay(); }, 5)) return fail("the drag did not leave auto-play");
  ctx.print("dragged the handle past the line: auto-play left");
  ctx.reached("auto-play-left");

  // The hand's end: the reward pop-up with the completed task and the completion tip.
  if (!d.pump(
          [] {
            TaskDialog* t = onScreen<TaskDialog>();
            return t && t->lineCount() >= 2;
          },
          400))
    return fail("no reward pop-up with two lines");
  d.pump([] { return false; }, 0.6);
  ctx.print("reward pop-up: two completed tasks");
  ctx.reached("reward-popup");
  if (!d.pump([] { return onScreen<ChongGuan>() != nullptr && !onScreen<ChongGuan>()->cards().empty(); }, 15))
    return fail("no break-through show");
  d.pump([] { return false; }, 1.5);
  ctx.print("break-through show on the own seat");
  ctx.reached("break-through");
  if (!d.pump([] { return onScreen<GameJieSuan>() != nullptr; }, 15)) return fail("no result screen");
  d.pump([] { return false; }, 3);
  ctx.print("result screen");
  ctx.reached("result");

  // Leave the switches as they were for whatever runs next.
  for (size_t i = 0; i < ctx.servers->gameServerCount(); ++i) {
    standin::GameServer* g = ctx.servers->game(i);
    g->faults().noOpponents = false;
    g->setTableOptions(standin::TableOptions{});
  }
  zge::Scene* after = zge::Scene::create();
  after->setName("after-table-extras");
  zge::Director::getInstance()->replaceScene(after);
  d.frame();
  d.leaveGame();
  return true;
}

}  // namespace

Scenario tableExtrasScenario() {
  return {"table-extras",
          "the table's extras: match-queue dialog, broadcast, task chest, auto-play overlay, reward pop-up, "
          "break-through",
          run};
}

}  // namespace zvtest
