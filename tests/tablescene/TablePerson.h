// The person at the table scene that the road uses, for the table scene's tests.
#pragma once
#include "platform/engine/Menu.h"
#include "platform/engine/TestKit.h"
#include "table/CallBet.h"
#include "table/CardRules.h"
#include "table/PlayerPokerManager.h"
#include "table/PokerCard.h"
#include "table/SceneControl.h"
#include "table/SceneView.h"
#include "tools/driver/TableTouchPlayer.h"
#include "zv_myclass/GraySprite.h"

namespace tablescene {
using TablePerson = zvtest::TableTouchPlayer;
}  // namespace tablescene
