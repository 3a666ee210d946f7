// The match-queue dialog on the table: opened by the server's match flag, answered once.
#include "tablescene/TableSceneFixture.h"

#include "platform/engine/Sprite.h"
#include "table/MatchError.h"

namespace tabletips {
namespace {

class MatchDialog : public tablescene::TableSceneTest {
 protected:
  // The length field counts the GB bytes, so the text is converted before it is measured; with any
  // other length the notice would be refused.
  static std::vector<uint8_t> matchFlag() {
    const std::string text = standin::utf8ToGb("目前没有空闲的同等级别玩家");
    standin::Body b(4 + text.size());
    b.u16(0, 0x0004).u16(2, static_cast<uint16_t>(text.size())).raw(4, text.data(), text.size());
    return b.bytes();
  }
  MatchError* open() {
    enterAndSit();
    // Entering the table may already have sent 401 packets. They are counted after sitting down
    // and before the flag goes out, so that answers() can leave them out.
    before = server.count(2, 401);
    server.send(10, 100, matchFlag());
    frames(3);
    return dialog();
  }
  // Searches the whole node tree and gives null when no such dialog is left, which is how the
  // tests see that it has gone.
  static MatchError* dialog() {
    return dynamic_cast<MatchError*>(zge::findNode([](zge::Node* n) { return dynamic_cast<MatchError*>(n) != nullptr; }));
  }
  std::vector<int32_t> answers() const {
    std::vector<int32_t> out;
    // The answer is the 32-bit value at offset 36, so a body needs at least 36 + 4 = 40 bytes to
    // be read.
    for (const tablescene::Packet& p : server.received)
      if (p.main == 2 && p.sub == 401 && p.body.size() >= 40) {
        int32_t a = 0;
        std::memcpy(&a, p.body.data() + 36, 4);
        out.push_back(a);
      }
    // before serves as an index into out, which relies on the earlier 401 packets having bodies of
    // 40 bytes or more too.
    return std::vector<int32_t>(out.begin() + before, out.end());
  }
  // Waits for the pop-in (0.4 s) as a person would before tapping.
  void settle() { seconds(0.5); }
  int before = 0;
};

TEST_F(MatchDialog, KeepWaitingSendsAnswer1OnceAndNothingBelowReacts) {
  MatchError* d = open();
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(table(), d->getParent());
  EXPECT_EQ(SceneControl::kMatchDialogZ, d->getZOrder());
  EXPECT_EQ("15", d->clock()->getString());
  // The table's back button lies under the dialog: a tap on it reaches nothing.
  zge::tapNode(view()->backItem());
  frames(2);
  EXPECT_EQ(0, promptsOfType(24));
  settle();
  ASSERT_TRUE(zge::tapNode(zge::findByFrame("match_high.png")));
  frames(3);
  EXPECT_EQ(std::vector<int32_t>{1}, answers());
  EXPECT_EQ(nullptr, dialog()) << "gone after its answer";
  EXPECT_EQ(0, promptsOfType(24));
  // Runs well past the 16 s at which an idle dialog answers 2, so a timer left running would show
  // up as a second answer.
  seconds(20);
  EXPECT_EQ(std::vector<int32_t>{1}, answers());
}

TEST_F(MatchDialog, WiderMatchingSendsAnswer2) {
  ASSERT_NE(nullptr, open());
  settle();
  ASSERT_TRUE(zge::tapNode(zge::findByFrame("match_low.png")));
  frames(3);
  EXPECT_EQ(std::vector<int32_t>{2}, answers());
  EXPECT_EQ(nullptr, dialog());
}

// The clock starts at 15, shows 14 after 1 s and 0 after 15 s. The answer goes out one second
// after the 0 appears, at 16 s, and it is the same 2 as from the wider-matching button.
TEST_F(MatchDialog, IdlingAnswers2At16Seconds) {
  MatchError* d = open();
  ASSERT_NE(nullptr, d);
  seconds(1.0);
  EXPECT_EQ("14", d->clock()->getString());
  seconds(14);
  EXPECT_EQ("0", d->clock()->getString());
  EXPECT_TRUE(answers().empty()) << "0 is still shown for a second";
  seconds(1.0);
  EXPECT_EQ(std::vector<int32_t>{2}, answers());
  EXPECT_EQ(nullptr, dialog());
}

TEST_F(MatchDialog, APressHeldOverTheTimeOutStillSendsOneAnswer) {
  MatchError* d = open();
  ASSERT_NE(nullptr, d);
  seconds(15.8);
  zge::Node* low = zge::findByFrame("match_low.png");
  ASSERT_NE(nullptr, low);
  const zge::Vec2 at = zge::worldCenter(low);
  zge::touchDown(at);
  seconds(0.5);
  zge::touchUp(at);
  frames(3);
  EXPECT_EQ(std::vector<int32_t>{2}, answers());
}

TEST_F(MatchDialog, EveryPathSharesOneAnswer) {
  MatchError* d = open();
  ASSERT_NE(nullptr, d);
  // The first call already answers and the dialog may leave the scene, so a reference is held for
  // the two calls after it and for phase().
  d->retain();
  // Sends 1, like the keep-waiting button. The phase is then Answered, and neither the close nor
  // the agree that follows sends anything.
  d->refuseMatch(nullptr);
  d->closeMatchErrorLayer();
  d->agreeMatch(nullptr);
  frames(3);
  EXPECT_EQ(std::vector<int32_t>{1}, answers());
  EXPECT_EQ(MatchError::Phase::Answered, d->phase());
  d->release();
}

TEST_F(MatchDialog, ASecondMatchFlagAddsASecondDialogEachAnswersOnItsOwn) {
  ASSERT_NE(nullptr, open());
  server.send(10, 100, matchFlag());
  frames(3);
  settle();
  int dialogs = 0;
  zge::findNode([&](zge::Node* n) {
    dialogs += dynamic_cast<MatchError*>(n) != nullptr;
    // Returning false keeps the search going through the whole tree, so every dialog is counted.
    return false;
  });
  EXPECT_EQ(2, dialogs);
  ASSERT_TRUE(zge::tapNode(zge::findByFrame("match_high.png")));
  frames(2);
  // The first dialog is gone by now, so the same frame name finds the button of the remaining one.
  ASSERT_TRUE(zge::tapNode(zge::findByFrame("match_high.png")));
  frames(2);
  EXPECT_EQ((std::vector<int32_t>{1, 1}), answers());
}

}  // namespace
}  // namespace tabletips
