// The background loader's protocol over fake items: 200 brushes, forms
// and textures whose decoding and uploading only move flags.
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "library/background_loader.h"

namespace {

using namespace std::chrono;

constexpr int kItems = 200;

struct Fake {
  std::array<std::atomic<int>, kItems> decodedFlag[3], preparedFlag[3], uploadedFlag[3];
  std::array<std::atomic<int>, kItems> decodes[3];
  std::array<uint8_t, kItems> folder{};
  std::atomic<int> blockTexture{-1};   // decoding it waits for `release`
  std::atomic<int> blockBrush{-1};     // the same for a brush
  std::atomic<int> blocked{0};         // a blocked decode is waiting
  std::atomic<int> release{0};
  std::atomic<int> brushDelayUs{0};
  std::atomic<int> uploadsThisTurn{0};
  std::vector<int> brushTextures;      // what the current brush needs
  int current = 0;
  void clear() {
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < kItems; ++i) {
        decodedFlag[k][size_t(i)] = preparedFlag[k][size_t(i)] = uploadedFlag[k][size_t(i)] = 0;
        decodes[k][size_t(i)] = 0;
      }
    folder.fill(0);
    blockTexture = -1;
    blockBrush = -1;
    blocked = 0;
    release = 0;
    brushDelayUs = 0;
    brushTextures.clear();
  }
};
Fake fake;

_loaderhooks fakeHooks() {
  _loaderhooks h;
  h.count = [](int) { return kItems; };
  h.decoded = [](int k, int i) { return fake.decodedFlag[k][size_t(i)].load() != 0; };
  h.prepared = [](int k, int i) { return fake.preparedFlag[k][size_t(i)].load() != 0; };
  h.uploaded = [](int k, int i) { return fake.uploadedFlag[k][size_t(i)].load() != 0; };
  h.entryOnly = [](int i) { return fake.folder[size_t(i)] != 0; };
  h.markLoaded = [](int i) { fake.decodedFlag[0][size_t(i)] = 1; };
  h.decode = [](int k, int i) {
    if (k == 0 && fake.brushDelayUs) std::this_thread::sleep_for(microseconds(fake.brushDelayUs.load()));
    if ((k == 2 && i == fake.blockTexture) || (k == 0 && i == fake.blockBrush)) {
      fake.blocked = 1;
      while (!fake.release) std::this_thread::sleep_for(microseconds(100));
    }
    ++fake.decodes[k][size_t(i)];
    fake.preparedFlag[k][size_t(i)] = 1;
    fake.decodedFlag[k][size_t(i)] = 1;
  };
  h.upload = [](int k, int i) {
    ++fake.uploadsThisTurn;
    fake.uploadedFlag[k][size_t(i)] = 1;
    fake.preparedFlag[k][size_t(i)] = k == 0 ? 0 : 1;
  };
  h.needs = [](int, bool, int& partner, std::vector<int>&, std::vector<int>& textures) {
    partner = -1;
    textures = fake.brushTextures;
  };
  h.currentBrush = [] { return fake.current; };
  return h;
}

class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.clear();
    loader.hooks = fakeHooks();
  }
  void TearDown() override {
    fake.release = 1;
    loader.killLoadFunc();
  }
  void start() {
    loader.pending = 1;
    loader.Start();
  }
  template <class F>
  static bool within(F done, milliseconds limit) {
    const auto end = steady_clock::now() + limit;
    while (!done()) {
      if (steady_clock::now() > end) return false;
      std::this_thread::sleep_for(microseconds(200));
    }
    return true;
  }
  int turn() {
    fake.uploadsThisTurn = 0;
    loader.makeTexturesGl();
    return fake.uploadsThisTurn;
  }
  _bgloader loader;
};

TEST_F(Loader, UploadQuotaWhileRunningThenEverythingLeft) {
  // Everything decoded, the thread not started: the turns' quotas alone.
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < kItems; ++i) fake.decodedFlag[k][size_t(i)] = fake.preparedFlag[k][size_t(i)] = 1;
  loader.running = 1;
  for (int t = 0; t < kItems / 4; ++t) ASSERT_EQ(turn(), 4);
  EXPECT_EQ(turn(), 1);  // a form
  EXPECT_EQ(fake.uploadedFlag[1][0].load(), 1);
  for (int t = 1; t < kItems; ++t) turn();
  EXPECT_EQ(turn(), 1);  // then a texture
  EXPECT_EQ(fake.uploadedFlag[2][0].load(), 1);
  loader.running = 0;
  loader.finished = 1;
  EXPECT_EQ(turn(), kItems - 1);  // the turn after the end: the rest
  EXPECT_EQ(loader.finished.load(), 0);
  EXPECT_EQ(turn(), 0);
}

TEST_F(Loader, RunsThroughTheStagesAndFoldersReadNothing) {
  fake.folder[7] = 1;
  start();
  ASSERT_TRUE(within([&] { return !loader.running; }, seconds(5)));
  EXPECT_EQ(loader.finished.load(), 1);
  EXPECT_EQ(loader.pending, 0);
  EXPECT_EQ(fake.decodes[0][7].load(), 0);
  EXPECT_EQ(fake.decodedFlag[0][7].load(), 1);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < kItems; ++i)
      if (k || i != 7) {
        ASSERT_EQ(fake.decodes[k][size_t(i)].load(), 1) << k << " " << i;
      }
  // Not pending any more: a second start does nothing.
  loader.Start();
  EXPECT_EQ(loader.running.load(), 0);
}

// The kill comes while brush 2 is being decoded: that brush is finished and
// no other is begun, however the threads are scheduled.
TEST_F(Loader, KillInStageZeroReturnsAfterTheCurrentBrush) {
  fake.blockBrush = 2;
  start();
  ASSERT_TRUE(within([&] { return fake.blocked.load() == 1; }, seconds(5)));
  std::thread releaser([this] {
    while (!loader.kill.load()) std::this_thread::sleep_for(microseconds(100));
    fake.release = 1;
  });
  loader.killLoadFunc();
  releaser.join();
  int decoded = 0;
  for (int i = 0; i < kItems; ++i) decoded += fake.decodes[0][size_t(i)];
  EXPECT_EQ(decoded, 3) << "brushes 0 and 1, and brush 2 that the kill found running";
  EXPECT_EQ(fake.decodes[0][2].load(), 1);
  EXPECT_EQ(loader.running.load(), 0);
}

TEST_F(Loader, WaitsAndPausesByStage) {
  // Stage 0 held up: waiting for the forms does not wait.
  fake.brushDelayUs = 5000;
  start();
  const auto t0 = steady_clock::now();
  loader.waitForLoadBrforms();
  EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - t0).count(), 5);
  EXPECT_EQ(loader.stage.load(), 0);
  // A pause holds the loader in stage 0 too, between brushes.
  loader.pause();
  const int seen = [] {
    int n = 0;
    for (int i = 0; i < kItems; ++i) n += fake.decodes[0][size_t(i)];
    return n;
  }();
  std::this_thread::sleep_for(milliseconds(15));
  int now = 0;
  for (int i = 0; i < kItems; ++i) now += fake.decodes[0][size_t(i)];
  EXPECT_EQ(now, seen);
  loader.resume();
  loader.killLoadFunc();
}

TEST_F(Loader, ChoosingABrushWaitsOnlyForItsOwnTexture) {
  fake.blockTexture = 150;
  start();
  ASSERT_TRUE(within([&] { return loader.currentTexture.load() == 150; }, seconds(5)));
  // Unrelated: returns while texture 150 is still being decoded.
  fake.brushTextures = {3};
  loader.onBrushChange();
  EXPECT_EQ(fake.decodes[2][150].load(), 0);
  EXPECT_EQ(fake.uploadedFlag[2][3].load(), 1);
  // Related: waits until the loader pauses after texture 150.
  fake.brushTextures = {150};
  std::atomic<int> returned{0};
  std::thread chooser([&] {
    loader.onBrushChange();
    returned = 1;
  });
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(returned.load(), 0);
  fake.release = 1;
  chooser.join();
  EXPECT_EQ(fake.decodes[2][150].load(), 1);  // decoded once, by the loader
  EXPECT_EQ(fake.uploadedFlag[2][150].load(), 1);
}

TEST(LoaderSpinner, ALongLoadingTimeStartsAgain) {
  _bgloader loader;
  loader.loadingTime = 100000.5f;
  EXPECT_EQ(loader.spinnerAngle(), 0);
  EXPECT_EQ(loader.loadingTime, 0);
  loader.loadingTime = 2;
  EXPECT_EQ(loader.spinnerAngle(), 600);
}

}  // namespace
