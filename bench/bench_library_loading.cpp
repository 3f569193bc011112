// Time to the first frame over a library of 1,000 brushes and 200 textures
// (the default library, its hard round and first texture copied): with the
// background loader the start reads the settings files and starts the
// loader, which decodes and uploads the previews, tip forms and textures
// behind the first frame; the baseline does the same decoding and uploading
// of every item before it. Both in the same run, over the same files; the
// ratio is printed at the end (scripts/bench; the test run uses a tenth of
// the library). Without a display (no GL context for the
// uploads) both are skipped.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/common/library_setup.h"
#include "bench_gl.h"
#include "bench_side.h"
#include "library/background_loader.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

namespace {

namespace fs = std::filesystem;

// The test run (a smaller CV_BENCH_SIDE) only checks that both work, on a
// tenth of the library.
const int kBrushes = benchSide() < 4096 ? 100 : 1000, kTextures = kBrushes / 5;
bool g_ready = false;
double g_loader = 0, g_decodeAll = 0;

// A fresh user folder below HOME with the default library, enlarged.
bool makeLibrary() {
  const char* h = std::getenv("HOME");
  if (!h) return false;
  const fs::path home = fs::path(h) / "bench-library";
  std::error_code ec;
  fs::remove_all(home, ec);
  fs::create_directories(home, ec);
  setenv("HOME", home.c_str(), 1);
  if (!GETProfilePath()) return false;
  createCorvendaleDefaults();
  const fs::path brushes = home / "Corvendale" / "Brush";
  const fs::path painting = brushes / "Settings" / "Painting", textures = brushes / "Textures" / "Basic";
  int haveBrushes = 0, haveTextures = 0;
  for (const auto& e : fs::recursive_directory_iterator(brushes / "Settings", ec))
    if (e.path().extension() == ".dat" && e.path().parent_path().parent_path() == brushes / "Settings")
      ++haveBrushes;
  fs::path firstTexture;
  for (const auto& e : fs::directory_iterator(textures, ec))
    if (e.path().extension() == ".png") {
      ++haveTextures;
      if (firstTexture.empty() || e.path() < firstTexture) firstTexture = e.path();
    }
  if (haveBrushes == 0 || firstTexture.empty() || !fs::exists(painting / "100201.dat")) return false;
  for (int n = haveBrushes; n < kBrushes; ++n) {
    const std::string stem = std::to_string(300000 + n);
    for (const char* ext : {".dat", ".cdat", ".pdat", ".idat"})
      fs::copy_file(painting / (std::string("100201") + ext), painting / (stem + ext), ec);
    for (const char* ext : {".dat", ".cdat"})
      fs::copy_file(painting / "Default" / (std::string("100201") + ext), painting / "Default" / (stem + ext), ec);
  }
  for (int n = haveTextures; n < kTextures; ++n)
    fs::copy_file(firstTexture, textures / ("Copy " + std::to_string(n) + ".png"), ec);
  return !ec;
}

void startUp(bool behind);

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  g_ready = openBenchGL() && makeLibrary();
  // A first start settles the copies (their list positions are rewritten
  // once) and warms the file cache for both measured starts.
  if (g_ready) startUp(false);
}

// The library's part of the start, up to the first frame.
void startUp(bool behind) {
  bgloader.killLoadFunc();
  cvtest::resetLists();
  bgloader.deferDecoding = 1;
  cvtest::startLibrary();
  if (behind) {
    bgloader.pending = 1;
    bgloader.Start();
    return;
  }
  for (int i = 0; i < numberOfBrushes; ++i) bgloader.completePreview(i);
  for (int i = 0; i < numberOfBrforms; ++i) bgloader.completeBrform(i);
  for (int i = 0; i < numberOfTextures; ++i) bgloader.completeTexture(i);
}

void run(benchmark::State& state, bool behind, double& seconds) {
  setUp();
  if (!g_ready) {
    state.SkipWithError("no display or no library");
    return;
  }
  int items = 0;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    startUp(behind);
    const auto t1 = std::chrono::steady_clock::now();
    total += std::chrono::duration<double>(t1 - t0).count();
    ++items;
    state.PauseTiming();
    bgloader.killLoadFunc();  // the next start begins from nothing
    state.ResumeTiming();
  }
  state.counters["brushes"] = numberOfBrushes;
  state.counters["textures"] = numberOfTextures;
  if (items) seconds = total / items;
}

void BM_FirstFrameWithLoader(benchmark::State& state) { run(state, true, g_loader); }
void BM_FirstFrameDecodingAll(benchmark::State& state) { run(state, false, g_decodeAll); }

}  // namespace

BENCHMARK(BM_FirstFrameWithLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrameDecodingAll)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (g_loader > 0 && g_decodeAll > 0)
    std::printf("First frame over %d brushes and %d textures: loader %.1f ms, decoding all first %.1f ms, "
                "%.1f times sooner\n",
                kBrushes, kTextures, g_loader * 1000, g_decodeAll * 1000, g_decodeAll / g_loader);
  bgloader.killLoadFunc();
  cvtest::resetLists();
  benchmark::Shutdown();
  return 0;
}
