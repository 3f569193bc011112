// The four-pixels-a-step plain run against the pixel-at-a-time reference:
// the same bytes on random tiles, at the opacities where the copy threshold
// and the rounding are closest, for every run length a tile row can have;
// and the rebuild of a stack of plain layers a tile at a time against the
// rebuild a layer at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "compositing_fixture.h"
#include "document/compositing_internal.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/worker_pool.h"

using namespace composite;

namespace {
class StackRebuild : public DocTest {};
}  // namespace

TEST(CompositingRuns, PlainRunMatchesTheReferenceByteForByte) {
  std::mt19937 random(62);
  std::uniform_int_distribution<int> byte(0, 255);
  constexpr int kTile = 128;
  // Factors as the jobs make them: opacity x kOpacityFactor, and one at the
  // copy threshold's edge.
  const float factors[] = {float(1.0 * kOpacityFactor), float(0.8 * kOpacityFactor),
                           float(0.5 * kOpacityFactor), float(0.0123 * kOpacityFactor),
                           0.999f / 255, 1.0f / 255};
  std::vector<uint8_t> src(kTile * kTile * 4), fast(kTile * kTile * 4), slow;
  for (float f : factors) {
    const _plainweights w(f);
    for (uint8_t& b : src) b = uint8_t(byte(random));
    // Alpha 0 and 255 often, as painted layers have them.
    for (size_t i = 3; i < src.size(); i += 16) src[i] = 0;
    for (size_t i = 7; i < src.size(); i += 16) src[i] = 255;
    for (uint8_t& b : fast) b = uint8_t(byte(random));
    slow = fast;
    for (int y = 0; y < kTile; ++y) {
      // Run lengths 1..128 and starts off the four-pixel step.
      const int n = y + 1, x = (kTile - n) / 2;
      const size_t off = (size_t(y) * kTile + size_t(x)) * 4;
      plainRun(src.data() + off, fast.data() + off, n, w);
      plainRunReference(src.data() + off, slow.data() + off, n, f);
    }
    ASSERT_EQ(fast, slow) << "factor " << f;
  }
}

// A whole rebuild of plain layers takes every layer over each canvas tile in
// one job; it must leave the same bytes as laying the layers one at a time.
// Layers sit at offsets off the tile grid, one is hidden and one is at a low
// opacity, and the pixels are random.
TEST_F(StackRebuild, AllLayersPerTileMatchOneLayerAtATime) {
  openDocument(300, 200, 5);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  _DOCUMENT& D = d();
  const int offsets[][2] = {{0, 0}, {37, -5}, {-100, 64}, {129, 3}, {5, 200}};
  for (int s = 0; s < 5; ++s) {
    _layer& l = D.layers[s];
    l.offsetX += offsets[s][0];
    l.offsetY += offsets[s][1];
    for (int y = 0; y < 200; y += 3)
      for (int x = 0; x < 300; x += 2)
        paintRect(l, x, y, 2, 3, _rgba{uint8_t(byte(random)), uint8_t(byte(random)),
                                       uint8_t(byte(random)), uint8_t(byte(random))});
    l.opacity = 0.8f;
  }
  D.layers[1].opacity = 0.05f;
  D.layers[3].visible = 0;
  D.currentLayer = D.findId(4);
  const size_t bytes = size_t(300) * 200 * 4;
  for (bool pool : {false, true}) {
    opt.multiThread = pool ? 1 : 0;
    if (pool) mthr.startLiveThreads();
    D.remakeUnderlayerInstant();
    const std::vector<uint8_t> atOnce(D.underlayer, D.underlayer + bytes);
    D.fillBufferByBgc(D.underlayer);
    for (int p = 0; p < D.splitPosition(); ++p) D.makeUnderLayerFl(D.findId(p), D.underlayer, true);
    const std::vector<uint8_t> oneByOne(D.underlayer, D.underlayer + bytes);
    if (pool) mthr.stopLiveThreads();
    EXPECT_EQ(atOnce, oneByOne) << (pool ? "pool" : "calling thread");
    // The layers really changed the background.
    EXPECT_NE(atOnce, std::vector<uint8_t>(bytes, 255));
  }
}
