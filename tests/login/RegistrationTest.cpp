// A registration through the login conversation: the password it keeps is the one the accepted
// login saves, and the device id it sends never reaches the log.
#include <gtest/gtest.h>

#include <string>

#include "core/EntityMgr.h"
#include "core/GBEvent.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"
#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"

namespace {

const char kDevice[] = "860000000000001-device-identifier";

class Done : public BaseObject {
 public:
  Done() { GBEvent::instance()->regist(GBEVENT_REGISTER_DONE, this, GBEVENT_NOARG_HANDLER(Done::on)); }
  ~Done() override { GBEvent::instance()->unregist(GBEVENT_REGISTER_DONE, this, GBEVENT_NOARG_HANDLER(Done::on)); }
  void on() { ++count; }
  int count = 0;
};

class Registration : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    host()->setEMEI(kDevice);
    saved = loginHooks();
  }
  void TearDown() override {
    loginHooks() = saved;
    EntityMgr::instance()->getDispatch()->setRegistering(false);
    ZvTest::TearDown();
  }
  LoginHooks saved;
};

// Both roads of the request (the installed sender, and the conversation's own when none is set).
TEST_F(Registration, TheRegisteredPasswordIsTheOneTheAcceptedLoginSaves) {
  for (bool ownSender : {false, true}) {
    SCOPED_TRACE(ownSender ? "the conversation sends" : "the installed sender sends");
    zge::ProtectedStore::getInstance()->set(kPasswordKey, "old-password");
    zge::Log::clearCaptured();
    if (ownSender) {
      loginHooks() = LoginHooks();
    } else {
      loginHooks().sendUserRegister = [](const std::string&, const std::string&, int, int) {
        EntityMgr::instance()->getDispatch()->setRegistering(true);
      };
    }
    Login login;
    Done done;
    login.setUserRegister("newbie", "fresh-pw-1", 3, 1);
    ASSERT_TRUE(EntityMgr::instance()->getDispatch()->isRegistering());
    EXPECT_TRUE(login.hasPassword());
    const CMD_Command accepted{1, 102};
    ASSERT_EQ(login.onEventLoginRead(&accepted, nullptr, 0), 1);
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(zge::ProtectedStore::getInstance()->get(kPasswordKey), "fresh-pw-1");
    EXPECT_FALSE(zge::Log::contains("fresh-pw-1"));
    EXPECT_FALSE(zge::Log::contains(std::string(kDevice).substr(0, 16))) << "the device id reached the log";
  }
}

}  // namespace
