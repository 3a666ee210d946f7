// The headless player lives with the demo program's sources; the tests use it from here.
#pragma once
#include "tools/driver/Driver.h"
