// The card layer on a running scene, fed by a SceneLogic that decodes the server's main-100 bodies
// (written here by offset, as the server writes them). A stand-in of the view hub routes each
// logic-to-view message to the card layer as the hub does, sends the card layer's requests through
// SceneLogic and records what goes out on the game connection. Tests act as a player: taps through
// the touch dispatcher at the cards and buttons they see.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Nodes.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TestKit.h"
#include "support/Fixture.h"
#include "table/CardRules.h"
#include "table/PlayerPokerManager.h"
#include "table/PokerCard.h"
#include "table/SceneLogic.h"
#include "zv_net/UserItem.h"

namespace cardtest {

using Cards = std::vector<uint8_t>;

// A body written by offset.
struct Body {
  std::vector<uint8_t> b;
  explicit Body(size_t n) : b(n, 0) {}
  // Each write goes through `at`, so an offset past the size given to the constructor throws
  // instead of growing the body. Returning the body lets the builders chain their fields.
  Body& u8(size_t off, uint8_t v) {
    b.at(off) = v;
    return *this;
  }
  // Low byte first: 0x1234 at offset 4 puts 0x34 in byte 4 and 0x12 in byte 5.
  Body& u16(size_t off, uint16_t v) {
    b.at(off) = v & 0xFF;
    b.at(off + 1) = v >> 8;
    return *this;
  }
  Body& u32(size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(off + i) = (v >> (8 * i)) & 0xFF;
    return *this;
  }
  // Writes only as many bytes as the list holds. The slots after it keep the zero of the
  // constructor, so a short hand ends in empty cards.
  Body& bytes(size_t off, const Cards& v) {
    for (size_t i = 0; i < v.size(); ++i) b.at(off + i) = v[i];
    return *this;
  }
  uint16_t size() const { return static_cast<uint16_t>(b.size()); }
  const uint8_t* data() const { return b.data(); }
};

// The server's bodies.
inline Body dealBody(const Cards& cards) { return Body(40).bytes(0, cards); }
// Eight bottom cards fill bytes 3 to 10 and end just before the byte at 11. A longer list would
// run into the fields written after it.
inline Body bankerBody(uint16_t chair, const Cards& bottom, bool mayConcede = false, uint8_t score = 80) {
  return Body(16).u16(0, chair).u8(2, score).bytes(3, bottom).u8(11, 1).u32(12, mayConcede ? 1 : 0);
}
inline Body trumpBody(uint8_t suit) { return Body(1).u8(0, suit); }
struct Play {
  // 0xFFFF is no chair of the table, so a play left at its defaults names nobody in these two
  // fields.
  uint16_t chair = 0, next = 0, firstOut = 0xFFFF, oneOut = 0xFFFF;
  bool turnOver = false;
  Cards cards;
};
// The cards start at 13, right behind their count, which leaves room for 39 of them in the 52
// bytes.
inline Body playBody(const Play& p) {
  return Body(52)
      .u16(0, p.chair)
      .u16(2, p.next)
      .u16(4, p.firstOut)
      .u16(6, p.oneOut)
      .u32(8, p.turnOver ? 1 : 0)
      .u8(12, static_cast<uint8_t>(p.cards.size()))
      .bytes(13, p.cards);
}
// The count is fixed at 8 whatever is passed: a shorter list leaves zero cards under that count,
// and a ninth card throws.
inline Body buriedBody(const Cards& cards) { return Body(9).u8(0, 8).bytes(1, cards); }
// Bytes 2 to 29 hold up to 28 point cards, and the level follows at 30.
inline Body pointsBody(uint8_t gained, const Cards& cards, uint8_t level) {
  return Body(31).u8(0, gained).u8(1, static_cast<uint8_t>(cards.size())).bytes(2, cards).u8(30, level);
}

// The reconnection snapshot of a hand in play (status 14).
struct PlaySnapshot {
  uint16_t banker = 0, current = 0, oneOut = 0;
  uint8_t trump = 0x20;
  Cards bottom = Cards(8, 0);
  Cards pointCards;
  Cards hand;
  Cards turn[3];  // current trick by server chair
  uint32_t points = 0;
  uint8_t plays = 0;
  std::vector<Cards> history[3];  // finished tricks by server chair
  // History is laid out by trick first, then by chair: three counts per trick from 229, and three
  // blocks of 28 cards per trick from 313. For trick 2 of chair 1 the count lands at 229 + 6 + 1 =
  // 236 and the cards at 313 + 168 + 28 = 509. The counts end where the cards begin, so 28 tricks
  // fit.
  Body body() const {
    Body b(2668);
    b.u32(0, 10).u16(8, banker).u16(10, current).u16(12, oneOut).bytes(14, bottom).u8(22, trump);
    b.u8(52, static_cast<uint8_t>(pointCards.size())).bytes(53, pointCards).bytes(82, hand);
    for (int c = 0; c < 3; ++c) {
      b.u8(118 + c, static_cast<uint8_t>(turn[c].size())).bytes(121 + 28 * c, turn[c]);
      for (size_t t = 0; t < history[c].size(); ++t) {
        b.u8(229 + 3 * t + c, static_cast<uint8_t>(history[c][t].size()));
        b.bytes(313 + 84 * t + 28 * c, history[c][t]);
      }
    }
    b.u32(208, points).u8(226, 80).u8(227, 1).u8(228, plays);
    return b;
  }
};

// The deck: two packs without threes and fours, in a fixed order.
inline Cards deck() {
  // Each pack gives 4 suits of 11 ranks and 2 jokers, 46 cards, so the deck has 92 and index 46
  // starts the second pack. The low nibble is one below the face value, which is why threes and
  // fours are nibbles 2 and 3. A hand from the front and a bottom taken from index 46 therefore
  // hold equal bytes.
  Cards d;
  for (int pack = 0; pack < 2; ++pack) {
    for (int suit = 0; suit < 4; ++suit)
      for (int rank = 1; rank <= 13; ++rank)
        if (rank != 2 && rank != 3) d.push_back(static_cast<uint8_t>(suit * 0x10 + rank));
    d.push_back(0x4E);
    d.push_back(0x4F);
  }
  return d;
}

// Dropping the zeros lets a padded 36-slot hand equal a plain list of its cards. Duplicates stay,
// so two equal cards must still match two.
inline Cards sorted(Cards c) {
  c.erase(std::remove(c.begin(), c.end(), 0), c.end());
  std::sort(c.begin(), c.end());
  return c;
}

// The view hub as the card layer meets it.
class HubStandIn : public ISceneLogicListener, public ITableTransport, public IPlayerPokerHost {
 public:
  struct Sent {
    uint16_t sub;
    std::vector<uint8_t> body;
  };
  SceneData* data = nullptr;
  SceneLogic* logic = nullptr;
  PlayerPokerManager* cards = nullptr;
  // Holds every message in order of arrival, including those that `route` ignores.
  std::vector<int> views;
  std::vector<Sent> sent;
  std::vector<std::string> sounds;
  std::vector<std::string> voices;
  int countdownsHidden = 0;
  bool up = true;       // the game connection
  bool refuse = false;  // the connection takes nothing
  // Set by the last trick and cleared nowhere in the hub, so from then on point messages no longer
  // refresh the score display.
  bool finalTrick = false;
  // A latch: repeated trustee messages reach the card layer only once.
  bool autoPlay = false;

  std::vector<Sent> sentOf(uint16_t sub) const {
    std::vector<Sent> r;
    for (const Sent& s : sent)
      if (s.sub == sub) r.push_back(s);
    return r;
  }

  // ---- ISceneLogicListener ----
  void onLogicUpdata(int m) override {
    views.push_back(m);
    route(m);
  }
  void playActionSound(const char* name, int gender) override { voices.push_back(name + std::to_string(gender)); }

  // ---- ITableTransport ----
  bool gameConnectionUp() override { return up; }
  bool sendGame(uint16_t sub, const void* body, uint16_t size) override {
    if (refuse) return false;
    // The bytes are copied, so a recorded message stays valid after the sender's buffer is gone.
    const uint8_t* p = static_cast<const uint8_t*>(body);
    sent.push_back({sub, std::vector<uint8_t>(p, p + size)});
    return true;
  }

  // ---- IPlayerPokerHost ----
  int sendViewMessage(int m) override {
    // The result tells whether the request really went out: it is 1 only if the logic added to
    // `sent` during the call. With `refuse` set nothing is recorded, so the card layer gets 0.
    size_t before = sent.size();
    logic->onViewUpdata(m);
    return sent.size() > before ? 1 : 0;
  }
  void hidenCountDown() override { ++countdownsHidden; }
  void playSound(const char* name) override { sounds.push_back(name); }

 private:
  // Seats on screen are counted from the player: view 0 is the player, 1 and 2 the others. Arrays
  // indexed by server chair need this step before anything is drawn.
  uint16_t view(unsigned chair) const { return viewChairOf(chair, data->m_WSelfChairID); }
  void followButtons() {
    if (data->m_WCurrentUser != 0)
      cards->hidenOutCardBTN();
    else
      cards->showOutCardBTN();
  }
  void route(int m) {
    SceneData* d = data;
    switch (m) {
      case LV_DEAL: cards->showGameStart(); break;
      case LV_BANKER: cards->updateJiaoFen(); break;
      case LV_TRUMP: cards->showDingZhuAnim(); break;
      case LV_BURIED: cards->showDiPai(); break;
      case LV_PLAY_BEGINS:
        if (d->m_WBanker == 0) cards->showFirstOutCardBTN();
        break;
      case LV_PLAYED:
        cards->hidenAllBtn();
        cards->setHistoryData();
        if (d->m_WOutCardUser != 0)
          cards->showPlayerOutCards(d->m_WOutCardUser, d->m_ByteOutCardCount, d->m_OutCardData);
        else
          cards->selfOutCardsFlush(0, d->m_ByteOutCardCount, d->m_OutCardData);
        cards->baozhu(d->m_WOutCardUser, d->m_BIsBaoZhu, d->m_BZhuNum, d->m_BZhuDuiBun);
        // A finished trick is cleared away and the history buttons appear. Only an unfinished one
        // goes on to the buttons for the next player.
        if (d->m_bTurnOver) {
          cards->turnOverOpera();
          cards->showHistoryCardBTNs();
        } else {
          followButtons();
        }
        break;
      case LV_THROW_CUT:
        if (d->m_WOutCardUser != 0) {
          cards->setHistoryData();
          cards->showPlayerOutCards(d->m_WOutCardUser, d->m_ByteOutCardCount, d->m_OutCardData);
          followButtons();
        } else {
          // The flag is cleared before the history call, so that call sees the trick as still open
          // when the player's own throw was cut.
          d->m_bTurnOver = 0;
          cards->setHistoryData();
          cards->selfOutCardsFlush(0, d->m_ByteOutCardCount, d->m_OutCardData);
        }
        cards->baozhu(d->m_WOutCardUser, d->m_BIsBaoZhu, d->m_BZhuNum, d->m_BZhuDuiBun);
        break;
      case LV_POINTS:
        if (!finalTrick) cards->updateDeFen();
        break;
      case LV_LAST_TRICK:
        finalTrick = true;
        // One count serves all three chairs, since in the last trick each plays the same number of
        // cards. A view above 2 is skipped.
        for (unsigned chair = 0; chair < 3; ++chair) {
          uint16_t v = view(chair);
          if (v == 0)
            cards->selfOutCardsFlush(0, d->m_ByteLastTurnCount, d->m_ByteLastTurnCard[chair]);
          else if (v <= 2)
            cards->showPlayerOutCards(v, d->m_ByteLastTurnCount, d->m_ByteLastTurnCard[chair]);
        }
        cards->lastOutCard();
        break;
      case LV_HAND_END:
        cards->hidenOutCardBTN();
        cards->gameEndZhanPai();
        break;
      case LV_TRUSTEE:
        if (!autoPlay) cards->tuoGuanOpera();
        autoPlay = true;
        break;
      case LV_RESTORED: restore(); break;
      case LV_CONNECTION_LOST: cards->onConnectionLost(); break;
      default: break;
    }
  }
  void restore() {
    SceneData* d = data;
    cards->showBeiLvAnim();
    int status = d->m_iGameStatus;
    // The restoring mark has to be set before the hand is shown. Outside play there is no trick to
    // rebuild, so the hand is all that is restored.
    if (status == GS_BANKER || status == GS_TRUMP) cards->setRestoring(true);
    if (status != GS_PLAY) {
      cards->showSelfPokers();
      return;
    }
    cards->setRestoring(true);
    cards->reconnectOpera();
    for (unsigned chair = 0; chair < 3; ++chair) {
      uint8_t n = d->m_ByteTurnCount[chair];
      if (n == 0) continue;
      uint16_t v = view(chair);
      // Each chair's cards are put into the out-card fields as if just played, because the history
      // call takes no arguments and works from the shared data.
      d->m_WOutCardUser = v;
      d->m_ByteOutCardCount = n;
      std::memcpy(d->m_OutCardData, d->m_ByteTurnCard[chair], sizeof d->m_OutCardData);
      // With 6 plays made, two tricks are complete, so the turn-over flag is raised for chair 2,
      // the last one visited, and dropped right after the call. With 7 plays it stays down.
      if (d->m_ByteOutHandCnt > 2 && d->m_ByteOutHandCnt % 3 == 0 && chair == 2) d->m_bTurnOver = 1;
      cards->setHistoryData();
      d->m_bTurnOver = 0;
      // If the player to move is also the one recorded as first out, the cards enter the history
      // but are not laid on the table.
      if (d->m_WCurrentUser != d->m_WFirstOut) cards->showPlayerOutCards(v, n, d->m_ByteTurnCard[chair]);
    }
    followButtons();
  }
};

class CardTableTest : public zvtest::ZvTest {
 protected:
  void SetUp() override {
    ZvTest::SetUp();
    zge::Log::setQuiet(true);
    // A fixed seed makes each run draw the same random numbers.
    zge::Random::seed(7);
    zge::Director* dir = zge::Director::getInstance();
    dir->setAnimationInterval(1.0 / 35);
    m_scene = zge::Scene::create();
    dir->runWithScene(m_scene);
    stepFrames(1);
    // The scene data is static and outlives a test, so leftovers of the previous one must be wiped
    // before the logic and the card layer are attached to it.
    std::memset(&data, 0, sizeof data);
    initSceneData(&data);
    prepareSceneDataForView(&data);
    seat(0);
    cards = PlayerPokerManager::create();
    ASSERT_NE(cards, nullptr);
    cards->setPPMViewData(&data);
    cards->setHost(&hub);
    m_scene->addChild(cards);
    hub.data = &data;
    hub.cards = cards;
    stepFrames(1);
    // Lines logged while setting up are dropped, so a test that searches the log finds only its
    // own.
    zge::Log::clearCaptured();
  }
  void TearDown() override {
    // Pairs with the retain in `seat`. The user item is a member and goes later, with the fixture,
    // so the logic is let go first.
    if (logic) logic->release();
    zge::AutoreleasePool::instance().drain();
    ZvTest::TearDown();
  }

  // The player sits at this server chair; the table users of the other two chairs are known.
  void seat(uint16_t chair) {
    tagUserData u{};
    u.dwUserID = 10001;
    u.wChairID = chair;
    // The old logic was given a bare pointer to the old user item, so it is released before that
    // item is replaced.
    if (logic) logic->release();
    me = std::make_unique<CUserItem>(u);
    logic = SceneLogic::createWith(me.get());
    ASSERT_NE(logic, nullptr);
    logic->retain();
    logic->setSceneLogicData(&data);
    logic->setListener(&hub);
    logic->setTransport(&hub);
    hub.logic = logic;
    data.m_WOrcSelfChairID = chair;
    // Chairs wrap around the table of three: a player at chair 2 has chair 0 on the left and chair
    // 1 on the right.
    data.m_WOrcLeftPlayerChairID = static_cast<uint16_t>((chair + 1) % 3);
    data.m_WOrcRightPlayerChairID = static_cast<uint16_t>((chair + 2) % 3);
  }

  int msg(uint16_t sub, const Body& b) { return logic->onGameLogicMessage(sub, b.data(), b.size()); }
  int msg(uint16_t sub, const std::vector<uint8_t>& b) {
    return logic->onGameLogicMessage(sub, b.data(), static_cast<uint16_t>(b.size()));
  }
  int snapshot(uint8_t status, const Body& b) { return logic->onSceneMessage(status, b.data(), b.size()); }

  // Deals and waits until the deal animation has shown the hand.
  void dealAndShow(const Cards& hand) {
    // A failed assertion leaves only this helper, and the calling test goes on.
    ASSERT_EQ(msg(SUB_DEAL, dealBody(hand)), 1);
    advance(6);
  }

  // The hand as a person sees it: visible card sprites from left to right.
  std::vector<PokerCard*> shownHand() const {
    std::vector<PokerCard*> v;
    for (int i = 0; i < PlayerPokerManager::kHandSprites; ++i) {
      PokerCard* c = cards->handCard(i);
      if (c->isVisible()) v.push_back(c);
    }
    return v;
  }
  Cards shownBytes() const {
    Cards v;
    for (PokerCard* c : shownHand()) v.push_back(static_cast<uint8_t>(c->getPokerByte()));
    return v;
  }
  // All 36 slots, with zeros for the empty ones; use `sorted` to compare it with a shorter list.
  Cards handArray() const { return Cards(data.m_ByteHandCard, data.m_ByteHandCard + 36); }
  Cards raisedBytes() const {
    Cards v;
    // The margin of 1 keeps rounding in the position from counting as a raised card.
    for (PokerCard* c : shownHand())
      if (c->getPositionY() > c->resetYPoint() + 1) v.push_back(static_cast<uint8_t>(c->getPokerByte()));
    return v;
  }
  // The first shown card with that byte (after `skip` others).
  PokerCard* shownCard(uint8_t byte, int skip = 0) const {
    for (PokerCard* c : shownHand())
      if (c->getPokerByte() == byte && skip-- == 0) return c;
    return nullptr;
  }

  // A finger on the strip of the card that is not covered by its neighbours: near its left edge
  // and its top.
  void tapCard(PokerCard* c) {
    ASSERT_NE(c, nullptr);
    zge::Rect box = c->getBoundingBox();
    // The box is in the parent's coordinates while a touch is in world coordinates, so the point
    // is converted before the tap.
    zge::Vec2 at = c->getParent()->convertToWorldSpace(zge::Vec2(box.getMinX() + 10, box.getMaxY() - 10));
    zge::tapAt(at);
    advance(0.15);
  }
  void tapByte(uint8_t byte, int skip = 0) { tapCard(shownCard(byte, skip)); }
  void tapNode(zge::Node* n) {
    ASSERT_NE(n, nullptr);
    zge::tapNode(n);
    advance(0.15);
  }
  bool raised(PokerCard* c) const { return c && c->getPositionY() > c->resetYPoint() + 1; }

  static SceneData data;
  std::unique_ptr<CUserItem> me;
  SceneLogic* logic = nullptr;
  PlayerPokerManager* cards = nullptr;
  HubStandIn hub;

 private:
  zge::Scene* m_scene = nullptr;
};
// Being inline, the definition can sit in a header that several test files include and still be
// one object.
inline SceneData CardTableTest::data;

}  // namespace cardtest
