// The colour correction's per-pixel transform over a 4096 x 4096 layer with
// every stage on (temperature and tint, a colour mask, the hue/chroma/luma
// shifts, an HSB curve, the RGB shifts, the gradient map, the final chroma
// and saturation step, and a blend at opacity 0.9), on the calling thread
// and on the worker pool; beside it the same conversions computed per pixel
// without tables, and a plain copy of the layer. Also building the four
// lookup tables against loading them from the cache file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_side.h"
#include "colourcorrection/colour_math.h"
#include "colourcorrection/fraw.h"
#include "foundation/worker_pool.h"
#include "stroke/blend_modes.h"
#include "stroke/stroke_globals.h"

namespace {

const int kSide = benchSide();
const size_t kLayerBytes = size_t(kSide) * kSide * 4;
constexpr size_t kNoisyBytes = size_t(1024) * 1024 * 4;

// The job number the preview of the correction runs under.
constexpr int kBenchJob = 2;

struct _setup {
  _fraw f;
  std::vector<uint8_t> src, dst, noisy;

  _setup() : src(kLayerBytes), dst(kLayerBytes) {
    f.prepareTables();
    for (int a = 0; a < kTableSlices; ++a) f.buildTableSlice(a);
    f.tablesDone = kTableSlices;
    f.running = true;
    f.setPolzunParam(kSliderIdFirst, 0.7f);
    f.sliders[kSlotTint].val = 0.45f;
    f.sliders[kSlotBrightness].val = 0.6f;
    f.sliders[kSlotContrast].val = 0.6f;
    f.sliders[kSlotHslSaturation].val = 0.6f;
    f.sliders[kSlotOpacity].val = 0.9f;
    f.sliders[kSlotGradientMap].val = 0.4f;
    f.sliders[kSlotFinalChroma].val = 0.6f;
    f.sliders[kSlotFinalSaturation].val = 0.6f;
    f.curves[kCurveHsbHue + 2].reset(1);
    f.relativeCurves = 1;
    f.hsbUsed = true;
    f.masks.emplace_back();
    f.masks[0].maskShift2.val = 0.7f;
    f.maskCount = 1;
    _gradientmini g;
    f.calculate(&g);
    // A painting-like layer: smooth colour ramps with a little grain, and
    // a band of pixels with little alpha.
    uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int grain = int(seed >> 29) - 4;
        uint8_t* p = src.data() + (size_t(y) * kSide + x) * 4;
        p[0] = uint8_t(std::clamp(x / 16 + grain, 0, 255));
        p[1] = uint8_t(std::clamp(y / 16 - grain, 0, 255));
        p[2] = uint8_t(std::clamp((x + y) / 32 + grain, 0, 255));
        p[3] = uint8_t(y < 64 ? x & 3 : 255);
      }
    // The worst case for the tables: every pixel a far-off colour.
    noisy.resize(kNoisyBytes);
    for (size_t i = 0; i < kNoisyBytes; ++i) {
      seed = seed * 1664525u + 1013904223u;
      noisy[i] = uint8_t(seed >> 24) | ((i & 3) == 3 ? 1 : 0);
    }
    blendmode = 0;
  }
};

_setup& setup() {
  static _setup* s = new _setup;
  return *s;
}

void correctRowsTHREAD(int k) {
  _setup& s = setup();
  const _jobshare rows = jobShare(kSide, k);
  const size_t from = size_t(rows.from) * kSide * 4;
  s.f.setRow(s.src.data() + from, s.dst.data() + from, (rows.to - rows.from) * kSide);
}

void BM_CorrectLayer_OneThread(benchmark::State& state) {
  _setup& s = setup();
  for (auto _ : state) {
    s.f.setRow(s.src.data(), s.dst.data(), kSide * kSide);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLayerBytes));
}
BENCHMARK(BM_CorrectLayer_OneThread)->Unit(benchmark::kMillisecond);

// 1024 x 1024 pixels of random colours: every lookup lands somewhere else.
void BM_CorrectRandomColours_OneThread(benchmark::State& state) {
  _setup& s = setup();
  for (auto _ : state) {
    s.f.setRow(s.noisy.data(), s.dst.data(), int(kNoisyBytes / 4));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kNoisyBytes));
}
BENCHMARK(BM_CorrectRandomColours_OneThread)->Unit(benchmark::kMillisecond);

void BM_CorrectLayer_Pool(benchmark::State& state) {
  setup();
  registerJob(kBenchJob, &correctRowsTHREAD);
  mthr.startLiveThreads();
  for (auto _ : state) {
    mthr.make(kBenchJob);
    benchmark::ClobberMemory();
  }
  mthr.stopLiveThreads();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLayerBytes));
}
BENCHMARK(BM_CorrectLayer_Pool)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same stages with every conversion computed where it is needed.
void plainPixel(const _fraw& f, const uint8_t* src, uint8_t* dst) {
  if (src[3] == 0) {
    dst[3] = 0;
    return;
  }
  uint8_t t[3], hcl[3];
  // Temperature and tint.
  const float m = std::fabs(f.sliders[kSlotTemperature].val - 0.5f);
  float br = src[0] * (1 - m) + f.tempColor.r * m, bg = src[1] * (1 - m) + f.tempColor.g * m,
        bb = src[2] * (1 - m) + f.tempColor.b * m;
  bg = clamp255(float(bg - (f.sliders[kSlotTint].val - 0.5) * 127.5));
  R_G_B_255_2_H_S_L255(index255(br), index255(bg), index255(bb), hcl);
  uint8_t hueColour[3];
  std::memcpy(hueColour, f.hueColors + hcl[0] * 3, 3);
  H_S_L_255_2_R_G_B255(hueColour, std::min(255, int(hcl[1] * (1 + m))),
                       std::min(255, lumaOf(src[0], src[1], src[2])), t);
  _rgbaf a{float(t[0]), float(t[1]), float(t[2]), 0};
  // Masks and the hue/chroma/luma shifts.
  R_G_B_255_2_H_S_L255(src[0], src[1], src[2], hcl);
  _hsl x{float(hcl[0]), float(hcl[1]), float(hcl[2])};
  f.calculatePixel_rgb(&x, &a, f.maskCount);
  x.h = wrapHue(x.h + f.hslOffH[index255(x.h)]);
  x.c = clamp255(x.c + f.hslOffS[index255(x.c)]);
  x.l = clamp255(x.l + f.hslOffL[index255(x.l)]);
  H_S_L_255_2_R_G_B255(f.hueColors + index255(x.h) * 3, index255(x.c), index255(x.l), t);
  a.r += t[0] - src[0];
  a.g += t[1] - src[1];
  a.b += t[2] - src[2];
  // HSB there and back.
  int r = index255(a.r), g = index255(a.g), b = index255(a.b), s, v;
  R_G_B_255_2_S_B255(r, g, b, s, v);
  const int h = hueByteOf(hueDegreesOf(r, g, b));
  H_S_B_255_2_R_G_B255(index255(wrapHue(h + f.hsbOffH[h])) * 360 / 255, index255(s + f.hsbOffS[s]),
                       index255(v + f.hsbOffB[v]), t);
  a.r = clamp255(t[0] + f.rgbOffR[src[0]]);
  a.g = clamp255(t[1] + f.rgbOffG[src[1]]);
  a.b = clamp255(t[2] + f.rgbOffB[src[2]]);
  // Gradient map by luma.
  const _rgbaf& k = f.gradMapTable[lumaOf(index255(a.r), index255(a.g), index255(a.b))];
  const float w = f.sliders[kSlotGradientMap].val * k.a;
  a.r = a.r * (1 - w) + k.r * w;
  a.g = a.g * (1 - w) + k.g * w;
  a.b = a.b * (1 - w) + k.b * w;
  // Final chroma, then saturation.
  R_G_B_255_2_H_S_L255(index255(a.r), index255(a.g), index255(a.b), hcl);
  H_S_L_255_2_R_G_B255(f.hueColors + hcl[0] * 3, index255(hcl[1] + f.outsChroma[hcl[1]]), hcl[2], t);
  R_G_B_255_2_S_B255(t[0], t[1], t[2], s, v);
  H_S_B_255_2_R_G_B255(hueDegreesOf(t[0], t[1], t[2]), index255(s + f.outsSat[s]), v, t);
  const uint8_t p[4] = {t[0], t[1], t[2], 255};
  std::memcpy(dst, src, 4);
  const float op = f.sliders[kSlotOpacity].val;
  blend(p, dst, op, 1 - op);
}

void BM_PlainConversionsNoTables_OneThread(benchmark::State& state) {
  _setup& s = setup();
  for (auto _ : state) {
    for (size_t i = 0; i < kLayerBytes; i += 4) plainPixel(s.f, s.src.data() + i, s.dst.data() + i);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLayerBytes));
}
BENCHMARK(BM_PlainConversionsNoTables_OneThread)->Unit(benchmark::kMillisecond);

void BM_PlainCopyOfTheLayer(benchmark::State& state) {
  _setup& s = setup();
  for (auto _ : state) {
    std::memcpy(s.dst.data(), s.src.data(), kLayerBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLayerBytes));
}
BENCHMARK(BM_PlainCopyOfTheLayer)->Unit(benchmark::kMillisecond);

// The 256 slices of the four tables, as the ticks build them.
void BM_BuildTables(benchmark::State& state) {
  _setup& s = setup();
  for (auto _ : state) {
    for (int a = 0; a < kTableSlices; ++a) s.f.buildTableSlice(a);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BuildTables)->Unit(benchmark::kMillisecond);

void BM_LoadTablesCache(benchmark::State& state) {
  _setup& s = setup();
  const char* home = std::getenv("HOME");
  const std::filesystem::path dir =
      std::filesystem::path(home ? home : "/tmp") / "cv-bench-colour-tables";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "rgbtables.dat").string();
  const std::wstring wpath(path.begin(), path.end());
  if (!s.f.saveTablesFile(wpath)) state.SkipWithError("cannot write the cache file");
  for (auto _ : state) {
    if (!s.f.loadTablesFile(wpath)) state.SkipWithError("cache not loaded");
    benchmark::ClobberMemory();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadTablesCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
