// Hands the core its calls into the dialog kit: the screen unlock and the type-11 prompt.
#include "core/UiSeams.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/PromptBox.h"

namespace {

void showPrompt11(const char* text) {
  zge::Scene* scene = zge::Director::getInstance()->getRunningScene();
  if (!scene) {
    zge::log("prompt with no running scene: %s", text ? text : "");
    return;
  }
  zge::Size win = zge::Director::getInstance()->getWinSize();
  PromptBox* box = PromptBox::PromptBoxWith(zge::Vec2(win.width / 2, win.height / 2), 11);
  if (!box) return;
  box->setPromptText(text ? text : "");
  scene->addChild(box, 60);
}

struct InstallSeams {
  InstallSeams() {
    uiseam::setUnlockScene([] { LockSceneLayer::instance()->UnLockScene(); });
    uiseam::setPromptType11(showPrompt11);
  }
} g_installSeams;

}  // namespace
