// The four-pixels-a-step plain run against the pixel-at-a-time reference:
// the same bytes on random tiles, at the opacities where the copy threshold
// and the rounding are closest, for every run length a tile row can have,
// and at the factors that decide whether its steps look for copies;
// the runs of the other separable modes against the row blend the same way;
// a table over all modes against the one-pixel blend and the bytes it gave;
// and the rebuild of a stack of layers a tile at a time against the rebuild
// a layer at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "compositing_fixture.h"
#include "document/compositing_internal.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/worker_pool.h"
#include "stroke/blend_modes.h"
#include "stroke/stroke_seed.h"
#include "stroke/stroke_globals.h"

using namespace composite;

namespace {
class StackRebuild : public DocTest {};

// The documents exist, unopened: the row blend reads only the current
// document's colour mode.
class ModeRuns : public DocTest {
 protected:
  void SetUp() override { doc = new _DOCUMENT[kDocumentCount]; }
};
}  // namespace

// Both steps, four pixels and (where the processor has them) eight, on a
// random tile in run lengths 1..128 off the step, then on 65536 pixels
// holding every source alpha against every backdrop byte in each channel,
// in whole rows, some of them black: the weights of every alpha meet the copy threshold and the
// rounding at each factor.
TEST(CompositingRuns, PlainRunMatchesTheReferenceByteForByte) {
  std::mt19937 random(62);
  std::uniform_int_distribution<int> byte(0, 255);
  constexpr int kTile = 128;
  // Factors as the jobs make them: opacity x kOpacityFactor, and one at the
  // copy threshold's edge.
  const float factors[] = {float(1.0 * kOpacityFactor), float(0.8 * kOpacityFactor),
                           float(0.5 * kOpacityFactor), float(0.0123 * kOpacityFactor),
                           0.999f / 255, 1.0f / 255};
  const size_t tilePixels = kTile * kTile, pixels = tilePixels + 65536;
  std::vector<uint8_t> src(pixels * 4), dst(pixels * 4);
  for (size_t i = 0; i < src.size(); ++i) {
    src[i] = uint8_t(byte(random));
    dst[i] = uint8_t(byte(random));
  }
  // Alpha 0 and 255 often, as painted layers have them.
  for (size_t i = 3; i < tilePixels * 4; i += 16) src[i] = 0;
  for (size_t i = 7; i < tilePixels * 4; i += 16) src[i] = 255;
  for (size_t p = tilePixels; p < pixels; ++p) {
    const size_t q = p - tilePixels;
    src[4 * p + 3] = uint8_t(q / 256);
    for (int c = 0; c < 3; ++c) dst[4 * p + c] = uint8_t(q + 85 * size_t(c));
    // Black at every alpha, sixteen pixels in a row.
    if (q % 256 < 16) src[4 * p] = src[4 * p + 1] = src[4 * p + 2] = 0;
  }
  std::vector<std::pair<size_t, int>> runs;
  for (int y = 0; y < kTile; ++y) {
    const int n = y + 1, x = (kTile - n) / 2;
    runs.emplace_back(size_t(y) * kTile + size_t(x), n);
  }
  for (size_t p = tilePixels; p < pixels; p += kTile) runs.emplace_back(p, kTile);

  const bool wide = compositeWideLanes();
  for (bool eight : {false, true}) {
    setCompositeWideLanes(eight);
    if (eight && !compositeWideLanes()) continue;  // the processor has only the four-pixel step
    for (float f : factors) {
      SCOPED_TRACE(::testing::Message() << (eight ? "eight" : "four") << " pixels a step, factor " << f);
      const _plainweights w(f);
      std::vector<uint8_t> fast = dst, slow = dst;
      for (const auto& [p, n] : runs) {
        plainRun(src.data() + 4 * p, fast.data() + 4 * p, n, w);
        plainRunReference(src.data() + 4 * p, slow.data() + 4 * p, n, f);
      }
      ASSERT_EQ(fast, slow);
      ASSERT_NE(fast, dst);
    }
  }
  setCompositeWideLanes(wide);
}

// The plain run's steps look for copies only at factors under which some
// alpha can reach the copy threshold: the factors on either side of the
// smallest such one, and one that takes alpha x f past 1 (where the high
// alphas must copy, as the mix would go wrong), give the reference's bytes.
// Each takes every source alpha against every backdrop byte, the alpha once
// the same for whole steps (steps all clear or all copies) and once changing
// from pixel to pixel (steps that copy some of their pixels).
TEST(CompositingRuns, PlainRunCopiesWhereverTheFactorLetsAlphaReachTheThreshold) {
  float edge = 0.999f / 255;  // made the smallest factor that lets alpha 255 copy
  while (255.f * std::nextafter(edge, 0.f) >= 0.999f) edge = std::nextafter(edge, 0.f);
  while (255.f * edge < 0.999f) edge = std::nextafter(edge, 1.f);
  const float factors[] = {std::nextafter(edge, 0.f), edge, 1.5f / 255};
  constexpr int kRun = 128;
  std::vector<uint8_t> src(2 * 65536 * 4), dst(src.size());
  for (size_t p = 0; p < 2 * 65536; ++p) {
    const size_t q = p % 65536;
    src[4 * p + 3] = uint8_t(p < 65536 ? q >> 8 : q);
    for (int c = 0; c < 3; ++c) {
      dst[4 * p + c] = uint8_t(q + 85 * size_t(c));
      src[4 * p + c] = uint8_t((q >> 8) * 3 + 29 * size_t(c) + q % 7);
    }
    dst[4 * p + 3] = uint8_t(q * 13);
  }
  const bool wide = compositeWideLanes();
  for (bool eight : {false, true}) {
    setCompositeWideLanes(eight);
    if (eight && !compositeWideLanes()) continue;
    for (float f : factors) {
      SCOPED_TRACE(::testing::Message() << (eight ? "eight" : "four") << " pixels a step, factor " << f);
      const _plainweights w(f);
      std::vector<uint8_t> fast = dst, slow = dst;
      for (size_t p = 0; p < src.size() / 4; p += kRun) {
        plainRun(src.data() + 4 * p, fast.data() + 4 * p, kRun, w);
        plainRunReference(src.data() + 4 * p, slow.data() + 4 * p, kRun, f);
      }
      ASSERT_EQ(fast, slow);
    }
  }
  setCompositeWideLanes(wide);
}

// A whole rebuild of plain layers, and of layers of the separable modes
// with runs, takes every layer over each canvas tile in one job; it must
// leave the same bytes as laying the layers one at a time. Layers sit at
// offsets off the tile grid, one is hidden and one is at a low opacity, and
// the pixels are random.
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
  // Modes of the layers by slot: all normal; multiply, screen, normal and
  // soft light below the current layer; darker colour, hue, normal and
  // luminosity, which mix whole pixels; dissolve on the layer at the tile
  // grid, whose pixels take the generator's numbers in the same order both
  // ways (on the calling thread: the pool's workers take rows in any order).
  const int modeSets[][5] = {{0, 0, 0, 0, 0}, {3, 8, 0, 13, 0}, {6, 23, 0, 26, 0}, {1, 3, 0, 23, 0}};
  // The background is filled tile by tile with the layers: white, and a
  // colour, over an underlayer holding stale bytes.
  for (int bg : {0, 2}) {
    for (const auto& modes : modeSets) {
      D.bgMode = bg;
      D.bgColor = _rgba{200, 120, 40, 255};
      for (int s = 0; s < 5; ++s) D.layers[s].blendmode = modes[s];
      for (bool pool : {false, true}) {
        if (pool && modes[0] == 1) continue;
        SCOPED_TRACE(::testing::Message() << "layer 0 mode " << modes[0] << ", background " << bg);
        opt.multiThread = pool ? 1 : 0;
        if (pool) mthr.startLiveThreads();
        std::fill(D.underlayer, D.underlayer + bytes, uint8_t(0x5a));
        std::srand(5);
        D.remakeUnderlayerInstant();
        const std::vector<uint8_t> atOnce(D.underlayer, D.underlayer + bytes);
        D.fillBufferByBgc(D.underlayer);
        std::srand(5);
        for (int p = 0; p < D.splitPosition(); ++p) D.makeUnderLayerFl(D.findId(p), D.underlayer, true);
        const std::vector<uint8_t> oneByOne(D.underlayer, D.underlayer + bytes);
        if (pool) mthr.stopLiveThreads();
        EXPECT_EQ(atOnce, oneByOne) << (pool ? "pool" : "calling thread");
        // The layers really changed the background.
        EXPECT_NE(atOnce, std::vector<uint8_t>(bytes, 255));
      }
    }
  }
}

// Every mode but normal has a run, in RGB and, but for the modes with a LAB
// variant, in LAB; each gives the bytes of the row blend with the
// weights the layer jobs pass it (a = alpha x f, b = 1 - a). A random tile
// in run lengths 1..128 off the four-pixel step, then 65536 pixels holding
// every source byte against every backdrop byte in runs of 128, at the
// factors of the plain test.
TEST_F(ModeRuns, SeparableModesMatchTheRowBlendByteForByte) {
  constexpr int kTile = 128;
  std::mt19937 random(62);
  std::uniform_int_distribution<int> byte(0, 255);
  const float factors[] = {float(1.0 * kOpacityFactor), float(0.8 * kOpacityFactor),
                           float(0.5 * kOpacityFactor), float(0.0123 * kOpacityFactor),
                           0.999f / 255, 1.0f / 255};
  const size_t pixels = 16384 + 65536;
  std::vector<uint8_t> src(pixels * 4), dst(pixels * 4);
  for (size_t i = 0; i < src.size(); ++i) {
    src[i] = uint8_t(byte(random));
    dst[i] = uint8_t(byte(random));
  }
  // The 65536 pixels after the tile: every pair of source and backdrop bytes
  // in each channel. Alpha 0 and 255 often, as painted layers
  // have them.
  for (size_t p = 16384; p < pixels; ++p)
    for (int c = 0; c < 3; ++c) {
      const size_t q = (p - 16384 + 21845 * size_t(c)) % 65536;
      src[4 * p + c] = uint8_t(q / 256);
      dst[4 * p + c] = uint8_t(q);
    }
  for (size_t i = 3; i < src.size(); i += 16) src[i] = 0;
  for (size_t i = 7; i < src.size(); i += 16) src[i] = 255;
  // The runs: the triangle of the first tile, then whole rows.
  std::vector<std::pair<size_t, int>> runs;
  for (int y = 0; y < kTile; ++y) {
    const int n = y + 1, x = (kTile - n) / 2;
    runs.emplace_back(size_t(y) * kTile + size_t(x), n);
  }
  for (size_t p = 16384; p < pixels; p += kTile) runs.emplace_back(p, kTile);

  std::vector<int> rgbRuns;
  for (int mode = 1; mode < blendModeCount; ++mode) rgbRuns.push_back(mode);
  for (bool lab : {false, true}) {
    std::vector<int> withRun;
    for (int mode = -1; mode <= blendModeCount; ++mode)
      if (modeRunFor(mode, lab)) withRun.push_back(mode);
    std::vector<int> want = rgbRuns;
    if (lab)
      std::erase_if(want, [](int m) { return m == 3 || m == 5 || m == 6 || m == 8 || m == 10 || m == 11; });
    EXPECT_EQ(withRun, want) << (lab ? "LAB" : "RGB");
    for (int mode : withRun)
      for (float f : factors) {
        if (mode == 1) continue;  // dissolve draws at random: the table below seeds both sides
        SCOPED_TRACE(::testing::Message() << blendModeNames[mode] << (lab ? " LAB" : " RGB")
                                          << " factor " << f);
        const _modeweights w(f);
        std::vector<uint8_t> fast = dst, slow = dst;
        for (const auto& [p, n] : runs) {
          modeRunFor(mode, lab)(src.data() + 4 * p, fast.data() + 4 * p, n, w);
          float wa[kTile], wb[kTile];
          for (int i = 0; i < n; ++i) {
            wa[i] = src[4 * (p + size_t(i)) + 3] * f;
            wb[i] = 1 - wa[i];
          }
          blendRowMode(mode, lab, src.data() + 4 * p, slow.data() + 4 * p, n, wa, wb);
        }
        ASSERT_EQ(fast, slow);
      }
  }
}

// The table over all 27 modes: the composite's runs, four pixels a step and
// (where the processor has them) eight, give the bytes of the one-pixel
// blend with the weights the layer jobs pass (a = alpha x f, b = 1 - a; for
// normal the plain run against its own reference), and those bytes are the
// ones recorded here, so a faster formula can never drift from today's
// pictures. The pixels are seeded: a random tile, every pair of source and
// backdrop bytes in each channel, and rows of 0 and 255 against every byte;
// source alphas 0, 255 and between, at opacities 1, 0.8, 0.5, 0.0123 and at
// the edge of the copy threshold. Dissolve draws from the library's
// generator, seeded the same before each side.
TEST_F(ModeRuns, EveryModeMatchesThePixelBlendAndTheRecordedBytes) {
  constexpr int kTile = 128;
  std::mt19937 random(88);
  std::uniform_int_distribution<int> byte(0, 255);
  const float factors[] = {float(1.0 * kOpacityFactor), float(0.8 * kOpacityFactor),
                           float(0.5 * kOpacityFactor), float(0.0123 * kOpacityFactor),
                           0.999f / 255};
  constexpr size_t kEdgeRows = 8;
  const size_t pixels = 16384 + 65536 + kEdgeRows * 256;
  std::vector<uint8_t> src(pixels * 4), dst(pixels * 4);
  for (size_t i = 0; i < src.size(); ++i) {
    src[i] = uint8_t(byte(random));
    dst[i] = uint8_t(byte(random));
  }
  for (size_t p = 16384; p < 16384 + 65536; ++p)
    for (int c = 0; c < 3; ++c) {
      const size_t q = (p - 16384 + 21845 * size_t(c)) % 65536;
      src[4 * p + c] = uint8_t(q / 256);
      dst[4 * p + c] = uint8_t(q);
    }
  // Black, white and one grey source over every backdrop byte, and every
  // source over black and white backdrops, each at every alpha in turn.
  for (size_t r = 0; r < kEdgeRows; ++r)
    for (size_t v = 0; v < 256; ++v) {
      uint8_t* s = &src[4 * (16384 + 65536 + r * 256 + v)];
      uint8_t* d = &dst[4 * (16384 + 65536 + r * 256 + v)];
      const uint8_t edge = r % 2 ? 255 : 0;
      for (int c = 0; c < 3; ++c) {
        s[c] = r < 4 ? (r < 2 ? edge : uint8_t(r == 2 ? 128 : 127)) : uint8_t(v);
        d[c] = r < 4 ? uint8_t(v) : edge;
      }
      if (r == 6) d[1] = uint8_t(v);  // a coloured backdrop beside the edge
      if (r == 7) {  // different colours of the same luminosity
        const uint8_t j = uint8_t(v % 4), m = uint8_t(v / 4);
        s[0] = uint8_t(59 + j), s[1] = m, s[2] = uint8_t(v % 3);
        d[0] = j, d[1] = uint8_t(30 + m), d[2] = uint8_t(v % 3);
      }
      s[3] = uint8_t(v * 97 + r);
    }
  for (size_t i = 3; i < 4 * (16384 + 65536); i += 16) src[i] = 0;
  for (size_t i = 7; i < 4 * (16384 + 65536); i += 16) src[i] = 255;
  std::vector<std::pair<size_t, int>> runs;
  for (int y = 0; y < kTile; ++y) {
    const int n = y + 1, x = (kTile - n) / 2;
    runs.emplace_back(size_t(y) * kTile + size_t(x), n);
  }
  for (size_t p = 16384; p < pixels; p += kTile) runs.emplace_back(p, kTile);

  // FNV-1a over the reference bytes of every factor in turn, by mode
  // (dissolve's as the GNU C library's generator draws).
  const uint64_t recorded[blendModeCount] = {
      0x817cf386e5a397d5ull, 0x3b6a67910d6685ceull, 0x6499f4d9bc6eb4cbull,
      0x8a799800fef22038ull, 0x6d118e34b3261e46ull, 0xb9c7390bf2da9abcull,
      0x160b081acc21d1e6ull, 0xb2a4615bfbfde48ull, 0xd1954f5dcbc4f5bcull,
      0x70f286660d825834ull, 0xb970d25c27af7c1eull, 0x58ba38bb132aa866ull,
      0x36d77379e146ae7full, 0xf630dd261ed1b583ull, 0xd462fa058619a4eeull,
      0xbdd0dcd8daf160ccull, 0x80ad01e808cf1437ull, 0x42e4d1ca60af9455ull,
      0x8aab5702516e2602ull, 0x891ab3297a4673bcull, 0x8b97a3e60b5419c5ull,
      0x986bd195aa2a3b60ull, 0x372220e964f0aa3dull, 0x9f66da942aef97fdull,
      0xa3e8bf8eb0d27486ull, 0x5723398fdf187145ull, 0xfe0559680dd4f641ull};
  const bool wide = compositeWideLanes();
  const int32_t savedMode = blendmode.load();
  for (int mode = 0; mode < blendModeCount; ++mode) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode << " " << blendModeNames[mode]);
    uint64_t hash = 1469598103934665603ull;
    for (float f : factors) {
      SCOPED_TRACE(::testing::Message() << "factor " << f);
      std::vector<uint8_t> slow = dst;
      blendmode.store(mode);
      std::srand(880);
      for (const auto& [p, n] : runs) {
        if (mode == 0) {
          plainRunReference(src.data() + 4 * p, slow.data() + 4 * p, n, f);
          continue;
        }
        for (size_t i = p; i < p + size_t(n); ++i) {
          const float a = src[4 * i + 3] * f;
          blend(&src[4 * i], &slow[4 * i], a, 1 - a);
        }
      }
      for (uint8_t v : slow) hash = (hash ^ v) * 1099511628211ull;
      for (bool eight : {false, true}) {
        setCompositeWideLanes(eight);
        if (eight && !compositeWideLanes()) continue;
        SCOPED_TRACE(eight ? "eight pixels a step" : "four pixels a step");
        const _moderun run = modeRunFor(mode, false);
        if (mode != 0 && !run) continue;  // blended by the row blend in the composite
        std::vector<uint8_t> fast = dst;
        const _plainweights pw(f);
        const _modeweights mw(f);
        std::srand(880);
        for (const auto& [p, n] : runs) {
          if (mode == 0)
            plainRun(src.data() + 4 * p, fast.data() + 4 * p, n, pw);
          else
            run(src.data() + 4 * p, fast.data() + 4 * p, n, mw);
        }
        EXPECT_EQ(fast, slow);
      }
    }
    EXPECT_EQ(hash, recorded[mode]) << "0x" << std::hex << hash << "ull";
  }
  setCompositeWideLanes(wide);
  blendmode.store(savedMode);
}

// Dissolve's runs draw the library generator's numbers a run at a time: the
// pixels and the generator afterwards must be those of one rand() a pixel,
// for runs shorter and longer than the run's batch of draws, at both steps,
// after srand and with the generator moved to a larger state by initstate
// (a kind the runs do not step themselves).
TEST_F(ModeRuns, DissolveLeavesTheGeneratorAsOneDrawAPixelWould) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  const int lengths[] = {1, 5, 128, 257, 1000};
  const float f = float(0.8 * kOpacityFactor);
  const bool wide = compositeWideLanes();
  const int32_t savedMode = blendmode.load();
  blendmode.store(1);
  static char larger[256];  // a state of another kind, as initstate makes it
  for (bool otherKind : {false, true}) {
    char* const old = otherKind ? initstate(5, larger, sizeof larger) : nullptr;
    for (bool eight : {false, true}) {
      setCompositeWideLanes(eight);
      if (eight && !compositeWideLanes()) continue;
      for (int n : lengths) {
        SCOPED_TRACE(::testing::Message() << (otherKind ? "larger state, " : "") << (eight ? "eight" : "four")
                                          << " pixels a step, run of " << n);
        std::vector<uint8_t> src(size_t(n) * 4), dst(size_t(n) * 4);
        for (auto& v : src) v = uint8_t(byte(random));
        for (auto& v : dst) v = uint8_t(byte(random));
        std::vector<uint8_t> slow = dst, fast = dst;
        const unsigned seed = unsigned(n) * 31 + 5;
        std::srand(seed);
        for (int i = 0; i < n; ++i) {
          const float a = src[4 * size_t(i) + 3] * f;
          blend(&src[4 * size_t(i)], &slow[4 * size_t(i)], a, 1 - a);
        }
        int after[8];
        for (int& v : after) v = std::rand();
        std::srand(seed);
        modeRunFor(1, false)(src.data(), fast.data(), n, _modeweights(f));
        EXPECT_EQ(fast, slow);
        for (int v : after) EXPECT_EQ(std::rand(), v);
        if (n >= 128) {  // some pixels were taken and some kept
          EXPECT_NE(fast, dst);
          size_t kept = 0;
          for (size_t i = 0; i < fast.size(); i += 4) kept += std::equal(&fast[i], &fast[i] + 3, &dst[i]);
          EXPECT_GT(kept, 0u);
        }
      }
    }
    if (old) setstate(old);
  }
  setCompositeWideLanes(wide);
  blendmode.store(savedMode);
}

// Dissolve's runs one after the other, with what the program does to the
// generator between them: nothing (each run goes on from the state the
// last one left), draws (31 leave the read position where it was, over
// other words), srand, the program's own restart and kept place (states of
// their own, handed over with setstate), and the state the library held
// one run earlier handed back by the pointer setstate gave. The pixels and
// every number drawn between and after the runs must be those of one
// rand() a pixel, at both steps, for run lengths about the rows of 32
// words the runs make and a whole batch of draws.
TEST_F(ModeRuns, DissolveRunsGoOnFromWhatTheProgramDidBetweenThem) {
  enum Between { kNothing, kDraw, kDraw31, kSeed, kRestart, kKeepPlace, kHandBack };
  const Between between[] = {kNothing, kNothing, kDraw,    kNothing, kDraw31, kNothing, kSeed,
                             kNothing, kRestart, kNothing, kKeepPlace, kNothing, kHandBack, kNothing};
  const int lengths[] = {1, 3, 4, 5, 28, 31, 32, 33, 63, 64, 65, 128, 129, 256, 257};
  const int runs = 2 * int(sizeof lengths / sizeof lengths[0]);
  std::mt19937 random(31);
  std::uniform_int_distribution<int> byte(0, 255);
  const float f = float(0.8 * kOpacityFactor);
  const size_t pixels = 2 * 257;
  std::vector<uint8_t> src(pixels * 4), dst(pixels * 4);
  for (auto& v : src) v = uint8_t(byte(random));
  for (auto& v : dst) v = uint8_t(byte(random));
  const bool wide = compositeWideLanes();
  const int32_t savedMode = blendmode.load();
  blendmode.store(1);
  static char spare[128];  // a state of the test's own, to read the library's
  setstate(initstate(1, spare, sizeof spare));
  constexpr size_t kEvents = sizeof between / sizeof between[0];
  for (bool eight : {false, true}) {
    setCompositeWideLanes(eight);
    if (eight && !compositeWideLanes()) continue;
    SCOPED_TRACE(eight ? "eight pixels a step" : "four pixels a step");
    // The runs' side first: it records the states handed back, which the
    // one-pixel side then hands over from a copy.
    std::vector<std::vector<int32_t>> handedBack;
    auto play = [&](bool fast, std::vector<uint8_t>& out, std::vector<int>& drawn) {
      std::srand(77);
      out = dst;
      char* kept = nullptr;
      int handBackAfter = -1;
      _randplace place;
      size_t handed = 0;
      static int32_t copy[32];
      for (int r = 0; r < runs; ++r) {
        const int n = lengths[r % (runs / 2)];
        uint8_t* const d = out.data() + 4 * size_t(r % 2) * 257;
        const uint8_t* const s = src.data() + 4 * size_t(r % 2) * 257;
        if (fast) {
          modeRunFor(1, false)(s, d, n, _modeweights(f));
        } else {
          for (int i = 0; i < n; ++i) {
            const float a = s[4 * i + 3] * f;
            blend(s + 4 * i, d + 4 * i, a, 1 - a);
          }
        }
        switch (between[size_t(r) % kEvents]) {
          case kNothing:
            break;
          case kDraw:
            drawn.push_back(std::rand());
            break;
          case kDraw31:
            for (int k = 0; k < 31; ++k) drawn.push_back(std::rand());
            break;
          case kSeed:
            std::srand(unsigned(r));
            break;
          case kRestart:
            restartRand(unsigned(r) * 7);
            break;
          case kKeepPlace:
            keepRandPlace(place);
            for (int k = 0; k < 3; ++k) drawn.push_back(std::rand());
            resumeRandPlace(place);
            break;
          case kHandBack:  // the pointer now, the state back after the next run
            kept = setstate(spare);
            setstate(kept);
            handBackAfter = r + 1;
            break;
        }
        if (r != handBackAfter) continue;
        if (fast) {
          setstate(setstate(spare));  // the read position written into the state held
          std::memcpy(copy, kept, sizeof copy);
          handedBack.emplace_back(copy, copy + 32);
          setstate(kept);
        } else {
          std::memcpy(copy, handedBack.at(handed++).data(), sizeof copy);
          setstate(reinterpret_cast<char*>(copy));
        }
      }
      for (int k = 0; k < 8; ++k) drawn.push_back(std::rand());
    };
    std::vector<uint8_t> fast, slow;
    std::vector<int> fastDrawn, slowDrawn;
    play(true, fast, fastDrawn);
    play(false, slow, slowDrawn);
    EXPECT_EQ(fast, slow);
    EXPECT_EQ(fastDrawn, slowDrawn);
    EXPECT_NE(fast, dst);
  }
  std::srand(1);
  setCompositeWideLanes(wide);
  blendmode.store(savedMode);
}

// Hue and saturation give one colour the saturation of the other: which
// channel is the largest, the smallest and the middle one decides where
// the new values go, ties included. Every colour whose channels come from
// a set of bytes with the extremes, neighbours and repeats (so every order
// and every tie of the three channels) against a few colours of the other
// side, at both steps, against the one-pixel blend.
TEST_F(ModeRuns, HueAndSaturationPlaceEveryOrderAndTieOfTheChannels) {
  const uint8_t values[] = {0, 1, 2, 3, 17, 63, 64, 100, 101, 127, 128, 129,
                            170, 200, 201, 250, 253, 254, 255};
  const uint8_t others[][3] = {{0, 0, 0},       {255, 255, 255}, {128, 128, 128}, {255, 0, 0},
                               {10, 200, 90},   {250, 251, 3},   {64, 64, 200},   {1, 254, 127}};
  std::vector<uint8_t> one, other;
  for (uint8_t r : values)
    for (uint8_t g : values)
      for (uint8_t b : values)
        for (const auto& o : others) {
          one.insert(one.end(), {r, g, b, 255});
          other.insert(other.end(), {o[0], o[1], o[2], 255});
        }
  const size_t pixels = one.size() / 4;
  for (size_t i = 0; i < pixels; i += 3) one[4 * i + 3] = uint8_t(i * 37);  // alphas between
  const bool wide = compositeWideLanes();
  const int32_t savedMode = blendmode.load();
  for (int mode : {23, 24}) {
    // Hue takes the source's order of channels, saturation the backdrop's.
    const std::vector<uint8_t>& src = mode == 23 ? one : other;
    const std::vector<uint8_t>& dst = mode == 23 ? other : one;
    for (float f : {float(kOpacityFactor), float(0.8 * kOpacityFactor)}) {
      std::vector<uint8_t> slow = dst;
      blendmode.store(mode);
      for (size_t i = 0; i < pixels; ++i) {
        const float a = src[4 * i + 3] * f;
        blend(&src[4 * i], &slow[4 * i], a, 1 - a);
      }
      for (bool eight : {false, true}) {
        setCompositeWideLanes(eight);
        if (eight && !compositeWideLanes()) continue;
        SCOPED_TRACE(::testing::Message() << blendModeNames[mode] << " factor " << f
                                          << (eight ? ", eight" : ", four") << " pixels a step");
        std::vector<uint8_t> fast = dst;
        for (size_t p = 0; p < pixels; p += 128)
          modeRunFor(mode, false)(&src[4 * p], &fast[4 * p], int(std::min<size_t>(128, pixels - p)),
                                  _modeweights(f));
        EXPECT_EQ(fast, slow);
      }
    }
  }
  setCompositeWideLanes(wide);
  blendmode.store(savedMode);
}

// The runs of hard light, overlay, multiply, screen and exclusion mix in
// float and go over a step's channel again in double only where a lane's
// float value lies too near an integer, and linear light's sides share one
// product and one sum: every pair of source and backdrop bytes (in each
// channel a third of them) at every source alpha, at both steps, must give
// the one-pixel blend's bytes. The pairs hold the white and black backdrops
// and sources where the mix is an integer or just off one; the factors
// bring a to 1 less an ulp, and past 1/255 (weights above 1, which the
// float runs leave to the double lanes, and where linear light's sum leaves
// 0..255 and its dark side keeps its byte).
TEST_F(ModeRuns, FloatMixesAndSharedSumsMatchThePixelBlendAtEveryAlpha) {
  constexpr size_t kPairs = 65536, kPixels = (kPairs + 2) / 3;
  std::vector<uint8_t> src(kPixels * 4), dst(kPixels * 4);
  for (size_t p = 0; p < kPixels; ++p)
    for (int c = 0; c < 3; ++c) {
      const size_t q = (3 * p + size_t(c)) % kPairs;
      src[4 * p + size_t(c)] = uint8_t(q / 256);
      dst[4 * p + size_t(c)] = uint8_t(q);
    }
  const bool wide = compositeWideLanes();
  const int32_t savedMode = blendmode.load();
  for (const int mode : {3, 8, 12, 14, 16, 20}) {
    blendmode.store(mode);
    for (float f : {float(0.8 * kOpacityFactor), float(kOpacityFactor), 1.2f / 255}) {
      // The bytes that differ, and the first of them, for each step.
      size_t wrong[2] = {};
      std::string first[2];
      for (int alpha = 0; alpha < 256; ++alpha) {
        for (size_t p = 0; p < kPixels; ++p) src[4 * p + 3] = uint8_t(alpha);
        std::vector<uint8_t> slow = dst;
        const float a = float(alpha) * f;
        for (size_t p = 0; p < kPixels; ++p) blend(&src[4 * p], &slow[4 * p], a, 1 - a);
        for (bool eight : {false, true}) {
          setCompositeWideLanes(eight);
          if (eight && !compositeWideLanes()) continue;
          std::vector<uint8_t> out = dst;
          for (size_t p = 0; p < kPixels; p += 128)
            modeRunFor(mode, false)(&src[4 * p], &out[4 * p], int(std::min<size_t>(128, kPixels - p)),
                                    _modeweights(f));
          for (size_t i = 0; i < out.size(); ++i)
            if (out[i] != slow[i] && wrong[eight]++ == 0)
              first[eight] = ::testing::PrintToString(std::vector<int>{alpha, src[i], dst[i], slow[i], out[i]});
        }
      }
      SCOPED_TRACE(::testing::Message() << blendModeNames[mode] << ", factor " << f);
      EXPECT_EQ(wrong[0], 0u) << "four pixels a step; first as alpha, s, d, blend, run: " << first[0];
      EXPECT_EQ(wrong[1], 0u) << "eight pixels a step; first as alpha, s, d, blend, run: " << first[1];
    }
  }
  setCompositeWideLanes(wide);
  blendmode.store(savedMode);
}

