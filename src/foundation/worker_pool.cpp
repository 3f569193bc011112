#include "foundation/worker_pool.h"

#include <time.h>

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
  {
    std::lock_guard<std::mutex> lock(wakeLock);
    poolRun = 0;
  }
  wake.notify_all();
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
    {
      std::unique_lock<std::mutex> lock(wakeLock);
      wake.wait(lock, [&] { return poolRun != 1 || go[k] != 0; });
      // A stop waits for the job in flight (it holds the pool), so a worker
      // asked to leave has no share pending.
      if (poolRun != 1) return;
    }
    runBody(job, k);
    bool last = false;
    {
      std::lock_guard<std::mutex> lock(wakeLock);
      go[k] = 0;
      last = doneCount.fetch_add(1) + 1 >= activeCount;
    }
    if (last) finished.notify_all();
  }
}

void _mthr::publishAndStart(int jobCode) {
  {
    std::lock_guard<std::mutex> lock(wakeLock);
    activeCount = workerCount;
    doneCount = 0;
    job = jobCode;
    for (int k = 0; k < activeCount; k++) go[k] = 1;
  }
  wake.notify_all();
}

bool _mthr::waitForShares(int us) {
  std::unique_lock<std::mutex> lock(wakeLock);
  auto done = [&] { return doneCount >= activeCount; };
  if (us <= 0) {
    finished.wait(lock, done);
    return true;
  }
  return finished.wait_for(lock, std::chrono::microseconds(us), done);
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
