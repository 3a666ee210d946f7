// The result screen over a table that was seated at a game server of the test: the table state
// of a finished hand, the screen as the view hub opens it, and the store slots it keeps.
#pragma once
#include <cstdlib>
#include <ctime>

#include "core/DialogRegistry.h"
#include "core/LocalConfig.h"
#include "platform/engine/Clock.h"
#include "table/GameJieSuan.h"
#include "tablescene/TableSceneFixture.h"

namespace resultscreen {

class ResultTest : public tablescene::TableSceneTest {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    tablescene::TableSceneTest::SetUp();
  }
  void TearDown() override {
    DialogRegistry::clear(GameJieSuan::kDrawDialog);
    g_GlobalUnits.m_nFeatureWord = 0;
    g_GlobalUnits.m_nDrawRounds = 0;
    g_GlobalUnits.m_nReturnCode = 0;
    sSDKName = "0";
    tablescene::TableSceneTest::TearDown();
  }

  // A hand the banker (view seat `banker`) won or lost; the own seat has 5000 gold.
  static SceneData& hand(bool bankerWon, uint16_t banker = 0) {
    SceneData& d = SceneControl::m_SceneData;
    initSceneData(&d);
    d.m_iBankerWin = bankerWon ? 1 : 0;
    d.m_WBanker = banker;
    d.m_iMultiple = 1;
    d.m_iLastTurnWinner = 1;
    d.m_ByteResultLevel = 1;
    d.m_iTableFee = 2;
    const char* names[3] = {"me", "left", "right"};
    for (int v = 0; v < 3; ++v) {
      std::strncpy(d.m_UserData[v].szNickName, names[v], sizeof d.m_UserData[v].szNickName - 1);
      d.m_UserData[v].lGold = 5000;
      d.m_UserData[v].cbGender = 1;
      d.m_UserData[v].wFaceID = 1;
    }
    const int sign = bankerWon ? 1 : -1;
    for (int v = 0; v < 3; ++v) d.m_iSeatScore[v] = (v == banker ? 2 : -1) * sign * 20 + 2;
    return d;
  }

  // The screen as the view hub opens it: the slot's layer in a scene of its own.
  GameJieSuan* open(SceneData& data) {
    const auto& slot = tableLayerSlots().resultScreen;
    if (!slot) return nullptr;
    auto* layer = dynamic_cast<GameJieSuan*>(slot(&data));
    if (!layer) return nullptr;
    zge::Scene* s = zge::Scene::create();
    s->addChild(layer);
    zge::Director::getInstance()->replaceScene(s);
    frames(2);
    return layer;
  }

  static long me() { return static_cast<long>(kMe); }
  static int slot4() { return readLocalConfigInt(localConfigKey(me(), 4), -99); }
  static int64_t slot5() { return readLocalConfigInt64(localConfigKey(me(), 5), -99); }
  static void setSlot4(int v) { writeLocalConfigInt(localConfigKey(me(), 4), v); }
  static void setSlot5(int64_t v) { writeLocalConfigInt64(localConfigKey(me(), 5), v); }

  void tapScreen() {
    zge::tapAt(zge::Vec2(568, 320));
    frames(1);
  }
  int sent(uint16_t main, uint16_t sub) const {
    int n = 0;
    for (const auto& p : server.received) n += p.main == main && p.sub == sub;
    return n;
  }
};

}  // namespace resultscreen
