// Recording and undoing a pixel step of a whole 4096 x 4096 layer: 1024
// tile copies before and after, and putting them back.
#include <benchmark/benchmark.h>

#include <cstring>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"

using namespace tilegrid;

namespace {

constexpr int kSide = 4096;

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

void BM_RecordFullLayerStep(benchmark::State& state) {
  _benchdoc b;
  for (auto _ : state) {
    recordWholeLayer(b.d());
    state.PauseTiming();
    b.d().ctrlz.clearAllCtrlzMemory();
    b.d().ctrlz.docIndex = 1;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * int64_t(kSide) * kSide * 4);
}
BENCHMARK(BM_RecordFullLayerStep)->Unit(benchmark::kMillisecond);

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

}  // namespace

BENCHMARK_MAIN();
