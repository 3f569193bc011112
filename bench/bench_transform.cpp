// The free transform's final resampling of a 2000 x 2000 lift scaled by 1.5
// and turned by 30 degrees (the bicubic sampling path), on the calling
// thread and on the worker pool, beside a plain copy of the lifted bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench_side.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/worker_pool.h"

namespace {

// 2000 at the full size; smaller when the test run asks for small pictures.
const int kLift = benchSide() * 2000 / 4096;
constexpr int kCanvas = 4096;

// A document whose current layer holds a lifted buffer and a frame; set up
// by hand, since a benchmark has no GL context for thumbnails.
void openDocument() {
  if (doc) return;
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  cd = 1;
  _DOCUMENT& d = doc[1];
  d.canvas.init(kCanvas, kCanvas);
  d.layers = new _layer[kLayerSlots];
  d.layers[0].arrange = 0;
  d.layers[0].init(kCanvas, kCanvas, 0);
  d.layersCount = 1;
  _layer& l = d.layers[0];
  l.liftedPixels = new uint8_t[size_t(kLift) * kLift * 4];
  for (size_t i = 0; i < size_t(kLift) * kLift * 4; i += 4) {
    const size_t p = i / 4;
    l.liftedPixels[i] = uint8_t(p * 7), l.liftedPixels[i + 1] = uint8_t(p >> 5);
    l.liftedPixels[i + 2] = uint8_t(p >> 11), l.liftedPixels[i + 3] = uint8_t(128 + (p & 127));
  }
  _cut& c = d.cut;
  c.liftW = c.liftH = kLift;
  const double s = 1.5, a = 30 * 3.14159265358979 / 180, cx = kCanvas / 2.0, cy = kCanvas / 2.0;
  const double h = kLift * s / 2;
  const double px[4] = {-h, h, h, -h}, py[4] = {-h, -h, h, h};
  for (int k = 0; k < 4; ++k)
    c.corner[k] = {std::round(cx + px[k] * std::cos(a) - py[k] * std::sin(a)),
                   std::round(cy + px[k] * std::sin(a) + py[k] * std::cos(a))};
  c.calculateMinMax(d);
  // The tiles are allocated once, as the confirmation does before the job.
  for (int y = c.bounds[1]; y < c.bounds[3]; y += 128)
    for (int x = c.bounds[0]; x < c.bounds[2]; x += 128) {
      const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
      if (gx >= 0 && gy >= 0) l.tileForWrite(int(gx >> 7), int(gy >> 7));
    }
}

void resample(benchmark::State& state, bool pool) {
  openDocument();
  opt.multiThread = pool ? 1 : 0;
  if (pool) mthr.startLiveThreads();
  for (auto _ : state) {
    if (pool) {
      auto hold = mthr.reserve();
      mthr.intParams.assign({0});
      mthr.make(4);
    } else {
      mthr.intParams.assign({0});
      _DOCUMENT::cutAddcutdFinal_coreTHREAD(-1);
    }
    benchmark::ClobberMemory();
  }
  if (pool) mthr.stopLiveThreads();
  state.SetBytesProcessed(int64_t(state.iterations()) * kLift * int64_t(kLift) * 4);
}

void BM_FinalResample_OneThread(benchmark::State& s) { resample(s, false); }
void BM_FinalResample_Pool(benchmark::State& s) { resample(s, true); }
BENCHMARK(BM_FinalResample_OneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinalResample_Pool)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: copying the lifted bytes once.
void BM_MemcpyLiftBytes(benchmark::State& state) {
  std::vector<uint8_t> from(size_t(kLift) * kLift * 4, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(to.size()));
}
BENCHMARK(BM_MemcpyLiftBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
