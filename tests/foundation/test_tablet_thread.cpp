// The tablet thread: started only for threaded input, stopped and joined,
// and the view snapshot a stroke takes at its press and drops at its end.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/tablet_thread.h"

namespace {

using namespace std::chrono;

template <class F>
bool within(F done, milliseconds limit) {
  const auto end = steady_clock::now() + limit;
  while (!done()) {
    if (steady_clock::now() > end) return false;
    std::this_thread::sleep_for(microseconds(200));
  }
  return true;
}

// A packet routine that counts its calls and how many run at once.
struct Packets {
  std::atomic<int> calls{0}, inside{0}, mostInside{0}, slowMs{0};
  void operator()() {
    const int now = ++inside;
    if (now > mostInside) mostInside = now;
    ++calls;
    if (slowMs) std::this_thread::sleep_for(milliseconds(slowMs.load()));
    --inside;
  }
};

TEST(TabletThread, RunsOnlyForThreadedInputAndStopsJoined) {
  Packets p;
  _wacomthread t;
  t.runThread(false, [&p] { p(); });
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(p.calls.load(), 0);
  EXPECT_EQ(t.enabled.load(), 0);

  // Started twice in a row: the first thread has left before the second runs.
  for (int run = 0; run < 2; ++run) {
    t.runThread(true, [&p] { p(); });
    EXPECT_EQ(t.enabled.load(), 1);
    ASSERT_TRUE(within([&p, run] { return p.calls > 10 * (run + 1); }, seconds(5)));
  }
  t.stopThread();
  const int calls = p.calls;
  std::this_thread::sleep_for(milliseconds(10));
  EXPECT_EQ(p.calls.load(), calls);
  EXPECT_EQ(p.inside.load(), 0);
  EXPECT_EQ(p.mostInside.load(), 1);
  EXPECT_EQ(t.enabled.load() + t.inPackets.load() + t.snapshotActive.load(), 0);
}

TEST(TabletThread, ASnapshotOnlyForAPenOnAUserDocumentOutsideAReplay) {
  Packets p;
  const _tabletview current{2, 10, 20, 30, 0}, pressed{0.5f, -4, 7, 90, 1};
  struct Case {
    const char* what;
    bool running, pen;
    int document;
    int32_t scriptMode;  // 0 a replay plays
    bool taken;
  } cases[] = {
      {"all set", true, true, 3, 1, true},
      {"recording", true, true, 3, 3, true},
      {"no thread", false, true, 3, 1, false},
      {"the mouse", true, false, 3, 1, false},
      {"the mixing pad", true, true, 0, 1, false},
      {"a replay", true, true, 3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _wacomthread t;
    t.runThread(c.running, [&p] { p(); });
    EXPECT_EQ(t.doEnableNow(c.pen, c.document, c.scriptMode, pressed), c.taken);
    const _tabletview v = t.viewFor(current);
    const _tabletview& want = c.taken ? pressed : current;
    EXPECT_EQ(v.zoom, want.zoom);
    EXPECT_EQ(v.panX, want.panX);
    EXPECT_EQ(v.panY, want.panY);
    EXPECT_EQ(v.rotation, want.rotation);
    EXPECT_EQ(v.mirrored, want.mirrored);
    t.endStroke();
    EXPECT_EQ(t.viewFor(current).zoom, current.zoom);
  }
}

// The end of a stroke waits while the thread is inside its packet routine
// and drops the snapshot meanwhile, so the next conversion reads the view.
TEST(TabletThread, TheStrokeEndWaitsForThePacketRoutine) {
  Packets p;
  p.slowMs = 30;
  _wacomthread t;
  t.runThread(true, [&p] { p(); });
  ASSERT_TRUE(within([&t] { return t.inPackets.load() == 1; }, seconds(5)));
  ASSERT_TRUE(t.doEnableNow(true, 1, 1, {3, 0, 0, 0, 0}));
  t.endStroke();
  EXPECT_EQ(t.snapshotActive.load(), 0);
  EXPECT_EQ(t.viewFor({1, 0, 0, 0, 0}).zoom, 1);
  t.stopThread();
}

}  // namespace
