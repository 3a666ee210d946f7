// The desktop program's further roads: each starts where the main road has logged in (and, once
// the lobby is on screen, from the lobby), and goes through its screens by touches.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace standin {
class Servers;
}

namespace zvtest {

class Driver;

struct ScenarioContext {
  Driver& driver;
  standin::Servers* servers;  // the embedded stand-ins, or null with an outside server
  std::function<void(const std::string&)> print;
  // A step reached: the demo takes its picture with --shots.
  std::function<void(const std::string&)> reached;
};

struct Scenario {
  std::string name;
  std::string help;  // one line for --help
  // True when every step of the road was reached; on false, *failure says why.
  std::function<bool(ScenarioContext&, std::string* failure)> run;
};

// The further roads, in the order --help lists them.
const std::vector<Scenario>& moreScenarios();
const Scenario* findScenario(const std::string& name);

// The roads, one file each under tools/driver/scenarios/.
Scenario tableExtrasScenario();
Scenario rewardsScenario();
Scenario levelUpScenario();
Scenario shareScenario();
Scenario drawsScenario();
Scenario shopScenario();
Scenario hallScenario();
Scenario registerScenario();

}  // namespace zvtest
