// The common base of the login screen and the lobby: a layer that can also hold event-bus
// handlers.
#pragma once
#include "core/BaseObject.h"
#include "platform/engine/Node.h"

class BaseLayer : public zge::Layer, public BaseObject {
 public:
  static BaseLayer* create() { return zge::createAndInit<BaseLayer>(); }
  bool init() override { return zge::Layer::init(); }
  const char* kind() const override { return "BaseLayer"; }
  virtual void dispatch(float dt) { (void)dt; }
};
