// The notice line and the sound switch.
#include "LobbyFixture.h"
#include "core/ZV_Music.h"
#include "platform/engine/Label.h"

namespace lobbytest {
namespace {

// Posts the notifications and taps a player would cause and reads the result from the lobby's
// label, the sprite frames and the global sound switch. The notice text travels through a global
// buffer that is filled before the notification announces it.
TEST_F(LobbyTest, TheNoticeScrollsLeftAndStartsAgainAtTheRightEdge) {
  showLobby();
  std::snprintf(g_GlobalUnits.m_szGonggao, sizeof g_GlobalUnits.m_szGonggao, "%s", "今晚八点比赛");
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_HTTP_GONGGAO");
  zge::LabelTTF* notice = lobby()->noticeLabel();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->getString(), "今晚八点比赛");
  const float start = notice->getPosition().x;
  EXPECT_FLOAT_EQ(start, 1136 * 0.51f);
  frames(10);
  // Ten frames at 3 units each.
  EXPECT_FLOAT_EQ(notice->getPosition().x, start - 30);
  const float width = notice->getContentSize().width;
  // With the ten frames already run, this passes the full travel of start + width by at most 12
  // frames, or 36 units, so a restarted label lies within 60 of the start.
  frames(static_cast<int>((start + width) / 3) + 2);
  // Back at the right edge, not far left of the clip.
  EXPECT_GT(notice->getPosition().x, start - 60);
}

TEST_F(LobbyTest, AnEmptyNoticeShowsNothing) {
  showLobby();
  g_GlobalUnits.m_szGonggao[0] = '\0';
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ROOM_HTTP_GONGGAO");
  EXPECT_EQ(lobby()->noticeLabel(), nullptr);
}

TEST_F(LobbyTest, TheSoundSwitchTurnsSoundOffAndOn) {
  ZV_Music::setCanPlay(true);
  showLobby();
  ASSERT_TRUE(person.tap(zge::Look::name("lobby-sound")));
  EXPECT_FALSE(ZV_Music::getCanPlay());
  EXPECT_NE(zge::findByFrame("zv_bt_shengyg.png"), nullptr);
  ASSERT_TRUE(person.tap(zge::Look::name("lobby-sound")));
  EXPECT_TRUE(ZV_Music::getCanPlay());
  EXPECT_NE(zge::findByFrame("zv_bt_shengyk.png"), nullptr);
}

}  // namespace
}  // namespace lobbytest
