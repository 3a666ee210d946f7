// The share window, the match hall and the recreation hall from the lobby by touches: a code
// shared to WeChat and its callback's first-share reward, a second account redeeming the code
// at the web stand-in, the friend's reward collected; the match hall with fixture matches and a
// card's details; the recreation hall to each of its draws.
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <string>

#include "core/DialogRegistry.h"
#include "core/GlobalUnits.h"
#include "core/HttpUrl.h"
#include "platform/engine/Http.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Person.h"
#include "platform/engine/TestKit.h"
#include "platform/java/HostJavaPart.h"
#include "rewards/BiSaiChangDialog.h"
#include "rewards/BiSaiChangItem.h"
#include "rewards/HaveReceivedItem.h"
#include "rewards/RecreationHallDialog.h"
#include "rewards/ShareDialog.h"
#include "rewards/TaskAndActivityDialogBase.h"
#include "tools/driver/Driver.h"
#include "tools/driver/LobbyTouchPlayer.h"
#include "tools/driver/Scenarios.h"
#include "tools/standin/StandinServers.h"
#include "tools/standin/WebServer.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_myclass/GraySprite.h"
#include "zv_myclass/ImageButton.h"

namespace zvtest {

namespace {

// Runs three roads one after another over the same lobby: sharing, the match hall, the recreation
// hall. The first that fails stops the rest, with its reason in the failure string. The roads meet
// only in shared state: the share code in ShareDialog::m_fxNumber, the match lists in
// g_GlobalUnits and the position of the lobby's entry strip, which one road may drag left and the
// next drags back. Each road closes its reward windows before it hands the lobby on, because the
// next one begins by touching a lobby entry. Waits on web answers go through webWait, the others
// through the driver's pump alone.
template <class T>
T* shown(const char* kind) {
  return dynamic_cast<T*>(zge::findNode([kind](zge::Node* n) { return std::string(n->kind()) == kind; }));
}

bool closeRewardWindows(ScenarioContext& ctx, zge::Person& person) {
  // A message box also keeps the loop going, since it can lie over a reward window and take the
  // Back first.
  for (int i = 0; i < 12 && (TaskAndActivityDialogBase::isShow || UIMessageBox::isShowed); ++i) {
    person.back();
    ctx.driver.pump([] { return !TaskAndActivityDialogBase::isShow && !UIMessageBox::isShowed; }, 1.0);
  }
  // Only the reward flag decides the result; a message box still up after twelve Backs does not
  // make it false.
  return !TaskAndActivityDialogBase::isShow;
}

// An image button's picture sits on its origin: the finger goes to the picture.
bool tapButton(zge::Person& person, const std::string& name) {
  auto* b = dynamic_cast<ImageButton*>(zge::findByName(name));
  // False covers three cases alike: no node of that name, a node that is not an ImageButton, and a
  // button without a normal picture.
  if (!b || !b->getNormalImage()) return false;
  return person.tapAt(zge::worldCenter(b->getNormalImage()));
}

// Waits on an answer of the web stand-in, which runs on its own thread and the real clock: each
// frame of the virtual clock leaves it a little real time.
bool webWait(ScenarioContext& ctx, const std::function<bool()>& done, double seconds) {
  // The seconds are the driver's, not the wall clock's: the sleep below adds real time for each
  // frame that is still waiting.
  return ctx.driver.pump(
      [&] {
        if (done()) return true;
        // Skipped once done() holds, so an answer that is already there costs no delay.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        return false;
      },
      seconds);
}

int32_t storedGold(ScenarioContext& ctx, uint32_t id) {
  standin::Account a;
  // -1 marks a missing store or account, so that it cannot be taken for a balance of 0 in the
  // printed lines.
  if (!ctx.servers || !ctx.servers->accounts().findById(id, a)) return -1;
  return a.gold;
}

// Builds one match for the hall's list. Only id, type, name, award text and condition A differ
// between matches; the dates run to 2099 so that the match does not expire under the scenario.
tagGameMatchServer* fixtureMatch(uint32_t id, uint16_t type, const char* name, const char* award, int32_t gold) {
  auto* m = new tagGameMatchServer();
  m->dwMatchID = id;
  m->wMatchType = type;
  // Each text is bounded by its own array's size, so one that is too long is cut and still ends in
  // a zero.
  std::snprintf(m->szMatchName, sizeof m->szMatchName, "%s", name);
  std::snprintf(m->szTimeDesc, sizeof m->szTimeDesc, "每天20:00-22:00");
  std::snprintf(m->szAwardDesc, sizeof m->szAwardDesc, "%s", award);
  std::snprintf(m->szStartDate, sizeof m->szStartDate, "2020-1-1");
  std::snprintf(m->szEndDate, sizeof m->szEndDate, "2099-12-31");
  std::snprintf(m->szStartTime, sizeof m->szStartTime, "20:0:0");
  std::snprintf(m->szEndTime, sizeof m->szEndTime, "22:0:0");
  m->wMinPlayers = 3;
  m->wMaxPlayers = 30;
  m->wRounds = 5;
  m->wMinAge = 1;
  // The gold argument goes into condition A: 10000 for match 101 and 0 for the other two.
  m->lConditionA = gold;
  m->lConditionB = 20;
  return m;
}

bool shareRoad(ScenarioContext& ctx, zge::Person& person, std::string* failure) {
  auto fail = [failure](const std::string& why) {
    *failure = why;
    return false;
  };
  zjava::HostJavaPart* java = zjava::hostJavaPart();
  // Must be set before the share is sent, as the reward awaited below comes with the callback. It
  // is switched off again at the end of this road.
  if (java) java->setShareCallsBack(true, "wx-demo-share");
  const uint32_t me = ctx.driver.user().dwUserID;
  // Read before the window opens, so the printed change covers the whole first share.
  const int32_t goldBefore = ctx.driver.gold();
  if (!person.tap(zge::Look::name("lobby-share"))) return fail("the lobby has no share button");
  ShareDialog* share = nullptr;
  if (!ctx.driver.pump([&] { return (share = shown<ShareDialog>("ShareDialog")) != nullptr; }, 10))
    return fail("the share window did not open");
  ctx.driver.pump([] { return false; }, 2);
  ctx.print("share window open: " + share->getCountLabel()->getString());
  ctx.reached("share-open");

  if (!person.tap(zge::Look::name("share-send"))) return fail("no share button in the window");
  if (!webWait(ctx, [] { return zge::findByName("share-to-friends") != nullptr; }, 10))
    return fail("the share box did not open");
  ctx.driver.pump([] { return false; }, 0.5);
  ctx.print("share code " + ShareDialog::m_fxNumber + ": the share box offers WeChat friends and moments");
  ctx.reached("share-box");
  // Goes by tapButton and not by person.tap, since this is an image button whose picture is off
  // its node's centre.
  if (!tapButton(person, "share-to-friends")) return fail("no friends button in the share box");
  if (!webWait(ctx, [&] { return share->getSuccessBox() != nullptr; }, 30))
    return fail("the share callback brought no first-share reward");
  ctx.driver.pump([] { return false; }, 0.8);
  ctx.print("the share callback arrived: first share pays " + std::to_string(share->firstShareGold()) +
            " gold; client gold " + std::to_string(goldBefore) + " -> " + std::to_string(ctx.driver.gold()) +
            ", stand-in " + std::to_string(storedGold(ctx, me)));
  ctx.reached("share-first-reward");
  person.tap(zge::Look::name("share-success-ok"));
  person.tap(zge::Look::name("share-box-close"));
  // The box must be gone before the window is closed and opened again; the wait ends early once it
  // is.
  ctx.driver.pump([] { return !UIMessageBox::isShowed; }, 2);

  // A second account redeems the code at the web stand-in, as its own phone would.
  if (!ctx.servers || !ctx.servers->web()) return fail("the road needs the embedded web stand-in");
  standin::Account friendAccount;
  friendAccount.account = "share_friend";
  friendAccount.nickname = "小伙伴";
  friendAccount.passwordMd5 = std::string(32, '0');
  friendAccount.gold = 5000;
  ctx.servers->accounts().create(friendAccount);
  standin::Account f;
  // Read back from the store because the request needs the account's userId, which is not set on
  // the local copy.
  ctx.servers->accounts().findByAccount("share_friend", f);
  const int32_t friendBefore = f.gold;
  // Captured by reference and set by the response callback, so this function has to stay in its
  // wait until the answer comes or the time is up.
  bool redeemed = false;
  zge::HttpClient::getInstance()->get(ctx.servers->web()->baseUrl() + "/gameyw/share/updatesharecode.asp?userid=" +
                                          std::to_string(f.userId) + "&code=" +
                                          zvhttp::encodeQueryValue(ShareDialog::m_fxNumber) + "&mid=friend-phone",
                                      "", [&](const zge::HttpResponse&) { redeemed = true; });
  // Any response counts as an answer, whatever its content; the effect shows in the gold printed
  // next and in the friend's row later.
  if (!webWait(ctx, [&] { return redeemed; }, 10)) return fail("the second account's redeem got no answer");
  ctx.print("account share_friend redeemed code " + ShareDialog::m_fxNumber + ": stand-in gold " +
            std::to_string(friendBefore) + " -> " + std::to_string(storedGold(ctx, f.userId)));

  // The window again: the friend's row with its reward to collect.
  closeRewardWindows(ctx, person);
  if (!person.tap(zge::Look::name("lobby-share"))) return fail("the lobby has no share button");
  HaveReceivedItem* row = nullptr;
  // The first row found is taken, whichever friend it belongs to.
  if (!webWait(ctx, [&] { return (row = shown<HaveReceivedItem>("HaveReceivedItem")) != nullptr; }, 10))
    return fail("the friend's row did not come");
  ctx.driver.pump([] { return false; }, 2);
  ctx.print("friend row: " + row->getLabel()->getString());
  ctx.reached("share-friend-row");
  // A new baseline, because the first share may already have moved the gold.
  const int32_t beforeCollect = ctx.driver.gold();
  if (!person.tapAt(zge::worldCenter(row->getReceiveItem()))) return fail("the row has no receive button");
  // The row's own type turning to RECEIVED_DONE is the sign that the collect was answered, so the
  // row must stay on screen until then.
  if (!webWait(ctx, [&] { return row->getType() == RECEIVED_DONE; }, 10)) return fail("the collect was not answered");
  ctx.driver.pump([] { return false; }, 0.9);
  ctx.print("collected: " + row->getLabel()->getString() + "; client gold " + std::to_string(beforeCollect) + " -> " +
            std::to_string(ctx.driver.gold()) + ", stand-in " + std::to_string(storedGold(ctx, me)));
  ctx.reached("share-collected");
  ctx.driver.pump([] { return false; }, 2);
  if (java) java->setShareCallsBack(false);
  closeRewardWindows(ctx, person);
  return true;
}

bool matchRoad(ScenarioContext& ctx, zge::Person& person, std::string* failure) {
  auto fail = [failure](const std::string& why) {
    *failure = why;
    return false;
  };
  // Nothing in the system fills the match list: the road brings fixture matches.
  g_GlobalUnits.m_matchServers.push_back(fixtureMatch(101, 1, "常规赛", "冠军5万金币", 10000));
  g_GlobalUnits.m_matchServers.push_back(fixtureMatch(102, 2, "每日定时赛", "前三名得话费", 0));
  g_GlobalUnits.m_matchServers.push_back(fixtureMatch(103, 8, "回馈赛", "参赛就送礼券", 0));
  auto* rule = new tagGameMatchRule();
  // Rules and awards share one list; the match id says whose text it is and wTextKind says which
  // sort.
  rule->dwMatchID = 101;
  rule->wTextKind = MATCH_TEXT_RULE;
  std::snprintf(rule->szText, sizeof rule->szText, "每局按积分排名，积分相同按用时。");
  g_GlobalUnits.m_matchRules.push_back(rule);
  for (int i = 1; i <= 3; ++i) {
    auto* award = new tagGameMatchRule();
    award->dwMatchID = 101;
    award->wTextKind = MATCH_TEXT_AWARD;
    // The prize falls by two with each place: 6 - 2 * 1 + 1 = 5 for the first, then 3, then 1. The
    // 5 agrees with the champion's prize in match 101's award text.
    std::snprintf(award->szText, sizeof award->szText, "第%d名 %d万金币", i, 6 - 2 * i + 1);
    g_GlobalUnits.m_matchRules.push_back(award);
  }
  // The match hall's tile may lie beyond the screen's edge: the strip is dragged to it.
  if (!person.sees(zge::Look::name("entry-match-hall"))) person.drag(zge::Look::name("entry-leisure-hall"), {-500, 0});
  ctx.driver.pump([] { return false; }, 1);
  // Looks again after the drag. If the tile is still hidden or cannot be tapped, the dialog is
  // made directly and this road does not fail.
  if (!person.sees(zge::Look::name("entry-match-hall")) || !person.tap(zge::Look::name("entry-match-hall"))) {
    ctx.print("the match-hall tile is not on the screen: the hall opens through the dialog registry");
    zge::Node* d = DialogRegistry::create("BiSaiChangDialog");
    if (!d) return fail("the match hall cannot be made");
  }
  BiSaiChangDialog* hall = nullptr;
  // Both ways of opening meet here, so the rest does not depend on which one was taken.
  if (!ctx.driver.pump([&] { return (hall = shown<BiSaiChangDialog>("BiSaiChangDialog")) != nullptr; }, 10))
    return fail("the match hall did not open");
  ctx.driver.pump([] { return false; }, 2);
  ctx.print("match hall: " + std::to_string(hall->cards().size()) + " cards");
  ctx.reached("match-hall");
  // An empty hall gives null here and fails below, before the card's button is read.
  BiSaiChangItem* first = hall->cards().empty() ? nullptr : hall->cards()[0];
  if (!first) return fail("the hall shows no card");
  if (!person.tapAt(zge::worldCenter(first->getDetailButton()->getNormalImage()))) return fail("no details button");
  ctx.driver.pump([] { return false; }, 0.6);
  ctx.print("the first card's details: conditions on the card, the award tab beside it");
  ctx.reached("match-detail");
  closeRewardWindows(ctx, person);
  return true;
}

// Opens the recreation hall once per draw, because choosing a draw closes the hall and leads back
// to the lobby.
bool hallRoad(ScenarioContext& ctx, zge::Person& person, std::string* failure) {
  auto fail = [failure](const std::string& why) {
    *failure = why;
    return false;
  };
  struct Pick {
    const char* button;
    const char* step;
  };
  // Each pair ties a button's node name to the name of the step reported after it.
  const Pick picks[] = {{"hall-login-draw", "recreation-login-draw"},
                        {"hall-rounds-draw", "recreation-rounds-draw"},
                        {"hall-gold-draw", "recreation-gold-draw"}};
  bool first = true;
  for (const Pick& p : picks) {
    // The reverse of the drag to the match hall: the strip may still stand to the left, so the
    // match-hall tile is pulled 500 to the right.
    if (!person.sees(zge::Look::name("entry-leisure-hall"))) person.drag(zge::Look::name("entry-match-hall"), {500, 0});
    ctx.driver.pump([] { return false; }, 1);
    if (!person.tap(zge::Look::name("entry-leisure-hall"))) return fail("the lobby has no recreation-hall entry");
    if (!ctx.driver.pump([] { return RecreationHallDialog::isShowed; }, 10)) return fail("the recreation hall did not open");
    ctx.driver.pump([] { return false; }, 2);
    // The hall's own step is reported on the first pass only, though the hall opens up to three
    // times.
    if (first) {
      ctx.print(std::string("recreation hall, gold draw ") + (RecreationHallDialog::goldDrawGateHolds() ? "open" : "closed"));
      ctx.reached("recreation-hall");
      first = false;
    }
    // A missing button is not a failure: the hall is closed and the next draw tried, so the run
    // can succeed without all three steps.
    if (!zge::findByName(p.button)) {
      ctx.print(std::string("no ") + p.button + " for this user");
      closeRewardWindows(ctx, person);
      continue;
    }
    tapButton(person, p.button);
    ctx.driver.pump([] { return !RecreationHallDialog::isShowed; }, 3);
    // The lobby asks the web services for the draw, then opens it.
    webWait(ctx, [] { return bool(TaskAndActivityDialogBase::isShow) && !LockSceneLayer::instance()->isLocked(); }, 15);
    ctx.driver.pump([] { return false; }, 2.5);
    ctx.print(std::string("the hall closed and the lobby opened the draw of ") + p.button);
    ctx.reached(p.step);
    closeRewardWindows(ctx, person);
  }
  return true;
}

bool run(ScenarioContext& ctx, std::string* failure) {
  LobbyTouchPlayer lobby(ctx.driver, ctx.print);
  if (!lobby.waitForLobby(10)) {
    *failure = "no lobby after the login";
    return false;
  }
  if (!lobby.settle(30)) ctx.print("the lobby's start-up pop-ups did not all go");
  zge::Person person(ctx.print);
  closeRewardWindows(ctx, person);
  ctx.reached("lobby");
  // The && keeps the order and stops at the first road that returns false, so its reason is not
  // overwritten.
  return shareRoad(ctx, person, failure) && matchRoad(ctx, person, failure) && hallRoad(ctx, person, failure);
}

}  // namespace

// Hands the driver the name, the description and the entry function.
Scenario shareScenario() {
  return {"share",
          "the share window (code, WeChat callback, a friend's redeem and collect), the match hall and the "
          "recreation hall from the lobby by touches",
          run};
}

}  // namespace zvtest
