// The reward windows from the lobby by touches: the activity list filled by the web services,
// its entrance, a row's draw asked of the services; then the task cards, their show and a
// raised card.
#include <string>

#include "platform/engine/Menu.h"
#include "platform/engine/Person.h"
#include "platform/engine/TestKit.h"
#include "rewards/ActivityDialog.h"
#include "rewards/NewTaskDialog.h"
#include "rewards/TaskAndActivityDialogBase.h"
#include "tools/driver/Driver.h"
#include "tools/driver/LobbyTouchPlayer.h"
#include "tools/driver/Scenarios.h"
#include "tools/standin/StandinServers.h"
#include "tools/standin/WebServer.h"

namespace zvtest {

namespace {

// Plays two halves in a fixed order, the activity list and then the task cards, each opened by a
// lobby button and read through the live dialog object. Touches go through the person, the
// driver's pump runs frames until a condition holds or its time is up, and each stage is marked
// with ctx.reached. Both halves rely on the static flag TaskAndActivityDialogBase::isShow, so the
// list must be gone before the task button is tapped. A failed step puts its reason in the failure
// string and ends the run.
template <class T>
T* shown(const char* kind) {
  // The kind string picks the node and the cast then checks the type, so a node of that kind that
  // is not a T gives null as well. Callers poll this until it is non-null.
  return dynamic_cast<T*>(zge::findNode([kind](zge::Node* n) { return std::string(n->kind()) == kind; }));
}

size_t webRequests(ScenarioContext& ctx, const char* path) {
  // Without embedded servers the count is 0, so it means something only as a difference from an
  // earlier reading.
  zvstandin::WebServer* web = ctx.servers ? ctx.servers->web() : nullptr;
  return web ? web->requestCount(path) : 0;
}

// Back until no reward window is up.
bool closeRewardWindows(ScenarioContext& ctx, zge::Person& person) {
  // At most twelve Backs, each with up to one second for the flag to drop. The limit ends the loop
  // when a window will not close, and with none up no Back is pressed.
  for (int i = 0; i < 12 && TaskAndActivityDialogBase::isShow; ++i) {
    person.back();
    ctx.driver.pump([] { return !TaskAndActivityDialogBase::isShow; }, 1.0);
  }
  return !TaskAndActivityDialogBase::isShow;
}

// Pictures of the shared entrance: sliding in, the title, the content revealed.
bool entrance(ScenarioContext& ctx, TaskAndActivityDialogBase* frame, const std::string& what) {
  // A condition that is never true makes pump a plain wait; 0.12 seconds leaves the slide still
  // under way for its picture.
  ctx.driver.pump([] { return false; }, 0.12);
  ctx.print(what + ": the window slides in from the left");
  ctx.reached(what + "-slide-in");
  // Compared with >= because the step may move on by more than one between two looks.
  if (!ctx.driver.pump([frame] { return frame->getEntranceStep() >= 2; }, 3)) return false;
  ctx.driver.pump([] { return false; }, 0.06);
  ctx.print(what + ": the title drops in");
  ctx.reached(what + "-title");
  if (!ctx.driver.pump([frame] { return frame->getEntranceStep() >= 4; }, 3)) return false;
  ctx.driver.pump([] { return false; }, 0.2);
  ctx.print(what + ": the close button and the balances come in");
  ctx.reached(what + "-revealed");
  return true;
}

bool run(ScenarioContext& ctx, std::string* failure) {
  auto fail = [failure](const std::string& why) {
    *failure = why;
    return false;
  };
  LobbyTouchPlayer lobby(ctx.driver, ctx.print);
  if (!lobby.waitForLobby(10)) return fail("no lobby after the login");
  // Leftover pop-ups are only reported, since closeRewardWindows gets another go at them below.
  if (!lobby.settle(30)) ctx.print("the lobby's start-up pop-ups did not all go");
  zge::Person person(ctx.print);
  closeRewardWindows(ctx, person);
  ctx.reached("lobby");

  // The activity list from the lobby's activity button.
  const size_t listAsked = webRequests(ctx, "/gameyw/index.asp");
  if (!person.tap(zge::Look::name("lobby-activities"))) return fail("the lobby has no activity button");
  ActivityDialog* list = nullptr;
  // The lambda stores the dialog in list as it tests it, so the pointer is set once the pump
  // succeeds.
  if (!ctx.driver.pump([&] { return (list = shown<ActivityDialog>("ActivityDialog")) != nullptr; }, 10))
    return fail("the activity list did not open");
  // Holds a reference because list is still read after the row's tap, while its window may be
  // closing.
  zge::RefPtr<ActivityDialog> keepList(list);
  ctx.print("activity list open (" + std::to_string(webRequests(ctx, "/gameyw/index.asp") - listAsked) +
            " new requests of /gameyw/index.asp)");
  if (!entrance(ctx, list->getFrame(), "activities")) return fail("the activity list's entrance stopped");
  if (!ctx.driver.pump([&] { return !list->getRows().empty(); }, 10)) return fail("the activity list stayed empty");
  // The banner is optional: its wait has no check, so a list without it goes on after 5 seconds.
  ctx.driver.pump([&] { return zge::findByName("activity_banner", list) != nullptr; }, 5);
  ctx.print("activity list: " + std::to_string(list->getRows().size()) + " rows, banner page " + list->getBannerUrl());
  ctx.reached("activities-filled");

  // The login draw's row asks the services for a deal.
  const size_t drawsAsked = webRequests(ctx, "/gameyw/getgiftbyuid1.asp");
  if (!person.tap(zge::Look::name("activity_button_1"))) return fail("the first row has no button");
  // The request can be counted only with embedded servers; without them the check is skipped. The
  // baseline was read before the tap, so one new request is enough.
  if (ctx.servers &&
      !ctx.driver.pump([&] { return webRequests(ctx, "/gameyw/getgiftbyuid1.asp") > drawsAsked; }, 10))
    return fail("the login draw row asked nothing of the web services");
  ctx.print("the login draw row asked /gameyw/getgiftbyuid1.asp");
  ctx.driver.pump([&] { return list->getFrame()->isClosing(); }, 10);
  ctx.driver.pump([] { return false; }, 1.5);
  ctx.reached("activities-row-draw");
  // The reference is dropped before the Backs, as list is not used again.
  keepList.reset();
  if (!closeRewardWindows(ctx, person)) return fail("a reward window stayed up after Back");

  // The task cards from the lobby's task button.
  if (!person.tap(zge::Look::name("lobby-tasks"))) return fail("the lobby has no task button");
  NewTaskDialog* tasks = nullptr;
  if (!ctx.driver.pump([&] { return (tasks = shown<NewTaskDialog>("NewTaskDialog")) != nullptr; }, 10))
    return fail("the task cards did not open");
  zge::RefPtr<NewTaskDialog> keepTasks(tasks);
  ctx.print("task cards: " + std::to_string(tasks->getCards().size()) + " cards, first in progress in slot " +
            std::to_string(tasks->getFirstInProgress()));
  if (!entrance(ctx, tasks->getFrame(), "tasks")) return fail("the task window's entrance stopped");
  // The slot serves both as index into getCards() and as suffix of the node's name: slot 2 is
  // tapped as task_card_2. A negative slot means no card is in progress, so it is refused before
  // indexing.
  const int b = tasks->getFirstInProgress();
  if (b < 0) return fail("no task in progress to show");
  TaskCard* card = tasks->getCards()[b];
  ctx.driver.pump([&] { return card->getShowStep() >= 2; }, 5);
  ctx.print("an in-progress card turns over");
  ctx.reached("tasks-reveal");
  // The tap must wait for this, or it could land while the card still refuses touches.
  if (!ctx.driver.pump([&] { return card->isTouchAllowed(); }, 10)) return fail("the cards never took touches");
  ctx.reached("tasks-shown");
  if (!person.tap(zge::Look::name("task_card_" + std::to_string(b)))) return fail("no in-progress card to tap");
  if (!ctx.driver.pump([&] { return card->isRaised(); }, 3)) return fail("the tapped card was not raised");
  ctx.driver.pump([] { return false; }, 0.5);
  ctx.print("the card is raised with its go-complete button");
  ctx.reached("tasks-raised");
  // A raised card takes every touch outside it: a tap beside it lowers it, then the close button.
  person.tapAt(zge::Vec2(568, 30));
  // Not checked by itself: if the card stays raised, the close tap has no effect and the wait on
  // isShow reports it.
  ctx.driver.pump([&] { return !card->getGoMenu()->isVisible(); }, 2);
  person.tap(zge::Look::name("taa_close"));
  if (!ctx.driver.pump([] { return !TaskAndActivityDialogBase::isShow; }, 3)) return fail("the task window did not close");
  ctx.reached("tasks-closed");
  return true;
}

}  // namespace

// The only way into this code from outside, as run has internal linkage.
Scenario rewardsScenario() {
  return {"rewards",
          "the lobby's activity list and task cards by touches, filled by the web services", run};
}

}  // namespace zvtest
