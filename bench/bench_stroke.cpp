// Speed of the stroke engine: dabs per second along a long stroke (path,
// dynamics and the round CPU dab), and the merge of a 2000-pixel stroke of
// a size-100 brush into a layer with its undo step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "stroke/mazok.h"

namespace {

using namespace tilegrid;

constexpr int kWidth = 2400, kHeight = 400;

// A document with one layer and its stroke buffer, set up without the GL
// thumbnail the document's own initialisation makes.
struct _benchstroke {
  _benchstroke() {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    _DOCUMENT& d = doc[1];
    d.ctrlz.docIndex = 1;
    d.canvas.width = kWidth;
    d.canvas.height = kHeight;
    d.canvas.scale = 1;
    d.layers = new _layer[kLayerSlots];
    d.layers[0].init(kWidth, kHeight, 999);
    d.layers[0].id = 0;
    d.layers[0].arrange = 0;
    d.layersCount = 1;
    d.ldataf = newStrokeBuffer(size_t(kWidth) * kHeight);
    d.strokeMask = newStrokeMask(size_t(kWidth) * kHeight);
    d.clearLdataf();
    brushf.assign(1, _brush());
    numberOfBrushes = 1;
    currentBrush = 0;
    cm = 0;
    brush = &brushf[0];
    _brush& b = brushf[0];
    b.tipKind = 1;
    b.opacity = {1, 255, 0, 1};
    b.spacingAbsolute = 1;
    b.stab.strength.val = 0;
    b.brushColor = {255, 0, 0, 1};
    maincolor = {255, 0, 0, 255};
  }
  ~_benchstroke() {
    for (_mazok& e : mazok) {
      e.runs.clear();
      e.resetAfterStroke();
    }
    brush = nullptr;
    brushf.clear();
    numberOfBrushes = 0;
    delete[] doc;
    doc = nullptr;
  }
  _DOCUMENT& d() { return doc[1]; }
};

// One straight stroke of points 10 pixels apart across the canvas.
void layPoints(_mazok& e) {
  int i = 0;
  for (int x = 20; x <= kWidth - 20; x += 10) e.points[i++] = _point{double(x), 200, 0.99f};
  e.points[i] = e.points[i - 1];
  e.points[i + 1] = e.points[i - 1];
  e.resetAfterStroke();
  e.pointsReady = i + 1;
}

void BM_StrokeDabs(benchmark::State& state) {
  _benchstroke s;
  brush->size = {float(state.range(0)), float(state.range(0)), 0, 1000};
  brush->spacing = {2, 2, 0, 5000};
  _mazok& e = mazok[0];
  int64_t dabs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    layPoints(e);
    s.d().clearLdataf();
    state.ResumeTiming();
    while (e.pointsDrawn < e.pointsReady - 2) e.startDraw();
    dabs += e.dabCount;
  }
  state.counters["dabs/s"] = benchmark::Counter(double(dabs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StrokeDabs)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_Merge2000PixelStroke(benchmark::State& state) {
  _benchstroke s;
  brush->size = {100, 100, 0, 1000};
  _DOCUMENT& d = s.d();
  for (auto _ : state) {
    state.PauseTiming();
    // The footprint of a size-100 stroke 2000 pixels long: a 104-pixel band.
    for (int y = 148; y < 252; ++y)
      for (int x = 200; x < 2200; ++x) {
        uint16_t* p = d.ldataf + (size_t(y) * kWidth + x) * 4;
        p[0] = 65535, p[1] = 0, p[2] = 0, p[3] = uint16_t(20000 + (x & 1023) * 40);
      }
    int32_t* r = mazok[0].strokeRect;
    r[0] = 197, r[1] = 145, r[2] = 2203, r[3] = 255;
    state.ResumeTiming();
    mazok[0].mlayerToClayer();
    state.PauseTiming();
    d.ctrlz.clearAllCtrlzMemory();
    d.ctrlz.docIndex = 1;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Merge2000PixelStroke)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
