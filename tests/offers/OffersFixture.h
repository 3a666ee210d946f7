// A running scene, a signed-in user and the configuration figures the offer dialogs read.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/DialogRegistry.h"
#include "core/GlobalUnits.h"
#include "core/ZV_Music.h"
#include "dialog/DialogTestUtil.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TestKit.h"
#include "zv_net/NotifyRecords.h"

namespace offers {

// Starts each test with a user holding 500 gold, which is below the bankruptcy line of 1000, and
// with three reliefs per day.
class OffersTest : public dlgtest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    auto* u = new tagGlobalUserData();
    // Fields not set below read as zero.
    std::memset(u, 0, sizeof *u);
    u->dwUserID = 1001;
    u->wFaceID = 1;
    u->cbGender = 1;
    u->lGold = 500;
    u->lCoupons = 0;
    g_GlobalUnits.setGolbalUserData(u);
    g_GlobalUnits.m_lBankruptcyLine = 1000;
    g_GlobalUnits.m_lReliefPerDay = 3;
    ZV_Music::setCanPlay(true);
    // Comes last, so recharges() counts only what the test itself causes.
    host()->clearCalls();
  }
  void TearDown() override {
    // The user is taken away before the base class tears down the rest.
    g_GlobalUnits.setGolbalUserData(nullptr);
    DialogTest::TearDown();
  }

  // An offer as the 4/458 reader makes it: one reference, the poster's.
  static tagGetCZinfoResultObj* offer(int price, const char* code, const char* first = "超值礼包",
                                      const char* second = "立得金币") {
    // The caller holds the one reference and has to release it or pass it on.
    auto* r = new tagGetCZinfoResultObj();
    r->valid = 1;
    r->price = price;
    std::snprintf(r->code, sizeof r->code, "%s", code);
    std::snprintf(r->productName, sizeof r->productName, "%s", first);
    std::snprintf(r->description, sizeof r->description, "%s", second);
    r->gold = 60000;
    r->bonusGold = 6000;
    r->coupons = 10;
    return r;
  }
  zge::Node* named(const std::string& name) { return zge::findByName(name, scene); }
  // A missing node gives false instead of a failure, so the caller must check the result.
  bool tapNamed(const std::string& name) {
    zge::Node* n = named(name);
    if (!n) return false;
    tap(centreOf(n));
    return true;
  }
  int recharges() const { return host()->countCalls("recharge"); }
};

}  // namespace offers
