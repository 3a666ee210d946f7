// Pictures of the dialogs as a player sees them. Written to $ZV_DIALOG_PICTURES when set (the
// copies under docs/ come from there), else to the test's storage folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dialog/DialogTestUtil.h"
#include "platform/engine/Picture.h"
#include "platform/engine/Storage.h"
#include "zv_dialog/PromptBox.h"
#include "zv_dialog/UIMessageBox.h"

namespace {

class PicturesTest : public dlgtest::DialogTest {
 protected:
  std::string folder() const {
    // An empty variable counts as unset. A slash is added to the variable's folder but not to
    // storage(), which is joined to the file name as it stands.
    const char* env = std::getenv("ZV_DIALOG_PICTURES");
    return env && *env ? std::string(env) + "/" : storage();
  }
  void writeAndCheck(const std::string& name) {
    const std::string path = folder() + name;
    // A failed ASSERT leaves this helper only; the calling test goes on to its next step.
    ASSERT_TRUE(zge::Picture::writePng(path)) << path;
    std::string bytes;
    ASSERT_TRUE(zge::FileUtils::getInstance()->readFile(path, bytes, 8));
    // A PNG file starts with the byte 0x89 and then these three letters, hence the offset of 1.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
  }
};

TEST_F(PicturesTest, PromptBoxesOfSeveralTypes) {
  if (!zge::Picture::available()) GTEST_SKIP() << "built without cairo";
  for (int type : {0, 13, 21, 24}) {
    SCOPED_TRACE(type);
    zge::Scene* s = zge::Scene::create();
    // A new scene for each type keeps the previous box out of the next picture.
    zge::Director::getInstance()->replaceScene(s);
    stepFrames(1);
    s->addChild(PromptBox::PromptBoxWith(zge::Vec2(568, 320), type));
    advance(0.5);
    writeAndCheck("dialog-prompt-type" + std::to_string(type) + ".png");
  }
}

TEST_F(PicturesTest, MessageBoxes) {
  if (!zge::Picture::available()) GTEST_SKIP() << "built without cairo";
  UIMessageBox* two = UIMessageBox::create("您的金币不足，无法进入该房间。", "请先充值或选择其他房间。", false);
  two->show();
  advance(0.6);
  writeAndCheck("dialog-messagebox-two-texts.png");
  // The first box gets time to close before the second is built and drawn.
  two->dismiss();
  advance(0.6);
  UIMessageBox* one = UIMessageBox::create("领取成功！", "", true);
  one->show();
  advance(0.6);
  writeAndCheck("dialog-messagebox-one-line.png");
}

}  // namespace
