// A full rebuild of the underlayer of a 4096 x 4096 document with ten
// visible layers at opacity 0.8, normal and multiply, on the calling thread
// and on the worker pool of 1, 2, 4 and 8 workers, beside pixman laying the
// same ten layers OVER an opaque picture at the same opacity and a plain copy
// of the same number of bytes, and the plain run alone on a row in cache,
// four and eight pixels a step. After the runs it prints the pool's speed-up
// over the calling thread and the rebuild's speed against pixman.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_side.h"

#include "document/compositing_internal.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/worker_pool.h"

namespace {

// Seconds per iteration of each finished benchmark, for the summary: the
// rebuilds by mode and workers (0 on the calling thread), and "pixman".
std::map<std::string, double> secondsOf;

// The wall time of the loop per iteration.
struct _timer {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  double per(int64_t iterations) const {
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    return iterations > 0 ? t.count() / double(iterations) : 0;
  }
};

// The pixels of layer s at pixel p: varying colour and alpha.
void layerPixel(size_t p, int s, uint8_t* px) {
  px[0] = uint8_t(p * 7 + s * 13);
  px[1] = uint8_t((p >> 12) * 3 + s);
  px[2] = uint8_t(p >> 5);
  px[3] = uint8_t(64 + ((p + s * 31) & 191));
}

const int kSide = benchSide();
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
      for (size_t i = 0; i < img.size(); i += 4) layerPixel(i / 4, s, &img[i]);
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

void rebuild(benchmark::State& state, int mode, int workers) {
  openDocument(mode);
  opt.multiThread = workers > 0 ? 1 : 0;
  const int32_t poolSize = mthr.workerCount;
  if (workers > 0) {
    mthr.workerCount = workers;
    mthr.startLiveThreads();
  }
  const _timer timer;
  for (auto _ : state) {
    doc[1].remakeUnderlayerInstant();
    benchmark::ClobberMemory();
  }
  secondsOf[std::string(mode == 0 ? "Normal" : "Multiply") + "/" + std::to_string(workers)] =
      timer.per(int64_t(state.iterations()));
  if (workers > 0) {
    mthr.stopLiveThreads();
    mthr.workerCount = poolSize;
  }
  // The layers' pixels read in one rebuild.
  state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * int64_t(kSide) * kSide * 4);
}

void BM_RebuildNormal_OneThread(benchmark::State& s) { rebuild(s, 0, 0); }
void BM_RebuildNormal_Pool(benchmark::State& s) { rebuild(s, 0, int(s.range(0))); }
void BM_RebuildMultiply_OneThread(benchmark::State& s) { rebuild(s, 3, 0); }
void BM_RebuildMultiply_Pool(benchmark::State& s) { rebuild(s, 3, int(s.range(0))); }
BENCHMARK(BM_RebuildNormal_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildNormal_Pool)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildMultiply_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildMultiply_Pool)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// pixman: the same ten layers, premultiplied as it wants them, OVER an
// opaque white picture through a solid mask of the layers' opacity, one
// layer after the other on one thread.
void BM_PixmanOverNormal(benchmark::State& state) {
  const size_t pixels = size_t(kSide) * kSide;
  std::vector<std::vector<uint32_t>> layers(kLayers, std::vector<uint32_t>(pixels));
  std::vector<pixman_image_t*> images;
  for (int s = 0; s < kLayers; ++s) {
    for (size_t p = 0; p < pixels; ++p) {
      uint8_t px[4];
      layerPixel(p, s, px);
      const uint32_t a = px[3];
      auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
      layers[s][p] = a << 24 | pre(px[0]) << 16 | pre(px[1]) << 8 | pre(px[2]);
    }
    images.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, layers[s].data(),
                                              kSide * 4));
  }
  std::vector<uint32_t> target(pixels);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kSide, kSide, target.data(), kSide * 4);
  const pixman_color_t opacity{0, 0, 0, uint16_t(0.8 * 65535 + 0.5)};
  pixman_image_t* mask = pixman_image_create_solid_fill(&opacity);
  const _timer timer;
  for (auto _ : state) {
    std::fill(target.begin(), target.end(), 0xffffffffu);  // the white background, as ours fills
    for (pixman_image_t* src : images)
      pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
  secondsOf["pixman"] = timer.per(int64_t(state.iterations()));
  pixman_image_unref(mask);
  pixman_image_unref(dst);
  for (pixman_image_t* i : images) pixman_image_unref(i);
  state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * int64_t(pixels) * 4);
}
BENCHMARK(BM_PixmanOverNormal)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain run alone on one tile row held in the first-level cache, four
// and eight pixels a step: what the blend costs when memory is not waited on.
void BM_PlainRunInCache(benchmark::State& state) {
  const bool wide = composite::compositeWideLanes();
  composite::setCompositeWideLanes(state.range(0) == 8);
  if (state.range(0) == 8 && !composite::compositeWideLanes()) {
    state.SkipWithError("no eight-pixel step on this processor");
    composite::setCompositeWideLanes(wide);
    return;
  }
  std::vector<uint8_t> src(128 * 4), dst(128 * 4, 200);
  for (size_t p = 0; p < 128; ++p) layerPixel(p, 3, &src[4 * p]);
  const composite::_plainweights w(float(0.8 * composite::kOpacityFactor));
  for (auto _ : state) {
    composite::plainRun(src.data(), dst.data(), 128, w);
    benchmark::ClobberMemory();
  }
  composite::setCompositeWideLanes(wide);
  state.SetItemsProcessed(int64_t(state.iterations()) * 128);
}
BENCHMARK(BM_PlainRunInCache)->Arg(4)->Arg(8);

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

void printSummary() {
  auto at = [](const std::string& name) {
    const auto i = secondsOf.find(name);
    return i == secondsOf.end() ? 0.0 : i->second;
  };
  const double pixman = at("pixman");
  for (const char* mode : {"Normal", "Multiply"}) {
    const double one = at(std::string(mode) + "/0");
    if (one <= 0) continue;
    std::printf("%s rebuild on the calling thread: %.1f ms", mode, one * 1000);
    if (pixman > 0) std::printf(", %.2fx pixman OVER (%.1f ms)", pixman / one, pixman * 1000);
    std::printf("\n");
    for (int workers : {1, 2, 4, 8}) {
      const double t = at(std::string(mode) + "/" + std::to_string(workers));
      if (t <= 0) continue;
      std::printf("  %d worker%s: %.1f ms, speed-up %.2fx", workers, workers > 1 ? "s" : " ",
                  t * 1000, one / t);
      if (pixman > 0) std::printf(", %.2fx pixman", pixman / t);
      std::printf("\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printSummary();
  return 0;
}
