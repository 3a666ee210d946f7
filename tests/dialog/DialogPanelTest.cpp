// The dialog host's panel taken away by other code while the dialog stays up.
#include <gtest/gtest.h>

#include "dialog/DialogTestUtil.h"
#include "platform/engine/Log.h"
#include "zv_dialog/ModelDialog.h"

namespace {

using dlgtest::DialogTest;
using zge::Size;
using zge::Vec2;

class DialogPanelTest : public DialogTest {
 protected:
  // A dialog whose 300 x 200 panel sits in the window centre, shown and settled.
  ModelDialog* shownWithPanel(zge::Node** panelOut) {
    ModelDialog* d = ModelDialog::create(-1024);
    zge::Node* panel = zge::Node::create();
    panel->setContentSize(Size(300, 200));
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(568, 320);
    d->addChild(panel);
    d->setTouchNode(panel);
    d->show(99999);
    stepFrames(1);
    *panelOut = panel;
    return d;
  }
};

TEST_F(DialogPanelTest, PanelRemovedByOtherCodeCountsAsGoneOnTheNextTouches) {
  zge::Node* panel = nullptr;
  ModelDialog* d = shownWithPanel(&panel);
  panel->removeFromParent();  // the dialog's content replaced under it
  stepFrames(1);              // nothing else holds the old panel now

  // Where the panel was is still the centre area, so this stays.
  tap(Vec2(568, 320));
  EXPECT_EQ(scene->getChildByTag(99999), d);
  EXPECT_EQ(closeSounds(), 0);
  EXPECT_TRUE(zge::Log::contains("dialog panel removed from the screen"));

  // Outside it closes as a dialog without a panel does: sound, then at once.
  tap(outside());
  EXPECT_EQ(closeSounds(), 1);
  EXPECT_EQ(scene->getChildByTag(99999), nullptr);
}

TEST_F(DialogPanelTest, APanelTheDialogStillShowsKeepsWorkingAsThePanel) {
  zge::Node* panel = nullptr;
  ModelDialog* d = shownWithPanel(&panel);
  stepFrames(1);
  tap(Vec2(568 + 140, 320));  // on the panel's edge, inside
  tap(Vec2(568 + 200, 320));  // off the panel but inside the centre area: the panel decides
  EXPECT_EQ(closeSounds(), 1);
  EXPECT_EQ(d->getTouchNode(), panel);
  advance(0.5);
  EXPECT_EQ(scene->getChildByTag(99999), nullptr);
}

}  // namespace
