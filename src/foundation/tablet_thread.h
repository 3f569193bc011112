// The tablet thread and its view snapshot. On platforms whose tablet
// interface hands packets to a thread, a thread of its own reads them, and
// a stroke converts its points through a copy of the view taken when the
// pen went down, so a pan or zoom on the main thread cannot bend a stroke
// half-way. Here packets arrive as X events on the main thread: the tablet
// state never asks for threaded input, so the thread is never started and
// no snapshot is ever taken; the mechanism stays for the other platforms.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

// A view of the current document: zoom, pan, rotation and mirror.
struct _tabletview {
  float zoom = 1, panX = 0, panY = 0, rotation = 0;
  uint8_t mirrored = 0;
};

class _wacomthread {
 public:
  std::atomic<int32_t> snapshotActive{0};  // a stroke converts through `view`
  std::atomic<int32_t> inPackets{0};       // the thread is inside its packet routine
  int32_t reserved = 0;
  std::atomic<uint8_t> enabled{0};         // the thread runs while set
  _tabletview view;                        // the snapshot

  _wacomthread() = default;
  ~_wacomthread() { stopThread(); }
  _wacomthread(const _wacomthread&) = delete;
  _wacomthread& operator=(const _wacomthread&) = delete;

  // Starts the thread when the tablet state asks for threaded input; it
  // calls packets over and over until stopped. A running thread is stopped
  // first, so two never run.
  void runThread(bool threadedInput, std::function<void()> packets);
  // Lets the thread leave and waits until it has; clears every flag.
  void stopThread();
  // At the press of a stroke: when the pen is in use, the thread runs, a
  // user document is current and no script plays, copies the view into the
  // snapshot and returns true (the caller then measures the tablet's rate).
  bool doEnableNow(bool penInUse, int currentDocument, int32_t scriptMode, const _tabletview& current);
  // Waits (spinning) until the thread has left its packet routine, dropping
  // the snapshot meanwhile.
  void waitWhileFuncEnding();
  // At the end of a stroke and in the idle turn: the snapshot is dropped
  // once the thread is out of its packet routine.
  void endStroke() {
    waitWhileFuncEnding();
    snapshotActive.store(0);
  }
  // The view points are converted with: the snapshot while a stroke holds
  // it, else current.
  _tabletview viewFor(const _tabletview& current) const;

 private:
  void wacomThreadFunc();
  std::thread thread_;
  std::function<void()> packets_;
};

// The program's one tablet thread (beside the pool in `mthr`).
extern _wacomthread wacomThread;
