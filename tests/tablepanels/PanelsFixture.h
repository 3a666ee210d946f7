// A running table scene with the bidding panel under a small hub: server records go into a real
// SceneLogic, its view messages reach the panel as the view hub routes them, and the panel's
// requests come back through SceneLogic to a recording game connection.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Audio.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Person.h"
#include "platform/engine/TestKit.h"
#include "support/Fixture.h"
#include "table/CallBet.h"
#include "table/SceneLogic.h"
#include "table/TableProto.h"
#include "zv_net/UserItem.h"

namespace panels {

struct Request {
  uint16_t sub;
  std::vector<uint8_t> body;
};

class RecordingLink : public ITableTransport {
 public:
  bool gameConnectionUp() override { return true; }
  bool sendGame(uint16_t sub, const void* body, uint16_t size) override {
    const uint8_t* p = static_cast<const uint8_t*>(body);
    sent.push_back({sub, std::vector<uint8_t>(p, p + size)});
    return true;
  }
  std::vector<Request> sent;
};

// The view hub's part for the panel: the routing of messages 4, 5, 6 and 17, the lamps, and the
// view-to-logic channel. It is the panel's parent, so the panel finds it on its own.
class Hub : public zge::Layer, public CallBetHub, public ISceneLogicListener {
 public:
  static Hub* create() { return zge::createAndInit<Hub>(); }
  int sendViewMessage(int message) override {
    viewMessages.push_back(message);
    if (logic) logic->onViewUpdata(message);
    return 1;
  }
  void setTimes(int level) override { lamps.push_back(level); }
  void onLogicUpdata(int message) override {
    if (!bet || !data) return;
    switch (message) {
      case LV_BID_TURN: bet->updateBet(); break;
      case LV_BANKER: bet->delayChooseFaceCard(); break;
      case LV_TRUMP: bet->dingZhu(); break;
      case LV_RESTORED:
        if (data->m_iGameStatus == GS_BID) {
          bet->setRestoring(true);
          bet->updateBet();
        } else if (data->m_iGameStatus == GS_BANKER || data->m_iGameStatus == GS_TRUMP) {
          bet->setRestoring(true);
          bet->hideUIOperator(data->m_iGameStatus);
        }
        break;
      default: break;
    }
  }
  SceneLogic* logic = nullptr;
  CallBet* bet = nullptr;
  SceneData* data = nullptr;
  std::vector<int> viewMessages;
  std::vector<int> lamps;
};

// 28 different cards of the deck, from diamonds up.
inline std::vector<uint8_t> someCards(size_t n, size_t skip = 0) {
  std::vector<uint8_t> all;
  for (uint8_t suit : {0x00, 0x10, 0x20, 0x30})
    for (uint8_t code : {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) all.push_back(static_cast<uint8_t>(suit | code));
  return std::vector<uint8_t>(all.begin() + skip, all.begin() + skip + n);
}

class PanelTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    zge::Director* d = zge::Director::getInstance();
    d->setAnimationInterval(1.0 / 35);
    scene = zge::Scene::create();
    d->runWithScene(scene);
    stepFrames(1);
    initSceneData(&data);
    prepareSceneDataForView(&data);
    data.m_iSelfGender = 1;
    data.m_iLeftGender = 0;
    data.m_iRightGender = 1;
    tagUserData u{};
    u.dwUserID = 10001;
    u.wChairID = 0;
    me = std::make_unique<CUserItem>(u);
    logic = SceneLogic::createWith(me.get());
    ASSERT_NE(logic, nullptr);
    logic->retain();
    logic->setSceneLogicData(&data);
    logic->setTransport(&link);
    hub = Hub::create();
    ASSERT_NE(hub, nullptr);
    logic->setListener(hub);
    hub->logic = logic;
    hub->data = &data;
    scene->addChild(hub);
    bet = CallBet::create();
    ASSERT_NE(bet, nullptr);
    bet->setCBViewData(&data);
    hub->bet = bet;
    hub->addChild(bet, 3);
    stepFrames(1);
    zge::headlessAudio()->clearCalls();
  }
  void TearDown() override {
    if (logic) logic->release();
    ZvTest::TearDown();
  }

  // A new panel and a new hand's table state, for one case of a table.
  void freshPanel() {
    if (bet) bet->removeFromParent();
    initSceneData(&data);
    prepareSceneDataForView(&data);
    data.m_iSelfGender = 1;
    data.m_iRightGender = 1;
    bet = CallBet::create();
    ASSERT_NE(bet, nullptr);
    bet->setCBViewData(&data);
    hub->bet = bet;
    hub->addChild(bet, 3);
    link.sent.clear();
  }

  // The server's records, as the game connection hands them in (own chair 0: chair = view).
  void bidTurn(uint16_t bidder, uint16_t next, uint8_t called, uint8_t level = 1) {
    CMD_TableBidTurn m{bidder, next, called, level};
    ASSERT_EQ(logic->onGameLogicMessage(SUB_BID, &m, sizeof m), 1);
  }
  void bankerKnown(uint16_t banker, uint8_t score = 80, bool mayConcede = true) {
    CMD_TableBankerInfo m{};
    m.wBanker = banker;
    m.cbBankerScore = score;
    std::vector<uint8_t> bottom = someCards(8, 30);
    std::memcpy(m.cbBackCard, bottom.data(), 8);
    m.cbPublicLevel = 1;
    m.dwMayConcede = mayConcede ? 1 : 0;
    ASSERT_EQ(logic->onGameLogicMessage(SUB_BANKER, &m, sizeof m), 1);
  }
  void trumpNamed(uint8_t suit) {
    CMD_TableTrumpSuit m{suit};
    ASSERT_EQ(logic->onGameLogicMessage(SUB_TRUMP, &m, sizeof m), 1);
  }
  void restoreBid(uint16_t bidder, uint16_t next, uint8_t called) {
    CMD_TableSceneBid m{};
    m.dwCellScore = 10;
    m.wBidChair = bidder;
    m.wNextChair = next;
    m.cbCallScore = called;
    std::vector<uint8_t> hand = someCards(28);
    std::memcpy(m.cbCards, hand.data(), 28);
    ASSERT_EQ(logic->onSceneMessage(GS_BID, &m, sizeof m), 1);
  }
  void restoreTrump(uint8_t status, uint16_t banker, uint8_t suit = 0x20) {
    CMD_TableSceneTrump m{};
    m.dwCellScore = 10;
    m.wBanker = banker;
    m.cbTrump = suit;
    std::vector<uint8_t> hand = someCards(36);
    std::memcpy(m.cbCards, hand.data(), 36);
    m.cbBankerScore = 75;
    m.cbPublicLevel = 1;
    ASSERT_EQ(logic->onSceneMessage(status, &m, sizeof m), 1);
  }

  // Requests that reached the game connection with this sub command.
  std::vector<Request> sent(uint16_t sub) const {
    std::vector<Request> r;
    for (const Request& q : link.sent)
      if (q.sub == sub) r.push_back(q);
    return r;
  }
  static int effects(const std::string& file) {
    int n = 0;
    for (const auto& c : zge::headlessAudio()->calls())
      if (c == "playEffect:" + file) ++n;
    return n;
  }
  // Effects whose file starts with the prefix.
  static std::vector<std::string> effectsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    const std::string head = "playEffect:" + prefix;
    for (const auto& c : zge::headlessAudio()->calls())
      if (c.compare(0, head.size(), head) == 0) out.push_back(c.substr(std::strlen("playEffect:")));
    return out;
  }

  zge::Node* named(const std::string& name) const { return zge::findByName(name, bet); }
  zge::Vec2 centreOf(const std::string& name) const {
    zge::Node* n = named(name);
    EXPECT_NE(n, nullptr) << name;
    return n ? zge::worldCenter(n) : zge::Vec2();
  }
  // A point of the bar's lower half in the column of that score.
  zge::Vec2 onCell(int score) const { return zge::Vec2(centreOf("callbet.cell." + std::to_string(score)).x, barY()); }
  float barY() const { return bet->getBar()->getPositionY() - 10; }
  static std::string frameOf(const zge::Node* n) { return n ? n->describe() : std::string("<none>"); }

  SceneData data;
  RecordingLink link;
  std::unique_ptr<CUserItem> me;
  SceneLogic* logic = nullptr;
  zge::Scene* scene = nullptr;
  Hub* hub = nullptr;
  CallBet* bet = nullptr;
  zge::Person person;
};

}  // namespace panels
