// The Stack Blur of the blur filter beside a plain running box blur (the
// same sliding-sum idea with flat weights), beside the direct triangle sums
// it replaces, and beside the Gaussian blurs of MagickCore and GEGL at a
// sigma of half the radius, in megapixels per second. The direct sums and
// MagickCore's two-dimensional Gaussian kernel cost more with every step of
// the radius (the kernel with its square), so they run on a small picture
// only (256 x 256; the kernel on a quarter of the side when the run asks for
// a smaller one); MagickCore's separable blur and GEGL's run on the big one.
// The filter blurs on one thread; the libraries' thread counts are shown.
// Then the whole blur filter as its dialog runs it on a layer of the same
// picture (opening with the preview on, then OK with its undo step), and
// its speed beside the Stack Blur alone at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench_gl.h"
#include "bench_side.h"
#include "baselines/library_baselines.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "filters/filters_globals.h"
#include "filters/stack_blur.h"
#include "rate_reporter.h"

namespace {

std::vector<uint8_t> picture(int side) {
  std::vector<uint8_t> img(size_t(side) * side * 4);
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) {
      uint8_t* p = &img[(size_t(y) * side + x) * 4];
      p[0] = uint8_t(x * 3), p[1] = uint8_t(y * 5), p[2] = uint8_t(x ^ y), p[3] = 255;
    }
  return img;
}

// One pass of a running box sum over n pixels step bytes apart, ends repeated.
void boxLine(uint8_t* line, int n, size_t step, int r, std::vector<uint32_t>& tmp) {
  tmp.resize(size_t(n) * 4);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 4; ++c) tmp[size_t(i) * 4 + c] = line[size_t(i) * step + c];
  uint32_t sum[4] = {};
  for (int k = -r; k <= r; ++k)
    for (int c = 0; c < 4; ++c) sum[c] += tmp[size_t(std::clamp(k, 0, n - 1)) * 4 + c];
  const uint32_t div = uint32_t(2 * r + 1);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 4; ++c) line[size_t(i) * step + c] = uint8_t(sum[c] / div);
    const int out = std::clamp(i - r, 0, n - 1), in = std::clamp(i + r + 1, 0, n - 1);
    for (int c = 0; c < 4; ++c) sum[c] += tmp[size_t(in) * 4 + c] - tmp[size_t(out) * 4 + c];
  }
}

void boxBlur(uint8_t* buf, int w, int h, int r) {
  std::vector<uint32_t> tmp;
  for (int y = 0; y < h; ++y) boxLine(buf + size_t(y) * w * 4, w, 4, r, tmp);
  for (int x = 0; x < w; ++x) boxLine(buf + size_t(x) * 4, h, size_t(w) * 4, r, tmp);
}

// Every output as its own weighted sum over 2r + 1 pixels.
void directTriangle(uint8_t* buf, int w, int h, int r) {
  const uint64_t m = stackblur::mul(r), s = stackblur::shr(r);
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<uint8_t> in(buf, buf + size_t(w) * h * 4);
    const int lines = pass ? w : h, n = pass ? h : w;
    for (int line = 0; line < lines; ++line)
      for (int i = 0; i < n; ++i) {
        uint64_t sum[4] = {};
        for (int k = -r; k <= r; ++k) {
          const int j = std::clamp(i + k, 0, n - 1);
          const uint8_t* p = &in[(pass ? size_t(j) * w + line : size_t(line) * w + j) * 4];
          const uint64_t wt = uint64_t(r + 1 - std::abs(k));
          for (int c = 0; c < 4; ++c) sum[c] += wt * p[c];
        }
        uint8_t* o = &buf[(pass ? size_t(i) * w + line : size_t(line) * w + i) * 4];
        for (int c = 0; c < 4; ++c) o[c] = uint8_t((sum[c] * m) >> s);
      }
  }
}

template <typename F>
void run(benchmark::State& state, int side, F&& blur) {
  const std::vector<uint8_t> src = picture(side);
  std::vector<uint8_t> buf;
  for (auto _ : state) {
    buf = src;
    blur(buf.data(), side);
    benchmark::DoNotOptimize(buf.data());
  }
  state.counters["Mpix/s"] =
      benchmark::Counter(double(side) * side * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StackBlur(benchmark::State& s) {
  const int r = int(s.range(0));
  run(s, benchSide(), [r](uint8_t* b, int n) { stackblurRGBA(b, n, n, r); });
}
void BM_BoxBlur(benchmark::State& s) {
  const int r = int(s.range(0));
  run(s, benchSide(), [r](uint8_t* b, int n) { boxBlur(b, n, n, r); });
}
void BM_DirectTriangle256(benchmark::State& s) {
  const int r = int(s.range(0));
  run(s, 256, [r](uint8_t* b, int n) { directTriangle(b, n, n, r); });
}

void BM_MagickGaussianSmall(benchmark::State& s) {
  const double sigma = double(s.range(0)) / 2;
  run(s, std::min(256, benchSide() / 4), [sigma](uint8_t* b, int n) { baselines::magickBlur(b, n, n, sigma, 0); });
  s.counters["threads"] = baselines::magickThreads();
}
void BM_MagickSeparableBlur(benchmark::State& s) {
  const double sigma = double(s.range(0)) / 2;
  run(s, benchSide(), [sigma](uint8_t* b, int n) { baselines::magickBlur(b, n, n, sigma, 1); });
  s.counters["threads"] = baselines::magickThreads();
}
void BM_GeglGaussianBlur(benchmark::State& s) {
  const double sigma = double(s.range(0)) / 2;
  std::vector<uint8_t> warm = picture(benchSide());
  baselines::geglBlur(warm.data(), benchSide(), benchSide(), sigma);
  run(s, benchSide(), [sigma](uint8_t* b, int n) { baselines::geglBlur(b, n, n, sigma); });
  s.counters["threads"] = baselines::geglThreads();
}

// A document whose one layer holds the picture over the whole canvas, set
// up by hand; the filter's commit makes the layer's thumbnail, hence GL.
struct _blurdoc {
  explicit _blurdoc(int side) {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    _DOCUMENT& d = doc[1];
    d.ctrlz.docIndex = 1;
    d.canvas.width = d.canvas.height = side;
    d.layers = new _layer[kLayerSlots];
    d.layers[0].init(side, side, 999);
    d.layers[0].id = 0;
    d.layers[0].arrange = 0;
    d.layersCount = 1;
    const std::vector<uint8_t> img = picture(side);
    _layer& l = d.layers[0];
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const int gx = x + l.offsetX, gy = y + l.offsetY;
        uint8_t* t = l.tileForWrite(gx / 128, gy / 128);
        std::copy_n(&img[(size_t(y) * side + x) * 4], 4, t + ((gy % 128) * 128 + gx % 128) * 4);
      }
  }
  ~_blurdoc() {
    delete[] doc;
    doc = nullptr;
  }
};

void BM_BlurFilter(benchmark::State& s) {
  static const bool gl = openBenchGL();
  if (!gl) {
    s.SkipWithError("no GL context");
    return;
  }
  const int side = benchSide();
  _blurdoc b(side);
  fblur.mode = 0;
  fblur.preview = 1;
  fblur.amount.val = float(s.range(0)) / float(fblur.maxradius);
  for (auto _ : s) {
    fblur.start();
    fblur.finish();
    s.PauseTiming();
    doc[1].ctrlz.clearAllCtrlzMemory();
    doc[1].ctrlz.docIndex = 1;
    s.ResumeTiming();
  }
  s.counters["Mpix/s"] =
      benchmark::Counter(double(side) * side * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_StackBlur)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurFilter)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxBlur)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectTriangle256)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagickGaussianSmall)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickSeparableBlur)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeglGaussianBlur)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  _rateReporter reporter("Mpix/s");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const int r : {30, 150}) {
    const auto filter = reporter.rates.find("BM_BlurFilter/" + std::to_string(r));
    const auto alone = reporter.rates.find("BM_StackBlur/" + std::to_string(r));
    if (filter != reporter.rates.end() && alone != reporter.rates.end() && alone->second > 0)
      std::printf("Blur filter at radius %d: %.2fx the Stack Blur alone\n", r, filter->second / alone->second);
  }
  benchmark::Shutdown();
  return 0;
}
