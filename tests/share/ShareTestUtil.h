// A bare scene with a signed-in user and the web replies answered by hand.
#pragma once
#include <memory>
#include <string>

#include "core/GlobalUnits.h"
#include "core/UtfConvert.h"
#include "dialog/DialogTestUtil.h"
#include "platform/engine/Http.h"
#include "platform/engine/Person.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TestKit.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/ImageButton.h"

namespace sharetest {

// Runs dialog tests with the global user record filled in and web requests recorded instead of
// sent. A test taps a button, the code behind it asks the installed client for a URL, and the test
// reads the recorded URLs or hands back a reply, after which two frames run so that the screen can
// act on it. The installed slot owns the client; the fixture keeps a plain pointer that is good
// only until TearDown installs null.
class ShareTest : public dlgtest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    auto client = std::make_unique<zge::RecordingHttpClient>();
    // The pointer is taken before the move, which leaves the unique_ptr empty.
    http = client.get();
    zge::HttpClient::install(std::move(client));
    zge::UserDefault::getInstance()->setStringForKey(kOperatorHostKey, "http://ops.test");
    auto* u = new tagGlobalUserData{};
    u->dwUserID = 10001;
    u->lGold = 1000;
    u->lCoupons = 10;
    u->lAge = 20;
    g_GlobalUnits.setGolbalUserData(u);
  }
  void TearDown() override {
    zge::Director::getInstance()->getRunningScene()->removeAllChildren();
    // Nodes leave and two frames pass while the user record and the client still exist, for
    // anything that reads them on its way out.
    stepFrames(2);
    g_GlobalUnits.setGolbalUserData(nullptr);
    zge::HttpClient::install(nullptr);
    DialogTest::TearDown();
  }
  tagGlobalUserData& user() { return *g_GlobalUnits.getGolbalUserData(); }
  // Answers the oldest request containing the text with a UTF-8 body sent in GB2312.
  bool answer(const std::string& urlPart, const std::string& utf8Body, long status = 200) {
    const bool ok = http->respond(urlPart, status, utf::utf8ToGb(utf8Body));
    stepFrames(2);
    return ok;
  }
  int requests(const std::string& urlPart) const {
    int n = 0;
    for (const std::string& u : http->urls())
      if (u.find(urlPart) != std::string::npos) ++n;
    return n;
  }
  std::string lastUrl(const std::string& urlPart) const {
    std::string last;
    for (const std::string& u : http->urls())
      if (u.find(urlPart) != std::string::npos) last = u;
    // Empty when no recorded URL contains the text.
    return last;
  }
  // An image button's picture sits on its origin: the finger goes to the picture.
  static bool tapButton(const std::string& name) {
    auto* b = dynamic_cast<ImageButton*>(zge::findByName(name));
    // False means no tap was sent; true says only that the touch was made, not that the button
    // reacted.
    if (!b || !b->getNormalImage()) return false;
    zge::tapAt(zge::worldCenter(b->getNormalImage()));
    zge::VirtualTime::stepFrames(1);
    return true;
  }
  bool shows(const std::string& text) const { return person.sees(zge::Look::label(text)); }

  zge::RecordingHttpClient* http = nullptr;
  zge::Person person;
};

}  // namespace sharetest
