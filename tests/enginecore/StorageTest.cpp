/*
 * Runs the settings and protected stores, the atomic file writer and the notification center
 * through everyday use. Store tests set values or put a file in place, then call reload so that
 * the getters answer from disk and not from memory. Where the file itself matters, its raw text is
 * read past the store. The stores and the center are shared instances, so the notification test,
 * which has no fixture, takes its own observers out again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Storage.h"
#include "support/Fixture.h"

namespace {

using zvtest::ZvTest;

std::string readAll(const std::string& path) { return zge::FileUtils::getInstance()->getStringFromFile(path); }

TEST_F(ZvTest, SettingsAreTypedAndSurviveAReload) {
  auto* ud = zge::UserDefault::getInstance();
  ud->setStringForKey("ZV_ACCOUNT", "player01");
  ud->setIntegerForKey("KEY_ACCOUNT_COUNT", 3);
  ud->setBoolForKey("ZV_SOUNDSTATE", false);
  ud->reload();
  EXPECT_EQ(ud->getStringForKey("ZV_ACCOUNT"), "player01");
  EXPECT_EQ(ud->getIntegerForKey("KEY_ACCOUNT_COUNT"), 3);
  // The default is the opposite of the stored value, so a lost false would show up as true.
  EXPECT_FALSE(ud->getBoolForKey("ZV_SOUNDSTATE", true));
  EXPECT_EQ(ud->getIntegerForKey("missing", 7), 7);
  EXPECT_EQ(ud->filePath(), storage() + "settings.json");
}

TEST_F(ZvTest, ReadingAMissingKeyStoresNothing) {
  auto* ud = zge::UserDefault::getInstance();
  EXPECT_EQ(ud->getStringForKey("ZV_TUIGUANGYUAN", "x"), "x");
  EXPECT_FALSE(ud->hasKey("ZV_TUIGUANGYUAN"));
  // Writing another key brings the file up to date; had the read above stored its default, the
  // text would now contain that key.
  ud->setIntegerForKey("other", 1);
  EXPECT_EQ(readAll(ud->filePath()).find("ZV_TUIGUANGYUAN"), std::string::npos);
}

TEST_F(ZvTest, SecretsLiveOnlyInTheProtectedFile) {
  auto* ps = zge::ProtectedStore::getInstance();
  zge::UserDefault::getInstance()->setStringForKey("ZV_ACCOUNT", "player01");
  ps->set("ZV_PASSWORD", "s3cret-pass");
  struct stat st;
  ASSERT_EQ(::stat(ps->filePath().c_str(), &st), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(readAll(zge::UserDefault::getInstance()->filePath()).find("s3cret"), std::string::npos);
  ps->reload();
  EXPECT_EQ(ps->get("ZV_PASSWORD"), "s3cret-pass");
  ps->remove("ZV_PASSWORD");
  EXPECT_FALSE(ps->has("ZV_PASSWORD"));
}

TEST_F(ZvTest, AtomicWriteLeavesNoTemporaryAndReplacesWhole) {
  std::string path = storage() + "f.txt";
  // The first text is the longer one, so writing in place without truncating would leave its tail
  // behind "second".
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(path, "first version, long"));
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(path, "second"));
  EXPECT_EQ(readAll(path), "second");
  EXPECT_FALSE(zge::FileUtils::getInstance()->isFileExist(path + ".tmp"));
  EXPECT_FALSE(zge::FileUtils::writeFileAtomically(storage() + "no/such/dir/f.txt", "x"));
}

TEST_F(ZvTest, AnUnreadableSettingsFileStartsEmpty) {
  ASSERT_TRUE(zge::FileUtils::writeFileAtomically(storage() + "settings.json", "{not json"));
  auto* ud = zge::UserDefault::getInstance();
  ud->reload();
  EXPECT_EQ(ud->getStringForKey("ZV_ACCOUNT", "none"), "none");
}

TEST_F(ZvTest, NumbersBeyondTheIntRangeReadAsTheDefault) {
  struct Case {
    const char* json;
    int read;
  };
  // 3000000000 and 1e300 do not fit an int, and converting such a double would be undefined, so
  // the default 7 comes back. 2147483647 is the largest value still accepted, and 12.75 loses its
  // fraction to give 12.
  const Case cases[] = {
      {"{\"n\":3000000000}", 7},
      {"{\"n\":-3000000000}", 7},
      {"{\"n\":1e300}", 7},
      {"{\"n\":2147483647}", 2147483647},
      {"{\"n\":12.75}", 12},
  };
  auto* ud = zge::UserDefault::getInstance();
  for (const Case& c : cases) {
    ASSERT_TRUE(zge::FileUtils::writeFileAtomically(storage() + "settings.json", c.json));
    ud->reload();
    EXPECT_EQ(ud->getIntegerForKey("n", 7), c.read) << c.json;
  }
}

TEST_F(ZvTest, StorageFolderIsAskedOfTheJavaPartOnce) {
  zge::FileUtils::getInstance()->getWritablePath();
  zge::FileUtils::getInstance()->getWritablePath();
  // The folder is kept after the first lookup, so two calls reach the Java part once.
  EXPECT_EQ(host()->countCalls("getIconPath"), 1);
}

// log has no initial value and must be set before the first post. The observer notes its name
// before removing its victim, so the log shows who ran even when that run changes the list.
struct Observer : zge::Ref {
  std::vector<std::string>* log;
  std::string name;
  Observer* victim = nullptr;
  void on(zge::Ref*) {
    log->push_back(name);
    if (victim) zge::NotificationCenter::getInstance()->removeAllObservers(victim);
  }
};

TEST(NotificationCenterTest, ObserversRunInOrderAndOneRemovedDuringAPostIsNotCalled) {
  std::vector<std::string> log;
  Observer a, b, c;
  a.log = b.log = c.log = &log;
  a.name = "a";
  b.name = "b";
  c.name = "c";
  a.victim = &b;
  auto* nc = zge::NotificationCenter::getInstance();
  nc->addObserver(&a, callfuncO_selector(Observer::on), "N");
  nc->addObserver(&b, callfuncO_selector(Observer::on), "N");
  nc->addObserver(&b, callfuncO_selector(Observer::on), "N");  // kept once
  nc->addObserver(&c, callfuncO_selector(Observer::on), "N");
  EXPECT_EQ(nc->observerCount("N"), 3);
  nc->postNotification("N");
  // a runs first and removes b while the post is under way; b is skipped and c still gets its
  // turn.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
  nc->removeAllObservers(&a);
  nc->removeAllObservers(&c);
  // b was never removed here by hand, so zero also shows that the removal during the post lasted.
  // The observers live on the stack and must be out of the center before the test returns.
  EXPECT_EQ(nc->observerCount("N"), 0);
}

}  // namespace
