// The framed message box that lives in a ModelDialog: either a text form (one or two texts and
// an OK button) or an empty form that callers fill with their own content.
#pragma once
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/Selectors.h"
#include "zv_dialog/ShownCount.h"

namespace zge {
class LabelTTF;
class LayerColor;
class Menu;
class MenuItemSprite;
class Scale9Sprite;
class Sprite;
}  // namespace zge
class ModelDialog;

class UIMessageBox : public zge::Layer {
 public:
  // True while any box is alive.
  static ShownCount isShowed;

  static UIMessageBox* create(const std::string& first, const std::string& second, bool oneLine);
  static UIMessageBox* create(bool noServiceIcon, const zge::Size& size);
  UIMessageBox();
  ~UIMessageBox() override;
  const char* kind() const override { return "UIMessageBox"; }

  virtual bool initWithString(const std::string& first, const std::string& second, bool oneLine);
  bool initEmpty(bool noServiceIcon, const zge::Size& size);

  // Puts the box in a new host at the top of the running scene; nothing when it has one.
  void show();
  // The same, letting the caller fill the content layer first.
  void show(zge::Ref* target, zge::SEL_CallFuncN fill);
  ModelDialog* getHost() const;

  // Passed to the host, so only after show.
  void setOtherArrayCantDismiss(bool flag);
  void setCloseCallBack(zge::Ref* target, zge::SEL_CallFunc callback);

  void dismiss();
  void keyBackClicked() override;
  void onEnterTransitionDidFinish() override;

  void setString(const std::string& first, const std::string& second);
  // Colour of the first text.
  void setColor(const zge::Color3B& color) override;
  zge::Node* createStringNode(const std::string& first, const std::string& second);

  zge::Scale9Sprite* getPanel() const { return m_panel; }
  zge::Layer* getContentLayer() const { return m_content; }
  zge::LabelTTF* getFirstLabel() const { return m_firstLabel; }
  zge::LabelTTF* getSecondLabel() const { return m_secondLabel; }
  zge::Sprite* getServiceIcon() const { return m_serviceIcon; }
  zge::Sprite* getDivider() const { return m_divider; }
  zge::MenuItemSprite* getCloseItem() const { return m_closeItem; }
  zge::MenuItemSprite* getOkItem() const { return m_okItem; }

 private:
  bool buildCommon(const zge::Size& size, bool serviceIcon);
  void onButton(zge::Ref* sender);

  zge::Menu* m_closeMenu = nullptr;
  zge::MenuItemSprite* m_closeItem = nullptr;
  zge::MenuItemSprite* m_okItem = nullptr;
  zge::LabelTTF* m_firstLabel = nullptr;
  zge::LabelTTF* m_secondLabel = nullptr;
  zge::LayerColor* m_mask = nullptr;
  zge::Scale9Sprite* m_panel = nullptr;
  zge::Layer* m_content = nullptr;
  zge::Sprite* m_corner = nullptr;
  zge::Sprite* m_serviceIcon = nullptr;
  zge::Sprite* m_divider = nullptr;
  bool m_dismissing = false;
};
