// The warp's full preview of a 2000 x 2000 lift (grid evaluation, splats,
// normalisation, feathering and drawing) beside the plain transform preview
// of the same frame, in the same run; the "ratio" counter is warp time over
// plain time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench_side.h"
#include "deform/warp_mesh.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"

namespace {

const int kLift = benchSide() * 2000 / 4096;
const int kCanvas = kLift + 200;

// A document with a lifted composite and an open transform frame; set up by
// hand, since a benchmark has no GL context for thumbnails.
_DOCUMENT& openDocument() {
  if (!doc) {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    _DOCUMENT& d = doc[1];
    d.canvas.init(kCanvas, kCanvas);
    d.layers = new _layer[kLayerSlots];
    d.layers[0].arrange = 0;
    d.layers[0].init(kCanvas, kCanvas, 0);
    d.layersCount = 1;
    d.renderdata = new uint8_t[size_t(kCanvas) * kCanvas * 4]();
    d.cutPixels = new uint8_t[size_t(kLift) * kLift * 4];
    for (size_t i = 0; i < size_t(kLift) * kLift * 4; i += 4) {
      const size_t p = i / 4;
      d.cutPixels[i] = uint8_t(p * 7), d.cutPixels[i + 1] = uint8_t(p >> 5);
      d.cutPixels[i + 2] = uint8_t(p >> 11), d.cutPixels[i + 3] = 255;
    }
    _cut& c = d.cut;
    c.active = c.pixelsLifted = 1;
    c.liftW = c.liftH = kLift;
    const double o = 100, e = 100.0 + kLift;
    c.corner[0] = {o, o}, c.corner[1] = {e, o}, c.corner[2] = {e, e}, c.corner[3] = {o, e};
    c.calculateCenter();
    c.calculateMinMax(d);
  }
  return doc[1];
}

void BM_WarpFullPreviewOverPlainPreview(benchmark::State& state) {
  _DOCUMENT& d = openDocument();
  _warptool w;
  w.cols = w.rows = kLift;
  w.sizeGrid(kLift, kLift);
  w.resetPosition(d.cut.corner);
  // A gentle bend, so stretched cells take the fill path too.
  w.handles[0].y -= kLift / 10.0;
  w.handles[1].y -= kLift / 10.0;
  using clock = std::chrono::steady_clock;
  double plain = 0, warp = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    d.refresh();
    d.cutAddcutdFast();
    auto t1 = clock::now();
    w.fast = false;
    w.calculate();
    w.prepareAccum(w.outx1, w.outy1, w.outx2, w.outy2);
    w.resampleFull(d.cutPixels, 0, 0, kCanvas - 1, kCanvas - 1);
    w.drawFull(d.renderdata, kCanvas, kCanvas, 0, 0, kCanvas, kCanvas);
    auto t2 = clock::now();
    plain += std::chrono::duration<double>(t1 - t0).count();
    warp += std::chrono::duration<double>(t2 - t1).count();
    benchmark::ClobberMemory();
  }
  state.counters["ratio"] = plain > 0 ? warp / plain : 0;
  state.SetItemsProcessed(int64_t(state.iterations()) * kLift * int64_t(kLift));
}

}  // namespace

BENCHMARK(BM_WarpFullPreviewOverPlainPreview)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
