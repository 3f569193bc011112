// Recording and undoing a pixel step of a whole 4096 x 4096 layer: 1024
// tile copies before and after, and putting them back; beside them copying
// the layer's bytes twice into buffers already in use, and a small stroke's
// step. The page faults per step are counted. Undoing and redoing the clear
// of the whole layer runs with and without the document's free tiles.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench_side.h"

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/layer_actions.h"
#include "document/tile_pool.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"

using namespace tilegrid;

namespace {

const int kSide = benchSide();

// Minor page faults of the process so far.
int64_t pageFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return int64_t(u.ru_minflt);
}

// A document with one painted layer, set up without the GL thumbnail the
// document's own initialisation makes.
struct _benchdoc {
  _benchdoc() {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    _DOCUMENT& d = doc[1];
    d.ctrlz.docIndex = 1;
    d.canvas.width = d.canvas.height = kSide;
    d.layers = new _layer[kLayerSlots];
    // The free tiles a document's set-up gives its layers.
    d.tilePool.setBound(_tilepool::boundFor(kSide, kSide));
    d.layers[0].tilePool = &d.tilePool;
    d.layers[0].init(kSide, kSide, 999);
    d.layers[0].id = 0;
    d.layers[0].arrange = 0;
    d.layersCount = 1;
    for (int row = 80; row < 80 + kSide / tileSize; ++row)
      for (int col = 80; col < 80 + kSide / tileSize; ++col)
        std::memset(d.layers[0].tileForWrite(col, row), 0x5a, tileBytes);
  }
  ~_benchdoc() {
    delete[] doc;
    doc = nullptr;
  }
  _DOCUMENT& d() { return doc[1]; }
};

void recordWholeLayer(_DOCUMENT& d) {
  d.ctrlz.makeBuf(0, 0, kSide, kSide, 0);
  for (int row = 80; row < 80 + kSide / tileSize; ++row)
    for (int col = 80; col < 80 + kSide / tileSize; ++col) d.ctrlz.addBuf(col + (row << gridShift), true);
  for (int row = 80; row < 80 + kSide / tileSize; ++row)
    for (int col = 80; col < 80 + kSide / tileSize; ++col) d.ctrlz.addBuf(col + (row << gridShift), false);
}

// A step recorded and dropped first, as any earlier step of a session is,
// leaves its tiles in the document's free list for the steps measured.
void BM_RecordFullLayerStep(benchmark::State& state) {
  _benchdoc b;
  recordWholeLayer(b.d());
  b.d().ctrlz.clearAllCtrlzMemory();
  b.d().ctrlz.docIndex = 1;
  int64_t faults = 0;
  for (auto _ : state) {
    const int64_t before = pageFaults();
    recordWholeLayer(b.d());
    faults += pageFaults() - before;
    state.PauseTiming();
    b.d().ctrlz.clearAllCtrlzMemory();
    b.d().ctrlz.docIndex = 1;
    state.ResumeTiming();
  }
  state.counters["faults/step"] = double(faults) / double(std::max<int64_t>(state.iterations(), 1));
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * int64_t(kSide) * kSide * 4);
}
BENCHMARK(BM_RecordFullLayerStep)->Unit(benchmark::kMillisecond);

// A session at its limits: the history keeps two steps, so each new
// whole-layer step trims the oldest. The trimmed step's tiles go to the
// free list a turn's worth at a time; with the idle turns between steps
// (argument 1) the rest follows before the next step, without them (0)
// the next step finds only the first turn's worth.
void BM_RecordFullLayerStepTrimmed(benchmark::State& state) {
  const _property steps = opt.undoSteps, memory = opt.undoMemory;
  opt.undoSteps.val = 3;
  opt.undoMemory.val = 4096;
  _benchdoc b;
  const bool idle = state.range(0) != 0;
  auto idleTurns = [&b] {
    for (int i = 0; i < 4 * gridSlots / _ctrlz::copiesPerTurn; ++i) b.d().ctrlz.deleteBufSlow();
  };
  for (int i = 0; i < 4; ++i) {
    recordWholeLayer(b.d());
    idleTurns();
  }
  int64_t faults = 0;
  for (auto _ : state) {
    const int64_t before = pageFaults();
    recordWholeLayer(b.d());
    faults += pageFaults() - before;
    if (idle) {
      state.PauseTiming();
      idleTurns();
      state.ResumeTiming();
    }
  }
  state.counters["faults/step"] = double(faults) / double(std::max<int64_t>(state.iterations(), 1));
  state.counters["kept_tiles"] = double(b.d().tilePool.kept());
  // Trimmed steps whose copies still wait for idle turns: memory the limits
  // no longer count.
  int parked = 0;
  for (const _pendingfree& p : b.d().ctrlz.pendingFree) parked += p.row != -1;
  state.counters["parked_steps"] = parked;
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * int64_t(kSide) * kSide * 4);
  opt.undoSteps = steps;
  opt.undoMemory = memory;
}
BENCHMARK(BM_RecordFullLayerStepTrimmed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The anchor: the layer's bytes copied twice, into buffers already in use.
void BM_CopyLayerBytesTwice(benchmark::State& state) {
  const size_t bytes = size_t(kSide) * kSide * 4;
  std::vector<uint8_t> from(bytes, 0x5a), first(bytes, 1), second(bytes, 2);
  for (auto _ : state) {
    std::memcpy(first.data(), from.data(), bytes);
    std::memcpy(second.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * int64_t(bytes));
}
BENCHMARK(BM_CopyLayerBytesTwice)->Unit(benchmark::kMillisecond);

// A small stroke: one tile before and after.
void BM_RecordOneTileStep(benchmark::State& state) {
  _benchdoc b;
  int64_t faults = 0;
  for (auto _ : state) {
    const int64_t before = pageFaults();
    b.d().ctrlz.makeBuf(0, 0, 10, 10, 0);
    b.d().ctrlz.addBuf(80 + (80 << gridShift), true);
    b.d().ctrlz.addBuf(80 + (80 << gridShift), false);
    faults += pageFaults() - before;
    state.PauseTiming();
    b.d().ctrlz.clearAllCtrlzMemory();
    b.d().ctrlz.docIndex = 1;
    state.ResumeTiming();
  }
  state.counters["faults/step"] = double(faults) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_RecordOneTileStep)->Unit(benchmark::kMicrosecond);

void BM_UndoFullLayerStep(benchmark::State& state) {
  _benchdoc b;
  recordWholeLayer(b.d());
  bool back = true;
  for (auto _ : state) {
    b.d().ctrlz.removeBuf(0, back);
    back = !back;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSide) * kSide * 4);
}
BENCHMARK(BM_UndoFullLayerStep)->Unit(benchmark::kMillisecond);

// Undoing and redoing the clear of the whole layer: the undo puts 1024
// tiles back, the redo lets them go. Without the document's free tiles
// (argument 0) they come from and go back to the system; with them (1)
// the redo keeps what the next undo takes.
void BM_UndoRedoWholeLayerClear(benchmark::State& state) {
  _benchdoc b;
  if (state.range(0) == 0) {
    b.d().layers[0].tilePool = nullptr;
    b.d().tilePool.setBound(0);
  }
  freeCurrentLayerTiles(b.d());
  int64_t faults = 0;
  for (auto _ : state) {
    const int64_t before = pageFaults();
    b.d().ctrlz.removeBuf(0, true);
    b.d().ctrlz.removeBuf(0, false);
    faults += pageFaults() - before;
  }
  state.counters["faults/cycle"] = double(faults) / double(std::max<int64_t>(state.iterations(), 1));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSide) * kSide * 4);
}
BENCHMARK(BM_UndoRedoWholeLayerClear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
