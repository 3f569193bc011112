// Round dabs and round strokes (40 dabs with the read-back the merge needs)
// per second painted on the GPU ("circle" into the tile stroke textures)
// and on the CPU (the stroke buffer) in the same run, at sizes 20, 100 and
// 400, with the GPU / CPU ratios printed at the end. Under Mesa's
// software driver (llvmpipe) the figures show only the relative cost of the
// two paths; the figure that matters is the one on real graphics hardware.
// Without a display the GPU half is skipped.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

constexpr int kSide = 2048;
bool g_gl = false;
std::map<int, double> g_cpuRate, g_gpuRate, g_cpuStrokeRate, g_gpuStrokeRate;

bool openGL() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return false;
  int attribs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                   GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, None};
  XVisualInfo* vi = glXChooseVisual(dpy, DefaultScreen(dpy), attribs);
  if (!vi) return false;
  Window root = RootWindow(dpy, vi->screen);
  XSetWindowAttributes swa{};
  swa.colormap = XCreateColormap(dpy, root, vi->visual, AllocNone);
  Window win = XCreateWindow(dpy, root, 0, 0, 64, 64, 0, vi->depth, InputOutput, vi->visual,
                             CWColormap, &swa);
  GLXContext ctx = glXCreateContext(dpy, vi, nullptr, True);
  XFree(vi);
  if (!ctx || !glXMakeCurrent(dpy, win, ctx)) return false;
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) return false;
  glGetError();
  return true;
}

_brush& benchBrush() { return brushf[0]; }

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  g_gl = openGL();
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

void paint(benchmark::State& state, bool gpu) {
  setUp();
  const int size = int(state.range(0));
  setBrush(float(size));
  // The CPU side paints with the engine declining the brush.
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
      doc[1].layers[0].putCircle(w.x, w.y, 200, 40, 90, 1);
    w.step(float(size));
  }
  if (gpu) glFinish();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rate = seconds > 0 ? double(state.iterations()) / seconds : 0;
  (gpu ? g_gpuRate : g_cpuRate)[size] = rate;
  state.SetItemsProcessed(state.iterations());
}

void BM_CpuRoundDab(benchmark::State& state) { paint(state, false); }
void BM_GpuRoundDab(benchmark::State& state) { paint(state, true); }

// One stroke: 40 dabs a quarter of the size apart along a row, then what
// the merge needs of it: on the GPU the read-back into the stroke buffer
// and the cleared stroke textures, on the CPU the stroke buffer's row span
// set back to empty (as the merge leaves it).
void stroke(benchmark::State& state, bool gpu) {
  setUp();
  const int size = int(state.range(0));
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
      if (gpu)
        shad.drawShader_Circle(x, y, _rgbaf{200, 40, 90, 1});
      else if (g_gl)
        doc[1].layers[0].putCircle(x, y, 200, 40, 90, 1);
    }
    if (gpu) {
      shad.readStrokeRect(x1, y1, x2, y2);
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
  (gpu ? g_gpuStrokeRate : g_cpuStrokeRate)[size] = rate;
  state.SetItemsProcessed(state.iterations());
}

void BM_CpuRoundStroke(benchmark::State& state) { stroke(state, false); }
void BM_GpuRoundStroke(benchmark::State& state) { stroke(state, true); }

}  // namespace

BENCHMARK(BM_CpuRoundDab)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK(BM_GpuRoundDab)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK(BM_CpuRoundStroke)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK(BM_GpuRoundStroke)->Arg(20)->Arg(100)->Arg(400);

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
  benchmark::Shutdown();
  return 0;
}
