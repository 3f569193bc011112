// A full rebuild of the underlayer of a 4096 x 4096 document with ten
// visible layers at opacity 0.8, normal and multiply, on the calling thread
// and on the worker pool, beside a plain copy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/worker_pool.h"

namespace {

constexpr int kSide = 4096;
constexpr int kLayers = 10;

// Every tile of every layer holds pixels of varying colour and alpha, so no
// path can take a shortcut; the top layer stays empty and current, so all
// ten go into the underlayer.
void openDocument(int mode) {
  static int openMode = -1;
  if (openMode == mode) return;
  if (!doc) {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  }
  cd = 1;
  _DOCUMENT& d = doc[1];
  if (openMode < 0) {
    // Set up by hand: a benchmark has no GL context for thumbnails.
    d.canvas.init(kSide, kSide);
    d.layers = new _layer[kLayerSlots];
    for (int s = 0; s <= kLayers; ++s) {
      d.layers[s].arrange = s;
      d.layers[s].init(kSide, kSide, 999);
    }
    d.layersCount = kLayers + 1;
    d.rowBytes = kSide * 4;
    d.underlayer = new uint8_t[size_t(kSide) * kSide * 4];
    d.renderdata = new uint8_t[size_t(kSide) * kSide * 4];
    std::vector<uint8_t> img(size_t(kSide) * kSide * 4);
    for (int s = 0; s < kLayers; ++s) {
      for (size_t i = 0; i < img.size(); i += 4) {
        const size_t p = i / 4;
        img[i] = uint8_t(p * 7 + s * 13);
        img[i + 1] = uint8_t((p >> 12) * 3 + s);
        img[i + 2] = uint8_t(p >> 5);
        img[i + 3] = uint8_t(64 + ((p + s * 31) & 191));
      }
      d.layers[s].loadFonNotInvert(kSide, kSide, img.data());
    }
  }
  for (int s = 0; s < kLayers; ++s) {
    d.layers[s].opacity = 0.8f;
    d.layers[s].blendmode = mode;
  }
  d.currentLayer = kLayers;
  openMode = mode;
}

void rebuild(benchmark::State& state, int mode, bool pool) {
  openDocument(mode);
  opt.multiThread = pool ? 1 : 0;
  if (pool) mthr.startLiveThreads();
  for (auto _ : state) {
    doc[1].remakeUnderlayerInstant();
    benchmark::ClobberMemory();
  }
  if (pool) mthr.stopLiveThreads();
  // The layers' pixels read in one rebuild.
  state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * int64_t(kSide) * kSide * 4);
}

void BM_RebuildNormal_OneThread(benchmark::State& s) { rebuild(s, 0, false); }
void BM_RebuildNormal_Pool(benchmark::State& s) { rebuild(s, 0, true); }
void BM_RebuildMultiply_OneThread(benchmark::State& s) { rebuild(s, 3, false); }
void BM_RebuildMultiply_Pool(benchmark::State& s) { rebuild(s, 3, true); }
BENCHMARK(BM_RebuildNormal_OneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildNormal_Pool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildMultiply_OneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildMultiply_Pool)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: copying as many bytes as the rebuild reads.
void BM_PlainCopySameBytes(benchmark::State& state) {
  const size_t layerBytes = size_t(kSide) * kSide * 4;
  std::vector<uint8_t> from(layerBytes, 1), to(layerBytes);
  for (auto _ : state) {
    for (int i = 0; i < kLayers; ++i) std::memcpy(to.data(), from.data(), layerBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * int64_t(layerBytes));
}
BENCHMARK(BM_PlainCopySameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
