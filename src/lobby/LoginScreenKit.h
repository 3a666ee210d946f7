// What the login and register screens share: frames by name, the dispatcher and login object
// when the entity manager is up, the account in its wire form, the centred prompt and the spinner.
#pragma once
#include <string>

#include "core/EntityMgr.h"
#include "core/UtfConvert.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"
#include "zv_dialog/DoLoginWaitting.h"
#include "zv_dialog/PromptBox.h"
#include "zv_net/Login.h"
#include "zv_net/MsgDispatch.h"

namespace loginkit {

inline zge::SpriteFrame* frameNamed(const char* name) {
  return zge::SpriteFrameCache::getInstance()->frameWithFallback(name);
}
inline zge::Sprite* spriteNamed(const char* name) { return zge::Sprite::createWithSpriteFrame(frameNamed(name)); }

inline MsgDispatch* dispatcher() { return EntityMgr::exists() ? EntityMgr::instance()->getDispatch() : nullptr; }
inline Login* loginObject() {
  if (!EntityMgr::exists()) return nullptr;
  Actor* actor = EntityMgr::instance()->getActor();
  return actor ? actor->getLogin() : nullptr;
}

// The account as the wire wants it: GB2312 in a 50-byte buffer, always terminated.
inline std::string wireAccount(const std::string& utf8) {
  char gb[50] = {};
  utf::utf_gb_convert("utf-8", "gb2312", gb, sizeof gb - 1, utf8.c_str(), static_cast<int>(utf8.size()));
  gb[sizeof gb - 1] = 0;
  return gb;
}

inline std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

inline void addPrompt(zge::Node* parent, int type, const std::string& text, int z) {
  const zge::Size win = zge::Director::getInstance()->getWinSize();
  PromptBox* box = PromptBox::PromptBoxWith(zge::Vec2(win.width / 2, win.height / 2), type);
  if (!box) return;
  if (!text.empty()) box->setPromptText(text);
  parent->addChild(box, z);
}

// One spinner at a time: the screen keeps a single pointer to it.
inline void showWaiting(zge::Node* parent, DoLoginWaitting*& waiting) {
  if (waiting) return;
  waiting = DoLoginWaitting::DoLoginWaittingWith();
  if (!waiting) return;
  waiting->retain();
  parent->addChild(waiting, 900);
}

inline void removeWaiting(DoLoginWaitting*& waiting) {
  if (!waiting) return;
  waiting->dissmiss();
  waiting->release();
  waiting = nullptr;
}

// The back picture stretched over the whole window, under everything.
inline void addBackground(zge::Node* parent, const zge::Size& win) {
  zge::Sprite* back = spriteNamed("back.jpg");
  back->setPosition(zge::Vec2(win.width / 2, win.height / 2));
  const zge::Size bs = back->getContentSize();
  if (bs.width > 0 && bs.height > 0) {
    back->setScaleX(win.width / bs.width);
    back->setScaleY(win.height / bs.height);
  }
  parent->addChild(back);
}

// The game's title and the banner above it, over the right part of the window.
inline void addTitle(zge::Node* parent, const zge::Size& win, int z) {
  zge::Sprite* title = spriteNamed("zv_title.png");
  title->setPosition(zge::Vec2(win.width * 0.6354f, win.height - title->getContentSize().height / 2 - 10));
  parent->addChild(title, z);
}
inline void addBanner(zge::Node* parent, const zge::Size& win, int z) {
  zge::Sprite* banner = spriteNamed("hengfu.png");
  banner->setAnchorPoint(zge::Vec2(0.5f, 1));
  banner->setPosition(zge::Vec2(win.width * 0.6354f, win.height));
  parent->addChild(banner, z);
}

// The screen's layer alone in a scene of the given name.
inline zge::Scene* sceneOf(zge::Node* layer, const char* name) {
  if (!layer) return nullptr;
  zge::Scene* s = zge::Scene::create();
  s->setName(name);
  s->addChild(layer);
  return s;
}

inline void closeLogin() {
  if (MsgDispatch* d = dispatcher()) d->closeCurrentSocket();
}

}  // namespace loginkit
