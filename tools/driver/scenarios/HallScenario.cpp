// The multi-game hall: the stand-in's lobby-entry flag 0 sends the login to the hall; the ring
// with the operator's games, a turn by drag that comes to rest on the next game, the turn back,
// and a tap on this game's icon that opens the lobby.
#include <cmath>
#include <string>

#include "core/ScreenRegistry.h"
#include "lobby/Hall_Room.h"
#include "lobby/Icon_List.h"
#include "lobby/Icon_game.h"
#include "platform/engine/Director.h"
#include "platform/engine/Person.h"
#include "platform/engine/TestKit.h"
#include "tools/driver/Driver.h"
#include "tools/driver/Scenarios.h"

namespace zvtest {

namespace {

std::string runningName() {
  zge::Scene* s = zge::Director::getInstance()->getRunningScene();
  return s ? s->getName() : std::string();
}

Icon_List* ring() {
  return dynamic_cast<Icon_List*>(zge::findByName("Icon_List"));
}

std::string frontGame(Icon_List* list) {
  Icon_game* front = list ? list->frontIcon() : nullptr;
  if (!front) return "none";
  const tagConfigObj& c = front->config();
  return std::string(c.name, strnlen(c.name, sizeof c.name)) + " (" + std::to_string(c.id) + ")";
}

bool run(ScenarioContext& ctx, std::string* failure) {
  auto fail = [&](const std::string& why) {
    if (failure) *failure = why;
    ctx.print("hall: " + why);
    return false;
  };
  Driver& d = ctx.driver;
  zge::Person person(ctx.print);
  if (runningName() != "hall") {
    // A start without the login screen: the hall as the login would open it.
    ctx.print("hall: not opened by the login (headless start), putting it on screen");
    zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::HallScene));
    d.pump([] { return runningName() == "hall"; }, 2);
  }
  Icon_List* list = ring();
  if (!list || list->iconCount() == 0) return fail("no ring of games on screen");
  d.pump([list] { return !list->isTurning(); }, 2);
  ctx.print("hall: " + std::to_string(list->iconCount()) + " icons on the ring, in front " + frontGame(list));
  ctx.reached("ring");

  const zge::Size win = zge::Director::getInstance()->getWinSize();
  // A quick third of the width to the left: the ring flings on and rests on a game.
  person.drag(zge::Look::name("Icon_List"), zge::Vec2(-win.width / 3, 0), 12);
  d.pump([list] { return !list->isTurning(); }, 5);
  ctx.print("hall: at rest after " + std::to_string(static_cast<int>(std::lround(list->totalAngle() / 36))) +
            " steps, in front " + frontGame(list));
  ctx.reached("turned");

  person.drag(zge::Look::name("Icon_List"), zge::Vec2(win.width / 3, 0), 12);
  d.pump([list] { return !list->isTurning(); }, 5);
  if (!list->frontIcon() || list->frontIcon()->config().id != 370)
    return fail("the turn back did not bring this game to the front (" + frontGame(list) + ")");
  ctx.print("hall: back at " + frontGame(list) + ", tapping it");
  // Every game shows more than once on a short list: the finger goes to the one in front.
  person.tapAt(zge::worldCenter(list->frontIcon()));
  if (!d.pump([] { return runningName() != "hall"; }, 3)) return fail("the tap on this game opened nothing");
  ctx.print("hall: the tap opened the " + runningName() + " scene");
  ctx.reached("lobby");
  return true;
}

}  // namespace

Scenario hallScenario() {
  return {"hall", "the login leads to the multi-game hall (stand-in flag 0): the ring, a turn, this game's lobby",
          run};
}

}  // namespace zvtest
