// Preparing a tip form: the colour bleed of a mostly transparent colour
// form and the reduced copies, the costs paid once per form load.
#include <benchmark/benchmark.h>

#include <vector>

#include "brush/tip_forms.h"

namespace {

// A side x side RGBA square, transparent but for a small opaque blob.
std::vector<uint8_t> blobSquare(int side) {
  std::vector<uint8_t> px(size_t(side) * size_t(side) * 4, 0);
  for (int y = side / 2 - 4; y < side / 2 + 4; ++y)
    for (int x = side / 2 - 4; x < side / 2 + 4; ++x) {
      uint8_t* p = &px[(size_t(y) * size_t(side) + size_t(x)) * 4];
      p[0] = 200;
      p[3] = 255;
    }
  return px;
}

void BM_ColourBleed(benchmark::State& state) {
  const int side = int(state.range(0));
  const std::vector<uint8_t> source = blobSquare(side);
  for (auto _ : state) {
    std::vector<uint8_t> px = source;
    _colorzapoln bleed;
    bleed.zapolnAlpha(px.data(), side, 4);
    benchmark::DoNotOptimize(px.data());
  }
}
BENCHMARK(BM_ColourBleed)->Arg(128)->Arg(362)->Unit(benchmark::kMillisecond);

void BM_ReducedCopy(benchmark::State& state) {
  const int side = int(state.range(0));
  const std::vector<uint8_t> source = blobSquare(side);
  for (auto _ : state) {
    uint8_t* copy = reduceFormSquare(source.data(), side, 4, 128);
    benchmark::DoNotOptimize(copy);
    delete[] copy;
  }
}
BENCHMARK(BM_ReducedCopy)->Arg(362)->Arg(1449)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
