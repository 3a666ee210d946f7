/*
 * Drives a small scene through zge::Person, which finds a node by a Look, by name or by frame,
 * then taps it or types into it. The fixture puts one menu item on a fresh scene and connects it
 * to a counter, so a test can tell a tap that was made from one that was answered. Person reports
 * what it does as lines of text through a callback, and the tests collect these in said to check
 * the wording and what is left out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/EditBox.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Node.h"
#include "platform/engine/Person.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "support/Fixture.h"
#include "zv_myclass/MyMenuItem.h"

namespace {

class Counter : public zge::Ref {
 public:
  void onTap(zge::Ref*) { ++taps; }
  int taps = 0;
};

// Registers a frame over a texture made in memory, so the tests need no picture files. It must run
// before an item or sprite asks for the frame by name.
void addFrame(const std::string& name, float w, float h) {
  zge::Texture2D* t = zge::Texture2D::createWithSize(name, w, h);
  zge::SpriteFrameCache::getInstance()->addSpriteFrame(zge::SpriteFrame::create(name, t, zge::Rect(0, 0, w, h)), name);
}

class PersonTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    zge::Director::getInstance()->setAnimationInterval(1.0 / 35);
    scene = zge::Scene::create();
    zge::Director::getInstance()->runWithScene(scene);
    stepFrames(1);
    addFrame("w_btn_n.png", 100, 40);
    addFrame("w_btn_p.png", 100, 40);
    item = MyMenuItem::createMyMenuItem("w_btn_n.png", "w_btn_p.png", &counter, menu_selector(Counter::onTap));
    ASSERT_NE(item, nullptr);
    item->setName("ok");
    zge::Menu* menu = zge::Menu::createWithItem(item);
    menu->setPosition(zge::Vec2(300, 200));
    scene->addChild(menu);
    stepFrames(1);
  }
  zge::Scene* scene = nullptr;
  zge::MenuItemSprite* item = nullptr;
  // The menu item keeps this address as its callback target, so the counter is a member of the
  // fixture and not a local of SetUp.
  Counter counter;
  std::vector<std::string> said;
};

TEST_F(PersonTest, ATapOnAMenuItemRunsItsCallbackOnce) {
  zge::Person person([this](const std::string& l) { said.push_back(l); });
  ASSERT_TRUE(person.sees(zge::Look::name("ok")));
  EXPECT_TRUE(person.tap(zge::Look::name("ok")));
  EXPECT_EQ(counter.taps, 1);
  // The same item is found by its picture this time, so the counter goes from 1 to 2.
  EXPECT_TRUE(person.tap(zge::Look::frame("w_btn_n.png")));
  EXPECT_EQ(counter.taps, 2);
  EXPECT_EQ(said.front(), "tap 'ok'");
}

TEST_F(PersonTest, HiddenThingsDoNotAnswerAndMissingOnesAreSaid) {
  zge::Person person([this](const std::string& l) { said.push_back(l); });
  item->setVisible(false);
  EXPECT_FALSE(person.sees(zge::Look::name("ok")));
  // True here means the node was found and touched, not that it reacted; the counter staying at 0
  // shows that the hidden item ignored the tap.
  EXPECT_TRUE(person.tap(zge::Look::name("ok")));  // the finger lands where it stood
  EXPECT_EQ(counter.taps, 0);
  item->setVisible(true);
  item->getParent()->setVisible(false);  // a hidden menu hides its items
  EXPECT_FALSE(person.sees(zge::Look::name("ok")));
  person.tap(zge::Look::name("ok"));
  EXPECT_EQ(counter.taps, 0);
  // A name that matches no node is what gives false, and the miss is told as the last line.
  EXPECT_FALSE(person.tap(zge::Look::name("nothing")));
  EXPECT_EQ(said.back(), "looked for 'nothing': not on the screen");
}

TEST_F(PersonTest, TypedTextReachesTheFieldAndIsNotNarrated) {
  zge::Scale9Sprite* bg = zge::Scale9Sprite::createWithSpriteFrameName("w_btn_n.png");
  zge::EditBox* box = zge::EditBox::create(zge::Size(200, 40), bg);
  ASSERT_NE(box, nullptr);
  box->setName("password");
  box->setPosition(zge::Vec2(500, 400));
  scene->addChild(box);
  stepFrames(1);
  zge::Person person([this](const std::string& l) { said.push_back(l); });
  EXPECT_TRUE(person.type(zge::Look::name("password"), "s3cret77"));
  EXPECT_EQ(box->getText(), "s3cret77");
  // Checks each line that was told, so the typed text may not turn up in any of them even though
  // the field received it.
  for (const auto& line : said) EXPECT_EQ(line.find("s3cret77"), std::string::npos) << line;
}

}  // namespace
