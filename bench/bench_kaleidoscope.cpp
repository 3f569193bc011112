// The kaleidoscope's pattern over a painted side x side picture (4096 by
// default) in each layout, beside a plain copy of the same picture in the
// same run: the counter "vs_copy" is the pattern's time over the copy's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "aids/kaleidoscope_pattern.h"
#include "bench_side.h"

namespace {

void BM_KaleidoscopeApply(benchmark::State& state) {
  const int side = benchSide();
  const size_t bytes = size_t(side) * size_t(side) * 4;
  std::vector<uint8_t> S(bytes), D(bytes), C(bytes);
  for (size_t i = 0; i < bytes; ++i) S[i] = uint8_t((i * 2654435761u) >> 13);
  _kalei k;
  k.center = {side / 2.0, side / 2.0};
  k.handle = {side / 2.0, side / 2.0 - side / 5.0};
  k.pairs = 3;
  k.mode = int(state.range(0)) == 2 ? 1 : 0;
  k.duplicate = state.range(0) == 1;
  double pattern = 0, copy = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    kaleiMakeImage(k, S.data(), side, side, D.data());
    benchmark::ClobberMemory();
    const auto t1 = std::chrono::steady_clock::now();
    std::memcpy(C.data(), S.data(), bytes);
    benchmark::ClobberMemory();
    const auto t2 = std::chrono::steady_clock::now();
    pattern += std::chrono::duration<double>(t1 - t0).count();
    copy += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["vs_copy"] = copy > 0 ? pattern / copy : 0;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
// 0 wedges over the canvas, 1 square cells, 2 six-point.
BENCHMARK(BM_KaleidoscopeApply)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
