// Round dabs and round strokes (40 dabs with the read-back and the layer
// texture merge the stroke's end needs) per second painted on the GPU
// ("circle" into the tile stroke textures) and on the CPU (the stroke
// buffer) in the same run, at sizes 20, 100 and 400, and form dabs and form
// strokes (a 256-pixel grey form turned and squeezed, the CPU building its
// bitmap per dab as a stroke does), with the GPU / CPU ratios printed at
// the end. Under Mesa's software driver (llvmpipe) the figures show only
// the relative cost of the two paths; the figure that matters is the one
// on real graphics hardware. Without a display the GPU half is skipped.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "bench_gl.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/tip_forms.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

constexpr int kSide = 2048;
bool g_gl = false;
std::map<int, double> g_cpuRate, g_gpuRate, g_cpuStrokeRate, g_gpuStrokeRate, g_cpuFormRate,
    g_gpuFormRate, g_cpuFormStrokeRate, g_gpuFormStrokeRate;

_brush& benchBrush() { return brushf[0]; }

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
  if (!g_gl) {
    std::fprintf(stderr, "no display: the GPU dabs are skipped\n");
    doc[1].canvas.init(kSide, kSide);
    return;
  }
  doc[1].init(kSide, kSide, 1);
  doc[1].clearLdataf();
  opt.gpuPaint = 1;
  opt.gpuSmall = 0;
  opt.maxBrushSize.val = 1000;
  shad.preinit();
  shad.init();
  shad.docInit();
}

void setBrush(float size) {
  _brush& b = benchBrush();
  b.tipKind = 1;
  b.size = {size, size, 0, 1000};
  b.opacity = {1, 255, 0, 1};
  b.blending = {1, 1, 0, 1};
  b.hardness = {0.5f, 0.5f, 0, 1};
  b.blur = {1, 1, 0, 1};
  b.colorAmount = {1, 1, 0, 1};
}

struct _walk {
  float x = 500, y = 500;
  void step(float size) {
    x += size * 0.25f + 1.37f;
    if (x > kSide - 500) x = 500, y += size * 0.25f + 3.1f;
    if (y > kSide - 500) y = 500;
  }
};

// Times dabs along the walk, on the GPU through the circle program or on
// the CPU through cpuDab, and keeps the rate for the ratio. The CPU side
// paints with the engine declining the brush.
template <class F>
void timeDabs(benchmark::State& state, bool gpu, int size, std::map<int, double>& gpuRates,
              std::map<int, double>& cpuRates, F&& cpuDab) {
  if (!gpu) shad.brushUnsupported = 1;
  if (gpu) {
    if (!g_gl) {
      state.SkipWithError("no display");
      return;
    }
    shad.cheackSupportFunc();
    if (!shad.Enable(1)) {
      state.SkipWithError("GPU painting is not usable here");
      return;
    }
  }
  _walk w;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (gpu)
      shad.drawShader_Circle(w.x, w.y, _rgbaf{200, 40, 90, 1});
    else if (g_gl)
      cpuDab(w);
    w.step(float(size));
  }
  if (gpu) glFinish();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rate = seconds > 0 ? double(state.iterations()) / seconds : 0;
  (gpu ? gpuRates : cpuRates)[size] = rate;
  state.SetItemsProcessed(state.iterations());
}

void paint(benchmark::State& state, bool gpu) {
  setUp();
  const int size = int(state.range(0));
  setBrush(float(size));
  timeDabs(state, gpu, size, g_gpuRate, g_cpuRate,
           [](const _walk& w) { doc[1].layers[0].putCircle(w.x, w.y, 200, 40, 90, 1); });
}

// A soft oblong grey form of 256 pixels, made once.
void setFormBrush(float size) {
  setBrush(size);
  if (brformf.empty()) {
    brformf.assign(1, _brform());
    numberOfBrforms = 1;
    _brform& f = brformf[0];
    f.side = 256;
    f.channels = 1;
    f.loaded = 1;
    f.square = new uint8_t[256 * 256];
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const float u = (x - 128) / 80.f, v = (y - 128) / 45.f;
        f.square[y * 256 + x] = uint8_t(255 * std::max(0.f, 1 - u * u - v * v));
      }
  }
  _brush& b = benchBrush();
  b.tipKind = 2;
  b.formIndex = 0;
  b.angle = {30, 30, 30, 360};
  b.squeeze = {0.5f, 0.5f, 0.5f, 1};
  brform = &brformf[0];
}

void paintForms(benchmark::State& state, bool gpu) {
  setUp();
  const int size = int(state.range(0));
  setFormBrush(float(size));
  timeDabs(state, gpu, size, g_gpuFormRate, g_cpuFormRate, [size](const _walk& w) {
    mazok[0].scalebrForm2(w.x, w.y);
    mazok[0].Antialiasing(w.x, w.y);
    doc[1].layers[0].putbrForm(float(int(w.x)), float(int(w.y)), float(size), 200, 40, 90, 1);
  });
}

void BM_CpuFormDab(benchmark::State& state) { paintForms(state, false); }
void BM_GpuFormDab(benchmark::State& state) { paintForms(state, true); }

void BM_CpuRoundDab(benchmark::State& state) { paint(state, false); }
void BM_GpuRoundDab(benchmark::State& state) { paint(state, true); }

// One stroke: 40 dabs a quarter of the size apart along a row, then what
// the merge needs of it: on the GPU the read-back into the stroke buffer,
// the stroke merged into the layer textures ("mtolay") and the cleared
// stroke textures, on the CPU the stroke buffer's row span set back to
// empty (as the merge leaves it). A form stroke's CPU dabs build their
// bitmap each, as a stroke does.
void stroke(benchmark::State& state, bool gpu, bool form, std::map<int, double>& gpuRates,
            std::map<int, double>& cpuRates) {
  setUp();
  const int size = int(state.range(0));
  if (form)
    setFormBrush(float(size));
  else
    setBrush(float(size));
  if (!gpu) shad.brushUnsupported = 1;
  if (gpu) {
    if (!g_gl) {
      state.SkipWithError("no display");
      return;
    }
    shad.cheackSupportFunc();
    if (!shad.Enable(1)) {
      state.SkipWithError("GPU painting is not usable here");
      return;
    }
  }
  constexpr int kDabs = 40;
  const float step = std::max(1.f, size * 0.25f);
  const float y = 1024;
  const float x0 = 60 + size * 0.5f;
  const int x1 = int(x0 - size) - 4, x2 = std::min(kSide, int(x0 + kDabs * step + size) + 4);
  const int y1 = int(y - size) - 4, y2 = std::min(kSide, int(y + size) + 4);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int k = 0; k < kDabs; ++k) {
      const float x = x0 + float(k) * step;
      if (gpu) {
        shad.drawShader_Circle(x, y, _rgbaf{200, 40, 90, 1});
      } else if (g_gl && form) {
        mazok[0].scalebrForm2(x, y);
        mazok[0].Antialiasing(x, y);
        doc[1].layers[0].putbrForm(float(int(x)), y, float(size), 200, 40, 90, 1);
      } else if (g_gl) {
        doc[1].layers[0].putCircle(x, y, 200, 40, 90, 1);
      }
    }
    if (gpu) {
      shad.readStrokeRect(x1, y1, x2, y2);
      shad.copyMtexturesToLaytextures();
      shad.clearTouchedTiles();
    } else if (doc[1].ldataf) {
      for (int row = std::max(0, y1); row < y2; ++row)
        for (int col = std::max(0, x1); col < x2; ++col) {
          uint16_t* p = doc[1].ldataf + (size_t(row) * kSide + size_t(col)) * 4;
          p[0] = 0, p[1] = 1, p[2] = 0, p[3] = 0;
        }
    }
  }
  if (gpu) glFinish();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rate = seconds > 0 ? double(state.iterations()) / seconds : 0;
  (gpu ? gpuRates : cpuRates)[size] = rate;
  state.SetItemsProcessed(state.iterations());
}

void BM_CpuRoundStroke(benchmark::State& state) {
  stroke(state, false, false, g_gpuStrokeRate, g_cpuStrokeRate);
}
void BM_GpuRoundStroke(benchmark::State& state) {
  stroke(state, true, false, g_gpuStrokeRate, g_cpuStrokeRate);
}
void BM_CpuFormStroke(benchmark::State& state) {
  stroke(state, false, true, g_gpuFormStrokeRate, g_cpuFormStrokeRate);
}
void BM_GpuFormStroke(benchmark::State& state) {
  stroke(state, true, true, g_gpuFormStrokeRate, g_cpuFormStrokeRate);
}

}  // namespace

BENCHMARK(BM_CpuRoundDab)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK(BM_GpuRoundDab)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK(BM_CpuRoundStroke)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK(BM_GpuRoundStroke)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK(BM_CpuFormDab)->Arg(100);
BENCHMARK(BM_GpuFormDab)->Arg(100);
BENCHMARK(BM_CpuFormStroke)->Arg(100);
BENCHMARK(BM_GpuFormStroke)->Arg(100);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("Round dabs per second, GPU / CPU (llvmpipe shows the relative cost only;\n"
              "the figure that matters is on real graphics hardware):\n");
  for (const auto& [size, cpu] : g_cpuRate) {
    const double gpu = g_gpuRate.count(size) ? g_gpuRate[size] : 0;
    std::printf("  size %4d: GPU %10.0f  CPU %10.0f  ratio %.2f\n", size, gpu, cpu,
                cpu > 0 ? gpu / cpu : 0.0);
  }
  std::printf("Round strokes of 40 dabs per second with their read-back, GPU / CPU:\n");
  for (const auto& [size, cpu] : g_cpuStrokeRate) {
    const double gpu = g_gpuStrokeRate.count(size) ? g_gpuStrokeRate[size] : 0;
    std::printf("  size %4d: GPU %10.1f  CPU %10.1f  ratio %.2f\n", size, gpu, cpu,
                cpu > 0 ? gpu / cpu : 0.0);
  }
  std::printf("Form dabs per second, GPU / CPU:\n");
  for (const auto& [size, cpu] : g_cpuFormRate) {
    const double gpu = g_gpuFormRate.count(size) ? g_gpuFormRate[size] : 0;
    std::printf("  size %4d: GPU %10.0f  CPU %10.0f  ratio %.2f\n", size, gpu, cpu,
                cpu > 0 ? gpu / cpu : 0.0);
  }
  std::printf("Form strokes of 40 dabs per second with their read-back, GPU / CPU:\n");
  for (const auto& [size, cpu] : g_cpuFormStrokeRate) {
    const double gpu = g_gpuFormStrokeRate.count(size) ? g_gpuFormStrokeRate[size] : 0;
    std::printf("  size %4d: GPU %10.1f  CPU %10.1f  ratio %.2f\n", size, gpu, cpu,
                cpu > 0 ? gpu / cpu : 0.0);
  }
  for (_brform& f : brformf) f.destructor();
  brformf.clear();
  benchmark::Shutdown();
  return 0;
}
