// Merge down of a painted 4096 x 4096 layer into another, beside a plain copy
// of the same tiles: how far the per-pixel rule is from moving the bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_side.h"
#include "document/layer.h"
#include "document/layer_merge_tiles.h"
#include "stroke/stroke_globals.h"

using namespace tilegrid;

namespace {

// Two painted layers of side x side pixels; the upper at half alpha and
// shifted by half a tile, so each of its tiles touches four target tiles.
struct _pair {
  _layer upper, target;
  std::vector<std::vector<uint8_t>> saved;
  int tilesPerSide;
  explicit _pair(int side) : tilesPerSide(side / tileSize) {
    upper.init(side, side, 999);  // no thumbnail texture outside a document
    target.init(side, side, 999);
    upper.offsetX += 64;
    upper.offsetY += 64;
    for (int r = 0; r < tilesPerSide; ++r)
      for (int c = 0; c < tilesPerSide; ++c) {
        uint8_t* u = upper.tileForWrite(80 + c, 80 + r);
        uint8_t* t = target.tileForWrite(80 + c, 80 + r);
        for (int i = 0; i < tileBytes; i += 4) {
          u[i] = uint8_t(i >> 3), u[i + 1] = uint8_t(c * 7), u[i + 2] = uint8_t(r * 5), u[i + 3] = 128;
          t[i] = 40, t[i + 1] = uint8_t(i >> 9), t[i + 2] = 200, t[i + 3] = 255;
        }
      }
    save();
  }
  void save() {
    saved.clear();
    for (int i = 0; i < gridSlots; ++i)
      if (target.tiles[i].pixels) saved.emplace_back(target.tiles[i].pixels, target.tiles[i].pixels + tileBytes);
  }
  void restore() {
    size_t k = 0;
    for (int i = 0; i < gridSlots; ++i)
      if (target.tiles[i].pixels && k < saved.size()) std::memcpy(target.tiles[i].pixels, saved[k++].data(), tileBytes);
  }
};

void BM_MergeDown(benchmark::State& state) {
  _pair p(benchSide());
  blendmode.store(0);
  for (auto _ : state) {
    mergetiles::mergeDownTiles(p.upper, p.target, false, false, nullptr);
    benchmark::ClobberMemory();
    state.PauseTiming();
    p.restore();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * p.tilesPerSide * p.tilesPerSide * tileBytes);
}
BENCHMARK(BM_MergeDown)->Unit(benchmark::kMillisecond);

void BM_CopySameTiles(benchmark::State& state) {
  _pair p(benchSide());
  for (auto _ : state) {
    for (int r = 0; r < p.tilesPerSide; ++r)
      for (int c = 0; c < p.tilesPerSide; ++c) {
        const int slot = 80 + c + ((80 + r) << gridShift);
        std::memcpy(p.target.tiles[slot].pixels, p.upper.tiles[slot].pixels, tileBytes);
      }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * p.tilesPerSide * p.tilesPerSide * tileBytes);
}
BENCHMARK(BM_CopySameTiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
