// The waiting show of an empty table: music, shuffle and the matching caption until the hand starts.
#include "table/CardAnim.h"

#include <algorithm>
#include <string>

#include "ExtrasFixture.h"
#include "platform/engine/Sprite.h"

namespace extras {
namespace {

// Drives the waiting animation through one life on the headless engine: start, one round of dots,
// stop, and a wait to see that nothing comes back. Sound is checked by searching the headless
// audio log, pictures by asking the nodes.
class CardAnimTest : public ExtrasTest {
 protected:
  bool heard(const std::string& word) const {
    const auto& c = zge::headlessAudio()->calls();
    return std::any_of(c.begin(), c.end(), [&](const std::string& s) { return s.find(word) != std::string::npos; });
  }
};

TEST_F(CardAnimTest, ShowsTheShuffleAndCaptionThenStopsAtTheHandStart) {
  CardAnim* anim = CardAnim::create();
  ASSERT_NE(anim, nullptr);
  scene->addChild(anim);
  anim->showShuffleCardAnim();
  stepFrames(1);
  EXPECT_TRUE(heard("gameback.mp3"));
  ASSERT_NE(anim->getShuffle(), nullptr);
  EXPECT_TRUE(anim->getShuffle()->isVisible());
  EXPECT_TRUE(anim->getCaption()->isVisible());
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  EXPECT_FLOAT_EQ(anim->getShuffle()->getPositionX(), 0.5f * win.width);
  EXPECT_FLOAT_EQ(anim->getShuffle()->getPositionY(), 0.6f * win.height);
  // The dots come one by one every half second and go together every 3 s.
  advance(1.1);
  // Dot i is due at i * 0.5 s, so at 1.1 s dots 0 to 2 are shown.
  EXPECT_TRUE(anim->getDot(0)->isVisible());
  EXPECT_TRUE(anim->getDot(2)->isVisible());
  EXPECT_FALSE(anim->getDot(5)->isVisible());
  // At 2.7 s the sixth dot, due at 2.5 s, is up and the clearing at 3 s is still ahead.
  advance(1.6);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(anim->getDot(i)->isVisible()) << "dot " << i;
  advance(0.5);
  // Now at 3.2 s; dot 0 is left unchecked.
  for (int i = 1; i < 6; ++i) EXPECT_FALSE(anim->getDot(i)->isVisible()) << "dot " << i;

  anim->stopShuffleCardAnim();
  stepFrames(1);
  EXPECT_EQ(anim->getShuffle(), nullptr);
  EXPECT_EQ(zge::findByFrame("shuffle_card0.png", anim), nullptr);
  EXPECT_FALSE(anim->getCaption()->isVisible());
  // Longer than a full 3 s round, so a timer still running would show itself.
  advance(3.5);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(anim->getDot(i)->isVisible()) << "no dot comes back once stopped";
}

}  // namespace
}  // namespace extras
