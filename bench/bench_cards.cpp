// Card rules on full hands: classify, sort and the forced-follow preselection (28 and 36 cards).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "table/CardRules.h"

namespace {

// Times four card-rule operations on hands dealt from one doubled deck. The deck is shuffled with
// a fixed seed, cut to the first n cards and sorted, and each benchmark makes its hand before the
// timed loop, so that setup is not measured. The argument, 28 or 36, is the hand size.
std::vector<uint8_t> deck() {
  std::vector<uint8_t> d;
  for (int pack = 0; pack < 2; ++pack) {
    // A card is suit times 0x10 plus rank: suit 3, rank 8 gives 0x38. Without ranks 2 and 3 the
    // suits give 44 cards, and the two added below make 46 a pack.
    for (int suit = 0; suit < 4; ++suit)
      for (int rank = 1; rank <= 13; ++rank)
        if (rank != 2 && rank != 3) d.push_back(static_cast<uint8_t>(suit * 0x10 + rank));
    d.push_back(0x4E);
    d.push_back(0x4F);
  }
  return d;
}

std::vector<uint8_t> hand(size_t n, unsigned seed) {
  std::vector<uint8_t> d = deck();
  std::mt19937 rng(seed);
  std::shuffle(d.begin(), d.end(), rng);
  // n must stay within the 92 cards, or resize would append zero bytes as cards.
  d.resize(n);
  cardrules::sortByPlayKey(d.data(), d.size(), 0x20);
  return d;
}

void BM_Classify(benchmark::State& state) {
  std::vector<uint8_t> h = hand(static_cast<size_t>(state.range(0)), 1);
  for (auto _ : state) {
    int sum = 0;
    for (uint8_t c : h) sum += cardrules::cardClass(c, 0x20) + cardrules::checkPaiType(c, 0x20);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Classify)->Arg(28)->Arg(36);

void BM_Sort(benchmark::State& state) {
  std::vector<uint8_t> h = hand(static_cast<size_t>(state.range(0)), 2);
  std::vector<uint8_t> work(h.size());
  for (auto _ : state) {
    work = h;
    // The copy and the reversal are timed too; without the reversal each round would sort a hand
    // already in order.
    std::reverse(work.begin(), work.end());
    cardrules::sortByPlayKey(work.data(), work.size(), 0x20);
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_Sort)->Arg(28)->Arg(36);

// Following a spade tractor: the branch that walks the pairs.
void BM_Preselect(benchmark::State& state) {
  std::vector<uint8_t> h = hand(static_cast<size_t>(state.range(0)), 3);
  const uint8_t lead[] = {0x38, 0x38, 0x37, 0x37};
  cardrules::Preselection pre;
  for (auto _ : state) {
    cardrules::preselectFollow(h.data(), h.size(), 4, lead, 0x20, &pre);
    benchmark::DoNotOptimize(pre.pairsHeld);
  }
}
BENCHMARK(BM_Preselect)->Arg(28)->Arg(36);

void BM_ChooseFollow(benchmark::State& state) {
  std::vector<uint8_t> h = hand(static_cast<size_t>(state.range(0)), 4);
  const uint8_t lead[] = {0x2C, 0x2C};
  uint8_t out[cardrules::kMaxPlay];
  for (auto _ : state) {
    size_t n = cardrules::chooseFollow(h.data(), h.size(), 2, lead, 0x20, out);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ChooseFollow)->Arg(28)->Arg(36);

}  // namespace
