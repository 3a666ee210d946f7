/*
 * Registers a member function of a BaseLayer subclass on the event bus, fires the event once to
 * see the handler run, and then takes the handler off before the layer is released.
 */
#include <gtest/gtest.h>

#include "core/GBEvent.h"
#include "widgets/WidgetFixture.h"
#include "zv_myclass/BaseLayer.h"

namespace {

// A screen built on the base layer, as the login screen and the lobby are.
class ScreenLayer : public BaseLayer {
 public:
  static ScreenLayer* create() { return zge::createAndInit<ScreenLayer>(); }
  void onLeave() { ++leaves; }
  int leaves = 0;
};

class BaseLayerTest : public widgettest::WidgetTest {};

}  // namespace

TEST_F(BaseLayerTest, SubclassesTakeEventBusHandlers) {
  ScreenLayer* s = ScreenLayer::create();
  ASSERT_NE(s, nullptr);
  s->retain();
  GBEvent::instance()->regist(GBEVENT_CANCEL_TRUSTEE, s, GBEVENT_NOARG_HANDLER(ScreenLayer::onLeave));
  GBEvent::instance()->fire(GBEVENT_CANCEL_TRUSTEE);
  EXPECT_EQ(s->leaves, 1);
  s->dispatch(0.1f);  // does nothing
  EXPECT_EQ(s->getContentSize(), zge::Director::getInstance()->getWinSize());
  GBEvent::instance()->unregist(GBEVENT_CANCEL_TRUSTEE, s, GBEVENT_NOARG_HANDLER(ScreenLayer::onLeave));
  s->release();
  // Fired after the release: with the handler unregistered, this must pass without touching the
  // layer.
  GBEvent::instance()->fire(GBEVENT_CANCEL_TRUSTEE);
}
