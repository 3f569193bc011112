// The Stack Blur of the blur filter beside a plain running box blur (the
// same sliding-sum idea with flat weights), beside the direct triangle sums
// it replaces, and beside the Gaussian blurs of MagickCore and GEGL at a
// sigma of half the radius, in megapixels per second. The direct sums and
// MagickCore's two-dimensional Gaussian kernel cost more with every step of
// the radius (the kernel with its square), so they run on a small picture
// only (256 x 256; the kernel on a quarter of the side when the run asks for
// a smaller one); MagickCore's separable blur and GEGL's run on the big one.
// The filter blurs on one thread; the libraries' thread counts are shown.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench_side.h"
#include "baselines/library_baselines.h"
#include "filters/stack_blur.h"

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

BENCHMARK(BM_StackBlur)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxBlur)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectTriangle256)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagickGaussianSmall)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickSeparableBlur)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeglGaussianBlur)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
