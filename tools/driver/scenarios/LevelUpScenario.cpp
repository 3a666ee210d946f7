// An account just below a level threshold plays a hand; the level result says "up", the level-up
// dialog's upgrade asks for the gift pack, the pack is bought through the Java part's payment
// (the stand-in's order and 4/469) and the gold rises by exactly the pack's gold. Then the other
// results and offers once each, each opened as its opener does, with the record the server sent.
#include <chrono>
#include <cstring>
#include <thread>
#include <string>

#include "core/DialogRegistry.h"
#include "core/EntityMgr.h"
#include "core/ScreenRegistry.h"
#include "core/GlobalUnits.h"
#include "platform/engine/Director.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Person.h"
#include "platform/engine/TestKit.h"
#include "platform/java/HostJavaPart.h"
#include "shop/UIGiftDlg.h"
#include "shop/UILevelDownDlg.h"
#include "shop/UILevelPochanDlg.h"
#include "shop/UILevelReliefDlg.h"
#include "shop/UILevelUpDlg.h"
#include "lobby/RoomLayer.h"
#include "table/GameJieSuan.h"
#include "table/SceneControl.h"
#include "table/SceneView.h"
#include "tools/driver/Driver.h"
#include "tools/driver/Scenarios.h"
#include "tools/driver/TableTouchPlayer.h"
#include "tools/standin/StandinServers.h"
#include "zv_net/MsgDispatch.h"
#include "zv_net/NotifyRecords.h"

namespace zvtest {

namespace {

// The answers of the login server the road waits for, copied as they come.
class Answers : public zge::Ref {
 public:
  Answers() {
    auto* nc = zge::NotificationCenter::getInstance();
    nc->addObserver(this, callfuncO_selector(Answers::onLevel), "MSG_UI_ANS_LEVEL");
    nc->addObserver(this, callfuncO_selector(Answers::onOffer), "MSG_UI_ANS_CHARGECONFIG");
    nc->addObserver(this, callfuncO_selector(Answers::onFinish), "MSG_UI_ANS_CHARGEFINISH");
  }
  ~Answers() override { zge::NotificationCenter::getInstance()->removeAllObservers(this); }
  void onLevel(zge::Ref* o) {
    const auto* r = static_cast<tagPCLevelReusltObj*>(o);
    level.result = r->result;
    level.value4 = r->value4;
    level.kind = r->kind;
    std::memcpy(level.text, r->text, sizeof level.text);
    level.value140 = r->value140;
    level.value144 = r->value144;
    level.value148 = r->value148;
    ++levels;
  }
  void onOffer(zge::Ref* o) { offer.reset(static_cast<tagGetCZinfoResultObj*>(o)); }
  void onFinish(zge::Ref*) { ++finished; }
  tagPCLevelReusltObj level;
  int levels = 0;
  zge::RefPtr<tagGetCZinfoResultObj> offer;
  int finished = 0;
};

MsgDispatch* dispatch() { return EntityMgr::instance()->getDispatch(); }

bool askLevel(Driver& d, Answers& a) {
  const int before = a.levels;
  dispatch()->closeCurrentSocket();
  if (!dispatch()->connectLoginServer()) return false;
  dispatch()->sendLevelConfigPacket(2);
  return d.pump([&] { return a.levels > before; }, 10);
}

bool askOffer(Driver& d, Answers& a, unsigned type) {
  a.offer.reset();
  dispatch()->closeCurrentSocket();
  if (!dispatch()->connectLoginServer()) return false;
  dispatch()->sendGetCZConfigPacket(type);
  return d.pump([&] { return a.offer.get() != nullptr; }, 10);
}

zge::Scene* freshScene(Driver& d, const char* name) {
  zge::Scene* s = zge::Scene::create();
  s->setName(name);
  zge::Director::getInstance()->replaceScene(s);
  d.frame();
  return s;
}

bool run(ScenarioContext& ctx, std::string* failure) {
  auto fail = [&](const std::string& why) {
    if (failure) *failure = why;
    ctx.print("level-up: " + why);
    return false;
  };
  if (!ctx.servers) return fail("needs the embedded stand-ins (their orders and accounts)");
  Driver& d = ctx.driver;
  zge::Person person(ctx.print);
  zge::RefPtr<Answers> answers(new Answers());
  answers->release();
  zjava::HostJavaPart* host = zjava::hostJavaPart();
  if (!host) return fail("no in-process Java part to pay through");
  host->setPaymentHandler(ctx.servers->login()->paymentOrders());
  // The stand-ins go with the road: whatever way it ends, the payment no longer reaches them.
  struct PaymentScope {
    zjava::HostJavaPart* host;
    ~PaymentScope() { host->setPaymentHandler(nullptr); }
  } paymentScope{host};
  standin::LoginServer* login = ctx.servers->login();
  const uint32_t uid = d.user().dwUserID;
  auto serverAccount = [&] {
    standin::Account a;
    ctx.servers->accounts().findById(uid, a);
    return a;
  };
  auto setServerGold = [&](int32_t gold) {
    ctx.servers->accounts().modify(uid, [&](standin::Account& a) {
      a.gold = gold;
      return true;
    });
  };

  // Just below the third threshold; the level the server remembers is the one of now.
  const int32_t threshold = login->rules().thresholds[2];
  setServerGold(threshold - 5);
  askLevel(d, *answers.get());
  ctx.print("account " + std::to_string(uid) + " set to " + std::to_string(threshold - 5) + " gold, " +
            std::to_string(threshold) + " is the next level");

  // The game server says after the end record that the level may have changed (100/600 kind 6),
  // so the result screen leads back to the lobby, which asks for the level result.
  for (size_t i = 0; i < ctx.servers->gameServerCount(); ++i) {
    standin::TableOptions o;
    o.extras.endKind = 6;
    ctx.servers->game(i)->setTableOptions(o);
  }
  if (!enterTableFromLobby(d, 15)) return fail("not seated at the table scene");
  TableTouchPlayer player(TableTouchPlayer::Goal::OpenThenPass);
  const double dt = zge::Director::getInstance()->getAnimationInterval();
  const bool ended = d.pump(
      [&] {
        SceneControl* t = runningTable();
        if (!t) return false;
        SceneView* v = t->getSceneView();
        player.look(v, dt);
        return v && (v->stage() == SceneView::Stage::Ending || v->stage() == SceneView::Stage::Leaving);
      },
      180);
  if (!ended) return fail("the hand did not end");
  d.pump([] { return false; }, 2);
  const int32_t afterHand = serverAccount().gold;
  ctx.print("hand played by touch (" + std::to_string(player.plays()) + " plays): the account has " +
            std::to_string(afterHand) + " gold");
  ctx.reached("hand-played");
  if (afterHand < threshold) {
    // A lost hand cannot lift the level: the road says so and puts the account where a win would.
    ctx.print("the hand was lost; the account is put at " + std::to_string(threshold + 500) + " as a won hand would");
    setServerGold(threshold + 500);
  }

  // From the result screen to the lobby, whose pop-up chain asks for the level result after a
  // game and opens the level dialog; without the lobby the road does what its chain would.
  bool viaLobby = false;
  zge::Scene* lobby = nullptr;
  if (ScreenRegistry::has(ScreenRegistry::LobbyScene) &&
      d.pump([] { return zge::findNode([](zge::Node* n) { return dynamic_cast<GameJieSuan*>(n) != nullptr; }); }, 10)) {
    d.pump([] { return false; }, 12);  // the result screen takes a tap once its countdown shows
    const zge::Size win = zge::Director::getInstance()->getWinSize();
    person.tapAt(zge::Vec2(win.width / 2, win.height / 2));
    viaLobby = d.pump([] { return zge::findNode([](zge::Node* n) { return dynamic_cast<RoomLayer*>(n) != nullptr; }) &&
                                  UILevelUpDlg::isShowed; },
                      15);
    if (viaLobby) {
      lobby = zge::Director::getInstance()->getRunningScene();
      ctx.print("the result screen leads to the lobby; its pop-up chain asked for the level result");
      // The day's login draw comes over it once the web answers (on the real clock): the person
      // waits for the lobby's draw requests and closes the draw first.
      RoomLayer* room = dynamic_cast<RoomLayer*>(
          zge::findNode([](zge::Node* n) { return dynamic_cast<RoomLayer*>(n) != nullptr; }));
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (room && room->drawRequestsWaiting() > 0 && std::chrono::steady_clock::now() < until) {
        d.pump([] { return false; }, 0.1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      d.pump([] { return false; }, 1);
      for (int i = 0; i < 3 && DialogRegistry::isShowed("LuckDrawDialog"); ++i) {
        person.tap(zge::Look::frame("taa_btn_close.png"));
        d.pump([] { return false; }, 1.5);
      }
    } else {
      ctx.print("the lobby opened no level result; the road asks as its chain does");
    }
  }
  if (!viaLobby) {
    lobby = freshScene(d, "offers-lobby");
    g_GlobalUnits.m_nOfferOrigin = 3;
    if (!askLevel(d, *answers.get())) return fail("no level result");
  }
  if (answers->level.result != 1 || answers->level.kind != 2)
    return fail("the level result is not \"up\" (kind " + std::to_string(answers->level.kind) + ")");
  ctx.print("4/468: kind 2 (level up), \"" + std::string(answers->level.text) + "\"");
  DialogArgs args;
  if (!viaLobby) {
    args.record = &answers->level;
    zge::Node* up = DialogRegistry::create("UILevelUpDlg", args);
    if (!up) return fail("no level-up dialog");
    lobby->addChild(up, 103);
  }
  d.pump([] { return false; }, 2.5);
  ctx.reached("level-up");
  answers->offer.reset();
  // By its picture: the lobby has buttons of the same names. A window the web's late answers put
  // over the dialog takes the tap; the person closes it and taps again.
  auto closeCovers = [&] {
    for (int i = 0; i < 3 && DialogRegistry::isShowed("TaskAndActivityDialogBase"); ++i) {
      ctx.print("a reward window the web's late answer opened covers the dialog: closed first");
      person.tap(zge::Look::frame("taa_btn_close.png"));
      d.pump([] { return false; }, 1.5);
    }
  };
  bool offered = false;
  for (int attempt = 0; attempt < 4 && !offered; ++attempt) {
    closeCovers();
    if (!person.tap(zge::Look::frame("UILevelDlg_btn_upgrade.png"))) return fail("no upgrade button");
    offered = d.pump([&] { return answers->offer.get() != nullptr; }, 3);
    if (!offered) ctx.print("the upgrade tap brought no offer yet");
  }
  if (!offered) return fail("no gift-pack offer");
  zge::RefPtr<tagGetCZinfoResultObj> pack(answers->offer.get());
  ctx.print("4/458 (type 30 + kind): \"" + std::string(pack->productName) + "\" " + std::to_string(pack->price) +
            " yuan, gold " + std::to_string(pack->gold) + " + " + std::to_string(pack->bonusGold) + ", coupons " +
            std::to_string(pack->coupons));
  const int32_t packGold = pack->gold + pack->bonusGold;
  if (viaLobby) {
    if (!d.pump([] { return static_cast<bool>(UIGiftDlg::isShowed); }, 5)) return fail("the lobby opened no gift pack");
  } else {
    args = DialogArgs();
    args.kind = UIGiftDlg::kModeGift;
    args.record = pack.get();
    zge::Node* gift = DialogRegistry::create("UIGiftDlg", args);
    if (!gift) return fail("no gift-pack dialog");
    lobby->addChild(gift, 103);
  }
  d.pump([] { return false; }, 2);
  ctx.reached("gift-pack");
  // The server's figure: the client learns a changed account only with the next answer.
  const int32_t goldBefore = serverAccount().gold;
  const size_t ordersBefore = login->orderCount();
  bool paid = false;
  for (int attempt = 0; attempt < 3 && !paid && login->orderCount() == ordersBefore; ++attempt) {
    closeCovers();
    zge::Node* buy = zge::findByFrame("UIGiftDlg_btn_buy.png");
    if (!buy) return fail("no buy button");
    const zge::Vec2 buyAt = zge::worldCenter(buy);
    if (!person.tap(zge::Look::frame("UIGiftDlg_btn_buy.png"))) return fail("no buy button");
    person.tapAt(buyAt);  // a second, hasty tap where the button was
    paid = d.pump([&] { return answers->finished > 0; }, 5);
  }
  if (!paid && !d.pump([&] { return answers->finished > 0; }, 5)) return fail("no 4/469 after the payment");
  d.pump([] { return false; }, 0.5);
  const standin::Account a = serverAccount();
  ctx.print("paid: " + std::to_string(login->orderCount() - ordersBefore) + " order at the stand-in; the account's gold " +
            std::to_string(goldBefore) + " -> " + std::to_string(d.gold()) + " (+" + std::to_string(d.gold() - goldBefore) +
            ", the pack's gold " + std::to_string(packGold) + "); the server's account: " + std::to_string(a.gold) +
            " gold, " + std::to_string(a.coupons) + " coupons");
  if (d.gold() - goldBefore != packGold || a.gold != d.gold() || login->orderCount() - ordersBefore != 1)
    return fail("the gold did not rise by exactly the pack's gold");
  ctx.reached("paid");

  // The other results, each with the server's record.
  lobby = freshScene(d, "offers-lobby");
  setServerGold(threshold - 2000);
  if (!askLevel(d, *answers.get()) || answers->level.kind != 1) return fail("no level-down result");
  args = DialogArgs();
  args.record = &answers->level;
  if (zge::Node* down = DialogRegistry::create("UILevelDownDlg", args)) lobby->addChild(down, 103);
  d.pump([] { return false; }, 2.5);
  ctx.print("4/468: kind 1 (level down), \"" + std::string(answers->level.text) + "\"");
  ctx.reached("level-down");
  person.back();
  d.pump([] { return false; }, 1);

  lobby = freshScene(d, "offers-lobby");
  setServerGold(300);
  if (!askLevel(d, *answers.get()) || answers->level.kind != 0) return fail("no bankruptcy result");
  args = DialogArgs();
  args.record = &answers->level;
  if (zge::Node* broke = DialogRegistry::create("UILevelPochanDlg", args)) lobby->addChild(broke, 103);
  d.pump([] { return false; }, 2.5);
  ctx.print("4/468: kind 0 (bankrupt), \"" + std::string(answers->level.text) + "\"");
  ctx.reached("bankruptcy");

  lobby = freshScene(d, "offers-lobby");
  if (!askOffer(d, *answers.get(), 4)) return fail("no relief offer");
  args = DialogArgs();
  args.record = answers->offer.get();
  if (zge::Node* relief = DialogRegistry::create("UILevelReliefDlg", args)) lobby->addChild(relief, 105);
  d.pump([] { return false; }, 2.5);
  ctx.print("4/458 type 4: the relief dialog with \"" + std::string(answers->offer->productName) + "\"");
  ctx.reached("relief");

  freshScene(d, "after-offers");
  return true;
}

}  // namespace

Scenario levelUpScenario() {
  return {"level-up", "a hand to the next level, the level-up dialog, the gift pack bought, the other results", run};
}

}  // namespace zvtest
