/*
 * Checks the pixel blending functions in three ways: against bytes worked out by hand, against the
 * formula that ties blendf to blend and the normal mix, and row calls against single-pixel calls.
 * The blend mode and the current document's colour mode are globals, so a test sets them through
 * use() before it blends. The run helpers turn integer triples into four-channel pixels, make the
 * call on a local backdrop and return its colour, checking on the way that the backdrop's alpha
 * byte is unchanged. Random pixels come from samples() with a fixed seed, so the tests that use
 * them see repeatable input. The last tests call the saturation and luminosity functions directly
 * and run the non-separable modes over all pairs of greys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "stroke/blend_modes.h"
#include "stroke/stroke_globals.h"

namespace {

using Rgb = std::array<int, 3>;

// Selects a mode and a colour mode for one test and restores both after it,
// since both are program-wide.
class BlendModes : public ::testing::Test {
 protected:
  // Only the current document's colour mode is read; unopened documents do.
  static void SetUpTestSuite() {
    // Another suite in the same process may have left a document array in place; it is then used
    // as it stands.
    if (doc == nullptr) {
      doc = new _DOCUMENT[kDocumentCount];
      ownDocuments = true;
    }
  }
  // Frees the array only if this suite made it, since otherwise it belongs to someone else.
  static void TearDownTestSuite() {
    if (ownDocuments) {
      delete[] doc;
      doc = nullptr;
      ownDocuments = false;
    }
  }
  static inline bool ownDocuments = false;

  // Both settings go to 0, the normal mode in RGB, and not to whatever values they had before the
  // test.
  void TearDown() override {
    blendmode = 0;
    doc[cd].colorMode = 0;
  }
  // Stays in force for all later calls until the next use() or TearDown, so loops over modes call
  // it once per mode.
  static void use(int mode, bool lab) {
    blendmode = mode;
    doc[cd].colorMode = lab ? 1 : 0;
  }
};

// Weight a belongs to the source and b to the backdrop: 200 over 10 at 0.5 each gives 105. The two
// alpha bytes differ, 77 and 99, so a source alpha copied into the backdrop would show.
Rgb runBlend(const Rgb& s, const Rgb& d, float a, float b) {
  unsigned char src[4] = {uint8_t(s[0]), uint8_t(s[1]), uint8_t(s[2]), 77};
  unsigned char dst[4] = {uint8_t(d[0]), uint8_t(d[1]), uint8_t(d[2]), 99};
  blend(src, dst, a, b);
  EXPECT_EQ(dst[3], 99) << "alpha belongs to the caller";
  return {dst[0], dst[1], dst[2]};
}

// The backdrop alpha that steers blendf is the separate float argument, from 0 to 1; the 99 in the
// pixel's fourth byte only serves to detect a write.
Rgb runBlendf8(const Rgb& s, const Rgb& d, float a, float b, float alpha) {
  unsigned char src[4] = {uint8_t(s[0]), uint8_t(s[1]), uint8_t(s[2]), 77};
  unsigned char dst[4] = {uint8_t(d[0]), uint8_t(d[1]), uint8_t(d[2]), 99};
  blendf(src, dst, a, b, alpha);
  EXPECT_EQ(dst[3], 99) << "alpha belongs to the caller";
  return {dst[0], dst[1], dst[2]};
}

// The 16-bit source holds each byte value times 257, as the stroke buffer does.
Rgb runBlendf16(const Rgb& s, const Rgb& d, float a, float b, float alpha) {
  // The largest value, 255 * 257 = 65535, just fits 16 bits.
  unsigned short src[4] = {uint16_t(s[0] * 257), uint16_t(s[1] * 257), uint16_t(s[2] * 257),
                           65535};
  unsigned char dst[4] = {uint8_t(d[0]), uint8_t(d[1]), uint8_t(d[2]), 99};
  blendf(src, dst, a, b, alpha);
  EXPECT_EQ(dst[3], 99) << "alpha belongs to the caller";
  return {dst[0], dst[1], dst[2]};
}

// One row of the table below: a mode, a colour space, two pixels with their weights, and the bytes
// that must come out.
struct Case {
  const char* what;
  int mode;
  bool lab;
  Rgb src, dst;
  float a, b;
  Rgb expect;    // blend, and blendf over an opaque backdrop
  // Kept apart from expect because the source widths can round differently: the colour burn of 128
  // over 200 gives 146 from bytes but 145 from 16 bits.
  Rgb expect16;  // the 16-bit blendf; {-1} where the case is about 8-bit sources only
};

// No byte can be -1, so this marker cannot be mistaken for a real expected colour.
constexpr Rgb only8 = {-1, -1, -1};

// Expected bytes are worked out by hand from the formulas.
const Case cases[] = {
    {"normal mix, the worked example", 0, false, {200, 100, 50}, {10, 20, 30}, 0.5f, 0.5f,
     {105, 60, 40}, {105, 60, 40}},
    {"normal mix in LAB", 0, true, {200, 100, 50}, {10, 20, 30}, 0.5f, 0.5f, {105, 60, 40},
     {105, 60, 40}},
    {"colour burn, black at full opacity", 4, false, {0, 0, 0}, {255, 100, 0}, 1, 0,
     {255, 0, 0}, {255, 0, 0}},
    {"colour burn, integer division", 4, false, {128, 200, 100}, {200, 100, 200}, 1, 0,
     {146, 58, 115}, {145, 57, 114}},
    {"colour burn, half opacity moves the source to white", 4, false, {100, 100, 100},
     {200, 200, 200}, 0.5f, 0.5f, {176, 176, 176}, {176, 176, 176}},
    {"colour dodge, white at full opacity", 9, false, {255, 255, 255}, {0, 100, 255}, 1, 0,
     {255, 255, 255}, {255, 255, 255}},
    {"colour dodge, integer division", 9, false, {100, 100, 0}, {100, 200, 77}, 1, 0,
     {164, 255, 77}, {164, 255, 77}},
    {"divide by zero keeps the backdrop", 22, false, {0, 0, 0}, {10, 128, 255}, 1, 0,
     {10, 128, 255}, {10, 128, 255}},
    {"divide", 22, false, {200, 255, 0}, {100, 255, 7}, 1, 0, {127, 255, 7}, {127, 255, 7}},
    {"multiply with white gives d - 1", 3, false, {255, 255, 255}, {1, 128, 255}, 1, 0,
     {0, 127, 254}, {0, 127, 254}},
    {"multiply with white at d = 0", 3, false, {255, 255, 255}, {0, 0, 0}, 1, 0, {0, 0, 0},
     {0, 0, 0}},
    {"hard light with white: 255 from 8 bits, 254 from 16 bits", 14, false, {255, 255, 255},
     {1, 128, 200}, 1, 0, {255, 255, 255}, {254, 254, 254}},
    {"darker colour, equal luminosity keeps the backdrop", 6, false, {21, 0, 70},
     {0, 20, 20}, 1, 0, {0, 20, 20}, only8},
    {"lighter colour, equal luminosity keeps the backdrop", 11, false, {21, 0, 70},
     {0, 20, 20}, 1, 0, {0, 20, 20}, only8},
    {"darker colour takes the darker source whole", 6, false, {100, 0, 0}, {50, 200, 200},
     0.5f, 0.5f, {75, 100, 100}, {74, 100, 100}},
    {"darker colour in LAB decides by L alone", 6, true, {50, 200, 200}, {100, 0, 0}, 1, 0,
     {50, 200, 200}, {49, 199, 199}},
    {"darker colour in RGB on the same pixels", 6, false, {50, 200, 200}, {100, 0, 0}, 1, 0,
     {100, 0, 0}, {100, 0, 0}},
    {"darker colour in LAB, equal L keeps the backdrop", 6, true, {100, 200, 0},
     {100, 0, 50}, 1, 0, {100, 0, 50}, only8},
    {"lighter colour in LAB, equal L keeps the backdrop", 11, true, {100, 200, 0},
     {100, 0, 50}, 1, 0, {100, 0, 50}, only8},
    {"multiply in LAB: shift on a, float on b; 16 bits never shift", 3, true,
     {128, 128, 128}, {1, 1, 1}, 1, 0, {0, 1, 2}, {0, 0, 2}},
    {"multiply in LAB", 3, true, {200, 200, 200}, {100, 100, 100}, 1, 0, {78, 156, 188},
     {78, 156, 188}},
    {"screen in LAB: b shifted for an 8-bit source", 8, true, {200, 200, 200},
     {100, 100, 100}, 1, 0, {221, 156, 189}, {221, 156, 188}},
    {"screen in RGB on the same pixels", 8, false, {200, 200, 200}, {100, 100, 100}, 1, 0,
     {221, 221, 221}, {221, 221, 221}},
    {"linear burn in LAB", 5, true, {200, 200, 50}, {100, 100, 100}, 1, 0, {100, 172, 22},
     {100, 171, 22}},
    {"linear dodge in LAB", 10, true, {200, 200, 50}, {100, 100, 100}, 0.5f, 0.5f,
     {150, 136, 61}, {149, 135, 61}},
    {"linear dodge in RGB on the same pixels", 10, false, {200, 200, 50}, {100, 100, 100},
     0.5f, 0.5f, {200, 200, 125}, {199, 199, 125}},
    {"darken has no LAB variant", 2, true, {200, 50, 100}, {100, 100, 100}, 1, 0,
     {100, 50, 100}, {100, 49, 99}},
    {"darken", 2, false, {200, 10, 50}, {100, 100, 100}, 0.5f, 0.5f, {100, 55, 75}, only8},
    {"lighten", 7, false, {200, 10, 50}, {100, 100, 100}, 0.5f, 0.5f, {150, 100, 100}, only8},
    {"overlay, both halves", 12, false, {200, 100, 50}, {100, 200, 128}, 1, 0, {156, 188, 50},
     only8},
    {"soft light, three branches", 13, false, {200, 50, 128}, {100, 100, 50}, 1, 0,
     {133, 63, 50}, only8},
    {"vivid light, both halves and l = 0", 15, false, {200, 50, 0}, {100, 200, 255}, 1, 0,
     {229, 114, 255}, only8},
    {"linear light", 16, false, {200, 50, 100}, {100, 200, 10}, 1, 0, {244, 45, 0}, only8},
    {"pin light", 17, false, {200, 50, 200}, {100, 200, 150}, 1, 0, {144, 100, 150}, only8},
    {"hard mix", 18, false, {200, 50, 100}, {100, 200, 155}, 0.5f, 0.5f, {177, 100, 77},
     only8},
    {"difference", 19, false, {200, 50, 100}, {100, 200, 10}, 0.5f, 0.5f, {0, 175, 40}, only8},
    {"exclusion", 20, false, {200, 50, 100}, {100, 200, 10}, 1, 0, {143, 171, 102}, only8},
    {"subtract", 21, false, {200, 50, 100}, {100, 200, 10}, 0.5f, 0.5f, {0, 175, 0}, only8},
    {"hue", 23, false, {30, 160, 90}, {200, 120, 40}, 1, 0, {32, 192, 106}, only8},
    {"saturation", 24, false, {200, 50, 100}, {100, 200, 10}, 1, 0, {110, 189, 39}, only8},
    {"colour", 25, false, {200, 50, 100}, {100, 200, 10}, 1, 0, {248, 98, 148}, only8},
    {"luminosity", 26, false, {30, 160, 90}, {200, 120, 40}, 1, 0, {178, 98, 18}, only8},
    {"mode 27 leaves the backdrop", 27, false, {200, 100, 50}, {10, 20, 30}, 0.5f, 0.5f,
     {10, 20, 30}, {10, 20, 30}},
    {"mode -1 leaves the backdrop", -1, false, {200, 100, 50}, {10, 20, 30}, 0.5f, 0.5f,
     {10, 20, 30}, {10, 20, 30}},
    {"mode 27 in LAB", 27, true, {200, 100, 50}, {10, 20, 30}, 0.5f, 0.5f, {10, 20, 30},
     {10, 20, 30}},
};

// Each row runs through blend and through blendf at backdrop alpha 1, where blendf has to give the
// plain blend result. EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and
// the trace names the row that failed.
TEST_F(BlendModes, WorkedExamplesFromAllThreeOperations) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    use(c.mode, c.lab);
    EXPECT_EQ(runBlend(c.src, c.dst, c.a, c.b), c.expect) << "blend";
    EXPECT_EQ(runBlendf8(c.src, c.dst, c.a, c.b, 1.0f), c.expect) << "blendf 8-bit";
    if (c.expect16 != only8) {
      EXPECT_EQ(runBlendf16(c.src, c.dst, c.a, c.b, 1.0f), c.expect16) << "blendf 16-bit";
    }
  }
}

// With a = 1 and b = 0 the backdrop must vanish entirely. The three channels run upwards,
// downwards and at half pace, so v = 10 tests the source (10, 245, 5).
TEST_F(BlendModes, NormalAtFullOpacityCopiesEverySourceByte) {
  for (bool lab : {false, true}) {
    use(0, lab);
    for (int v = 0; v < 256; ++v) {
      const Rgb s = {v, 255 - v, v / 2}, d = {13, 200, 255};
      ASSERT_EQ(runBlend(s, d, 1, 0), s) << v;
      // An alpha of 0.3 must not matter here, because in mode 0 the blended colour and the normal
      // mix are the same.
      ASSERT_EQ(runBlendf8(s, d, 1, 0, 0.3f), s) << v;
      // The 16-bit value v * 257 has to come back as exactly v, without losing a step to
      // truncation.
      ASSERT_EQ(runBlendf16(s, d, 1, 0, 0.3f), s) << v;
    }
  }
}

// An unknown mode counts the backdrop itself as the blended colour, which is then mixed with the
// normal result N by the backdrop alpha. For red that is 10 * 0.5 + 105 * 0.5 + 0.5 = 58; green
// gives 40.5, cut to 40.
TEST_F(BlendModes, OutOfRangeModeMixesBackdropAndNormalByBackdropAlpha) {
  // N = (105, 60, 40); T(d*0.5 + N*0.5 + 0.5).
  const Rgb want = {58, 40, 35};
  // 27 lies one past luminosity, the highest mode in the table; the others lie below the range and
  // far above it.
  for (int mode : {27, -1, 1000}) {
    use(mode, false);
    EXPECT_EQ(runBlendf8({200, 100, 50}, {10, 20, 30}, 0.5f, 0.5f, 0.5f), want) << mode;
    EXPECT_EQ(runBlendf16({200, 100, 50}, {10, 20, 30}, 0.5f, 0.5f, 0.5f), want) << mode;
  }
}

// Random pixels and weights obeying a + b = 1, as the callers pass them.
struct Sample {
  Rgb s, d;
  // a weighs the source and b the backdrop; alpha is the backdrop's own opacity and is drawn
  // independently of them.
  float a, b, alpha;
};

// The seed is fixed, so a failing sample turns up again on the next run; another standard library
// may draw different numbers from the same seed.
std::vector<Sample> samples(int n) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<Sample> out;
  for (int i = 0; i < n; ++i) {
    Sample x;
    for (int c = 0; c < 3; ++c) {
      x.s[c] = byte(rng);
      x.d[c] = byte(rng);
    }
    // Every eighth sample sits on the weights' ends, where the burn and
    // dodge branches change.
    x.a = i % 8 == 0 ? float(i / 8 % 2) : unit(rng);
    // At i = 0 the weights are a = 0 and b = 1, at i = 8 they are a = 1 and b = 0, and so on in
    // turn.
    x.b = 1 - x.a;
    x.alpha = unit(rng);
    out.push_back(x);
  }
  return out;
}

Rgb normalMix(const Sample& x) {
  Rgb n;
  for (int c = 0; c < 3; ++c) n[c] = int(x.d[c] * x.b + x.s[c] * x.a + 0.5f);
  return n;
}

// Probes blendf at three backdrop alphas. At 0 the mode must have no effect, at 1 the result must
// equal blend, and in between it must be the linear mix of those two.
TEST_F(BlendModes, BlendfFollowsBackdropAlphaInEveryMode) {
  const auto xs = samples(500);
  for (bool lab : {false, true}) {
    for (int mode = 0; mode < blendModeCount; ++mode) {
      if (mode == 1) continue;  // dissolve draws at random; covered below
      SCOPED_TRACE(::testing::Message() << blendModeNames[mode] << (lab ? " LAB" : " RGB"));
      use(mode, lab);
      for (const Sample& x : xs) {
        ASSERT_EQ(runBlendf8(x.s, x.d, x.a, x.b, 0.0f), normalMix(x)) << "transparent";
        // The 16-bit reference comes from mode 0 of the same function instead of normalMix, as the
        // 16-bit path may round differently. The mode under test has to be put back before the
        // next comparison.
        blendmode = 0;
        const Rgb normal16 = runBlendf16(x.s, x.d, x.a, x.b, 0.0f);
        blendmode = mode;
        ASSERT_EQ(runBlendf16(x.s, x.d, x.a, x.b, 0.0f), normal16) << "transparent, 16-bit";
        const Rgb h = runBlend(x.s, x.d, x.a, x.b);
        ASSERT_EQ(runBlendf8(x.s, x.d, x.a, x.b, 1.0f), h) << "opaque";
        const Rgb n = normalMix(x);
        Rgb want;
        // Both inputs are already rounded bytes, so the expected value is rounded a second time.
        // With h = 100, n = 60 and alpha = 0.25 it is 25 + 45 + 0.5, cut to 70.
        for (int c = 0; c < 3; ++c)
          want[c] = int(h[c] * x.alpha + n[c] * (1 - x.alpha) + 0.5f);
        ASSERT_EQ(runBlendf8(x.s, x.d, x.a, x.b, x.alpha), want) << "partial alpha";
      }
    }
  }
}

// In mode 1 a pixel is either the whole source or the whole backdrop, and weight a is the chance
// of the source. At a = 1 and a = 0 the outcome must be certain, which the repeated calls check
// over many draws.
TEST_F(BlendModes, DissolveUsesOpacityOnlyAsProbability) {
  use(1, false);
  std::srand(7);
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(runBlend({200, 100, 50}, {10, 20, 30}, 1, 0), (Rgb{200, 100, 50}));
    ASSERT_EQ(runBlend({200, 100, 50}, {10, 20, 30}, 0, 1), (Rgb{10, 20, 30}));
    // The 16-bit white truncates to 254; the draw keeps the byte, not a mix.
    ASSERT_EQ(runBlendf16({255, 0, 255}, {10, 20, 30}, 1, 0, 1), (Rgb{254, 0, 254}));
  }
  int taken = 0;
  // A red of 200 can only come from the source, as the backdrop has 10, so one channel is enough
  // to count the hits.
  for (int i = 0; i < 2000; ++i) taken += runBlend({200, 100, 50}, {10, 20, 30}, 0.5f, 0.5f)[0] == 200;
  // About 1000 hits are expected from 2000 even draws, with a standard deviation near 22, so
  // limits 200 away leave ample room for chance.
  EXPECT_GT(taken, 800);
  EXPECT_LT(taken, 1200);
}

// The row entry points choose the mode once per row; they must give the same
// bytes as the one-pixel calls, dissolve included when the generator is
// seeded alike.
TEST_F(BlendModes, RowsMatchPixelsInEveryMode) {
  const auto xs = samples(777);
  const int n = int(xs.size());
  std::vector<unsigned char> src(4 * n), dst(4 * n);
  std::vector<unsigned short> src16(4 * n);
  std::vector<float> a(n), b(n), alpha(n);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) {
      src[4 * i + c] = uint8_t(xs[i].s[c]);
      // The added i % 257 fills the low bits, so sources that are not exact multiples of 257 are
      // covered too. The cap is needed because 255 * 257 + 256 = 65791 would wrap around in 16
      // bits.
      src16[4 * i + c] = uint16_t(std::min(65535, xs[i].s[c] * 257 + i % 257));
      dst[4 * i + c] = uint8_t(xs[i].d[c]);
    }
    // The alpha byte wraps after 255. Whole buffers are compared later, so a row call that
    // disturbs an alpha byte fails as well.
    src[4 * i + 3] = dst[4 * i + 3] = uint8_t(i);
    a[i] = xs[i].a;
    b[i] = xs[i].b;
    alpha[i] = xs[i].alpha;
  }
  for (bool lab : {false, true}) {
    // Runs from one below the first mode to one past the last, so the row calls are also tested on
    // modes out of range.
    for (int mode = -1; mode <= blendModeCount; ++mode) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << (lab ? " LAB" : " RGB"));
      use(mode, lab);
      // Both paths start from a fresh copy of dst and from the same seed. Dissolve therefore
      // matches only if a row takes its random draws in the same order and number as the single
      // calls. A failed ASSERT leaves just this lambda, and the next comparison still runs.
      const auto compare = [&](auto rowCall, auto pixelCall) {
        std::vector<unsigned char> byRow = dst, byPixel = dst;
        std::srand(99);
        rowCall(byRow.data());
        std::srand(99);
        for (int i = 0; i < n; ++i) pixelCall(i, byPixel.data() + 4 * i);
        ASSERT_EQ(byRow, byPixel);
      };
      // The overload with one pair of weights for the whole row.
      compare([&](unsigned char* d) { blendRow(src.data(), d, n, 0.3f, 0.7f); },
              [&](int i, unsigned char* d) { blend(&src[4 * i], d, 0.3f, 0.7f); });
      // The overload that reads a separate pair of weights for each pixel.
      compare([&](unsigned char* d) { blendRow(src.data(), d, n, a.data(), b.data()); },
              [&](int i, unsigned char* d) { blend(&src[4 * i], d, a[i], b[i]); });
      compare(
          [&](unsigned char* d) {
            blendfRow(src.data(), d, n, a.data(), b.data(), alpha.data());
          },
          [&](int i, unsigned char* d) { blendf(&src[4 * i], d, a[i], b[i], alpha[i]); });
      compare(
          [&](unsigned char* d) {
            blendfRow(src16.data(), d, n, a.data(), b.data(), alpha.data());
          },
          [&](int i, unsigned char* d) { blendf(&src16[4 * i], d, a[i], b[i], alpha[i]); });
    }
  }
}

// The smallest channel goes to 0, the largest to the wanted saturation, and the middle one keeps
// its relative place: for (0.1, 0.5, 0.3) at 0.4 it is (0.3 - 0.1) / (0.5 - 0.1) * 0.4 = 0.2.
TEST(BlendColourFunctions, SetSatKeepsChannelOrder) {
  struct Row {
    std::array<float, 3> in;
    float sat;
    std::array<float, 3> want;
  };
  const Row rows[] = {
      {{0.2f, 0.2f, 0.2f}, 0.5f, {0, 0, 0}},       // equal values: all 0
      {{0.1f, 0.5f, 0.3f}, 0.4f, {0, 0.4f, 0.2f}},  // min, max, middle
      {{0.5f, 0.5f, 0.1f}, 0.6f, {0.6f, 0.6f, 0}},  // first of two largest is the maximum
      {{0.3f, 0.1f, 0.1f}, 0.2f, {0.2f, 0, 0}},     // the middle equals the minimum
  };
  for (const Row& r : rows) {
    // SetSat writes into the array it is given, so it works on a copy of the row's input.
    std::array<float, 3> c = r.in;
    SetSat(c.data(), r.sat);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], r.want[i], 1e-6f) << i;
  }
}

// Going up to 0.9 would push the red channel past 1, and going down to 0.02 would push the two
// small channels below 0. Clipping must bring them back into range without changing the luminosity
// that was asked for.
TEST(BlendColourFunctions, SetLumClipsIntoRange) {
  float c[3] = {0.9f, 0.1f, 0.1f};
  SetLum(c, 0.9f);
  EXPECT_NEAR(Lum(c), 0.9f, 1e-5f);
  EXPECT_LE(Max(c), 1.0f + 1e-6f);
  EXPECT_GE(Min(c), 0.0f);
  // Starts again from the same colour, because the first call has overwritten c.
  float d[3] = {0.9f, 0.1f, 0.1f};
  SetLum(d, 0.02f);
  EXPECT_NEAR(Lum(d), 0.02f, 1e-5f);
  EXPECT_GE(Min(d), -1e-6f);
}

// Grey colours put the luminosity within an ulp of every channel; the
// non-separable modes must still give a grey result, never garbage from a
// division by zero.
TEST_F(BlendModes, NonSeparableModesOnGreys) {
  // Modes 23 to 26 are hue, saturation, colour and luminosity, each run over all 65536 pairs of
  // grey source and backdrop.
  for (int mode = 23; mode <= 26; ++mode) {
    use(mode, false);
    for (int s = 0; s < 256; s += 1)
      for (int d = 0; d < 256; d += 1) {
        // Half opacity, so a channel lost to NaN cannot pass as 0.
        const Rgb r = runBlend({s, s, s}, {d, d, d}, 0.5f, 0.5f);
        // Between greys only luminosity takes the source's value; the other three keep the
        // backdrop. Half of that is then mixed with half of d: s = 200 over d = 100 gives 150 in
        // mode 26 and 100 in the others. The tolerance of 1 below allows for rounding.
        const int want = ((mode == 26 ? s : d) + d) / 2;
        for (int c = 0; c < 3; ++c) ASSERT_NEAR(r[c], want, 1) << mode << " " << s << " " << d;
      }
  }
}

}  // namespace
