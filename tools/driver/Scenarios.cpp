#include "tools/driver/Scenarios.h"

namespace zvtest {

// Each further road lives in its own file and is listed here.
const std::vector<Scenario>& moreScenarios() {
  static const std::vector<Scenario> all = {
      tableExtrasScenario(),
      rewardsScenario(),
      levelUpScenario(),
      shareScenario(),
      drawsScenario(),
      shopScenario(),
      hallScenario(),
      registerScenario(),
  };
  return all;
}

const Scenario* findScenario(const std::string& name) {
  for (const Scenario& s : moreScenarios())
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace zvtest
