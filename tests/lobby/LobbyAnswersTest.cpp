// The answers of the login server the lobby turns into dialogs: offers by their origin, level
// results by their kind, an answer marked invalid opening nothing.
#include "LobbyFixture.h"
#include "zv_net/NotifyRecords.h"

namespace lobbytest {
namespace {

// Both tests fake the whole list, not just the dialog they expect, so a wrong choice appears in
// opened under its own name.
const char* const kOffers[] = {"PainfulBankruptcyDialog", "CanTongJiangJiDialog", "UIGiftDlg", "UILevelReliefDlg",
                               "UILevelUpDlg", "UILevelDownDlg", "UILevelPochanDlg"};

TEST_F(LobbyTest, OfferAnswersOpenTheDialogOfTheirOrigin) {
  for (const char* n : kOffers) fakeDialog(n);
  showLobby();
  // A null dialog means that nothing may open: origin 5 belongs to no dialog, and origin 1 with
  // valid 0 is refused although the first row shows that origin opening one.
  struct Case {
    int origin, valid;
    const char* dialog;
  } cases[] = {{1, 1, "PainfulBankruptcyDialog"}, {2, 1, "CanTongJiangJiDialog"}, {3, 1, "UIGiftDlg"},
               {4, 1, "UILevelReliefDlg"},        {5, 1, nullptr},                 {1, 0, nullptr}};
  for (const Case& c : cases) {
    opened.clear();
    // The dialog is chosen by this global, not by a field set in the answer, so it has to be in
    // place before the notification is posted.
    g_GlobalUnits.m_nOfferOrigin = c.origin;
    zge::RefPtr<tagGetCZinfoResultObj> r(new tagGetCZinfoResultObj());
    // Gives up the reference held since creation; the RefPtr keeps its own and frees the object at
    // the end of the round.
    r->release();
    r->valid = c.valid;
    zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_CHARGECONFIG", r.get());
    if (!c.dialog) {
      EXPECT_TRUE(opened.empty()) << c.origin;
      continue;
    }
    ASSERT_EQ(opened.size(), 1u) << c.origin;
    EXPECT_EQ(opened[0].name, c.dialog);
    // The gift dialog is the one case here whose kind is checked as well; it must be opened with
    // 100.
    if (c.origin == 3) {
      EXPECT_EQ(opened[0].kind, 100);
    }
  }
  // The relief answer holds back the charge prompts while its dialog is up.
  EXPECT_FALSE(lobby()->chargeShow());
}

TEST_F(LobbyTest, LevelResultsOpenTheirDialogByKind) {
  for (const char* n : kOffers) fakeDialog(n);
  showLobby();
  // Kind picks the dialog only when result is 1: kind 2 opens UILevelUpDlg with result 1 and
  // nothing with result 0. Kind 5 is unknown and opens nothing either.
  struct Case {
    int result, kind;
    const char* dialog;
  } cases[] = {{1, 2, "UILevelUpDlg"}, {1, 1, "UILevelDownDlg"}, {1, 0, "UILevelPochanDlg"}, {1, 5, nullptr},
               {0, 2, nullptr}};
  for (const Case& c : cases) {
    opened.clear();
    zge::RefPtr<tagPCLevelReusltObj> r(new tagPCLevelReusltObj());
    r->release();
    r->result = c.result;
    r->kind = c.kind;
    zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_LEVEL", r.get());
    if (!c.dialog) {
      EXPECT_TRUE(opened.empty()) << c.kind;
      continue;
    }
    ASSERT_EQ(opened.size(), 1u) << c.kind;
    EXPECT_EQ(opened[0].name, c.dialog);
  }
}

TEST_F(LobbyTest, AProfileAnswerShowsItsTextAndTakesTheNickname) {
  showLobby();
  // The new name waits here as the requested change. The answer below carries just a result and a
  // text, so the lobby must take the nickname from this record and copy it into the user data.
  std::snprintf(g_GlobalUnits.m_modifyIndividual.szNickName, sizeof g_GlobalUnits.m_modifyIndividual.szNickName, "%s",
                "新名字");
  g_GlobalUnits.m_modifyIndividual.nGender = 1;
  g_GlobalUnits.m_modifyIndividual.nFaceID = 2;
  zge::RefPtr<tagModifyIndividualResultobject> r(new tagModifyIndividualResultobject());
  r->release();
  r->result = 1;
  std::snprintf(r->text, sizeof r->text, "%s", "修改资料成功");
  zge::NotificationCenter::getInstance()->postNotification("MSG_UI_ANS_SET_INFOR_RESULT", r.get());
  EXPECT_STREQ(g_GlobalUnits.getGolbalUserData()->szNickName, "新名字");
  // The name must also reach the screen, not just the user data.
  EXPECT_NE(zge::findByText("新名字"), nullptr);
  EXPECT_NE(zge::findByText("修改资料成功"), nullptr);
}

}  // namespace
}  // namespace lobbytest
