// The whole-image operations on a document of ten opaque layers of 4096 x
// 4096 (or one layer of the smaller side CV_BENCH_SIDE asks for): image
// resize to half the side and to 6000 / 4096 of it, a quarter turn, beside
// a plain copy of the layers' tiles. Each step is undone outside the
// timing, so every iteration starts from the same document. The operations
// make thumbnails, so the benchmark opens a hidden GL context (a display is
// needed).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "../tests/common/gl_context.cpp"
#include "bench_side.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/image_geometry.h"
#include "foundation/options.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"

namespace {

const int kSide = benchSide();
// Ten layers at the full size; the test run's small pictures take one.
const int kLayers = kSide == 4096 ? 10 : 1;

bool openDocument() {
  static const bool gl = cvtest::openHiddenGL();
  if (!gl) return false;
  if (doc) return true;
  gtemp.quietFl = 1;  // no progress box without the interface
  opt.undoSteps.val = 10;
  opt.undoMemory.val = 100000;
  opt.multiThread = 1;
  mthr.startLiveThreads();
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  cd = 1;
  _DOCUMENT& d = doc[1];
  d.init(kSide, kSide, kLayers);
  for (int s = 0; s < kLayers; ++s) {
    _layer& l = d.layers[s];
    const int64_t c0 = l.offsetX >> 7, r0 = l.offsetY >> 7;
    for (int r = 0; r < kSide / 128; ++r)
      for (int c = 0; c < kSide / 128; ++c) {
        uint8_t* t = l.tileForWrite(int(c0 + c), int(r0 + r));
        for (int i = 0; i < 128 * 128 * 4; i += 4)
          t[i] = uint8_t(i * 7 + s), t[i + 1] = uint8_t(i >> 9), t[i + 2] = uint8_t(c * 9), t[i + 3] = 255;
      }
    l.optSetFullBox();
  }
  return true;
}

void undo(benchmark::State& state) {
  state.PauseTiming();
  _DOCUMENT& d = doc[1];
  d.ctrlz.undo(d.ctrlz.pos - 1, true);
  state.ResumeTiming();
}

void BM_ImageResize_Half(benchmark::State& state) {
  if (!openDocument()) return state.SkipWithError("no GL context");
  for (auto _ : state) {
    imageResize(doc[1], 2, 2, kSide / 2, kSide / 2);
    undo(state);
  }
}

void BM_ImageResize_Enlarge(benchmark::State& state) {
  if (!openDocument()) return state.SkipWithError("no GL context");
  const int side = kSide * 6000 / 4096;
  const float f = float(kSide) / float(side);
  for (auto _ : state) {
    imageResize(doc[1], f, f, side, side);
    undo(state);
  }
}

void BM_ImageRotate_QuarterTurn(benchmark::State& state) {
  if (!openDocument()) return state.SkipWithError("no GL context");
  for (auto _ : state) {
    imageRotate(doc[1], 0);
    undo(state);
  }
}

// The reference: one copy of every tile of the ten layers.
void BM_CopyOfTheLayers(benchmark::State& state) {
  if (!openDocument()) return state.SkipWithError("no GL context");
  std::vector<uint8_t> target(size_t(kSide) * kSide * 4);
  for (auto _ : state) {
    for (int s = 0; s < kLayers; ++s) {
      const _layer& l = doc[1].layers[s];
      size_t at = 0;
      for (int i = 0; i < tilegrid::gridSlots; ++i)
        if (l.tiles[i].pixels) {
          std::memcpy(target.data() + at, l.tiles[i].pixels, tilegrid::tileBytes);
          at += tilegrid::tileBytes;
        }
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * int64_t(kSide) * kSide * 4);
}

BENCHMARK(BM_ImageResize_Half)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImageResize_Enlarge)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImageRotate_QuarterTurn)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CopyOfTheLayers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
