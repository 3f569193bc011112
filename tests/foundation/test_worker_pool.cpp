// The worker pool: its size, the shares of a job, and jobs started in a row
// and from two threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/worker_pool.h"

namespace {

constexpr int kTestJob = 14;

// Every item of the job is counted by the share that covers it.
std::unique_ptr<std::atomic<int>[]> covered;
std::atomic<int> callsOf[kMaxWorkers + 1];  // index k + 1: k = -1 at 0
std::atomic<int> mixed{0};
std::atomic<long> itemsOfTag[2];
std::thread::id lastThread;

// Runs as the job body, on a worker with its index k or on the calling thread with k = -1. It
// takes n and the tag from mthr instead of arguments, so publish() must have filled them before
// make(), and they must stay as they are until the job ends.
void coverItems(int k) {
  int n = mthr.intParams[0];
  // A second starting thread would have replaced both vectors together.
  int tag = mthr.intParams[1];
  // The tag travels once as an int and once as a float. Tags 0 and 1 are exact as floats, so the
  // cast gives them back unchanged and a mismatch means the two vectors come from different
  // publishers.
  if (mthr.floatParams.size() != 1 || int(mthr.floatParams[0]) != tag) mixed++;
  _jobshare s = jobShare(n, k);
  for (int i = s.from; i < s.to; i++) covered[i]++;
  if (tag >= 0 && tag < 2) itemsOfTag[tag] += s.to - s.from;
  callsOf[k + 1]++;
  lastThread = std::this_thread::get_id();
}

// The order matters: coverItems() reads n at index 0 and the tag at index 1.
void publish(int n, int tag) {
  mthr.intParams.clear();
  mthr.intParams.push_back(n);
  mthr.intParams.push_back(tag);
  mthr.floatParams.clear();
  mthr.floatParams.push_back(float(tag));
}

// Lends the table entry kTestJob to coverItems() for one test and puts the earlier body back
// afterwards. The counters are zeroed here, but covered is left to prepare().
class PoolTest : public ::testing::Test {
 protected:
  _jobbody previous = nullptr;

  void SetUp() override {
    previous = jobTable.body[kTestJob];
    ASSERT_TRUE(registerJob(kTestJob, coverItems));
    for (auto& c : callsOf) c = 0;
    mixed = 0;
    itemsOfTag[0] = itemsOfTag[1] = 0;
  }
  void TearDown() override {
    // The workers stop first, so the table entry does not change under a running pool.
    mthr.stopLiveThreads();
    registerJob(kTestJob, previous);
  }
  // Must run before the job starts, with n no smaller than the published one, since coverItems()
  // indexes covered without a bounds check.
  static void prepare(int n) {
    covered = std::make_unique<std::atomic<int>[]>(size_t(n));
    for (int i = 0; i < n; i++) covered[i] = 0;
  }
  // Counts the items whose tally differs from times, so 0 is a pass and both skipped and doubled
  // items show up.
  static int timesCovered(int n, int times) {
    int wrong = 0;
    for (int i = 0; i < n; i++) wrong += covered[i] != times;
    return wrong;
  }
};

}  // namespace

TEST(WorkerPool, SizeFollowsTheHardware) {
  struct Case {
    unsigned hardware;
    int workers;
  };
  // Zero is what std::thread::hardware_concurrency() gives when the count is unknown, and it still
  // has to yield one worker.
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{6, 6}, Case{20, 20}, Case{21, 20}, Case{64, 20}})
    EXPECT_EQ(_mthr::workerCountFor(c.hardware), c.workers) << c.hardware;

  _mthr fresh;
  EXPECT_EQ(fresh.activeCount, 4);  // until the first job
  EXPECT_GE(fresh.workerCount, 1);
  EXPECT_LE(fresh.workerCount, 20);
}

TEST(WorkerPool, SharesAreContiguousAndTheLastTakesTheRest) {
  struct Case {
    int n, workers, k, from, to;
  };
  // 10 items over 4 workers give 10 / 4 = 2 each, and the last takes 6 to 10. With 3 items the
  // quotient is 0, so the last worker gets all three.
  const Case cases[] = {
      {10, 4, 0, 0, 2}, {10, 4, 1, 2, 4}, {10, 4, 2, 4, 6}, {10, 4, 3, 6, 10},
      {3, 4, 0, 0, 0},  {3, 4, 3, 0, 3},   // fewer items than workers
      {10, 1, 0, 0, 10},
      {10, 4, -1, 0, 10},                  // the calling thread takes everything
  };
  for (const Case& c : cases) {
    _jobshare s = jobShare(c.n, c.k, c.workers);
    EXPECT_EQ(s.from, c.from) << c.n << " over " << c.workers << ", worker " << c.k;
    EXPECT_EQ(s.to, c.to) << c.n << " over " << c.workers << ", worker " << c.k;
  }
}

TEST_F(PoolTest, WithoutWorkersTheCallerRunsTheWholeJob) {
  mthr.stopLiveThreads();
  prepare(100);
  publish(100, 0);
  mthr.make(kTestJob);
  EXPECT_EQ(timesCovered(100, 1), 0);
  EXPECT_EQ(callsOf[0], 1);  // k = -1
  EXPECT_EQ(lastThread, std::this_thread::get_id());
  EXPECT_EQ(mthr.activeCount, mthr.workerCount);
  EXPECT_EQ(mthr.doneCount, mthr.activeCount);
}

TEST_F(PoolTest, AThousandJobsInARowAllComplete) {
  mthr.startLiveThreads();
  const int n = 1000;
  prepare(n);
  for (int i = 0; i < 1000; i++) {
    auto hold = mthr.reserve();
    publish(n, 0);
    mthr.make(kTestJob);
    ASSERT_EQ(mthr.doneCount, mthr.workerCount) << "job " << i;
  }
  EXPECT_EQ(mthr.activeCount, mthr.workerCount);
  EXPECT_EQ(timesCovered(n, 1000), 0);
  EXPECT_EQ(callsOf[0], 0);
  for (int k = 0; k < mthr.workerCount; k++) EXPECT_EQ(callsOf[k + 1], 1000) << "worker " << k;

  // A code outside the table is done at once.
  mthr.make(99);
  mthr.make(-1);
  EXPECT_EQ(mthr.doneCount, mthr.workerCount);
}

TEST_F(PoolTest, TwoStartingThreadsNeverMixTheirJobs) {
  mthr.startLiveThreads();
  const int n = 500, jobs = 200;
  prepare(n);
  auto starter = [&](int tag) {
    for (int i = 0; i < jobs; i++) {
      // The hold lasts to the end of the loop body and so spans both publish() and make(); taken
      // after publish(), it would let the other thread replace the parameters in between.
      auto hold = mthr.reserve();
      publish(n, tag);
      mthr.make(kTestJob);
    }
  };
  std::thread a(starter, 0), b(starter, 1);
  a.join();
  b.join();
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(itemsOfTag[0], long(n) * jobs);
  EXPECT_EQ(itemsOfTag[1], long(n) * jobs);
  // Both threads cover the same 500 items 200 times, so each item ends at 400.
  EXPECT_EQ(timesCovered(n, 2 * jobs), 0);
}

TEST_F(PoolTest, ARestartLeavesOneSetOfWorkers) {
  mthr.startLiveThreads();
  mthr.startLiveThreads();
  prepare(64);
  publish(64, 0);
  mthr.make(kTestJob);
  mthr.make(kTestJob);
  // Old workers still polling would take shares a second time.
  EXPECT_EQ(timesCovered(64, 2), 0);
  for (int k = 0; k < mthr.workerCount; k++) EXPECT_EQ(callsOf[k + 1], 2) << "worker " << k;
  EXPECT_EQ(mthr.doneCount, mthr.workerCount);
}
