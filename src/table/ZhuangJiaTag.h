// The banker's marker: one sprite placed at the banker's seat once the banker is known; it stays
// for the rest of the hand.
#pragma once
#include "platform/engine/Node.h"
#include "table/SceneData.h"
#include "table/SceneView.h"

namespace zge {
class Sprite;
}

class ZhuangJiaTag : public zge::Layer, public IBankerMarker {
 public:
  static ZhuangJiaTag* create();
  bool init() override;
  const char* kind() const override { return "ZhuangJiaTag"; }

  zge::Node* node() override { return this; }
  void setZZTViewData(SceneData* data) override { m_pData = data; }
  void showZhuangJiaTag() override;

  zge::Sprite* getTag() const { return m_pTag; }

 private:
  zge::Sprite* m_pTag = nullptr;
  SceneData* m_pData = nullptr;
};
