// The settings of the web hosts and the customer-service number: their keys and loopback defaults.
#include <gtest/gtest.h>

#include "core/GlobalUnits.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"
#include "zv_net/GC_SocketConnector.h"

namespace {

class WebSettingsTest : public zvtest::ZvTest {
 protected:
  // iSocketPort is shared state, so it is zeroed after the base setup to give each test the same
  // start, whatever ran before.
  void SetUp() override {
    ZvTest::SetUp();
    iSocketPort = 0;
  }
};

// The two hosts have separate keys but the same default, and the path is appended unchanged, query
// included. For the phone only a non-empty default is required.
TEST_F(WebSettingsTest, KeysAndDefaults) {
  EXPECT_STREQ(kMobileWebHostKey, "ZV_MOBILE_WEB_HOST");
  EXPECT_STREQ(kWebHostKey, "ZV_WEB_HOST");
  EXPECT_STREQ(kServicePhoneKey, "ZV_KEFU_PHONE");
  EXPECT_EQ(CGlobalUnits::serviceUrl(kWebHostKey, "/giftshop/index.html?userid=1"),
            "http://127.0.0.1:8080/giftshop/index.html?userid=1");
  EXPECT_EQ(CGlobalUnits::serviceUrl(kMobileWebHostKey, "/hd/nav_syl.html"), "http://127.0.0.1:8080/hd/nav_syl.html");
  EXPECT_FALSE(servicePhone().empty());
}

TEST_F(WebSettingsTest, SettingsReplaceTheDefaults) {
  zge::UserDefault* ud = zge::UserDefault::getInstance();
  // This host ends in a slash and the next does not; joined to a path that starts with one, both
  // must give a single slash.
  ud->setStringForKey(kWebHostKey, "http://www.example/");
  ud->setStringForKey(kMobileWebHostKey, "http://m.example");
  ud->setStringForKey(kServicePhoneKey, "400-000-0000");
  EXPECT_EQ(CGlobalUnits::serviceUrl(kWebHostKey, "/rule/syl.html"), "http://www.example/rule/syl.html");
  EXPECT_EQ(CGlobalUnits::serviceUrl(kMobileWebHostKey, "/phb_syl.html"), "http://m.example/phb_syl.html");
  EXPECT_EQ(servicePhone(), "400-000-0000");
}

}  // namespace
