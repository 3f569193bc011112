// Speed of the 27 blend modes over a 1024 x 1024 RGBA buffer, in megapixels
// per second, beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "stroke/blend_modes.h"
#include "stroke/stroke_globals.h"

namespace {

constexpr int side = 1024;
constexpr int pixels = side * side;

// The backdrop is blended in place, so every benchmark starts it again from
// the same picture.
struct Buffers {
  std::vector<unsigned char> src, start, dst;
  Buffers() : src(4 * pixels), start(4 * pixels), dst(4 * pixels) {
    // Varied colours, so every branch of the modes is taken somewhere.
    uint32_t x = 12345;
    for (auto& v : src) v = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 16);
    for (auto& v : start) v = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 16);
  }
  void restart() { dst = start; }
};

Buffers& buffers() {
  static Buffers b;
  return b;
}

void countPixels(benchmark::State& state) {
  state.counters["MP/s"] = benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(state.iterations()) * 4 * pixels);
}

void copyBuffer(benchmark::State& state) {
  Buffers& b = buffers();
  for (auto _ : state) {
    std::memcpy(b.dst.data(), b.src.data(), b.dst.size());
    benchmark::ClobberMemory();
  }
  countPixels(state);
}

// The row entry point, one call per buffer row: the mode is chosen per row.
void blendRows(benchmark::State& state, int mode) {
  Buffers& b = buffers();
  b.restart();
  blendmode = mode;
  for (auto _ : state) {
    for (int y = 0; y < side; ++y)
      blendRow(&b.src[4 * side * y], &b.dst[4 * side * y], side, 0.6f, 0.4f);
    benchmark::ClobberMemory();
  }
  countPixels(state);
}

// The one-pixel entry point called for every pixel, as callers that compute
// their weights per pixel use it.
void blendPixels(benchmark::State& state, int mode) {
  Buffers& b = buffers();
  b.restart();
  blendmode = mode;
  for (auto _ : state) {
    for (int i = 0; i < pixels; ++i) blend(&b.src[4 * i], &b.dst[4 * i], 0.6f, 0.4f);
    benchmark::ClobberMemory();
  }
  countPixels(state);
}

const bool registered = [] {
  benchmark::RegisterBenchmark("memcpy", copyBuffer)->Unit(benchmark::kMillisecond);
  for (int m = 0; m < blendModeCount; ++m) {
    std::string name = std::to_string(m);
    if (m < 10) name.insert(name.begin(), '0');
    name += '_';
    name += blendModeNames[m];
    for (char& c : name)
      if (c == ' ') c = '_';
    benchmark::RegisterBenchmark(("blendRow/" + name).c_str(), blendRows, m)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("blend/" + name).c_str(), blendPixels, m)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
