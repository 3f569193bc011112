// One rendering frame of a liquify mesh of 2048 x 2048 points (4 megapixels)
// over its whole area (re-bucketing, splatting, normalising and laying it
// over the render buffer) beside copying its source buffer into the render
// buffer, in the same run; the "ratio" counter is frame time over copy time.
// The mesh is pushed once first, so points sit between pixels.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_side.h"
#include "deform/liquify.h"

namespace {

const int kSide = benchSide() / 2;

std::unique_ptr<_liquify> meshOf(int side) {
  auto l = std::make_unique<_liquify>();
  l->active = true;
  l->framing = false;
  l->srcW = l->srcH = side;
  l->arectInt[2] = l->arectInt[3] = side;
  l->srcPixels.resize(size_t(side) * side * 4);
  for (size_t i = 0; i < l->srcPixels.size(); i += 4) {
    const size_t p = i / 4;
    l->srcPixels[i] = uint8_t(p * 7), l->srcPixels[i + 1] = uint8_t(p >> 5);
    l->srcPixels[i + 2] = uint8_t(p >> 11), l->srcPixels[i + 3] = 255;
  }
  l->allocBuckets();
  l->remakeGrid(_rectd{0, 0, side, side});
  // One push dab across the middle, closed as a stroke.
  l->oldX = float(side) / 2 - 20, l->oldY = float(side) / 2, l->oldSet = true;
  l->getMessage(float(side) / 2, float(side) / 2, nullptr, 3, float(side) / 4, 255, 1);
  l->undo.addlBufAfter(*l);
  return l;
}

void BM_LiquifyFrameOverSourceCopy(benchmark::State& state) {
  auto l = meshOf(kSide);
  const size_t bytes = size_t(kSide) * kSide * 4;
  std::vector<uint8_t> render(bytes, 255);
  using clock = std::chrono::steady_clock;
  double copy = 0, frame = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    std::memcpy(render.data(), l->srcPixels.data(), bytes);
    benchmark::ClobberMemory();
    auto t1 = clock::now();
    l->renderInto(render.data(), kSide, kSide, 0, 0, kSide, kSide, false);
    benchmark::ClobberMemory();
    auto t2 = clock::now();
    copy += std::chrono::duration<double>(t1 - t0).count();
    frame += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = copy > 0 ? frame / copy : 0;
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * int64_t(kSide));
}

}  // namespace

BENCHMARK(BM_LiquifyFrameOverSourceCopy)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
