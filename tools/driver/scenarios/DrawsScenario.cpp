// The card draws from the lobby by touches: the login draw dealt, shuffled and claimed (the
// stand-in account's gold moves by the prize and the client shows the same), then the gold draw
// with its marquee and claim.
#include <chrono>
#include <functional>
#include <string>

#include "core/DialogRegistry.h"
#include "core/GlobalUnits.h"
#include "core/GlobalUserData.h"
#include "platform/engine/Director.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Person.h"
#include "platform/engine/TestKit.h"
#include "rewards/CoinXiaoDianBar.h"
#include "rewards/JinBiChouJiangCard.h"
#include "rewards/JinBiChouJiangDialog.h"
#include "rewards/LuckDrawCard.h"
#include "rewards/LuckDrawDialog.h"
#include "rewards/TaskAndActivityDialogBase.h"
#include "tools/driver/Driver.h"
#include "tools/driver/LobbyTouchPlayer.h"
#include "tools/driver/Scenarios.h"
#include "tools/standin/StandinServers.h"
#include "zv_dialog/LockSceneLayer.h"
#include "zv_dialog/UIMessageBox.h"
#include "zv_myclass/ImageButton.h"

namespace zvtest {

namespace {

// Finds a node by its kind() text and then checks the C++ type, so the caller gets null both when
// no such node is found and when the node found is not a T.
template <class T>
T* shown(const char* kind) {
  return dynamic_cast<T*>(zge::findNode([kind](zge::Node* n) { return std::string(n->kind()) == kind; }));
}

// Waits for something the web stand-in answers: frames are stepped faster than its thread may
// answer on a busy machine, so both the frames' time and a real time must run out first.
bool waitFor(ScenarioContext& ctx, const std::function<bool()>& done, double seconds) {
  // Two clocks run side by side: the real deadline is fixed here, while waited adds up only the
  // time handed to pump. Asking for 5 seconds therefore means about 100 pumps of 0.05, and more if
  // those finish before 5 real seconds have passed.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  double waited = 0;
  while (!done()) {
    // The condition is tested before the time limit on each round, so an answer that arrives
    // during the last pump still counts as success.
    if (waited >= seconds && std::chrono::steady_clock::now() > end) return false;
    ctx.driver.pump([] { return false; }, 0.05);
    waited += 0.05;
  }
  return true;
}

// The stand-in's balance, or -1 with an outside server.
int64_t accountGold(ScenarioContext& ctx) {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  standin::Account a;
  if (!ctx.servers || !u || !ctx.servers->accounts().findById(u->dwUserID, a)) return -1;
  return a.gold;
}

// Gives 0 without user data, which cannot match the -1 accountGold returns in that case, so the
// balance checks fail instead of agreeing by accident.
int32_t clientGold() {
  const tagGlobalUserData* u = g_GlobalUnits.getGolbalUserData();
  return u ? u->lGold : 0;
}

// Presses back up to 12 times, giving each press up to a second to clear the shared isShow flag.
// With nothing open it presses nothing and returns true at once.
bool closeRewardWindows(ScenarioContext& ctx, zge::Person& person) {
  for (int i = 0; i < 12 && TaskAndActivityDialogBase::isShow; ++i) {
    person.back();
    waitFor(ctx, [] { return !TaskAndActivityDialogBase::isShow; }, 1.0);
  }
  return !TaskAndActivityDialogBase::isShow;
}

// Opens the dialog by notification, taps the draw button, then a card, and compares the balances
// from before and after the claim. Any step that fails puts its reason in failure and ends the
// draw.
bool loginDraw(ScenarioContext& ctx, LobbyTouchPlayer& lobby, zge::Person& person, std::string* failure) {
  auto fail = [failure](const std::string& why) {
    *failure = why;
    return false;
  };
  ctx.print("the lobby is asked for the login draw (as the activity list's row asks)");
  LuckDrawDialog* d = nullptr;
  // The lobby asks nothing while a start-up request of its own is still out: ask again.
  for (int i = 0; i < 2 && !d; ++i) {
    lobby.settle(10);
    // Windows left open must go before the request: the search below goes by kind alone and would
    // take an older dialog for the new one.
    closeRewardWindows(ctx, person);
    zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LUCKDRAWDIALOG_MEFL");
    waitFor(ctx, [&] {
      d = shown<LuckDrawDialog>("LuckDrawDialog");
      return d && !d->getFrame()->isClosing();
    }, 20);
    // The wait can time out with d still pointing at a dialog that is closing. Clearing it lets
    // the loop ask again, and after the second try leads to the failure below.
    if (d && d->getFrame()->isClosing()) d = nullptr;
  }
  if (!d) return fail("the login draw did not open");
  // Holds a reference while frames are pumped, because the raw pointer d is used by the waits and
  // checks that follow, even if the scene drops the dialog.
  zge::RefPtr<LuckDrawDialog> keep(d);
  if (!waitFor(ctx, [&] { return d->getDrawButton()->isVisible() && !d->getDrawButton()->isDisabled(); }, 10))
    return fail("the login draw offered no draw (" + std::to_string(d->getCiShu()) + " left)");
  ctx.driver.pump([] { return false; }, 0.5);
  ctx.print("login draw: eight prizes face up, " + std::to_string(d->getCiShu()) + " draws left");
  ctx.reached("login-dealt");
  // A tap during the button's pop may miss: tap again while it still waits.
  for (int i = 0; i < 3 && !d->getAllowClick(); ++i) {
    // The button is tapped only while it is visible and enabled. Once a tap has taken effect and
    // the button is gone, the round just waits up to 5 more seconds and doesn't report a missing
    // button.
    if (d->getDrawButton()->isVisible() && !d->getDrawButton()->isDisabled() && !person.tap(zge::Look::name("ld_draw")))
      return fail("no draw button to tap");
    waitFor(ctx, [&] { return d->getAllowClick(); }, 5);
  }
  if (!d->getAllowClick()) return fail("the cards never took a tap");
  ctx.driver.pump([] { return false; }, 0.5);
  ctx.print("the cards are turned and shuffled; pick one");
  ctx.reached("login-shuffled");
  // Must be read before the card is tapped, since the claim changes the balance and the later
  // check needs the difference.
  const int64_t before = accountGold(ctx);
  // Picks the third card, so at least three must be dealt; otherwise pick stays null and the draw
  // fails below.
  LuckDrawCard* pick = d->getCards().size() > 2 ? d->getCards()[2] : nullptr;
  if (!pick || !person.tap(zge::Look::name(pick->getName() + "_face"))) return fail("no card to tap");
  if (!waitFor(ctx, [&] { return d->getCiShu() >= 0 && d->getWonCard() && d->getWonCard()->isFaceUp(); }, 10))
    return fail("the claim did not come back (message boxes " + std::to_string(UIMessageBox::isShowed.count()) +
                ", a card pressed " + std::to_string(!LuckDrawCard::s_otherCardCanTouch) + ", cards open " +
                std::to_string(d->getAllowClick()) + ")");
  ctx.driver.pump([] { return false; }, 1.2);
  // A copy, so the balance check further down still compares with this prize whatever happens to
  // the cards afterwards.
  const luckDrawCardData won = d->getWonCard()->getData();
  ctx.print(std::string("the tapped card shows the prize: ") + std::to_string(won.value) +
            (won.type == 1 ? " gold" : " coupons") + ", claim id " + std::to_string(d->getClaimedId()));
  ctx.reached("login-won");
  if (!waitFor(ctx, [&] { return d->isRedealPending(); }, 15)) return fail("the reward never landed");
  const int64_t after = accountGold(ctx);
  ctx.print("account gold " + std::to_string(before) + " -> " + std::to_string(after) + ", the client shows " +
            std::to_string(clientGold()) + " (bar " + std::to_string(d->getFrame()->getGoldBar()->getValue()) + ")");
  ctx.reached("login-reward");
  // Without embedded servers accountGold gives -1, so nothing is compared. Otherwise both sides
  // must agree, and a gold prize must be the exact rise: from 10000 with a prize of 500, only
  // 10500 passes. For coupons only the agreement is checked.
  if (ctx.servers && (after != clientGold() || (won.type == 1 && after - before != won.value)))
    return fail("the balances disagree after the login draw's claim");
  person.tap(zge::Look::name("taa_close"));
  if (!waitFor(ctx, [] { return !TaskAndActivityDialogBase::isShow; }, 5)) return fail("the login draw did not close");
  return true;
}

// Opens its dialog the same way as loginDraw, but this draw costs gold, and the highlight picks
// the card instead of the player. It also waits for the next deal before closing.
bool goldDraw(ScenarioContext& ctx, LobbyTouchPlayer& lobby, zge::Person& person, std::string* failure) {
  auto fail = [failure](const std::string& why) {
    *failure = why;
    return false;
  };
  ctx.print("the lobby is asked for the gold draw");
  JinBiChouJiangDialog* d = nullptr;
  for (int i = 0; i < 2 && !d; ++i) {
    lobby.settle(10);
    closeRewardWindows(ctx, person);
    zge::NotificationCenter::getInstance()->postNotification("MSG_UI_LUCKDRAWDIALOG_JBCJ");
    waitFor(ctx, [&] {
      d = shown<JinBiChouJiangDialog>("JinBiChouJiangDialog");
      return d && !d->getFrame()->isClosing();
    }, 20);
    if (d && d->getFrame()->isClosing()) d = nullptr;
  }
  if (!d) return fail("the gold draw did not open");
  zge::RefPtr<JinBiChouJiangDialog> keep(d);
  if (!waitFor(ctx, [&] { return d->getHighlight() && !d->getDrawButton()->isDisabled(); }, 10))
    return fail("the gold draw offered no draw");
  ctx.driver.pump([] { return false; }, 0.5);
  ctx.print("gold draw: one draw for " + std::to_string(d->getGiftScore()) + " gold");
  ctx.reached("gold-open");
  // Read before the tap so that the difference covers both the price paid and the prize won.
  const int64_t before = accountGold(ctx);
  if (!person.tap(zge::Look::name("jbcj_draw"))) return fail("no draw button to tap");
  ctx.driver.pump([] { return false; }, 0.25);
  ctx.print("the highlight runs around the cards");
  ctx.reached("gold-marquee");
  // The claim index must be zero or more as well, because it is used as a subscript into the cards
  // right after this wait.
  if (!waitFor(ctx, [&] { return !d->isMarqueeRunning() && d->getClaimIndex() >= 0; }, 20))
    return fail("the marquee never stopped");
  ctx.driver.pump([] { return false; }, 0.6);
  const JinBiChouJiangCardData won = d->getCards()[d->getClaimIndex()]->getData();
  ctx.print("it stops on card " + std::to_string(d->getClaimIndex()) + ": " + std::to_string(won.value) +
            (won.type == 1 ? " gold" : " coupons"));
  ctx.reached("gold-claimed");
  // Three things must hold together before the balances are read: the window may be dismissed, no
  // coins of the won card are still flying, and the gold bar has reached the client's figure.
  if (!waitFor(ctx, [&] { return d->getFrame()->isDismissAllowed() && d->getCards()[d->getClaimIndex()]->coinsInFlight() == 0 &&
                                    d->getFrame()->getGoldBar()->getValue() == clientGold(); },
                       15))
    return fail("the gold draw's reward never landed");
  const int64_t after = accountGold(ctx);
  ctx.print("account gold " + std::to_string(before) + " -> " + std::to_string(after) + ", the client shows " +
            std::to_string(clientGold()));
  ctx.reached("gold-reward");
  // The price counts here: starting at 20000 with a price of 1000 and a gold prize of 3000, the
  // account must end at 22000, a rise of 2000.
  if (ctx.servers && (after != clientGold() || (won.type == 1 && after - before != won.value - d->getGiftScore())))
    return fail("the balances disagree after the gold draw's claim");
  // The reload locks the screen until the new deal is in.
  if (!waitFor(ctx, [&] { return d->getDrawButton()->isVisible() && !LockSceneLayer::instance()->isLocked(); }, 15))
    return fail("the gold draw did not deal again");
  ctx.driver.pump([] { return false; }, 0.5);
  ctx.print("a new deal is on the table");
  ctx.reached("gold-redealt");
  person.tap(zge::Look::name("taa_close"));
  if (!waitFor(ctx, [] { return !TaskAndActivityDialogBase::isShow; }, 5)) return fail("the gold draw did not close");
  return true;
}

bool run(ScenarioContext& ctx, std::string* failure) {
  LobbyTouchPlayer lobby(ctx.driver, ctx.print);
  if (!lobby.waitForLobby(10)) {
    *failure = "no lobby after the login";
    return false;
  }
  // Not a failure, because each draw settles the lobby again before it sends its request.
  if (!lobby.settle(30)) ctx.print("the lobby's start-up pop-ups did not all go");
  zge::Person person(ctx.print);
  closeRewardWindows(ctx, person);
  ctx.reached("lobby");
  // The gold draw starts only if the login draw succeeded, and whichever one fails has already
  // filled in the reason.
  if (!loginDraw(ctx, lobby, person, failure) || !goldDraw(ctx, lobby, person, failure)) return false;

  // The rounds-draw prompt as the result screen puts it up after enough hands (here over the
  // lobby, through the registry): its "wait" answer closes it.
  int answered = -1;
  DialogArgs args;
  args.text1 = "已经完成3局游戏，可以去抽奖啦！";
  // The callback stores the answer in the local above, whose starting -1 means no answer yet and
  // so differs from the 0 expected for "wait".
  args.callback = [&answered](int go) { answered = go; };
  zge::Node* prompt = DialogRegistry::create("TaskLuckDrawDialog", args);
  zge::Scene* scene = zge::Director::getInstance()->getRunningScene();
  if (!prompt || !scene) {
    *failure = "no rounds-draw prompt";
    return false;
  }
  scene->addChild(prompt, 200);
  ctx.driver.pump([] { return false; }, 1.0);
  ctx.print("the rounds-draw prompt: wait, or go to the draw");
  ctx.reached("rounds-prompt");
  // No frames are pumped between the tap and the check, so the callback has to have run by the
  // time tap returns.
  if (!person.tap(zge::Look::name("tld_wait")) || answered != 0) {
    *failure = "the prompt's wait button did not answer";
    return false;
  }
  prompt->removeFromParentAndCleanup(true);
  return true;
}

}  // namespace

Scenario drawsScenario() {
  return {"draws", "the login draw and its claim, then the gold draw's marquee and claim, from the lobby", run};
}

}  // namespace zvtest
