// The loading screen: the packaged sheets and configuration values, a percentage that climbs to
// 100, the login server's configuration asked for half way, then the login screen once the
// configuration has arrived and the game icons are up to date.
#pragma once
#include "platform/engine/Node.h"

namespace zge {
class LabelTTF;
}

class LodingLayer : public zge::Layer {
 public:
  static constexpr float kTickSeconds = 0.1f;
  static constexpr float kIconPollSeconds = 0.5f;
  static constexpr int kStep = 5;
  static constexpr int kConnectAt = 50;

  static zge::Scene* scene();
  static LodingLayer* create();
  LodingLayer();
  ~LodingLayer() override;
  bool init() override;
  const char* kind() const override { return "LodingLayer"; }

  void getconfigFinish(zge::Ref* object);
  void updateIcon(float dt);
  void onTick(float dt);
  // A dropped login connection while loading: the same prompt as a refused one, once.
  void onNetworkShut(zge::Ref* object);

  int percent() const { return m_percent; }
  zge::LabelTTF* label() const { return m_label; }

 private:
  void showNetFail();
  void readPackagedConfig();
  zge::LabelTTF* m_label = nullptr;
  int m_percent = 0;
  bool m_promptShown = false;
  bool m_polling = false;
  bool m_connected = false;
};
