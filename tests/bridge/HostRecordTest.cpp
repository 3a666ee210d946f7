/*
 * Checks the recording host that takes the place of the Java part: calls made on it are kept as
 * name plus text arguments, with password values masked before a test can read them. The same
 * object can write placeholder icon pictures to a folder and answer configuration keys from a JSON
 * file. The tests use a host of their own, without the shared fixture.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/java/HostJavaPart.h"
#include "support/Fixture.h"

namespace {

// A key counts only as a whole word and in any letter case, so mypwd and pwdx keep their values.
// The value ends at &, ; or #, and an empty one gets no stars.
TEST(HostRecordTest, PasswordLikeValuesAreMaskedInEveryText) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"http://h/p?uid=7&pwd=secret1&x=2", "http://h/p?uid=7&pwd=***&x=2"},
      {"http://h/p?psd=abc", "http://h/p?psd=***"},
      {"http://h/p?PassWord=abc#frag", "http://h/p?PassWord=***#frag"},
      {"a=1;passwd=zz;b=2", "a=1;passwd=***;b=2"},
      {"http://h/p?pwd=&uid=1", "http://h/p?pwd=&uid=1"},
      {"http://h/p?mypwd=keep&pwdx=keep", "http://h/p?mypwd=keep&pwdx=keep"},
      {"no equals sign", "no equals sign"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(zjava::maskSecrets(c.in), c.out) << c.in;
}

TEST(HostRecordTest, OpenedPagesAreRecordedWithoutThePassword) {
  zjava::HostJavaPart host;
  host.openHttpWeb("http://127.0.0.1:8080/pay?uid=10001&pwd=e10adc3949ba59abbe56e057f20f883e");
  host.downLoadApp("1.0", "http://127.0.0.1/app?psd=hunter2");
  ASSERT_EQ(host.calls().size(), 2u);
  EXPECT_EQ(host.calls()[0].joined(), "openHttpWeb(http://127.0.0.1:8080/pay?uid=10001&pwd=***)");
  EXPECT_EQ(host.calls()[1].joined(), "downLoadApp(1.0,http://127.0.0.1/app?psd=***)");
}

}  // namespace

namespace {

// Gives back fewer than n bytes for a shorter file and an empty text when the file cannot be
// opened, so a missing picture fails the comparison.
std::string readHead(const std::string& path, size_t n) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  std::string s(n, '\0');
  s.resize(std::fread(&s[0], 1, n, f));
  std::fclose(f);
  return s;
}

TEST(HostRecordTest, IconRefreshWritesTheIconAndNamePictures) {
  const std::string dir = zvtest::makeTempDir("icons");
  zjava::HostJavaPart host;
  host.setIconPath(dir);
  host.updateIcon(3, 371, "http://127.0.0.1:1/icon.png");
  for (const char* name : {"icon_371.hyrnp", "icon_name_371.hyrnp"})
    EXPECT_EQ(readHead(dir + name, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
  EXPECT_EQ(host.countCalls("updateIcon"), 1);
  EXPECT_EQ(host.isEndUpdateIcon(), 1);
}

}  // namespace

namespace {

// The loading screen reads seven packaged keys; the desktop program's configuration answers each.
TEST(HostRecordTest, TheDemoConfigurationCarriesEveryPackagedKey) {
  std::FILE* f = std::fopen(ZV_DEMO_JAVA_CONFIG, "rb");
  ASSERT_NE(f, nullptr);
  Json::Value root;
  // The whole file has to fit into these 8192 bytes; a longer one would be cut and then fail to
  // parse.
  std::string text(8192, '\0');
  text.resize(std::fread(&text[0], 1, text.size(), f));
  std::fclose(f);
  Json::CharReaderBuilder b;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  ASSERT_TRUE(r->parse(text.data(), text.data() + text.size(), &root, nullptr));
  for (const char* key : {"sdk_name", "sdk_pay_name", "activity_version_name"})
    EXPECT_TRUE(root["stringConfig"][key].isString()) << key;
  for (const char* key : {"sdk_config_type", "sdk_accounts_type", "level_non_give", "weixin_config_type"})
    EXPECT_TRUE(root["intConfig"][key].isInt()) << key;
  zjava::HostJavaPart host;
  ASSERT_TRUE(host.loadConfig(ZV_DEMO_JAVA_CONFIG));
  EXPECT_EQ(host.getStringConfig("sdk_name"), root["stringConfig"]["sdk_name"].asString());
  // An unknown key answers with an empty text, not an error.
  EXPECT_EQ(host.getStringConfig("no_such_key"), "");
}

}  // namespace
