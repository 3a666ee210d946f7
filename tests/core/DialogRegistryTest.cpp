// Dialog slots for the lobby and the table: an empty slot answers "not shown" and builds nothing.
#include <gtest/gtest.h>

#include "core/DialogRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "support/Fixture.h"

namespace {

class DialogRegistryTest : public zvtest::ZvTest {
 protected:
  // The slots outlive a test, and some factories set here capture its locals by reference.
  // Emptying the slots keeps a later call from reaching variables that are gone.
  void TearDown() override {
    for (const char* n : {"LuckDrawDialog", "ShareDialog", "JinBiChouJiangDialog"}) DialogRegistry::clear(n);
    ZvTest::TearDown();
  }
};

TEST_F(DialogRegistryTest, EmptySlotIsNotShownAndBuildsNothing) {
  // The dialogs fill their slots when the program starts: empty them to see an empty slot.
  for (const char* n : {"LuckDrawDialog", "ShareDialog", "JinBiChouJiangDialog"}) DialogRegistry::clear(n);
  // Drops earlier log lines, so the message found below comes from this create call.
  zge::Log::clearCaptured();
  EXPECT_FALSE(DialogRegistry::has("LuckDrawDialog"));
  EXPECT_FALSE(DialogRegistry::isShowed("LuckDrawDialog"));
  EXPECT_EQ(DialogRegistry::create("LuckDrawDialog"), nullptr);
  EXPECT_TRUE(zge::Log::contains("no LuckDrawDialog in this build"));
  // The lobby's Back-key test over dialogs that do not exist yet lets the key through.
  EXPECT_FALSE(DialogRegistry::anyShowed({"LuckDrawDialog", "ShareDialog", "JinBiChouJiangDialog"}));
}

// Having a factory is not the same as being shown: the first anyShowed is false although the slot
// is filled, because the flag is still false. The factory turns it true, and the same query then
// answers true.
TEST_F(DialogRegistryTest, FilledSlotBuildsWithItsArgumentsAndReportsItsFlag) {
  bool shown = false;
  DialogArgs seen;
  DialogRegistry::set(
      "LuckDrawDialog",
      [&](const DialogArgs& a) -> zge::Node* {
        // Copies the arguments out, so the test can compare them after create returns.
        seen = a;
        shown = true;
        zge::Node* n = zge::Node::create();
        n->setName("luck");
        return n;
      },
      [&] { return shown; });
  EXPECT_FALSE(DialogRegistry::anyShowed({"ShareDialog", "LuckDrawDialog"}));

  DialogArgs args;
  args.kind = 2;
  args.url = "http://h/gameyw/getgiftbyuid1.asp?type=1";
  zge::Node* dialog = DialogRegistry::create("LuckDrawDialog", args);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getName(), "luck");
  EXPECT_EQ(seen.kind, 2);
  EXPECT_EQ(seen.url, args.url);
  EXPECT_TRUE(DialogRegistry::isShowed("LuckDrawDialog"));
  EXPECT_TRUE(DialogRegistry::anyShowed({"ShareDialog", "LuckDrawDialog"}));
  // Other names stay unshown.
  EXPECT_FALSE(DialogRegistry::isShowed("ShareDialog"));
}

// The shown flag is asked independently of the factory's result: it stays true here even though
// create returned null.
TEST_F(DialogRegistryTest, FailingFactoryGivesNullAndClearingEmptiesTheSlot) {
  DialogRegistry::set("ShareDialog", [](const DialogArgs&) -> zge::Node* { return nullptr; }, [] { return true; });
  zge::Log::clearCaptured();
  EXPECT_EQ(DialogRegistry::create("ShareDialog"), nullptr);
  EXPECT_TRUE(zge::Log::contains("ShareDialog failed to build"));
  EXPECT_TRUE(DialogRegistry::isShowed("ShareDialog"));

  // Setting both functions to null has the same effect as clear: has and isShowed both turn false.
  DialogRegistry::set("ShareDialog", nullptr, nullptr);
  EXPECT_FALSE(DialogRegistry::has("ShareDialog"));
  EXPECT_FALSE(DialogRegistry::isShowed("ShareDialog"));
}

// The factory empties the slot it is being run from, so create must still be able to finish that
// call and return the node. The next create finds an empty slot and gives null.
TEST_F(DialogRegistryTest, AFactoryMayReplaceItsOwnSlot) {
  int calls = 0;
  DialogRegistry::set(
      "JinBiChouJiangDialog",
      [&](const DialogArgs&) -> zge::Node* {
        ++calls;
        DialogRegistry::clear("JinBiChouJiangDialog");
        return zge::Node::create();
      },
      nullptr);
  // This slot has no shown function, and building works without one.
  EXPECT_NE(DialogRegistry::create("JinBiChouJiangDialog"), nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(DialogRegistry::create("JinBiChouJiangDialog"), nullptr);
}

}  // namespace
