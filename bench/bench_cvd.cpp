// Saving and opening a document with 10 painted layers, as a native file at
// 2048, 4096 and 8192 pixels square (time per pixel printed: the three should
// agree, and after the runs the slowest over the fastest is printed beside
// its bound of 1.5), beside the size of each file. The PSD file has its own
// benchmark (bench_psd).
// CV_BENCH_SIDE gives every benchmark that one smaller side (the test run
// only checks that they work).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "bench_side.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "files/cvd_format.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

using namespace tilegrid;

namespace {

constexpr int kLayers = 10;
const bool kSideAsked = std::getenv("CV_BENCH_SIDE") != nullptr;

// The sides of the native file's benchmarks.
void cvdSides(benchmark::internal::Benchmark* b) {
  if (kSideAsked) b->Arg(benchSide());
  else b->Arg(2048)->Arg(4096)->Arg(8192);
}

// Opening a document makes layer thumbnails, so a hidden GL context is made
// current when a display is there.
bool makeGLCurrent() {
  static bool done = false, ok = false;
  if (done) return ok;
  done = true;
  const char* disp = std::getenv("DISPLAY");
  if (!disp || !*disp) return false;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  int attribs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 24, None};
  XVisualInfo* vi = glXChooseVisual(d, DefaultScreen(d), attribs);
  if (!vi) return false;
  XSetWindowAttributes swa{};
  swa.colormap = XCreateColormap(d, RootWindow(d, vi->screen), vi->visual, AllocNone);
  const Window w = XCreateWindow(d, RootWindow(d, vi->screen), 0, 0, 64, 64, 0, vi->depth, InputOutput,
                                 vi->visual, CWColormap, &swa);
  GLXContext c = glXCreateContext(d, vi, nullptr, True);
  XFree(vi);
  if (!c || !glXMakeCurrent(d, w, c)) return false;
  glewExperimental = GL_TRUE;
  ok = glewInit() == GLEW_OK;
  return ok;
}

std::string filePath(const char* ending = "cvd") {
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/bench." + ending;
}

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Each layer is painted over about half the canvas: flat areas, soft
// gradients and a band of fine detail, as a painting has. Made again when
// the side changes.
bool makeDocument(int side) {
  static int made = 0;
  if (made == side) return true;
  if (!makeGLCurrent()) return false;
  gtemp.quietFl = 1;
  messageBoxHook = [](const wchar_t*, const wchar_t*, int) { return 1; };
  delete[] doc;
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  cd = 1;
  _DOCUMENT& d = doc[1];
  d.init(side, side, kLayers);
  std::mt19937 random(1);
  const int first = gridMargin / tileSize, tiles = side / tileSize;
  for (int s = 0; s < kLayers; ++s)
    for (int row = first; row < first + tiles; ++row)
      for (int col = first + (s % 2) * tiles / 2; col < first + tiles / 2 + (s % 2) * tiles / 2; ++col) {
        uint8_t* t = d.layers[s].tileForWrite(col, row);
        const int kind = (row + col + s) % 3;
        for (int i = 0; i < tileBytes; i += 4) {
          const int x = (i / 4) % tileSize, y = (i / 4) / tileSize;
          if (kind == 0) t[i] = uint8_t(40 + s), t[i + 1] = 90, t[i + 2] = 200;
          else if (kind == 1) t[i] = uint8_t(x), t[i + 1] = uint8_t(y), t[i + 2] = uint8_t(x + y);
          else t[i] = uint8_t(random()), t[i + 1] = uint8_t(random()), t[i + 2] = uint8_t(random());
          t[i + 3] = 255;
        }
      }
  d.path = widen(filePath());
  made = side;
  return true;
}

// Nanoseconds per canvas pixel by side, of saving (0) and opening (1).
std::map<int, double> nsPerPixel[2];

// Wall-clock nanoseconds per canvas pixel of each iteration.
void perPixel(benchmark::State& state, double seconds, int side, int op) {
  const double ns = seconds * 1e9 / double(state.iterations()) / (double(side) * side);
  state.counters["ns_per_pixel"] = ns;
  nsPerPixel[op][side] = ns;
}

void printLinearity() {
  const char* names[2] = {"Save", "Open"};
  for (int op = 0; op < 2; ++op) {
    if (nsPerPixel[op].size() < 2) continue;
    double lo = 0, hi = 0;
    std::printf("%s per pixel:", names[op]);
    for (const auto& [side, ns] : nsPerPixel[op]) {
      std::printf(" %d: %.1f ns", side, ns);
      lo = lo > 0 ? std::min(lo, ns) : ns;
      hi = std::max(hi, ns);
    }
    std::printf("; slowest %.2fx the fastest (%s 1.5x)\n", hi / lo, hi <= 1.5 * lo ? "within" : "NOT within");
  }
}

void BM_SaveCvd(benchmark::State& state) {
  const int side = int(state.range(0));
  if (!makeDocument(side)) return state.SkipWithError("no display for a GL context");
  const std::wstring path = widen(filePath());
  double seconds = 0;
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    if (!saveCvdFormat(path)) return state.SkipWithError("save failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  }
  perPixel(state, seconds, side, 0);
  FILE* f = std::fopen(filePath().c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  state.counters["file_MB"] = double(std::ftell(f)) / 1e6;
  std::fclose(f);
  std::remove(filePath().c_str());
}
BENCHMARK(BM_SaveCvd)->Apply(cvdSides)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_OpenCvd(benchmark::State& state) {
  const int side = int(state.range(0));
  if (!makeDocument(side)) return state.SkipWithError("no display for a GL context");
  const std::wstring path = widen(filePath());
  if (!saveCvdFormat(path)) return state.SkipWithError("save failed");
  double seconds = 0;
  for (auto _ : state) {
    doc[1].path = path;  // reopening its own file replaces the document in place
    cd = 1;
    const auto began = std::chrono::steady_clock::now();
    if (loadCvdFormat(path) != 1) return state.SkipWithError("open failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  }
  perPixel(state, seconds, side, 1);
  std::remove(filePath().c_str());
}
BENCHMARK(BM_OpenCvd)->Apply(cvdSides)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printLinearity();
  return 0;
}
