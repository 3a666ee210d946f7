// Where the remembered password ends up after a login: the protected store, never the settings.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"
#include "zv_net/Login.h"

namespace {

using zvtest::ZvTest;

using zvtest::readAll;

// Plants a plain password in the settings file, runs an accepted login with a new account and
// password, then searches both files and the log. The account must land in the settings and the
// password only in the protected store.
TEST_F(ZvTest, AnAcceptedLoginRemovesAPlainPasswordLeftInTheSettings) {
  // As an earlier version left it.
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(storage() + "settings.json",
                                                  "{\"ZV_ACCOUNT\":\"bob\",\"ZV_PASSWORD\":\"pl41n-old\"}"));
  auto* ud = zge::UserDefault::getInstance();
  // The file was written behind the back of the settings object, which sees it only after a
  // reload.
  ud->reload();
  ASSERT_TRUE(ud->hasKey("ZV_PASSWORD"));

  Login login;
  login.setUserLogin("alice", "n3w-pass");
  const CMD_Command accepted{1, 102};
  ASSERT_EQ(login.onEventLoginRead(&accepted, nullptr, 0), 1);

  const std::string settings = readAll(ud->filePath());
  EXPECT_EQ(settings.find("ZV_PASSWORD"), std::string::npos);
  EXPECT_EQ(settings.find("pl41n-old"), std::string::npos);
  EXPECT_EQ(settings.find("n3w-pass"), std::string::npos);
  ud->reload();
  EXPECT_FALSE(ud->hasKey("ZV_PASSWORD"));
  EXPECT_EQ(ud->getStringForKey("ZV_ACCOUNT"), "alice");

  auto* ps = zge::ProtectedStore::getInstance();
  EXPECT_EQ(readAll(ps->filePath()).find("n3w-pass"), std::string::npos);
  // The search above shows the password is not readable in the file. Reloading first proves that
  // it was still saved there and is not just held in memory.
  ps->reload();
  EXPECT_EQ(ps->get("ZV_PASSWORD"), "n3w-pass");
  EXPECT_FALSE(zge::Log::contains("pl41n-old"));
  EXPECT_FALSE(zge::Log::contains("n3w-pass"));
}

}  // namespace
