// Whole-buffer writes, content scans and the opaque-tile list of a layer.
#include <benchmark/benchmark.h>

#include <vector>

#include "document/layer.h"

namespace {

// Each benchmark fills one square layer from the same opaque picture and times a single layer call
// on it. The two scans load the picture before their timed loop, so loading stays out of their
// figures.
constexpr int kSide = 2048;

std::vector<uint8_t> opaqueImage() {
  std::vector<uint8_t> buf(size_t(kSide) * kSide * 4);
  for (size_t i = 0; i < buf.size(); i += 4) {
    // i counts bytes, so red steps every 4 pixels and green every 1024: the second row starts at i
    // = 8192 with red 0 and green 2.
    buf[i] = uint8_t(i >> 4);
    buf[i + 1] = uint8_t(i >> 12);
    buf[i + 2] = 90;
    buf[i + 3] = 255;
  }
  return buf;
}

void BM_LoadFon(benchmark::State& state) {
  const auto buf = opaqueImage();
  _layer l;
  l.init(kSide, kSide, 999);  // no thumbnail texture outside a document
  for (auto _ : state) {
    l.loadFon(kSide, kSide, buf.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buf.size()));
}
BENCHMARK(BM_LoadFon)->Unit(benchmark::kMillisecond);

void BM_ContentRect(benchmark::State& state) {
  const auto buf = opaqueImage();
  _layer l;
  l.init(kSide, kSide, 999);
  l.loadFonNotInvert(kSide, kSide, buf.data());
  for (auto _ : state) {
    // Cleared on each pass, so that no rectangle marked valid by the pass before can stand in for
    // the scan.
    l.layerpixelsRectValid = 0;
    benchmark::DoNotOptimize(l.getLayerpixelsRect());
  }
}
BENCHMARK(BM_ContentRect)->Unit(benchmark::kMicrosecond);

void BM_CalculateOpt(benchmark::State& state) {
  const auto buf = opaqueImage();
  _layer l;
  l.init(kSide, kSide, 999);
  l.loadFonNotInvert(kSide, kSide, buf.data());
  for (auto _ : state) {
    l.calculateOpt();
    benchmark::DoNotOptimize(l.optCount);
  }
}
BENCHMARK(BM_CalculateOpt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
