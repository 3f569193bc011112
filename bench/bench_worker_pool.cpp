// The cost of starting a job on the worker pool, and a job with real work
// spread over the workers against the same work on one thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "foundation/worker_pool.h"

namespace {

constexpr int kEmptyJob = 12;
constexpr int kRowsJob = 13;
constexpr int kWidth = 2048, kHeight = 2048;
std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);

void emptyBody(int) {}

// Halves every byte of its rows.
void rowsBody(int k) {
  _jobshare s = jobShare(kHeight, k);
  for (int y = s.from; y < s.to; y++) {
    uint8_t* row = pixels.data() + size_t(y) * kWidth * 4;
    for (int x = 0; x < kWidth * 4; x++) row[x] = uint8_t(row[x] >> 1);
  }
}

void BM_StartEmptyJob(benchmark::State& state) {
  registerJob(kEmptyJob, emptyBody);
  mthr.startLiveThreads();
  for (auto _ : state) mthr.make(kEmptyJob);
  mthr.stopLiveThreads();
}
BENCHMARK(BM_StartEmptyJob)->UseRealTime();

void BM_RowsOnPool(benchmark::State& state) {
  registerJob(kRowsJob, rowsBody);
  mthr.startLiveThreads();
  for (auto _ : state) mthr.make(kRowsJob);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
  state.counters["workers"] = mthr.workerCount;
  mthr.stopLiveThreads();
}
BENCHMARK(BM_RowsOnPool)->UseRealTime();

void BM_RowsOnCaller(benchmark::State& state) {
  registerJob(kRowsJob, rowsBody);
  for (auto _ : state) mthr.make(kRowsJob);  // no workers: k = -1
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(BM_RowsOnCaller)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
