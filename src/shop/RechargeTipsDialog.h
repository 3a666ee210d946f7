// A tips box about recharge discounts with two texts. Nothing opens it.
#pragma once
#include <string>

#include "platform/engine/Engine.h"

class ModelDialog;

class RechargeTipsDialog : public zge::Layer {
 public:
  // The constructor sets it and the destructor clears it, so it is true as soon as an object
  // exists, even before show().
  static bool isShowed;
  static RechargeTipsDialog* create(const std::string& text1, const std::string& text2);
  RechargeTipsDialog();
  ~RechargeTipsDialog() override;
  const char* kind() const override { return "RechargeTipsDialog"; }
  bool initWithTexts(const std::string& text1, const std::string& text2);
  void show();
  void dismiss();
  void onMenuOkClicked(zge::Ref* sender);
  void onMenuCloseClicked(zge::Ref* sender);
  void step(float dt);
  void onEnterTransitionDidFinish() override;

 private:
  zge::Node* m_panel = nullptr;
  // Null until show(); from then on it is this layer's parent, and dismiss() closes the box
  // through it.
  ModelDialog* m_host = nullptr;
  float m_seconds = 0;
};
