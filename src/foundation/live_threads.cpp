// The live-preview thread of the adjustment dialogs and the buffer-swap
// thread.
#include <chrono>
#include <thread>

#include "foundation/worker_pool.h"

void _mthr::threadBg(int kind) {
  while (bgRun.load() == 1) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    if ((kind == 0 || kind == 1) && liveSet[kind]) liveSet[kind](false);
  }
  bgEnded.store(1);
}

void _mthr::startThreadBg(int kind) {
  // A quick close and reopen: the previous thread has ended before the
  // next starts, so two never run at once.
  stopThreadBg();
  bgEnded.store(0);
  bgRun.store(1);
  bgThread = std::thread(&_mthr::threadBg, this, kind);
}

void _mthr::stopThreadBg() {
  bgRun.store(0);
  if (!bgThread.joinable()) return;
  while (bgEnded.load() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
  bgThread.join();
}

void _mthr::vsyncFunc() {
  while (vsyncRun.load() == 1) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (swapRequest.load() == 1) {
      if (swapBuffers) swapBuffers();
      swapRequest.store(0);
    }
  }
}
