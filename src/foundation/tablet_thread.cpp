// The tablet thread: its start and stop, the view snapshot of a stroke.
#include "foundation/tablet_thread.h"

#include <chrono>
#include <utility>

// Calls a packet routine over and over on a second thread, with atomic flags marking a running
// pass and a held view.
_wacomthread wacomThread;

void _wacomthread::runThread(bool threadedInput, std::function<void()> packets) {
  // Assigning over a joinable std::thread would terminate the program, and packets_ must not
  // change under a running loop.
  stopThread();
  if (!threadedInput || !packets) return;
  packets_ = std::move(packets);
  snapshotActive.store(0);
  inPackets.store(0);
  // Set before the thread starts, or its loop could end at once.
  enabled.store(1);
  thread_ = std::thread(&_wacomthread::wacomThreadFunc, this);
}

void _wacomthread::wacomThreadFunc() {
  while (enabled.load()) {
    inPackets.store(1);
    packets_();
    inPackets.store(0);
    // A packet routine that returns at once must not spin the core.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void _wacomthread::stopThread() {
  enabled.store(0);
  if (thread_.joinable()) thread_.join();
  snapshotActive.store(0);
  inPackets.store(0);
}

bool _wacomthread::doEnableNow(bool penInUse, int currentDocument, int32_t scriptMode,
                               const _tabletview& current) {
  if (!penInUse || !enabled.load() || currentDocument == 0 || scriptMode == 0) return false;
  view = current;
  // Raised after the copy, so that a reader seeing 1 finds view filled.
  snapshotActive.store(1);
  return true;
}

// With inPackets already 0 the snapshot stays untouched, so endStroke clears it again.
void _wacomthread::waitWhileFuncEnding() {
  while (inPackets.load() == 1)
    if (snapshotActive.load() == 1) snapshotActive.store(0);
}

_tabletview _wacomthread::viewFor(const _tabletview& current) const {
  return snapshotActive.load() == 1 ? view : current;
}
