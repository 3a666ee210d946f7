// The registration screen: from the login screen's quick-register button, the proposals the
// screen made, the boy side of the chooser, the register button, the reward animation, and on
// to the lobby (or the hall).
#include <string>

#include "core/ScreenRegistry.h"
#include "platform/engine/Director.h"
#include "platform/engine/EditBox.h"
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

bool run(ScenarioContext& ctx, std::string* failure) {
  auto fail = [&](const std::string& why) {
    if (failure) *failure = why;
    ctx.print("register: " + why);
    return false;
  };
  Driver& d = ctx.driver;
  zge::Person person(ctx.print);
  // Back on the login screen, as after leaving the lobby.
  zge::Director::getInstance()->replaceScene(ScreenRegistry::create(ScreenRegistry::LoginScene));
  if (!d.pump([] { return runningName() == "login"; }, 3)) return fail("the login screen did not come back");
  d.pause(0.5);
  if (!person.tap(zge::Look::name("login-register"))) return fail("no quick-register button");
  if (!d.pump([] { return runningName() == "register"; }, 3)) return fail("the registration screen did not open");
  d.pause(0.5);
  // A name that the Java part's text check takes: letters first.
  auto* account = dynamic_cast<zge::EditBox*>(person.find(zge::Look::name("register-account")));
  auto* password = dynamic_cast<zge::EditBox*>(person.find(zge::Look::name("register-password")));
  if (!account || !password) return fail("no account boxes");
  account->setText("");
  password->setText("");
  const std::string name = "reg" + std::to_string(static_cast<long>(d.now() * 1000) % 100000);
  person.type(zge::Look::name("register-account"), name);
  person.type(zge::Look::name("register-password"), "pw1234");
  person.tap(zge::Look::name("select-boy"));
  ctx.print("register: the form filled in for " + name);
  ctx.reached("form");
  person.tap(zge::Look::name("register-button"));
  if (!d.pump([] { return zge::findByName("register-over") != nullptr; }, 10))
    return fail("the registration was not accepted");
  d.pause(1.5);
  ctx.print("register: accepted, the reward animation runs");
  ctx.reached("reward");
  if (!d.pump([] { return runningName() != "register"; }, 6)) return fail("the animation did not lead on");
  ctx.print("register: on to the " + runningName() + " scene");
  ctx.reached("after");
  return true;
}

}  // namespace

Scenario registerScenario() {
  return {"register", "the registration screen from the login screen: the form, the reward, the lobby", run};
}

}  // namespace zvtest
