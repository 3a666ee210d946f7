// A signed-in user on a bare scene, the web replies as the download cache holds them, and the
// HTTP requests kept until the test answers them.
#pragma once
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/DownLoadFileManager.h"
#include "core/GlobalUnits.h"
#include "dialog/DialogTestUtil.h"
#include "platform/engine/Http.h"
#include "platform/java/HostJavaPart.h"
#include "rewards/TaskAndActivityDialogBase.h"
#include "tools/standin/WebServer.h"

namespace rewardtest {

class RewardTest : public dlgtest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    auto client = std::make_unique<zge::RecordingHttpClient>();
    http = client.get();
    zge::HttpClient::install(std::move(client));
    auto* user = new tagGlobalUserData();
    user->dwUserID = 1001;
    user->lGold = 5000;
    user->lCoupons = 20;
    user->lAge = 30;
    g_GlobalUnits.setGolbalUserData(user);
    g_GlobalUnits.m_nFeatureWord = 0;
    iWeiXinConfigType = 0;
    sSDKName = "0";
  }

  // The reply of a stem as the download cache keeps it: UTF-8 sent as GB2312.
  static void storeReply(const std::string& stem, const std::string& utf8) {
    const std::string path = cachePathForStem(stem);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << zvstandin::WebServer::toGb2312(utf8);
  }
  static void storeJson(const std::string& stem, const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    storeReply(stem, Json::writeString(b, v));
  }

  int javaCalls(const std::string& name) const {
    int n = 0;
    for (const auto& c : host()->calls())
      if (c.name == name) ++n;
    return n;
  }
  std::string lastJavaArg(const std::string& name) const {
    std::string last;
    for (const auto& c : host()->calls())
      if (c.name == name && !c.args.empty()) last = c.args[0];
    return last;
  }
  bool frameUp() const { return scene->getChildByTag(99999) != nullptr; }

  zge::RecordingHttpClient* http = nullptr;
};

}  // namespace rewardtest
