// Round dabs per second at sizes 5, 50 and 200 with hardness 0.5, soft
// edge on, full opacity, drawn into the stroke buffer of a 1024 x 1024
// document; beside them the same dabs drawn by libmypaint on a fixed tiled
// surface of the same size, 100 dabs per atomic section as a stroke gives
// it, on one thread as ours, so the two engines are compared in one run and
// the ratio is printed at the end (--four_lanes: ours four pixels per step
// as without AVX2). The dabs walk over paint they left
// before, in one colour, or each in another colour than the dab before, so
// that no pixel holds paint of the dab's own colour and every pixel takes
// the whole mix. Then the dabs that take the general pixel stage: a
// textured round dab and a form dab of the same sizes.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "brush/brush_globals.h"
#include "brush/textures.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "stroke/dab_stage.h"
#include "stroke/mazok.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "rate_reporter.h"

extern "C" {
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
}

namespace {

constexpr int kSide = 1024;
// Dabs per benchmark iteration: one atomic section of libmypaint.
constexpr int kDabsPerSection = 100;

_brush& benchBrush() {
  static _brush b;
  return b;
}

// The document and brush are set up by hand: a benchmark has no GL context.
void openDocument() {
  if (doc) return;
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  cd = 1;
  _DOCUMENT& d = doc[1];
  d.canvas.init(kSide, kSide);
  d.layers = new _layer[kLayerSlots];
  d.layers[0].arrange = 0;
  d.layers[0].init(kSide, kSide, 0);
  d.layersCount = 1;
  d.rowBytes = kSide * 4;
  d.ldataf = newStrokeBuffer(size_t(kSide) * kSide);
  d.strokeMask = newStrokeMask(size_t(kSide) * kSide);
  d.clearLdataf();
  static _INTERFACE iface;
  brushAntialiasing = 1;
  irf = &iface;
  brush = &benchBrush();
  cm = 0;
}

void setBrush(float size) {
  _brush& b = benchBrush();
  b.size.val2 = size;
  b.opacity.val2 = 255;
  b.blending.val2 = 1;
  b.hardness.val2 = 0.5f;
  b.hardnessCurveOn = 0;
  b.colorAmount.val2 = 1;
  b.blur.val2 = 1;
  b.gradientMode = -1;
  b.textureOn = 0;
  b.cloneMode = 0;
  b.jitter.val2 = 5;
}

// The dab colours, 0..255: the first alone, or all three in turn.
constexpr float kColours[3][3] = {{200, 40, 90}, {30, 160, 220}, {250, 210, 20}};

// Dab centres walk over the canvas so that no dab repeats the last one.
struct _walk {
  float x = 100, y = 100;
  void step(float size) {
    x += size * 0.25f + 1.37f;
    if (x > kSide - 100) x = 100, y += size * 0.25f + 3.1f;
    if (y > kSide - 100) y = 100;
  }
};

// A grey 64 x 64 texture multiplying the opacity, held as a prepared brush
// texture is.
void lendTexture() {
  delete[] brushTexGrey[0];
  uint8_t* grey = new uint8_t[64 * 64];
  for (size_t i = 0; i < 64 * 64; ++i) grey[i] = uint8_t(i * 37 + i / 64 * 11);
  texturef.assign(1, _texture());
  texturef[0].width = texturef[0].height = 64;
  numberOfTextures = 1;
  brushTexSize[0] = 64;
  brushTexGrey[0] = grey;
  _brush& b = benchBrush();
  b.textureOn = 1;
  b.textureIndex = 0;
  b.textureBlend = 3;
  b.texture.val2 = 0.5f;
}

void paintRoundDabs(benchmark::State& state, bool textured, bool recolour = false) {
  openDocument();
  const float size = float(state.range(0));
  setBrush(size);
  if (textured) lendTexture();
  _layer& l = doc[1].layers[0];
  _walk w;
  const int colours = recolour ? 3 : 1;
  int turn = 0;
  for (auto _ : state) {
    for (int i = 0; i < kDabsPerSection; ++i) {
      const float* c = kColours[turn];
      l.putCircle(w.x, w.y, c[0], c[1], c[2], 1);
      w.step(size);
      turn = turn + 1 == colours ? 0 : turn + 1;
    }
  }
  benchmark::DoNotOptimize(doc[1].ldataf[0]);
  setBrush(size);  // texture off again for the next benchmark
  state.SetItemsProcessed(state.iterations() * kDabsPerSection);
}

void BM_RoundDab(benchmark::State& state) { paintRoundDabs(state, false); }
void BM_RecolouredRoundDab(benchmark::State& state) { paintRoundDabs(state, false, true); }
void BM_TexturedRoundDab(benchmark::State& state) { paintRoundDabs(state, true); }

// A grey form: a soft disc in the bitmap the stroke engine would scale.
void BM_FormDab(benchmark::State& state) {
  openDocument();
  const float size = float(state.range(0));
  setBrush(size);
  const int side = std::max(int(size), 10);
  std::vector<uint8_t> form(size_t(side) * size_t(side));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float dx = float(x) - float(side) / 2, dy = float(y) - float(side) / 2;
      const float u = (dx * dx + dy * dy) / (float(side) * float(side) / 4);
      form[size_t(y * side + x)] = uint8_t(u < 1 ? 255 * (1 - u) : 0);
    }
  _mazok& e = mazok[0];
  uint8_t* saved = e.formBuf;
  e.formBuf = form.data();
  e.formCacheChannels = 1;
  e.brformSide = side;
  _layer& l = doc[1].layers[0];
  _walk w;
  for (auto _ : state) {
    for (int i = 0; i < kDabsPerSection; ++i) {
      l.putbrForm(w.x, w.y, size, 200, 40, 90, 1);
      w.step(size);
    }
  }
  benchmark::DoNotOptimize(doc[1].ldataf[0]);
  e.formBuf = saved;
  state.SetItemsProcessed(state.iterations() * kDabsPerSection);
}

void paintMyPaintDabs(benchmark::State& state, bool recolour) {
  const float size = float(state.range(0));
  MyPaintFixedTiledSurface* s = mypaint_fixed_tiled_surface_new(kSide, kSide);
  MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(s);
  _walk w;
  const int colours = recolour ? 3 : 1;
  int turn = 0;
  for (auto _ : state) {
    // libmypaint queues dabs and renders them when the atomic section ends.
    mypaint_surface_begin_atomic(surface);
    for (int i = 0; i < kDabsPerSection; ++i) {
      const float* c = kColours[turn];
      mypaint_surface_draw_dab(surface, w.x, w.y, size / 2, c[0] / 255, c[1] / 255, c[2] / 255, 1.0f, 0.5f,
                               1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
      w.step(size);
      turn = turn + 1 == colours ? 0 : turn + 1;
    }
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(surface, &roi);
  }
  mypaint_surface_unref(surface);
  state.SetItemsProcessed(state.iterations() * kDabsPerSection);
}

void BM_MyPaintDab(benchmark::State& state) { paintMyPaintDabs(state, false); }
void BM_RecolouredMyPaintDab(benchmark::State& state) { paintMyPaintDabs(state, true); }

}  // namespace

BENCHMARK(BM_RoundDab)->Arg(5)->Arg(50)->Arg(200);
BENCHMARK(BM_MyPaintDab)->Arg(5)->Arg(50)->Arg(200);
BENCHMARK(BM_RecolouredRoundDab)->Arg(5)->Arg(50)->Arg(200);
BENCHMARK(BM_RecolouredMyPaintDab)->Arg(5)->Arg(50)->Arg(200);
BENCHMARK(BM_TexturedRoundDab)->Arg(5)->Arg(50)->Arg(200);
BENCHMARK(BM_FormDab)->Arg(5)->Arg(50)->Arg(200);

int main(int argc, char** argv) {
  // Ours paints on the calling thread: so does libmypaint here.
  omp_set_num_threads(1);
  // --four_lanes: our rows four pixels per step, as on a processor without
  // AVX2, to compare that path with libmypaint on this one.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--four_lanes") == 0) {
      setDabWideLanes(false);
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  _rateReporter reporter("items_per_second");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* kind : {"", "Recoloured"})
    for (const int size : {5, 50, 200}) {
      char oursName[64], theirsName[64];
      std::snprintf(oursName, sizeof oursName, "BM_%sRoundDab/%d", kind, size);
      std::snprintf(theirsName, sizeof theirsName, "BM_%sMyPaintDab/%d", kind, size);
      const auto ours = reporter.rates.find(oursName), theirs = reporter.rates.find(theirsName);
      if (ours != reporter.rates.end() && theirs != reporter.rates.end() && theirs->second > 0)
        std::printf("%s dabs at diameter %d: %.2fx libmypaint\n", *kind ? "Recoloured round" : "Round", size,
                    ours->second / theirs->second);
    }
  benchmark::Shutdown();
  return 0;
}
