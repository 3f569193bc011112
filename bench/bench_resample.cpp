// Image resizing: enlarging (bicubic per target pixel) and shrinking (area
// splatting plus the sharpen pass), in megapixels of output per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "foundation/resample.h"

namespace {

// Builds a patterned RGBA picture once per benchmark, then resizes it in the timed loop. Rates
// count target pixels, not source pixels.
std::vector<uint8_t> testImage(int w, int h) {
  std::vector<uint8_t> img(size_t(w) * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t* p = &img[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(x * 3);
      p[1] = uint8_t(y * 5);
      p[2] = uint8_t(x ^ y);
      // Blocks are 16 pixels square: (0, 0) and (32, 16) have index sums 0 and 3 and are
      // transparent, (16, 0) has 1 and is opaque.
      p[3] = uint8_t((x / 16 + y / 16) % 3 == 0 ? 0 : 255);  // some transparent blocks
    }
  return img;
}

void resizeBench(benchmark::State& state, int w, int h, int nw, int nh) {
  std::vector<uint8_t> src = testImage(w, h);
  for (auto _ : state) {
    uint8_t* out = nullptr;
    imageBufResize(w, h, nw, nh, src.data(), &out);
    benchmark::DoNotOptimize(out);
    // The result is the caller's to free; doing it here keeps memory flat, and its cost is timed
    // too.
    delete[] out;
  }
  // Megapixels per pass, which the flag multiplies by the passes and divides by the time: 1024 x
  // 1024 counts as 1.05.
  state.counters["Mpix/s"] =
      benchmark::Counter(double(nw) * nh * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Enlarge512to1024(benchmark::State& s) { resizeBench(s, 512, 512, 1024, 1024); }
void BM_Shrink2048to512(benchmark::State& s) { resizeBench(s, 2048, 2048, 512, 512); }
void BM_Shrink1024to800(benchmark::State& s) { resizeBench(s, 1024, 1024, 800, 800); }

BENCHMARK(BM_Enlarge512to1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shrink2048to512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shrink1024to800)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
