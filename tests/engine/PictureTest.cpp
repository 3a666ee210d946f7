/*
 * Renders node trees into a pixel buffer or a PNG and checks what comes out. The fixture reads
 * single pixels back from the buffer that Picture::render fills, and can point the engine at an
 * asset folder holding only the manifest, so that sprites become flat boxes coloured by name. The
 * other tests go through the Director: they show a scene, step frames, then check the written PNG
 * or the result of writing it. Each test skips itself when Picture reports that it is not
 * available.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Picture.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Storage.h"
#include "platform/engine/Texture.h"
#include "support/Fixture.h"

namespace {

class PictureTest : public zvtest::ZvTest {
 protected:
  // Pixel at design point (x, y up) as 0xRRGGBB.
  uint32_t at(int x, int yUp) const {
    // Rows in the buffer run from the top down while scene points run from the bottom up, so the
    // row is mirrored: with a height of 100, yUp 5 reads row 94.
    int y = static_cast<int>(size.height) - 1 - yUp;
    // Stride counts bytes and may exceed width * 4 when rows are padded, so it alone steps from
    // row to row.
    const auto* p = reinterpret_cast<const uint8_t*>(pixels.data()) + y * stride + x * 4;
    return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];  // BGRA in memory
  }
  // Packs a colour the way at() does, so the two values compare directly.
  static uint32_t rgb(const zge::Color3B& c) { return (c.r << 16) | (c.g << 8) | c.b; }
  // An asset folder with the manifest and none of the art: every picture is a box.
  void useBoxes() {
    auto* fu = zge::FileUtils::getInstance();
    std::string manifest, dir = storage() + "boxes/";
    // Read through the default asset root, before setAssetRoot below moves the engine to the box
    // folder.
    ASSERT_TRUE(fu->readFile(zge::FileUtils::defaultAssetRoot() + "manifest.txt", manifest));
    ASSERT_TRUE(fu->createDirectory(dir));
    ASSERT_TRUE(zge::FileUtils::writeFileAtomically(dir + "manifest.txt", manifest));
    fu->setAssetRoot(dir);
    // Reloading and emptying both caches has to follow setAssetRoot; frames or textures loaded
    // earlier would otherwise still supply real art.
    zge::AssetManifest::getInstance()->reload();
    zge::SpriteFrameCache::getInstance()->removeSpriteFrames();
    zge::TextureCache::getInstance()->removeAllTextures();
  }
  // Design size of the rendered scene. at() mirrors y with this height, so render() must be given
  // the same size.
  zge::Size size{200, 100};
  std::string pixels;
  int stride = 0;
};

TEST_F(PictureTest, SmallSceneLandsWhereItsNodesAre) {
  if (!zge::Picture::available()) GTEST_SKIP() << "built without cairo";
  useBoxes();
  auto* root = zge::Node::create();
  root->setContentSize(size);
  root->addChild(zge::LayerColor::create(zge::Color4B(0, 0, 255, 255), 200, 100), -1);
  auto* box = zge::Sprite::createWithSpriteFrameName("ui_guanb0.png");  // 64 x 64
  box->setPosition(50, 50);                                              // centred: 18..82
  root->addChild(box);
  auto* hidden = zge::Sprite::createWithSpriteFrameName("UIMessageBox_btn_x.png");
  hidden->setPosition(150, 50);
  hidden->setVisible(false);
  root->addChild(hidden);
  auto* scaled = zge::Sprite::createWithSpriteFrameName("UIMessageBox_btn_x.png");
  scaled->setAnchorPoint({0, 0});
  scaled->setPosition(170, 0);
  scaled->setScale(0.25f);  // 16 x 16 at 170..186
  root->addChild(scaled, 5);
  auto* clip = zge::ClippingNode::create();
  // The rectangle is relative to the clipping node at (100, 80), so red may show at 100..110 by
  // 80..90 only. The 50 x 50 layer inside would also cover (115, 85), which makes that point a
  // test of the clipping.
  clip->setClippingRect(zge::Rect(0, 0, 10, 10));
  clip->setPosition(100, 80);
  auto* big = zge::LayerColor::create(zge::Color4B(255, 0, 0, 255), 50, 50);
  clip->addChild(big);
  root->addChild(clip);

  ASSERT_TRUE(zge::Picture::render(root, size, pixels, stride));
  EXPECT_EQ(at(5, 5), 0x0000FFu);                                      // background layer
  uint32_t c = at(60, 30);
  EXPECT_EQ(c, rgb(zge::Picture::colorForName("ui_guanb0.png")));       // inside the box
  // If drawn, this sprite would cover 118..182 across and 18..82 up, with (150, 50) at its centre.
  EXPECT_EQ(at(150, 50), 0x0000FFu);                                     // hidden sprite not drawn
  EXPECT_EQ(at(174, 3), rgb(zge::Picture::colorForName("UIMessageBox_btn_x.png")));
  EXPECT_EQ(at(178, 20), 0x0000FFu);                                     // beyond the scaled box
  EXPECT_EQ(at(105, 85), 0xFF0000u);                                     // inside the clip
  EXPECT_EQ(at(115, 85), 0x0000FFu);                                     // clipped away
}

TEST_F(PictureTest, WritesTheRunningSceneAsAPng) {
  if (!zge::Picture::available()) GTEST_SKIP() << "built without cairo";
  auto* scene = zge::Scene::create();
  scene->addChild(zge::LabelTTF::create("霜月令 123", "Arial", 30));
  zge::Director::getInstance()->runWithScene(scene);
  // writePng takes no scene, so the scene has to be running, and a frame stepped, before the
  // capture.
  stepFrames(1);
  std::string path = storage() + "shot.png";
  ASSERT_TRUE(zge::Picture::writePng(path));
  std::string bytes;
  ASSERT_TRUE(zge::FileUtils::getInstance()->readFile(path, bytes));
  zge::ImageFormat f;
  int w, h;
  // Reads the dimensions back from the file's own bytes, so a true result from writePng is not
  // taken on its word.
  ASSERT_TRUE(zge::sniffImage(bytes, f, w, h));
  EXPECT_EQ(w, 1136);
  EXPECT_EQ(h, 640);
  // A missing folder is reported as failure; writePng does not create it.
  EXPECT_FALSE(zge::Picture::writePng(storage() + "no/such/folder/x.png"));
  EXPECT_FALSE(zge::Picture::fontFile().empty());
}

TEST_F(PictureTest, ShotsOnePicturePerSceneShown) {
  if (!zge::Picture::available()) GTEST_SKIP() << "built without cairo";
  std::string dir = storage() + "shots";
  ASSERT_TRUE(zge::Picture::startShots(dir));
  auto* d = zge::Director::getInstance();
  auto* first = zge::Scene::create();
  first->setName("Login");
  d->replaceScene(first);
  // Three frames of one scene must still give a single picture; the five frames of this test give
  // two.
  stepFrames(3);
  // This scene gets no name, and its file falls back to "Scene" behind the running number.
  d->replaceScene(zge::Scene::create());
  stepFrames(2);
  // The Director is shared, so the hook is cleared to keep later frames from being shot.
  d->setDrawHook(nullptr);
  EXPECT_EQ(zge::Picture::shotsWritten(), 2);
  EXPECT_TRUE(zge::FileUtils::getInstance()->isFileExist(dir + "/01-Login.png"));
  EXPECT_TRUE(zge::FileUtils::getInstance()->isFileExist(dir + "/02-Scene.png"));
}

// A sample picture for a person to look at: ZGE_SHOT_SAMPLE=/path/file.png.
TEST_F(PictureTest, SamplePictureWhenAsked) {
  const char* out = std::getenv("ZGE_SHOT_SAMPLE");
  // An unset variable gives a null pointer, which is tested before out is ever used as a path.
  if (!out || !zge::Picture::available()) GTEST_SKIP() << "set ZGE_SHOT_SAMPLE to write one";
  auto* scene = zge::Scene::create();
  scene->addChild(zge::LayerColor::create(zge::Color4B(30, 60, 40, 255)), -1);
  auto* panel = zge::Scale9Sprite::createWithSpriteFrameName("UIMessageBox_9_bg.png");
  panel->setPreferredSize(zge::Size(708, 404));
  panel->setPosition(568, 320);
  scene->addChild(panel);
  auto* label = zge::LabelTTF::create("用户名不存在或密码输入有误，请重新输入！", "Arial", 26, zge::Size(500, 0),
                                      zge::TextHAlignment::Center);
  label->setColor(zge::Color3B(140, 121, 90));
  label->setPosition(568, 340);
  scene->addChild(label);
  auto* close = zge::Sprite::createWithSpriteFrameName("ui_guanb0.png");
  // Half of the 708 x 404 panel added to its centre puts the button on the top right corner, at
  // (922, 522).
  close->setPosition(568 + 354, 320 + 202);
  close->setRotation(15);
  scene->addChild(close);
  zge::Director::getInstance()->runWithScene(scene);
  stepFrames(1);
  // Only the writing is checked; how the picture looks is left to the person who asked for it.
  EXPECT_TRUE(zge::Picture::writePng(out));
}

}  // namespace
