// The in-process Java part's payment: the order asked for, then the natives a finished payment
// calls, on the engine thread after the buying handler.
#include "offers/OffersFixture.h"
#include "platform/java/JavaPart.h"

#include <algorithm>
#include <string>
#include <vector>

namespace offers {
namespace {

TEST_F(OffersTest, APaymentCallsBackWithItsOrderThenCompletes) {
  struct Case {
    std::string order;
    int finished;
  } cases[] = {{"700001", 1}, {"", 0}};
  for (const Case& c : cases) {
    zge::NotificationCenter::getInstance()->clearPosted();
    std::vector<std::string> asked;
    host()->setPaymentHandler([&](int user, float amount, const std::string& product) {
      asked.push_back(std::to_string(user) + "/" + std::to_string(static_cast<int>(amount * 100)) + "/" + product);
      return c.order;
    });
    zjava::recharge(1, 370, 1001, 6.0f, "E");
    // Nothing runs inside the buying handler's call.
    EXPECT_EQ(0, posted("MSG_UI_ANS_REQUESTSCORE"));
    stepFrames(2);
    host()->setPaymentHandler(nullptr);
    EXPECT_EQ(std::vector<std::string>{"1001/600/E"}, asked);
    EXPECT_EQ(c.finished, posted("MSG_UI_SMSUPLOAD_FINISH")) << c.order;
    EXPECT_EQ(1, posted("MSG_UI_ANS_REQUESTSCORE")) << c.order;
    const auto& names = zge::NotificationCenter::getInstance()->postedNames();
    if (c.finished) {
      auto finish = std::find(names.begin(), names.end(), "MSG_UI_SMSUPLOAD_FINISH");
      auto done = std::find(names.begin(), names.end(), "MSG_UI_ANS_REQUESTSCORE");
      EXPECT_LT(finish - names.begin(), done - names.begin());
    }
  }
}

}  // namespace
}  // namespace offers
