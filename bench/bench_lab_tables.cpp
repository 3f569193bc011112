// The LAB table pair of one mode: building it on the worker pool against
// reading it back from the cache file, in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "foundation/lab_tables.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

namespace {

bool prepareFolder() {
  if (!macProfilePath()) return false;
  const std::wstring data = std::wstring(profilePath) + L"Data";
  std::filesystem::create_directories(std::string(data.begin(), data.end()));
  return true;
}

std::string cacheName() {
  const std::wstring w = _mlab::cacheFile(1);
  return std::string(w.begin(), w.end());
}

void BM_BuildOnPool(benchmark::State& state) {
  if (!prepareFolder()) return state.SkipWithError("no user data folder");
  mthr.startLiveThreads();
  for (auto _ : state) {
    _mlab::releaseTables();
    std::filesystem::remove(cacheName());
    _mlab::createTables_LAB();  // builds, then writes the cache
  }
  state.counters["workers"] = mthr.workerCount;
  mthr.stopLiveThreads();
}
BENCHMARK(BM_BuildOnPool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ReadCache(benchmark::State& state) {
  if (!prepareFolder()) return state.SkipWithError("no user data folder");
  if (!std::filesystem::exists(cacheName())) _mlab::createTables_LAB();
  for (auto _ : state) {
    _mlab::releaseTables();
    if (!_mlab::loadLABtables()) return state.SkipWithError("the cache could not be read");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLabCacheBytes));
  _mlab::releaseTables();
}
BENCHMARK(BM_ReadCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
