// Speed of the 27 blend modes where the artist meets them: a full rebuild of
// the underlayer of a 4096 x 4096 document with ten visible layers of one
// mode at opacity 0.8 on the calling thread, eight pixels a step (AVX2) and
// four, beside pixman laying the same ten layers OVER an opaque picture at
// the same opacity on one thread. Then the row blend alone over a 1024 x
// 1024 buffer (one call per row) and the one-pixel blend called for every
// pixel, beside a plain copy of the same bytes; and each mode's run over one
// tile in the cache, in ns a pixel. After the runs it prints
// every rebuild against pixman OVER (medians of the repetitions).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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
#include "stroke/blend_modes.h"
#include "stroke/stroke_globals.h"

namespace {

// ---- The rebuild beside pixman ---------------------------------------------

// Seconds per iteration of every finished run, for the summary: the
// rebuilds by mode number and step ("3/8", "3/4"), and "pixman".
std::map<std::string, std::vector<double>> secondsOf;

struct _timer {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  double per(int64_t iterations) const {
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    return iterations > 0 ? t.count() / double(iterations) : 0;
  }
};

// The pixels of layer s at pixel p: varying colour and alpha, as the
// compositing benchmark paints them.
void layerPixel(size_t p, int s, uint8_t* px) {
  px[0] = uint8_t(p * 7 + s * 13);
  px[1] = uint8_t((p >> 12) * 3 + s);
  px[2] = uint8_t(p >> 5);
  px[3] = uint8_t(64 + ((p + s * 31) & 191));
}

const int kSide = benchSide();
constexpr int kLayers = 10;

std::string modeName(int m) {
  std::string name = std::to_string(m);
  if (m < 10) name.insert(name.begin(), '0');
  name += '_';
  name += blendModeNames[m];
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

// Ten layers whose every tile holds pixels of varying colour and alpha, so
// no path takes a shortcut; the top layer stays empty and current, so all
// ten go into the underlayer.
void openDocument(int mode) {
  static bool opened = false;
  if (!doc) {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  }
  cd = 1;
  _DOCUMENT& d = doc[1];
  if (!opened) {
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
    opened = true;
  }
  for (int s = 0; s < kLayers; ++s) {
    d.layers[s].opacity = 0.8f;
    d.layers[s].blendmode = mode;
  }
  d.currentLayer = kLayers;
}

// Switches the compositor to eight- or four-pixel steps; false (the run
// skipped, the step as it was) when this processor has no eight-pixel one.
bool useSteps(benchmark::State& state, bool eight, bool wide) {
  composite::setCompositeWideLanes(eight);
  if (!eight || composite::compositeWideLanes()) return true;
  state.SkipWithError("no eight-pixel step on this processor");
  composite::setCompositeWideLanes(wide);
  return false;
}

void rebuild(benchmark::State& state, int mode, bool eight) {
  const bool wide = composite::compositeWideLanes();
  if (!useSteps(state, eight, wide)) return;
  openDocument(mode);
  opt.multiThread = 0;
  std::srand(1);
  const _timer timer;
  for (auto _ : state) {
    doc[1].remakeUnderlayerInstant();
    benchmark::ClobberMemory();
  }
  secondsOf[std::to_string(mode) + (eight ? "/8" : "/4")].push_back(
      timer.per(int64_t(state.iterations())));
  composite::setCompositeWideLanes(wide);
  state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * int64_t(kSide) * kSide * 4);
}

// pixman: the same ten layers, premultiplied as it wants them, OVER an
// opaque white picture through a solid mask of the layers' opacity, one
// layer after the other on one thread.
void pixmanOver(benchmark::State& state) {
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
  secondsOf["pixman"].push_back(timer.per(int64_t(state.iterations())));
  pixman_image_unref(mask);
  pixman_image_unref(dst);
  for (pixman_image_t* i : images) pixman_image_unref(i);
  state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * int64_t(pixels) * 4);
}

// ---- One tile in the cache -----------------------------------------------------

// The run of one mode over one 128 x 128 tile of the first layer's pixels in
// rows of 128, as the rebuild lays them, on a backdrop of the second
// layer's colours made opaque, started again before every pass (a copy of
// 64 KB): the blend's own cost, with no memory traffic, in ns a pixel.
void tileRun(benchmark::State& state, int mode, bool eight) {
  constexpr int kTile = 128;
  const bool wide = composite::compositeWideLanes();
  if (!useSteps(state, eight, wide)) return;
  std::vector<uint8_t> src(kTile * kTile * 4), start(src.size()), dst(src.size());
  for (size_t p = 0; p < size_t(kTile) * kTile; ++p) {
    const size_t at = p / kTile * size_t(kSide) + p % kTile;  // the tile's place in the layer
    layerPixel(at, 0, &src[4 * p]);
    layerPixel(at, 1, &start[4 * p]);
    start[4 * p + 3] = 255;
  }
  const composite::_moderun run = composite::modeRunFor(mode, false);
  const composite::_modeweights w(float(0.8 * composite::kOpacityFactor));
  for (auto _ : state) {
    std::memcpy(dst.data(), start.data(), dst.size());
    for (int y = 0; y < kTile; ++y) run(&src[4 * kTile * y], &dst[4 * kTile * y], kTile, w);
    benchmark::ClobberMemory();
  }
  composite::setCompositeWideLanes(wide);
  state.counters["ns/pixel"] = benchmark::Counter(
      double(state.iterations()) * kTile * kTile,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- The row blend and the one-pixel blend ------------------------------------

constexpr int side = 1024;
constexpr int pixels = side * side;

// The backdrop is blended in place, so every benchmark starts it again from
// the same picture.
struct Buffers {
  std::vector<unsigned char> src, start, dst;
  Buffers() : src(4 * pixels), start(4 * pixels), dst(4 * pixels) {
    // Varied colours, so every branch of the modes is taken somewhere.
    uint32_t x = 12345;
    for (auto& v : src) v = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 16);
    for (auto& v : start) v = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 16);
  }
  void restart() { dst = start; }
};

Buffers& buffers() {
  static Buffers b;
  return b;
}

void countPixels(benchmark::State& state) {
  state.counters["MP/s"] = benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(state.iterations()) * 4 * pixels);
}

void copyBuffer(benchmark::State& state) {
  Buffers& b = buffers();
  for (auto _ : state) {
    std::memcpy(b.dst.data(), b.src.data(), b.dst.size());
    benchmark::ClobberMemory();
  }
  countPixels(state);
}

// The row entry point, one call per buffer row: the mode is chosen per row.
void blendRows(benchmark::State& state, int mode) {
  Buffers& b = buffers();
  b.restart();
  blendmode = mode;
  for (auto _ : state) {
    for (int y = 0; y < side; ++y)
      blendRow(&b.src[4 * side * y], &b.dst[4 * side * y], side, 0.6f, 0.4f);
    benchmark::ClobberMemory();
  }
  countPixels(state);
}

// The one-pixel entry point called for every pixel, as callers that compute
// their weights per pixel use it.
void blendPixels(benchmark::State& state, int mode) {
  Buffers& b = buffers();
  b.restart();
  blendmode = mode;
  for (auto _ : state) {
    for (int i = 0; i < pixels; ++i) blend(&b.src[4 * i], &b.dst[4 * i], 0.6f, 0.4f);
    benchmark::ClobberMemory();
  }
  countPixels(state);
}

const bool registered = [] {
  benchmark::RegisterBenchmark("PixmanOver", pixmanOver)->Unit(benchmark::kMillisecond)->UseRealTime();
  for (int m = 0; m < blendModeCount; ++m)
    for (bool eight : {true, false})
      benchmark::RegisterBenchmark(("Rebuild/" + modeName(m) + (eight ? "/avx2" : "/noavx2")).c_str(),
                                   rebuild, m, eight)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
  for (int m = 1; m < blendModeCount; ++m)
    for (bool eight : {true, false})
      benchmark::RegisterBenchmark(("Tile/" + modeName(m) + (eight ? "/avx2" : "/noavx2")).c_str(),
                                   tileRun, m, eight);
  benchmark::RegisterBenchmark("memcpy", copyBuffer)->Unit(benchmark::kMillisecond);
  for (int m = 0; m < blendModeCount; ++m) {
    benchmark::RegisterBenchmark(("blendRow/" + modeName(m)).c_str(), blendRows, m)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("blend/" + modeName(m)).c_str(), blendPixels, m)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Every rebuild against pixman OVER: how many times pixman's time the
// rebuild's speed is (above 1 the rebuild is faster).
void printSummary() {
  const double pixman = median(secondsOf["pixman"]);
  if (pixman <= 0) return;
  std::printf("pixman OVER, %d layers of %d x %d: %.1f ms\n", kLayers, kSide, kSide, pixman * 1000);
  std::printf("%-22s %12s %8s %12s %8s\n", "mode", "AVX2 ms", "x pixman", "no AVX2 ms", "x pixman");
  for (int m = 0; m < blendModeCount; ++m) {
    const double eight = median(secondsOf[std::to_string(m) + "/8"]);
    const double four = median(secondsOf[std::to_string(m) + "/4"]);
    if (eight <= 0 && four <= 0) continue;
    std::printf("%-22s %12.1f %8.2f %12.1f %8.2f\n", modeName(m).c_str(), eight * 1000,
                eight > 0 ? pixman / eight : 0.0, four * 1000, four > 0 ? pixman / four : 0.0);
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
