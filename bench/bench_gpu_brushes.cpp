// Strokes of the brushes that take colour from the canvas, per second,
// painted on the GPU and on the CPU in the same run, with the GPU / CPU
// ratio printed at the end. A stroke is 40 dabs a quarter of the size apart
// over a striped layer, then what the merge needs of it (on the GPU the
// read-back, the layer texture merge and the cleared stroke textures, on
// the CPU the stroke buffer's span set back to empty).
//   mixing: colour amount 0.5 and hale 0.5, each dab picking up the canvas
//   under it (on the GPU the grab, the reduction and the state passes).
//   form mixing: the same with a tip form turned 30 degrees, picking up
//   where the form's bitmap covers (on the GPU also the CPU bitmap and its
//   cells' upload).
//   blur: blur 0.9, each dab smearing the canvas under it (on the GPU the
//   grab and the blur passes).
//   bristles: a bristle brush of density 0.5, colour amount 0.5 and hale
//   0.5, every bristle walking its trail from dab to dab and picking up
//   the canvas it crosses (on the GPU the compute program, each side with
//   the cloud it places for itself).
// Under Mesa's software driver (llvmpipe) the figures show only the
// relative cost of the two paths; the goal is the figure on real graphics
// hardware. Without a display the GPU half is skipped.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "bench_gl.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/tip_forms.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/tile_grid.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

constexpr int kSide = 2048;
constexpr int kDabs = 40;
bool g_gl = false;
// Strokes per second by brush kind and size, for each side.
std::map<std::pair<std::string, int>, double> g_cpu, g_gpu;

// A layer of vertical stripes in two colours, so that every dab mixes.
void stripes(_layer& l) {
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
      uint8_t* t = l.tileForWrite(int(gx >> tilegrid::tileShift), int(gy >> tilegrid::tileShift));
      uint8_t* p = t + (size_t(gy & tilegrid::tileMask) * tilegrid::tileSize +
                        size_t(gx & tilegrid::tileMask)) * 4;
      const bool red = (x / 37) % 2 == 0;
      p[0] = red ? 220 : 30, p[1] = 40, p[2] = red ? 20 : 210, p[3] = 255;
    }
}

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  g_gl = openBenchGL();
  wnd = new _wnd[kWindowCount];
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  cd = 1;
  brushf.assign(1, _brush());
  numberOfBrushes = 1;
  currentBrush = 0;
  brush = &brushf[0];
  cm = 0;
  maincolor = {200, 40, 90, 255};
  if (!g_gl) {
    std::fprintf(stderr, "no display: the GPU strokes are skipped\n");
    return;
  }
  doc[1].init(kSide, kSide, 1);
  doc[1].clearLdataf();
  stripes(doc[1].layers[doc[1].currentLayer]);
  opt.gpuPaint = 1;
  opt.gpuSmall = 0;
  opt.maxBrushSize.val = 1000;
  shad.preinit();
  shad.init();
  shad.docInit();
}

void mixingBrush(float size) {
  _brush& b = brushf[0];
  b.tipKind = 1;
  b.size = {size, size, 0, 1000};
  b.opacity = {1, 255, 0, 1};
  b.blending = {1, 1, 0, 1};
  b.hardness = {0.5f, 0.5f, 0, 1};
  b.blur = {1, 1, 0, 1};
  b.colorAmount = {0.5f, 0.5f, 0, 1};
  b.hale = {0.5f, 0.5f, 0, 1};
  b.brushColor = {200, 40, 90, 1};
  b.gpuFl = 1;
}

// One dab of the mixing brush: the pick-up, then the dab in its colour.
void mixingDab(float x, float y) {
  _layer& l = doc[1].layers[doc[1].currentLayer];
  const _rgbaf c = l.blendSaiCircle(x, y);
  l.putCircle(x, y, c.r, c.g, c.b, c.a);
}

template <class Dab>
void stroke(benchmark::State& state, bool gpu, const char* kind, Dab&& dab) {
  const int size = int(state.range(0));
  if (!g_gl) {
    state.SkipWithError("no display");
    return;
  }
  shad.gpuOn = 1;
  shad.cheackSupportFunc();
  if (!gpu) shad.brushUnsupported = 1;
  if (gpu && !shad.Enable(1)) {
    state.SkipWithError("GPU painting is not usable here");
    return;
  }
  const float step = std::max(1.f, float(size) * 0.25f);
  const float y = 1024;
  const float x0 = 60 + float(size) * 0.5f;
  const int x1 = int(x0) - size - 4, x2 = std::min(kSide, int(x0 + kDabs * step) + size + 4);
  const int y1 = int(y) - size - 4, y2 = std::min(kSide, int(y) + size + 4);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (gpu) {
      shad.clearTexture(&shad.blendTexture);
      shad.putDirty();
    }
    brushf[0].reservoirValid = 0;
    for (int k = 0; k < kDabs; ++k) dab(x0 + float(k) * step, y);
    if (gpu) {
      shad.readStrokeRect(x1, y1, x2, y2);
      shad.copyMtexturesToLaytextures();
      shad.clearTouchedTiles();
      // The layer textures go back to the stripes, as the CPU side's layer stays.
      shad.copyLayerToTextures(&doc[1].layers[doc[1].currentLayer], x1, y1, x2, y2);
    }
    for (int row = std::max(0, y1); row < y2; ++row)
      for (int col = std::max(0, x1); col < x2; ++col) {
        uint16_t* p = doc[1].ldataf + (size_t(row) * kSide + size_t(col)) * 4;
        p[0] = 0, p[1] = 1, p[2] = 0, p[3] = 0;
      }
  }
  if (gpu) glFinish();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  (gpu ? g_gpu : g_cpu)[{kind, size}] = seconds > 0 ? double(state.iterations()) / seconds : 0;
  state.SetItemsProcessed(state.iterations());
}

void mixing(benchmark::State& state, bool gpu) {
  setUp();
  mixingBrush(float(state.range(0)));
  stroke(state, gpu, "mixing", mixingDab);
}

void BM_CpuMixingStroke(benchmark::State& state) { mixing(state, false); }
void BM_GpuMixingStroke(benchmark::State& state) { mixing(state, true); }

void dropForm() {
  for (_brform& f : brformf) f.destructor();
  brformf.clear();
  numberOfBrforms = 0;
  brform = nullptr;
}

// An oblong grey form, made for one benchmark and dropped after it.
void makeForm() {
  dropForm();
  brformf.assign(1, _brform());
  numberOfBrforms = 1;
  _brform& f = brformf[0];
  f.side = 128;
  f.channels = 1;
  f.loaded = 1;
  f.square = new uint8_t[128 * 128];
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float u = (float(x) - 68) / 40, v = (float(y) - 60) / 24;
      f.square[y * 128 + x] = uint8_t(255 * std::max(0.f, 1 - u * u - v * v));
    }
  brform = &brformf[0];
  if (g_gl) shad.createBrformsTextures(true);
}

// One dab of the form mixing brush, as the dab dispatch runs it: the CPU
// form dab first makes the form's bitmap at this point and takes the whole
// pixel; the GPU one takes the point as it is.
void formMixingDab(float x, float y) {
  _layer& l = doc[1].layers[doc[1].currentLayer];
  if (!shad.Enable(1)) {
    mazok[0].scalebrForm2(x, y);
    mazok[0].Antialiasing(x, y);
    x = float(int(x));
    y = float(int(y));
  }
  const _rgbaf c = l.blendSai(x, y, int(brushf[0].size.val2));
  l.putbrForm(x, y, brushf[0].size.val2, c.r, c.g, c.b, c.a);
}

void formMixing(benchmark::State& state, bool gpu) {
  setUp();
  mixingBrush(float(state.range(0)));
  makeForm();
  _brush& b = brushf[0];
  b.tipKind = 2;
  b.formIndex = 0;
  b.angle = {30, 30, 0, 360};
  b.jitter = {0, 0, 0, 100};
  b.hueShift = b.saturationShift = b.brightnessShift = {0.5f, 0.5f, 0.5f, 1};
  stroke(state, gpu, "form mixing", formMixingDab);
  b.tipKind = 1;
  dropForm();
}

void BM_CpuFormMixingStroke(benchmark::State& state) { formMixing(state, false); }
void BM_GpuFormMixingStroke(benchmark::State& state) { formMixing(state, true); }

// The blur brush: blur 0.9 and hale 0.25, each dab gathering the canvas
// under it into the blur grid and painting the grid's picture (on the GPU
// the grab, the shrinking passes, the grid and the picture).
void blurDab(float x, float y) {
  _layer& l = doc[1].layers[doc[1].currentLayer];
  l.blendSaiCircleBlur(x, y);
  const _rgbaf& c = brushf[0].brushColor;
  l.putCircle(x, y, c.r, c.g, c.b, c.a);
}

void blur(benchmark::State& state, bool gpu) {
  setUp();
  mixingBrush(float(state.range(0)));
  _brush& b = brushf[0];
  b.blur = {0.9f, 0.9f, 0, 1};
  b.colorAmount = {0, 0, 0, 1};
  b.hale = {0.25f, 0.25f, 0, 1};
  if (gpu) shad.prepareBlur();
  stroke(state, gpu, "blur", blurDab);
}

void BM_CpuBlurStroke(benchmark::State& state) { blur(state, false); }
void BM_GpuBlurStroke(benchmark::State& state) { blur(state, true); }
// One bristle dab. A dab left of the previous one starts a stroke: the
// engine's dab count 1 puts the bristles in place, and every later dab
// moves them along their trails.
int g_bristleDab = 0;
float g_bristleX = 1e9f;
void bristleDab(float x, float y) {
  g_bristleDab = x > g_bristleX ? g_bristleDab + 1 : 1;
  g_bristleX = x;
  mazok[0].dabCount = g_bristleDab;
  doc[1].layers[doc[1].currentLayer].putCircleVors2(x, y, 200, 40, 90, 1);
}

void bristles(benchmark::State& state, bool gpu) {
  setUp();
  mixingBrush(float(state.range(0)));
  _brush& b = brushf[0];
  b.isBristle = 1;
  b.feature = {0.5f, 0.5f, 0, 1};
  b.bristleSize = {1, 1, 1, 10};
  b.bristleColor = {0, 0, 0, 1};
  b.squeeze = b.squeeze2 = {1, 1, 1, 1};
  b.angle = {0, 0, 0, 360};
  if (g_gl) {
    opt.gpuBristles = 1;
    shad.gpuOn = 1;
    shad.cheackSupportFunc();
    if (!gpu) shad.brushUnsupported = 1;
    if (gpu && !shad.Enable(2)) {
      state.SkipWithError("GPU bristles are not usable here");
      b.destructor();
      return;
    }
  }
  b.genVors();
  g_bristleX = 1e9f;
  stroke(state, gpu, "bristles", bristleDab);
  // The next row's set-up replaces the brush: its bristles and falloff go.
  b.destructor();
}

void BM_CpuBristleStroke(benchmark::State& state) { bristles(state, false); }
void BM_GpuBristleStroke(benchmark::State& state) { bristles(state, true); }

}  // namespace

BENCHMARK(BM_CpuMixingStroke)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK(BM_GpuMixingStroke)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK(BM_CpuFormMixingStroke)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK(BM_GpuFormMixingStroke)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK(BM_CpuBlurStroke)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK(BM_GpuBlurStroke)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK(BM_CpuBristleStroke)->Arg(45)->Arg(150);
BENCHMARK(BM_GpuBristleStroke)->Arg(45)->Arg(150);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("Strokes of %d dabs per second, GPU / CPU (llvmpipe shows only the relative\n"
              "cost; the goal is the figure on real graphics hardware):\n", kDabs);
  for (const auto& [key, cpu] : g_cpu) {
    const double gpu = g_gpu.count(key) ? g_gpu[key] : 0;
    std::printf("  %-8s size %4d: GPU %9.1f  CPU %9.1f  ratio %.2f\n", key.first.c_str(),
                key.second, gpu, cpu, cpu > 0 ? gpu / cpu : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
