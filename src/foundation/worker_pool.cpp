#include "foundation/worker_pool.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "foundation/localisation.h"
#include "gldraw/progress_box.h"

// ---- Job slots and shares ---------------------------------------------------

bool registerJob(int job, _jobbody body) {
  if (job < 0 || job >= kJobCount) return false;
  jobTable.body[job] = body;
  return true;
}

_jobshare jobShare(int n, int k, int workers) {
  if (k < 0 || workers <= 0) return {0, n};
  int per = n / workers;
  _jobshare s{k * per, (k + 1) * per};
  if (k == workers - 1) s.to = n;  // the last worker takes the remainder
  return s;
}

_jobshare jobShare(int n, int k) { return jobShare(n, k, mthr.activeCount.load()); }

namespace {

void runBody(int job, int k) {
  if (job < 0 || job >= kJobCount) return;
  if (_jobbody body = jobTable.body[job]) body(k);
}

}  // namespace

// ---- Pool -------------------------------------------------------------------

int32_t _mthr::workerCountFor(unsigned hardwareThreads) {
  if (hardwareThreads == 0) return 1;
  if (hardwareThreads > unsigned(kMaxWorkers)) return kMaxWorkers;
  return int32_t(hardwareThreads);
}

_mthr::_mthr() : workerCount(workerCountFor(std::thread::hardware_concurrency())) {}

_mthr::~_mthr() {
  // Workers read this object; they must be gone before it is.
  stopLiveThreads();
  stopThreadBg();
  vsyncRun.store(0);
  if (vsyncThread.joinable()) vsyncThread.join();
}

std::unique_lock<std::recursive_mutex> _mthr::reserve() {
  return std::unique_lock<std::recursive_mutex>(jobLock);
}

void _mthr::stopLiveThreads() {
  auto hold = reserve();
  poolRun = 0;
  epoch.fetch_add(1);
  epoch.notify_all();
  for (std::thread& w : workers)
    if (w.joinable()) w.join();
}

void _mthr::startLiveThreads() {
  auto hold = reserve();
  // A new set starts only after the old workers have left, so two sets
  // never share the flags.
  stopLiveThreads();
  poolRun = 1;
  for (int k = 0; k < workerCount; k++) {
    go[k] = 0;
    workers[k] = std::thread(&_mthr::threadFunc, this, k);
  }
}

void _mthr::threadFunc(int k) {
  for (;;) {
    for (;;) {
      // The epoch is read before the flags: a start that sets them later
      // has stepped it by the time this worker sleeps, so the wait returns.
      const uint32_t seen = epoch.load();
      // A stop waits for the job in flight (it holds the pool), so a worker
      // asked to leave has no share pending.
      if (poolRun != 1) return;
      if (go[k] != 0) break;
      epoch.wait(seen);
    }
    runBody(job, k);
    go[k] = 0;
    if (doneCount.fetch_add(1) + 1 >= activeCount) doneCount.notify_all();
  }
}

void _mthr::publishAndStart(int jobCode) {
  activeCount = workerCount;
  doneCount = 0;
  job = jobCode;
  for (int k = 0; k < activeCount; k++) go[k] = 1;
  epoch.fetch_add(1);
  epoch.notify_all();
}

bool _mthr::waitForShares(int us) {
  if (us <= 0) {
    for (int32_t done = doneCount.load(); done < activeCount; done = doneCount.load())
      doneCount.wait(done);
    return true;
  }
  // Timed waits serve the progress bar: short naps until the time is up.
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
  while (doneCount < activeCount) {
    if (std::chrono::steady_clock::now() >= until) return false;
    sleepForMicroseconds(std::min(us, 100));
  }
  return true;
}

void _mthr::make(int jobCode) {
  auto hold = reserve();
  if (poolRun != 1) {
    // Without workers the calling thread does the whole job.
    activeCount = workerCount;
    job = jobCode;
    runBody(jobCode, -1);
    doneCount = activeCount.load();
    return;
  }
  publishAndStart(jobCode);
  waitForShares(0);
}

void _mthr::makeWithProgressBar(double total, int width, int height, const std::wstring& text,
                                int jobCode) {
  auto hold = reserve();
  if (width == 0) {
    width = 300;
    height = 100;
  }
  std::wstring caption = text.empty() ? std::wstring(locText(594)) : text;
  if (poolRun != 1) {
    make(jobCode);
    return;
  }
  publishAndStart(jobCode);
  int shown = 0;
  while (!waitForShares(1000)) {
    int now = progress;
    if (std::abs(now - shown) > 10) {
      drawProgressBar(now, total, width, height, caption);
      shown = now;
    }
  }
}

void _mthr::waitForThreads(int us) {
  while (doneCount < activeCount)
    if (us > 0) sleepForMicroseconds(us);
}

void _mthr::sleepForMilisec(int ms) {
  if (ms <= 0) return;
  timespec t{ms / 1000, long(ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

void _mthr::sleepForMicroseconds(int us) {
  if (us <= 0) return;
  timespec t{us / 1000000, long(us % 1000000) * 1000L};
  nanosleep(&t, nullptr);
}
