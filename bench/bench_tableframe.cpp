// One frame of the table's card layer with a full hand on screen (36 cards in two rows, the header,
// every other card sprite of the layer hidden), and one tap on a card of that hand.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/TestKit.h"
#include "table/PlayerPokerManager.h"
#include "table/PokerCard.h"
#include "table/SceneData.h"

namespace {

SceneData g_data;

// A scene of its own with the card layer showing 36 cards, built once per process.
PlayerPokerManager* cardLayer() {
  static PlayerPokerManager* layer = nullptr;
  if (layer) return layer;
  zge::Log::setQuiet(true);
  if (!zge::VirtualTime::installed()) zge::VirtualTime::install();
  zge::Director* d = zge::Director::getInstance();
  d->setAnimationInterval(1.0 / 35);
  zge::Scene* scene = zge::Scene::create();
  d->replaceScene(scene);
  d->stepFrame();
  initSceneData(&g_data);
  prepareSceneDataForView(&g_data);
  // Two packs' worth of cards of every suit, no byte more than twice.
  const uint8_t cards[36] = {0x4F, 0x4E, 0x26, 0x36, 0x16, 0x06, 0x21, 0x31, 0x11, 0x01, 0x2D, 0x2C,
                             0x2B, 0x2A, 0x29, 0x28, 0x27, 0x25, 0x24, 0x3D, 0x3C, 0x3B, 0x3A, 0x39,
                             0x38, 0x1D, 0x1C, 0x1B, 0x1A, 0x19, 0x0D, 0x0C, 0x0B, 0x0A, 0x09, 0x08};
  std::memcpy(g_data.m_ByteHandCard, cards, sizeof cards);
  g_data.m_byteNtFlower = 0x20;
  g_data.m_WBanker = 1;
  layer = PlayerPokerManager::create();
  if (!layer) return nullptr;
  layer->retain();
  layer->setPPMViewData(&g_data);
  scene->addChild(layer);
  layer->showBeiLvAnim();
  layer->reconnectOpera();
  zge::VirtualTime::advance(2);
  return layer;
}

void BM_TableFrameFullHand(benchmark::State& state) {
  PlayerPokerManager* layer = cardLayer();
  if (!layer) {
    state.SkipWithError("no card layer");
    return;
  }
  zge::Director* d = zge::Director::getInstance();
  for (auto _ : state) d->stepFrame();
}
BENCHMARK(BM_TableFrameFullHand);

// A finger on the last card and off again (select, then unselect), with the frame after each.
void BM_TableTapCard(benchmark::State& state) {
  PlayerPokerManager* layer = cardLayer();
  if (!layer) {
    state.SkipWithError("no card layer");
    return;
  }
  zge::Director* d = zge::Director::getInstance();
  PokerCard* last = layer->handCard(PlayerPokerManager::kHandSprites - 1);
  zge::Vec2 at = zge::worldCenter(last);
  for (auto _ : state) {
    zge::tapAt(at);
    d->stepFrame();
  }
}
BENCHMARK(BM_TableTapCard);

}  // namespace
