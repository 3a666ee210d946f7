// A paged tutorial panel (nothing opens it): each OK shows the next page; after the last one
// the callback runs and the view goes.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Node.h"

namespace zge {
class Scale9Sprite;
}

struct GuideInfo {
  std::string picture;  // sprite-frame name
  float x = 0;
  float y = 0;
};

class UIGuideView;
using SEL_GuideCallback = void (zge::Ref::*)(UIGuideView*);
#define guide_selector(S) static_cast<SEL_GuideCallback>(&S)

class UIGuideView : public zge::Layer {
 public:
  static constexpr int kPageTag = 100;

  static UIGuideView* createGuideDlg(const std::vector<GuideInfo>& pages);
  bool initWithPages(const std::vector<GuideInfo>& pages);
  const char* kind() const override { return "UIGuideView"; }
  void setTarget(zge::Ref* target, SEL_GuideCallback callback) {
    m_target = target;
    m_callback = callback;
  }
  int getShownCount() const { return m_shown; }
  zge::Scale9Sprite* getPanel() const { return m_panel; }

  void registerWithTouchDispatcher() override;
  bool ccTouchBegan(zge::Touch* touch, zge::Event* event) override;
  void ccTouchEnded(zge::Touch* touch, zge::Event* event) override;
  void onOk(zge::Ref* sender = nullptr);

 private:
  void showPage(const GuideInfo& page);

  zge::Ref* m_target = nullptr;
  SEL_GuideCallback m_callback = nullptr;
  zge::Scale9Sprite* m_panel = nullptr;
  std::vector<GuideInfo> m_pages;
  int m_shown = 0;
  bool m_closed = false;
};
