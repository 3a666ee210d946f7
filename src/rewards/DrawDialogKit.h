// Small pieces both gift draws share besides the cards' ones: the url a download notice carries,
// the socket dispatcher when there is one, and the one-at-a-time message box.
#pragma once
#include <string>

#include "core/EntityMgr.h"
#include "platform/engine/StringRef.h"
#include "rewards/DrawCardKit.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_net/MsgDispatch.h"

namespace drawkit {

inline std::string urlOf(zge::Ref* o) {
  auto* s = dynamic_cast<zge::String*>(o);
  return s ? s->getCString() : std::string();
}

inline MsgDispatch* dispatch() { return EntityMgr::exists() ? EntityMgr::instance()->getDispatch() : nullptr; }

inline void messageBox(const std::string& text) {
  if (UIMessageBox::isShowed) return;
  if (UIMessageBox* box = UIMessageBox::create(text, "", true)) box->show();
}

}  // namespace drawkit
