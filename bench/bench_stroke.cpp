// Speed of the stroke engine: dabs per second along a long stroke (path,
// dynamics and the round CPU dab) at sizes 10, 50 and 200, beside the same
// dabs drawn bare (the dab operation alone at the positions, sizes and
// opacities the stroke gave them), and the share of a stroke's time that is
// the engine's own work, printed at the end; then the merge of a 2000-pixel
// stroke of a size-100 brush into a layer with its undo step. The stroke and
// its bare dabs are also timed in turn within one benchmark, which a
// drifting machine load cannot tilt.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "stroke/mazok.h"
#include "rate_reporter.h"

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

void setStrokeBrush(float size) {
  brush->size = {size, size, 0, 1000};
  brush->spacing = {2, 2, 0, 5000};
}

void BM_StrokeDabs(benchmark::State& state) {
  _benchstroke s;
  setStrokeBrush(float(state.range(0)));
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

float roundAway(float v) { return v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f); }

// The dabs of the same stroke without the engine: one stroke is drawn
// untimed to learn them, then only the dab operation runs, at the rounded
// positions the engine hands it.
void BM_BareDabs(benchmark::State& state) {
  _benchstroke s;
  setStrokeBrush(float(state.range(0)));
  _mazok& e = mazok[0];
  std::vector<_dabrecord> log;
  e.dabLog = &log;
  layPoints(e);
  while (e.pointsDrawn < e.pointsReady - 2) e.startDraw();
  e.dabLog = nullptr;
  _layer& l = s.d().layers[0];
  const _rgbaf c = brush->brushColor;
  int64_t dabs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.d().clearLdataf();
    state.ResumeTiming();
    for (const _dabrecord& r : log) {
      brush->size.val2 = r.size;
      brush->opacity.val2 = r.opacity;
      l.putCircle(roundAway(r.x + 0.5f), roundAway(r.y + 0.5f), c.r, c.g, c.b, c.a);
    }
    dabs += int64_t(log.size());
  }
  state.counters["dabs/s"] = benchmark::Counter(double(dabs), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_StrokeDabs)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDabs)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// Seconds per dab of the stroke and of its bare dabs by size, from the last
// run of BM_StrokeBesideBareDabs.
std::map<int, std::pair<double, double>> besideBare;

// The stroke and its bare dabs in turn in every iteration, each timed on its
// own: a machine whose load drifts from one benchmark to the next slows both
// alike here.
void BM_StrokeBesideBareDabs(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  _benchstroke s;
  const int size = int(state.range(0));
  setStrokeBrush(float(size));
  _mazok& e = mazok[0];
  std::vector<_dabrecord> log;
  e.dabLog = &log;
  layPoints(e);
  while (e.pointsDrawn < e.pointsReady - 2) e.startDraw();
  e.dabLog = nullptr;
  _layer& l = s.d().layers[0];
  const _rgbaf c = brush->brushColor;
  double strokeSeconds = 0, bareSeconds = 0;
  int64_t strokeDabs = 0, bareDabs = 0;
  for (auto _ : state) {
    layPoints(e);
    s.d().clearLdataf();
    const clock::time_point t0 = clock::now();
    while (e.pointsDrawn < e.pointsReady - 2) e.startDraw();
    const clock::time_point t1 = clock::now();
    strokeDabs += e.dabCount;
    s.d().clearLdataf();
    const clock::time_point t2 = clock::now();
    for (const _dabrecord& r : log) {
      brush->size.val2 = r.size;
      brush->opacity.val2 = r.opacity;
      l.putCircle(roundAway(r.x + 0.5f), roundAway(r.y + 0.5f), c.r, c.g, c.b, c.a);
    }
    const clock::time_point t3 = clock::now();
    bareDabs += int64_t(log.size());
    const double stroke = std::chrono::duration<double>(t1 - t0).count();
    const double bare = std::chrono::duration<double>(t3 - t2).count();
    strokeSeconds += stroke;
    bareSeconds += bare;
    state.SetIterationTime(stroke + bare);
  }
  if (strokeDabs > 0 && bareDabs > 0)
    besideBare[size] = {strokeSeconds / double(strokeDabs), bareSeconds / double(bareDabs)};
}
BENCHMARK(BM_StrokeBesideBareDabs)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  _rateReporter reporter("dabs/s");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const int size : {10, 50, 200}) {
    const auto stroke = reporter.rates.find("BM_StrokeDabs/" + std::to_string(size));
    const auto bare = reporter.rates.find("BM_BareDabs/" + std::to_string(size));
    if (stroke == reporter.rates.end() || bare == reporter.rates.end() || stroke->second <= 0 || bare->second <= 0)
      continue;
    // Seconds per dab: the stroke's, the bare dab's, and the difference.
    const double perStroke = 1 / stroke->second, perBare = 1 / bare->second;
    std::printf("Stroke of size %d: %.2fx the bare dab, engine %.3f us a dab, %.0f %% of the stroke's time\n", size,
                perBare / perStroke, (perStroke - perBare) * 1e6, 100 * (perStroke - perBare) / perStroke);
  }
  for (const auto& [size, perDab] : besideBare) {
    const double perStroke = perDab.first, perBare = perDab.second;
    std::printf("Stroke of size %d beside its bare dabs: %.2fx the bare dab, engine %.3f us a dab, %.0f %% of the stroke's time\n",
                size, perBare / perStroke, (perStroke - perBare) * 1e6, 100 * (perStroke - perBare) / perStroke);
  }
  benchmark::Shutdown();
  return 0;
}
