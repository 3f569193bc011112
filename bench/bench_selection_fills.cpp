// The region finder (the magic wand's and the bucket's search over a
// composite with one region covering most of the canvas), the bucket's
// region with gap closing, and a full-canvas linear gradient into a 16-bit
// stroke buffer, on a 4096 x 4096 canvas; beside them a plain copy of the
// canvas's RGBA bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench_side.h"
#include "brush/gradients.h"
#include "selection/fills.h"
#include "selection/flood_region.h"

namespace {

const int kSide = benchSide();
const size_t kPixels = size_t(kSide) * kSide;

// White with a black frame a quarter in from each side, broken by a gap of
// three pixels: the region inside is most of the canvas's middle.
struct _canvasfix {
  std::vector<uint8_t> rgba = std::vector<uint8_t>(kPixels * 4, 255);
  _canvasfix() {
    const int a = kSide / 8, b = kSide - kSide / 8;
    for (int i = a; i < b; ++i)
      for (int t = 0; t < 2; ++t) {
        auto black = [&](int x, int y) { std::memset(&rgba[(size_t(y) * kSide + x) * 4], 0, 3); };
        black(i, a + t), black(i, b - 1 - t), black(a + t, i);
        if (i < kSide / 2 || i > kSide / 2 + 2) black(b - 1 - t, i);
      }
  }
  _floodsource source() const {
    _floodsource s;
    s.composite = rgba.data();
    s.W = s.H = kSide;
    return s;
  }
};

const _canvasfix& fixture() {
  static const _canvasfix f;
  return f;
}

void BM_Memcpy(benchmark::State& state) {
  const _canvasfix& f = fixture();
  std::vector<uint8_t> dst(f.rgba.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), f.rgba.data(), dst.size());
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
}

void BM_Wand(benchmark::State& state) {
  const _canvasfix& f = fixture();
  const _floodsource s = f.source();
  std::vector<uint8_t> mask(kPixels);
  _floodsettings set;
  for (auto _ : state) {
    std::fill(mask.begin(), mask.end(), 0);
    floodRegion(s, kSide / 2, kSide / 2, floodSeed(s, kSide / 2, kSide / 2, false), set, mask.data());
    benchmark::DoNotOptimize(mask.data());
  }
}

void BM_BucketClosingGaps(benchmark::State& state) {
  const _canvasfix& f = fixture();
  const _floodsource s = f.source();
  std::vector<uint8_t> mask(kPixels);
  _floodsettings set;
  set.closeGaps = 5;
  for (auto _ : state) {
    std::fill(mask.begin(), mask.end(), 0);
    floodRegion(s, kSide / 2, kSide / 2, floodSeed(s, kSide / 2, kSide / 2, false), set, mask.data());
    benchmark::DoNotOptimize(mask.data());
  }
}

void BM_LinearGradient(benchmark::State& state) {
  std::vector<uint16_t> out(kPixels * 4);
  _cgradglob g;
  g.startX = kSide / 4, g.startY = 0, g.endX = kSide * 3 / 4, g.endY = kSide / 3;
  const _gradientmini grad;
  for (auto _ : state) {
    g.fill(out.data(), kSide, {0, 0, kSide, kSide}, -1, 1, grad, false);
    benchmark::DoNotOptimize(out.data());
  }
}

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BucketClosingGaps)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LinearGradient)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
