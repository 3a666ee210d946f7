#include <gtest/gtest.h>

#include "table/TableHarness.h"

namespace {

// The view learns whether its request went out: the hand stays touchable after one that did not.
TEST(SceneLogicSendResult, OneOnlyWhenTheRequestWentOut) {
  standin::TableGame game(standin::TableOptions{});
  tabletest::Client client(0, &game);
  client.data.m_iSelfBid = 80;
  EXPECT_EQ(client.logic->onViewUpdata(VL_BID), 1);

  client.data.m_ByteSelfOutCount = 0;
  EXPECT_EQ(client.logic->onViewUpdata(VL_PLAY), 0);  // nothing selected
  client.data.m_ByteSelfOutCount = 1;
  client.data.m_ByteSelfOutCard[0] = 0;
  EXPECT_EQ(client.logic->onViewUpdata(VL_PLAY), 0);  // an empty slot
  std::memset(client.data.m_ByteBuryCard, 0, sizeof client.data.m_ByteBuryCard);
  EXPECT_EQ(client.logic->onViewUpdata(VL_BURY), 0);
  EXPECT_EQ(client.logic->onViewUpdata(12345), 0);  // no such request

  client.connected = false;
  EXPECT_EQ(client.logic->onViewUpdata(VL_BID), 0);
  EXPECT_EQ(client.logic->onViewUpdata(VL_CONCEDE), 0);
}

}  // namespace
