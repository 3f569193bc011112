// Hue/saturation of a whole opaque layer: one recomputation of the preview
// from the saved hue, saturation and brightness bytes, with the worker pool
// and on one thread, beside a plain per-pixel float HSV round trip and
// beside MagickCore's modulate and GEGL's hue-chroma on the same picture
// (a turn of 40 degrees and stronger colour), with their thread counts.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench_side.h"
#include "baselines/library_baselines.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "filters/filters_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/worker_pool.h"

using namespace tilegrid;

namespace {

// A document with one opaque layer, set up without the GL thumbnail.
struct _benchdoc {
  explicit _benchdoc(int side) {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    _DOCUMENT& d = doc[1];
    d.ctrlz.docIndex = 1;
    d.canvas.width = d.canvas.height = side;
    d.layers = new _layer[kLayerSlots];
    d.layers[0].init(side, side, 999);
    d.layers[0].id = 0;
    d.layers[0].arrange = 0;
    d.layersCount = 1;
    for (int row = 80; row < 80 + side / tileSize; ++row)
      for (int col = 80; col < 80 + side / tileSize; ++col) {
        uint8_t* t = d.layers[0].tileForWrite(col, row);
        for (int i = 0; i < tilePixels; ++i)
          t[i * 4] = uint8_t(i * 7 + col), t[i * 4 + 1] = uint8_t(i / 128 + row), t[i * 4 + 2] = uint8_t(i), t[i * 4 + 3] = 255;
      }
  }
  ~_benchdoc() {
    delete[] doc;
    doc = nullptr;
  }
};

// The processors this run may use (taskset narrows them), not all the
// machine has: a pool larger than that only makes its workers wait for
// each other.
int usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int n = CPU_COUNT(&set);
  return n > 0 ? n : 1;
}

void recompute(benchmark::State& state, bool pool) {
  const int side = benchSide();
  _benchdoc b(side);
  const uint8_t keep = opt.multiThread;
  const int32_t poolSize = mthr.workerCount;
  opt.multiThread = pool ? 1 : 0;
  if (pool) {
    mthr.workerCount = _mthr::workerCountFor(unsigned(usableProcessors()));
    mthr.startLiveThreads();
  }
  ctrlu.start(false);
  float hue = 120;
  for (auto _ : state) {
    ctrlu.hue.val = hue = hue == 120 ? 80 : 120, ctrlu.sat.val = 140;
    ctrlu.Set(true);
    doc[1].needUpload.store(0);
  }
  // Closing would rebuild the GL thumbnail: free the copies directly.
  ctrlu.hsbtiles.freeAll();
  ctrlu.origtiles.freeAll();
  ctrlu.active = 0;
  opt.multiThread = keep;
  state.counters["threads"] = pool ? mthr.workerCount : 1;
  if (pool) {
    mthr.stopLiveThreads();
    mthr.workerCount = poolSize;
  }
  state.counters["Mpix/s"] =
      benchmark::Counter(double(side) * side * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_HueSatPool(benchmark::State& s) { recompute(s, true); }
void BM_HueSatOneThread(benchmark::State& s) { recompute(s, false); }

// Per pixel: RGB to float HSV, hue shifted and saturation raised, back.
void BM_HueSatFloatReference(benchmark::State& state) {
  const int side = benchSide();
  std::vector<uint8_t> src(size_t(side) * side * 4), dst(src.size());
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 13);
  for (auto _ : state) {
    for (size_t i = 0; i < src.size(); i += 4) {
      const float r = src[i] / 255.0f, g = src[i + 1] / 255.0f, bl = src[i + 2] / 255.0f;
      const float mx = std::max({r, g, bl}), mn = std::min({r, g, bl}), d = mx - mn;
      float h = 0;
      if (d > 0) h = mx == r ? std::fmod((g - bl) / d, 6.0f) : mx == g ? (bl - r) / d + 2 : (r - g) / d + 4;
      h = std::fmod(h + 1 + 6, 6.0f);
      const float s = std::min(1.0f, (mx > 0 ? d / mx : 0) * 1.4f), v = mx;
      const int k = int(h);
      const float f = h - float(k), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
      const float rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
      for (int c = 0; c < 3; ++c) dst[i + c] = uint8_t(rgb[k % 6][c] * 255);
      dst[i + 3] = src[i + 3];
    }
    benchmark::DoNotOptimize(dst.data());
  }
  state.counters["Mpix/s"] =
      benchmark::Counter(double(side) * side * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// The bench document's layer as one RGBA picture, for the libraries.
std::vector<uint8_t> layerPicture(int side) {
  std::vector<uint8_t> img(size_t(side) * side * 4);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int col = 80 + x / tileSize, row = 80 + y / tileSize;
      const int i = (y % tileSize) * tileSize + x % tileSize;
      uint8_t* p = &img[(size_t(y) * side + x) * 4];
      p[0] = uint8_t(i * 7 + col), p[1] = uint8_t(i / 128 + row), p[2] = uint8_t(i), p[3] = 255;
    }
  return img;
}

template <typename F>
void library(benchmark::State& state, int threads, F&& apply) {
  const int side = benchSide();
  const std::vector<uint8_t> src = layerPicture(side);
  std::vector<uint8_t> buf;
  for (auto _ : state) {
    buf = src;
    apply(buf.data(), side);
    benchmark::DoNotOptimize(buf.data());
  }
  state.counters["threads"] = threads;
  state.counters["Mpix/s"] =
      benchmark::Counter(double(side) * side * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MagickModulate(benchmark::State& s) {
  // Hue 100 + 40 / 180 x 100 percent: a turn of 40 degrees.
  library(s, baselines::magickThreads(), [](uint8_t* b, int n) { baselines::magickModulate(b, n, n, "100,140,122.2"); });
}
void BM_GeglHueChroma(benchmark::State& s) {
  std::vector<uint8_t> warm = layerPicture(benchSide());
  baselines::geglHueChroma(warm.data(), benchSide(), benchSide(), 40, 20);
  library(s, baselines::geglThreads(), [](uint8_t* b, int n) { baselines::geglHueChroma(b, n, n, 40, 20); });
}

BENCHMARK(BM_HueSatPool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueSatOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueSatFloatReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickModulate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeglHueChroma)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
