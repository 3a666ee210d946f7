// The client's main road, shared with the demo program.
#pragma once
#include "tools/driver/DemoRoad.h"
