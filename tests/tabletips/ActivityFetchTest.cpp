// The tips fetch the table activity text from the web stand-in over HTTP; a reply of the wrong
// shape changes nothing, and the next table asks again.
#include <memory>

#include "TipsFixture.h"
#include "core/GlobalUnits.h"
#include "platform/engine/Http.h"
#include "platform/engine/Storage.h"
#include "tools/standin/WebServer.h"
#include "tools/standin/web/TableRoutes.h"

namespace tabletips {
namespace {

class ActivityFetch : public TipsTest {
 protected:
  void SetUp() override {
    // The server has to be running before its base URL is stored below; if it fails to start, the
    // assertion ends SetUp and the test body is skipped.
    ASSERT_TRUE(web.start());
    TipsTest::SetUp();
    zge::HttpClient::install(std::make_unique<zge::CurlHttpClient>());
    zge::UserDefault::getInstance()->setStringForKey(kOperatorHostKey, web.baseUrl());
  }
  void TearDown() override {
    // The shape is set through a free function, not on this fixture's server, so it is put back
    // for whichever test runs next.
    zvstandin::webroutes::setTableActivityShape(zvstandin::webroutes::TableActivityShape::Normal);
    zge::HttpClient::install(nullptr);
    web.stop();
    TipsTest::TearDown();
  }
  // Returns null with the scene untouched when creation fails, so callers assert on the result
  // first.
  FrameTask* newTable() {
    FrameTask* t = FrameTask::create();
    if (t) scene->addChild(t, 8);
    return t;
  }
  zvstandin::WebServer web;
};

TEST_F(ActivityFetch, TheTwoLinesArriveAndTheNextTableReadsTheCache) {
  FrameTask* t = newTable();
  ASSERT_NE(nullptr, t);
  ASSERT_TRUE(zvtest::pumpFrames([&] { return !t->activityItem()->upperText().empty(); }, 10));
  EXPECT_EQ("每局胜利送礼券", t->activityItem()->upperText());
  EXPECT_EQ("连胜三局再送金币", t->activityItem()->lowerText());
  EXPECT_FALSE(FrameTask::s_needRequestActivityData);
  // Taken after the first reply has arrived, so an equal count at the end means the second table
  // added no request.
  const size_t asked = web.requestCount("/gameyw/gametablehd.asp");
  FrameTask* later = newTable();
  ASSERT_NE(nullptr, later);
  EXPECT_EQ("每局胜利送礼券", later->activityItem()->upperText()) << "from the cache at once";
  EXPECT_EQ(asked, web.requestCount("/gameyw/gametablehd.asp"));
}

TEST_F(ActivityFetch, WrongShapesChangeNothingAndTheNextTableAsksAgain) {
  using zvstandin::webroutes::TableActivityShape;
  for (TableActivityShape shape :
       {TableActivityShape::NoHD2, TableActivityShape::HD1NotObject, TableActivityShape::ContentNotText}) {
    zvstandin::webroutes::setTableActivityShape(shape);
    // Read before the table exists, so a request made during its creation still counts. From the
    // second shape on, the rise also proves that the previous bad reply did not stop the asking.
    const size_t before = web.requestCount("/gameyw/gametablehd.asp");
    FrameTask* t = newTable();
    ASSERT_NE(nullptr, t);
    ASSERT_TRUE(zvtest::pumpFrames([&] { return web.requestCount("/gameyw/gametablehd.asp") > before; }, 10));
    // The condition is never true, so frames run for the full 0.3. A counted request may not have
    // been answered yet, and the empty texts below would then prove nothing.
    zvtest::pumpFrames([] { return false; }, 0.3);
    EXPECT_EQ("", t->activityItem()->upperText()) << static_cast<int>(shape);
    EXPECT_EQ("", t->activityItem()->lowerText()) << static_cast<int>(shape);
    EXPECT_TRUE(FrameTask::s_needRequestActivityData) << static_cast<int>(shape);
  }
}

}  // namespace
}  // namespace tabletips
