// The program's usage counters, their file "stats.dat" and the duration text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "document/doc_stats.h"
#include "document/usage_stats.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "../common/test_support.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Each test here drives a _globalstat through load, calcTimer and save, then checks the counters
// in memory or the bytes on disk. The fixture works out where "stats.dat" lives and deletes any
// old copy, so a test starts without a file and creates what it needs. Raw bytes go in and out
// through read and write, which lets a test check the layout independently of load and damage
// single fields. The timer and duration tests at the end touch no file and use plain TEST.
class UsageStats : public ::testing::Test {
 protected:
  fs::path file;

  void SetUp() override {
    // The order matters: the path is copied out of the shared strPath only after both calls have
    // succeeded, and the ASSERTs stop the set-up before a wrong path could be deleted.
    ASSERT_TRUE(GETProfilePath());
    ASSERT_TRUE(appPath(L"stats.dat"));
    file = fs::path(std::wstring(strPath));
    fs::create_directories(file.parent_path());
    fs::remove(file);
  }
  // A missing file yields an empty vector, so callers assert the size before they decode fields.
  Bytes read() const {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void write(const Bytes& b) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble.
  // There is no bounds check: at + 4 must lie within b.
  static int32_t i32(const Bytes& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
  static double f64(const Bytes& b, size_t at) {
    double v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
  }
};

TEST_F(UsageStats, StartsAreCountedAndTheFileHoldsTheLifetimeTotalsInItsLayout) {
  _globalstat first;
  first.load(4, 12);  // no file yet
  EXPECT_EQ(first.runs, 1);
  EXPECT_EQ(first.days, 1);
  first.runTime = 90.5, first.activeTime = 30.25, first.strokes = 7;
  ASSERT_TRUE(first.save(4, 12));
  Bytes b = read();
  // Four 4-byte integers, two doubles and two more integers: 16 + 16 + 8 = 40 bytes without
  // padding.
  ASSERT_EQ(b.size(), 40u);
  EXPECT_EQ(i32(b, 0), 100);
  EXPECT_EQ(i32(b, 4), 1);
  EXPECT_EQ(i32(b, 8), 7);
  EXPECT_EQ(i32(b, 12), 1);
  EXPECT_EQ(f64(b, 16), 30.25);
  EXPECT_EQ(f64(b, 24), 90.5);
  EXPECT_EQ(i32(b, 32), 4);
  EXPECT_EQ(i32(b, 36), 12);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

  // The same day: one more run, no new day; saving twice counts nothing twice.
  _globalstat second;
  second.load(4, 12);
  EXPECT_EQ(second.runs, 2);
  EXPECT_EQ(second.days, 1);
  EXPECT_EQ(second.storedStrokes, 7);
  EXPECT_EQ(second.storedRun, 90.5);
  second.strokes = 3;
  ASSERT_TRUE(second.save(4, 12));
  ASSERT_TRUE(second.save(4, 12));
  // 7 stored strokes plus 3 of this run give 10. If the first save added its result to the stored
  // value, the second would write 13.
  EXPECT_EQ(i32(read(), 8), 10);
}

TEST_F(UsageStats, AnotherMonthOrDayAddsOneDay) {
  // Month and day are compared for difference, not order: {0, 1} lies before the saved 4/12 and
  // still adds a day.
  struct Case { int32_t month, day, days; } cases[] = {
      {4, 12, 1}, {4, 13, 2}, {5, 12, 2}, {0, 1, 2},
  };
  for (const Case& c : cases) {
    _globalstat saved;
    // Rewrites the file in each round, so the run and day that one case adds do not carry over
    // into the next.
    ASSERT_TRUE(saved.save(4, 12));
    _globalstat s;
    s.load(c.month, c.day);
    EXPECT_EQ(s.days, c.days) << c.month << "/" << c.day;
    EXPECT_EQ(s.runs, 2);
  }
}

TEST_F(UsageStats, AFileThatIsNotWellFormedLeavesTheStartValues) {
  _globalstat good;
  // Values unlike the start values, so that accepting a damaged file shows up in the checks below.
  good.runs = 5, good.days = 3, good.storedRun = 100;
  ASSERT_TRUE(good.save(1, 1));
  const Bytes valid = read();
  auto withI32 = [&](size_t at, int32_t v) {
    Bytes b = valid;
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  auto withF64 = [&](size_t at, double v) {
    Bytes b = valid;
    std::memcpy(b.data() + at, &v, 8);
    return b;
  };
  // One byte too many must be refused as well, so the size has to match exactly: 39 and 41 bytes
  // both fail.
  Bytes longer = valid;
  longer.push_back(0);
  const Bytes cases[] = {
      Bytes(),
      Bytes(valid.begin(), valid.begin() + 20),
      Bytes(valid.begin(), valid.begin() + 39),
      longer,
      withI32(4, -1),
      withI32(8, -5),
      withI32(12, std::numeric_limits<int32_t>::min()),
      withF64(16, std::nan("")),
      withF64(24, std::nan("")),
      withF64(24, -1.0),
      withF64(16, std::numeric_limits<double>::infinity()),
  };
  int n = 0;
  for (const Bytes& b : cases) {
    write(b);
    _globalstat s;
    s.load(1, 1);
    EXPECT_EQ(s.runs, 1) << "case " << n;
    EXPECT_EQ(s.days, 1) << "case " << n;
    EXPECT_EQ(s.storedRun, 0) << "case " << n;
    EXPECT_EQ(s.storedActive, 0) << "case " << n;
    EXPECT_EQ(s.storedStrokes, 0) << "case " << n;
    n++;
  }
  // The control: the same bytes undamaged are accepted, and 5 stored runs become 6. Without it, a
  // load that refused everything would pass the loop above.
  write(valid);
  _globalstat s;
  s.load(1, 1);
  EXPECT_EQ(s.runs, 6);
}

TEST_F(UsageStats, OnlyRunningAndOpenTimeGrowWhileInactiveOrIdle) {
  _globalstat g;
  _docstat a, b;
  // The middle slot is null, so calcTimer has to skip gaps in the list of open documents. Only a
  // is passed as the current one, and b gains open time but no active time.
  _docstat* open[3] = {&a, nullptr, &b};
  // Active, pointer moving: everything grows.
  g.calcTimer(0.5, open, 3, &a);
  EXPECT_DOUBLE_EQ(g.activeTime, 0.5);
  EXPECT_DOUBLE_EQ(a.activeTime, 0.5);
  EXPECT_DOUBLE_EQ(b.activeTime, 0);
  // The pointer rests past 3 s.
  for (int i = 0; i < 6; i++) g.calcTimer(0.5, open, 3, &a);
  const double activeAfterRest = g.activeTime;
  EXPECT_DOUBLE_EQ(activeAfterRest, 2.5);  // the turns ending below 3 s idle
  g.calcTimer(0.5, open, 3, &a);
  EXPECT_DOUBLE_EQ(g.activeTime, activeAfterRest);
  g.pointerMoved();
  g.calcTimer(0.5, open, 3, &a);
  EXPECT_DOUBLE_EQ(g.activeTime, activeAfterRest + 0.5);
  // Another program has the focus.
  g.windowActive = 0;
  g.calcTimer(0.5, open, 3, &a);
  EXPECT_DOUBLE_EQ(g.activeTime, activeAfterRest + 0.5);
  // Ten calls of 0.5 s so far. Running and open time include the idle turns and the one without
  // focus.
  EXPECT_DOUBLE_EQ(g.runTime, 5.0);
  EXPECT_DOUBLE_EQ(a.openTime, 5.0);
  EXPECT_DOUBLE_EQ(b.openTime, 5.0);
  g.doMazok(&a);
  EXPECT_EQ(g.strokes, 1);
  EXPECT_EQ(a.strokes, 1);
}

TEST(UsageStatsTimer, TheWindowIsDueOnceASecond) {
  _globalstat g;
  _docstat* none = nullptr;
  int due = 0;
  // The sum must exceed one second: at 1.0 s nothing is due, at 1.25 s it is, and counting
  // restarts from zero. That takes five calls, so 20 calls give 4.
  for (int i = 0; i < 20; i++) due += g.calcTimer(0.25, &none, 0, nullptr) ? 1 : 0;
  EXPECT_EQ(due, 4);  // 5 s, each redraw 1.25 s after the last
}

TEST(UsageStatsTimer, DurationText) {
  // Fractions are cut off, not rounded (59.9 gives 59s). Hours and days appear only once reached,
  // but then the smaller units stay even at 0. The trailing space belongs to the text.
  struct Case { double s; const wchar_t* text; } cases[] = {
      {0, L"0m 0s "},
      {59, L"0m 59s "},
      {59.9, L"0m 59s "},
      {3599, L"59m 59s "},
      {3600, L"1h 0m 0s "},
      {86400, L"1d 0m 0s "},
      {86400 + 3600 + 61, L"1d 1h 1m 1s "},
  };
  for (const Case& c : cases) EXPECT_EQ(_globalstat::getWstringFromTimer(c.s), c.text) << c.s;
}

}  // namespace
