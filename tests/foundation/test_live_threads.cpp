// The live-preview thread with counting stand-ins for the adjustments'
// re-evaluation, and the buffer-swap thread with a counting swap.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/worker_pool.h"

namespace {

using namespace std::chrono;

// A stand-in for an adjustment's Set: recomputes only when its slider
// moved since it last applied it.
struct Adjustment {
  // `inside` counts the calls now in progress and `mostInside` keeps the highest count seen, so
  // two threads overlapping in `set` leave a 2 there.
  std::atomic<int> slider{0}, applied{0}, calls{0}, recomputes{0}, inside{0}, mostInside{0};
  // Microseconds each call sleeps while counted in `inside`, long enough for a test to catch it
  // midway.
  std::atomic<int> slowUs{0};
  void set() {
    const int now = ++inside;
    if (now > mostInside) mostInside = now;
    ++calls;
    if (slowUs) std::this_thread::sleep_for(microseconds(slowUs.load()));
    if (slider != applied) {
      applied = slider.load();
      ++recomputes;
    }
    --inside;
  }
};
// Globals outlive each test, so `SetUp` clears their counts; `inside` needs no reset because every
// call takes back its own increment.
Adjustment balance, hue;

class LiveThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Adjustment* a : {&balance, &hue}) {
      a->slider = a->applied = a->calls = a->recomputes = a->mostInside = 0;
      a->slowUs = 0;
    }
    // The index is the kind that the tests pass to `startThreadBg`.
    m.liveSet[0] = [](bool) { balance.set(); };
    m.liveSet[1] = [](bool) { hue.set(); };
  }
  // Polls `done` every 200 microseconds. The condition is tested before the clock, so one that
  // comes true during the last sleep still counts.
  template <class F>
  static bool within(F done, milliseconds limit) {
    const auto end = steady_clock::now() + limit;
    while (!done()) {
      if (steady_clock::now() > end) return false;
      std::this_thread::sleep_for(microseconds(200));
    }
    return true;
  }
  _mthr m;
};

TEST_F(LiveThreads, WakesOftenButRecomputesOnlyOnAMovedSlider) {
  m.startThreadBg(1);
  ASSERT_TRUE(within([] { return hue.calls > 20; }, seconds(5)));
  EXPECT_EQ(hue.recomputes.load(), 0);
  hue.slider = 5;
  ASSERT_TRUE(within([] { return hue.recomputes == 1; }, seconds(5)));
  const int calls = hue.calls;
  // Twenty more calls with the slider left at 5 must add no recompute, since `applied` is now 5
  // too.
  ASSERT_TRUE(within([&] { return hue.calls > calls + 20; }, seconds(5)));
  EXPECT_EQ(hue.recomputes.load(), 1);
  m.stopThreadBg();
  EXPECT_EQ(balance.calls.load(), 0);
}

TEST_F(LiveThreads, StopReturnsAfterTheThreadEndedAndOtherKindsOnlySleep) {
  balance.slowUs = 20000;
  m.startThreadBg(0);
  // Waiting for `inside` makes the stop arrive during a 20 ms call; finding 0 afterwards shows
  // that the stop waited for that call to finish.
  ASSERT_TRUE(within([] { return balance.inside == 1; }, seconds(5)));
  m.stopThreadBg();
  EXPECT_EQ(m.bgEnded.load(), 1);
  EXPECT_EQ(balance.inside.load(), 0);
  const int calls = balance.calls;
  std::this_thread::sleep_for(milliseconds(5));
  EXPECT_EQ(balance.calls.load(), calls);

  m.startThreadBg(7);
  EXPECT_EQ(m.bgEnded.load(), 0);
  std::this_thread::sleep_for(milliseconds(10));
  m.stopThreadBg();
  EXPECT_EQ(balance.calls.load(), calls);
  EXPECT_EQ(hue.calls.load(), 0);
}

TEST_F(LiveThreads, AQuickCloseAndReopenNeverRunsTwoThreads) {
  balance.slowUs = 3000;
  for (int k = 0; k < 5; ++k) {
    m.startThreadBg(0);
    // Reopened without a close: the old thread ends first.
    m.startThreadBg(0);
    // The new thread runs (on a busy machine that can take a while).
    ASSERT_TRUE(within([] { return balance.inside == 1; }, seconds(5)));
    m.stopThreadBg();
  }
  // With 3 ms calls, an old thread still running beside its successor would probably have raised
  // this to 2.
  EXPECT_EQ(balance.mostInside.load(), 1);
}

std::atomic<int> swaps{0};

TEST_F(LiveThreads, TheSwapThreadPresentsEachRequestedFrameOnce) {
  swaps = 0;
  m.swapBuffers = [] { ++swaps; };
  m.vsyncRun = 1;
  m.vsyncThread = std::thread(&_mthr::vsyncFunc, &m);
  for (int f = 1; f <= 3; ++f) {
    m.swapRequest.store(1);
    // The next request is stored only once this one is cleared, as two stores of 1 could merge
    // into one frame. The count is checked at once, so the swap has to come before the clearing.
    ASSERT_TRUE(within([&] { return m.swapRequest.load() == 0; }, seconds(5)));
    EXPECT_EQ(swaps.load(), f);
  }
  std::this_thread::sleep_for(milliseconds(2));
  EXPECT_EQ(swaps.load(), 3);
  // The test started this thread itself, so it must end and join it before `m` goes: destroying a
  // joinable `std::thread` terminates the program.
  m.vsyncRun = 0;
  m.vsyncThread.join();
}

}  // namespace
