// Twenty whole-layer pixel steps of a 4096 x 4096 layer recorded back to
// back, with no idle turn between them, under the default history limits:
// each step copies the layer's 1024 tiles before and after, and from the
// seventh on the oldest step is dropped. Beside them, in the same run, a
// plain copy of the same bytes (memcpy into buffers already in use), and the
// peak resident memory of the steps.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_side.h"

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_pool.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "history/ctrlz.h"

using namespace tilegrid;

namespace {

const int kSide = benchSide();
constexpr int kSteps = 20;
constexpr int kOrigin = 80;  // tile column and row of the canvas's corner

using _clock = std::chrono::steady_clock;

double secondsSince(_clock::time_point t) {
  return std::chrono::duration<double>(_clock::now() - t).count();
}

// Resident memory of the process from /proc/self/status ("VmHWM" the peak,
// "VmRSS" now), in MiB; -1 when it cannot be read.
double statusMiB(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  double kib = -1;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') kib = std::atof(line + n + 1);
  std::fclose(f);
  return kib < 0 ? -1 : kib / 1024.0;
}

// Minor page faults of the process so far.
int64_t pageFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return int64_t(u.ru_minflt);
}

// Starts the peak over from what is resident now.
void resetPeak() {
  malloc_trim(0);
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// A document with one painted layer, set up as the document's own
// initialisation does but without its GL thumbnail.
struct _stepdoc {
  _stepdoc() {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    _DOCUMENT& d = doc[1];
    d.ctrlz.docIndex = 1;
    d.canvas.width = d.canvas.height = kSide;
    d.layers = new _layer[kLayerSlots];
    d.tilePool.setBound(_tilepool::boundFor(kSide, kSide));
    d.layers[0].tilePool = &d.tilePool;
    d.layers[0].init(kSide, kSide, 999);
    d.layers[0].id = 0;
    d.layers[0].arrange = 0;
    d.layersCount = 1;
    for (int row = kOrigin; row < kOrigin + kSide / tileSize; ++row)
      for (int col = kOrigin; col < kOrigin + kSide / tileSize; ++col)
        std::memset(d.layers[0].tileForWrite(col, row), 0x5a, tileBytes);
  }
  ~_stepdoc() {
    doc[1].deleteDoc();
    delete[] doc;
    doc = nullptr;
  }
  _DOCUMENT& d() { return doc[1]; }
};

// One whole-layer step as a full-layer filter records it: every tile before
// the change, the change, every tile after it.
void wholeLayerStep(_DOCUMENT& d, uint8_t shade) {
  const int tiles = kSide / tileSize;
  d.ctrlz.makeBuf(0, 0, kSide, kSide, kUndoPixels);
  for (int row = kOrigin; row < kOrigin + tiles; ++row)
    for (int col = kOrigin; col < kOrigin + tiles; ++col) d.ctrlz.addBuf(col + (row << gridShift), true);
  for (int row = kOrigin; row < kOrigin + tiles; ++row)
    for (int col = kOrigin; col < kOrigin + tiles; ++col) {
      std::memset(d.layers[0].tileForWrite(col, row), shade, tileBytes);
      d.ctrlz.addBuf(col + (row << gridShift), false);
    }
}

void BM_BackToBackWholeLayerSteps(benchmark::State& state) {
  const _property steps = opt.undoSteps, memory = opt.undoMemory;
  opt.undoSteps.val = 150;
  opt.undoMemory.val = 800;
  const size_t layerBytes = size_t(kSide) * kSide * 4;
  double stepSeconds = 0, fillSeconds = 0, copySeconds = 0, freshSeconds = 0, peak = 0, growth = 0, held = 0, parked = 0;
  double late = 0, earlyFaults = 0, lateFaults = 0;  // the second half of the steps, each dropping the oldest
  int64_t runs = 0;
  for (auto _ : state) {
    double fill = 0, copy = 0, freshCopy = 0, total = 0;
    {
      _stepdoc b;
      resetPeak();
      const double base = statusMiB("VmRSS");
      const auto start = _clock::now();
      _clock::time_point steady = start;
      const int64_t faults0 = pageFaults();
      int64_t faultsHalf = faults0;
      for (int s = 0; s < kSteps; ++s) {
        if (s == kSteps / 2) {
          steady = _clock::now();
          faultsHalf = pageFaults();
        }
        wholeLayerStep(b.d(), uint8_t(s * 7 + 1));
      }
      earlyFaults += double(faultsHalf - faults0);
      lateFaults += double(pageFaults() - faultsHalf);
      total = secondsSince(start);
      late += secondsSince(steady);
      peak = std::max(peak, statusMiB("VmHWM"));
      growth = std::max(growth, statusMiB("VmHWM") - base);
      held = double(b.d().ctrlz.pos - b.d().ctrlz.oldest);
      parked = double(b.d().ctrlz.parkedCopies());
      // The painting the steps stand for, without their copies.
      const auto f = _clock::now();
      for (int s = 0; s < kSteps; ++s)
        for (int row = kOrigin; row < kOrigin + kSide / tileSize; ++row)
          for (int col = kOrigin; col < kOrigin + kSide / tileSize; ++col)
            std::memset(b.d().layers[0].tileForWrite(col, row), uint8_t(s), tileBytes);
      fill = secondsSince(f);
    }
    {
      // The step's bytes, the layer before and after, copied plainly.
      std::vector<uint8_t> from(layerBytes, 0x5a), before(layerBytes, 1), after(layerBytes, 2);
      const auto c = _clock::now();
      for (int s = 0; s < kSteps; ++s) {
        std::memcpy(before.data(), from.data(), layerBytes);
        std::memcpy(after.data(), from.data(), layerBytes);
        benchmark::ClobberMemory();
      }
      copy = secondsSince(c);
      // The same into memory never touched before, as the first steps of a
      // history meet it: the page faults of their bytes.
      const auto f = _clock::now();
      for (int s = 0; s < kSteps; ++s) {
        void* map = mmap(nullptr, 2 * layerBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) break;
        uint8_t* fresh = static_cast<uint8_t*>(map);
        std::memcpy(fresh, from.data(), layerBytes);
        std::memcpy(fresh + layerBytes, from.data(), layerBytes);
        benchmark::DoNotOptimize(fresh);
        munmap(map, 2 * layerBytes);
      }
      freshCopy = secondsSince(f);
    }
    state.SetIterationTime(total);
    stepSeconds += total;
    fillSeconds += fill;
    copySeconds += copy;
    freshSeconds += freshCopy;
    ++runs;
  }
  const double n = double(std::max<int64_t>(runs, 1)) * kSteps;
  // A step's own cost: its time less the painting it wraps.
  const double stepMs = (stepSeconds - fillSeconds) / n * 1e3;
  const double copyMs = copySeconds / n * 1e3;
  state.counters["step_ms"] = stepMs;
  state.counters["memcpy_ms"] = copyMs;
  state.counters["fresh_memcpy_ms"] = freshSeconds / n * 1e3;
  state.counters["step/memcpy"] = copyMs > 0 ? stepMs / copyMs : 0;
  // Once the limits hold the history at its size, a step reuses the tiles
  // of the one it drops.
  const double lateMs = (late - fillSeconds / 2) / (n / 2) * 1e3;
  state.counters["late_step_ms"] = lateMs;
  state.counters["late_step/memcpy"] = copyMs > 0 ? lateMs / copyMs : 0;
  state.counters["early_faults/step"] = earlyFaults / (n / 2);
  state.counters["late_faults/step"] = lateFaults / (n / 2);
  // The process's peak resident memory while the steps ran, and how far it
  // rose above what was resident when they started (the painted layer).
  state.counters["peak_rss_MiB"] = peak;
  state.counters["peak_rise_MiB"] = growth;
  state.counters["steps_held"] = held;
  state.counters["parked_copies"] = parked;
  state.SetBytesProcessed(int64_t(n) * 2 * int64_t(layerBytes));
  opt.undoSteps = steps;
  opt.undoMemory = memory;
}
BENCHMARK(BM_BackToBackWholeLayerSteps)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
