// The cost of starting a job on the worker pool, and a job with real work
// spread over the workers against the same work on one thread. After the
// runs it prints the empty job's cost beside its bound of 0.1 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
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

// Wall seconds per empty job of the last run, and the workers it ran on.
double emptyJobSeconds = 0;
int emptyJobWorkers = 0;

void BM_StartEmptyJob(benchmark::State& state) {
  registerJob(kEmptyJob, emptyBody);
  mthr.startLiveThreads();
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) mthr.make(kEmptyJob);
  const std::chrono::duration<double> t = std::chrono::steady_clock::now() - began;
  if (state.iterations() > 0) emptyJobSeconds = t.count() / double(state.iterations());
  emptyJobWorkers = mthr.workerCount;
  state.counters["workers"] = mthr.workerCount;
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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (emptyJobWorkers > 0)
    std::printf("An empty pooled job on %d workers: %.4f ms (%s 0.1 ms)\n", emptyJobWorkers,
                emptyJobSeconds * 1000, emptyJobSeconds < 1e-4 ? "under" : "NOT under");
  return 0;
}
