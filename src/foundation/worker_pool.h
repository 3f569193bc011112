// The worker-thread pool and thread hub `mthr`.
//
// A job is a number 0..15 whose body runs on every worker with the worker's
// index k. Bodies live with the subsystems that own the work and register
// themselves in a slot (`registerJob`), so the pool knows no pixel code.
//
// Starting a job, from the main thread or the live-preview thread:
//
//   auto hold = mthr.reserve();      // one job at a time, parameters included
//   mthr.intParams.clear();          // publish the parameters ...
//   mthr.intParams.push_back(n);
//   mthr.make(job);                  // ... run, and wait for every share
//
// A body splits its n items with `jobShare(n, k)`: worker k of N takes
// [k·(n/N), (k+1)·(n/N)), the last worker the rest. A body called with k = -1
// (on the calling thread, when the pool is not running or the caller runs
// the job itself) takes all n items.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/background_save.h"
#include "foundation/foundation_globals.h"

constexpr int kJobCount = 16;     // job codes 0..15
constexpr int kMaxWorkers = 20;

// A job body: the worker index k (0..N-1, or -1 for all items at once).
using _jobbody = void (*)(int k);

// The job slots, constant-initialised so a body may register during static
// set-up. An empty slot (or a code outside 0..15) does nothing.
struct _jobtable {
  _jobbody body[kJobCount] = {};
};
extern constinit _jobtable jobTable;

// Makes body the job with code job (0..15); false for another code.
bool registerJob(int job, _jobbody body);

// The items [from, to) of one share.
struct _jobshare {
  int from = 0, to = 0;
};
// Share of worker k among workers; k = -1 takes all n items.
_jobshare jobShare(int n, int k, int workers);
// The same among the workers of the current job (`mthr.activeCount`).
_jobshare jobShare(int n, int k);

class _mthr {
 public:
  // (The tablet-thread state `_wacomthread` joins here when it lands.)
  std::atomic<int32_t> doneCount{0};   // shares finished of the current job
  std::thread workers[kMaxWorkers];
  std::atomic<int32_t> go[kMaxWorkers];  // 1: worker k has a share to do
  std::vector<int32_t> intParams;      // element 0: item count (job 8: document)
  uint8_t* bufParam = nullptr;         // a pixel buffer handed to a job
  std::vector<float> floatParams;
  std::atomic<int32_t> job{0};
  // The buffer-swap thread.
  std::thread vsyncThread;
  std::atomic<int32_t> vsyncRun{0};
  std::atomic<int32_t> swapRequest{0};  // a finished frame waits to be swapped
  std::atomic<int32_t> progress{0};     // read by the progress bars; never reset here
  // The live-preview thread.
  std::thread bgThread;
  std::atomic<int32_t> bgRun{0};
  std::atomic<int32_t> bgEnded{0};
  _savepsdthread saver;                 // the background save controller
  // (The background loader `loader` joins here when it lands.)
  std::atomic<int32_t> activeCount{4};  // workers taking part in the current job
  int32_t workerCount = 1;              // the pool's size, 1..20
  std::atomic<int32_t> poolRun{0};      // 1 while the workers keep running

  _mthr();
  ~_mthr();
  _mthr(const _mthr&) = delete;
  _mthr& operator=(const _mthr&) = delete;

  // The pool's size for a machine reporting hardwareThreads: 0 counts as 1,
  // more than 20 as 20.
  static int32_t workerCountFor(unsigned hardwareThreads);

  // Holds the pool for the calling thread: no other thread starts a job or
  // restarts the pool until the returned lock is released. Take it before
  // publishing a job's parameters; `make` takes it too, so a caller without
  // parameters may skip it.
  std::unique_lock<std::recursive_mutex> reserve();

  // Starts the pool, or restarts it after the old workers have left.
  void startLiveThreads();
  // Wakes every worker to leave and waits until they have.
  void stopLiveThreads();
  // Runs job 0..15 on all workers and returns when every share is done. With
  // no worker running the body runs here with k = -1.
  void make(int job);
  // As make, drawing a progress bar from `progress` while waiting. Width 0
  // gives a 300 by 100 bar; an empty text gives text 594.
  void makeWithProgressBar(double total, int width, int height, const std::wstring& text,
                           int job);
  // Waits until `doneCount` reaches `activeCount`, sleeping us microseconds
  // between looks (none for 0 or less). For callers that run their own
  // threads against these counters.
  void waitForThreads(int us);
  static void sleepForMilisec(int ms);
  static void sleepForMicroseconds(int us);
  // The body of worker k.
  void threadFunc(int k);

  // ---- The live-preview thread (live_threads.cpp) ----
  // The adjustment re-evaluations it runs: kind 0 colour balance, kind 1
  // hue/saturation (each recomputes only when its sliders changed); set by
  // the dialogs' owners.
  void (*liveSet[2])(bool) = {nullptr, nullptr};
  // Stops a thread still running, clears bgEnded, then starts threadBg.
  void startThreadBg(int kind);
  // Asks the thread to stop and waits until it has set bgEnded.
  void stopThreadBg();
  void threadBg(int kind);
  // ---- The buffer-swap thread ----
  // Presents a frame (the platform's buffer swap).
  void (*swapBuffers)() = nullptr;
  // While vsyncRun: every 100 microseconds, a requested frame is swapped
  // and the request cleared.
  void vsyncFunc();

 private:
  std::recursive_mutex jobLock;
  std::atomic<int32_t> liveWorkers{0};
  // Workers sleep on `epoch` (a futex word) until their go flag is set or
  // the pool stops; a start sets the flags, then steps the epoch and wakes
  // them all with one call. The starting thread sleeps on `doneCount`,
  // woken by the worker finishing the last share. A value is read before
  // sleeping on it, so no wake-up is lost.
  std::atomic<uint32_t> epoch{0};
  void publishAndStart(int job);
  // Waits for the current job's shares, at most us microseconds when
  // us > 0; true when every share is done.
  bool waitForShares(int us);
};
