// The plain round dab against a straightforward per-pixel drawing of the same
// rules (library exp, two divisions per mix, the whole scan box): the fast
// loops may differ by rounding, never by more than one step of the 16-bit
// stroke buffer.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dab_fixture.h"
#include "stroke/dab_stage.h"

namespace {

struct _refdab {
  float x, y, size, hardness, opacity, tr;
  bool aa;
  float C[3];
};

float referenceEdge(float d2, float c0, float h0) {
  const float u = std::sqrt(d2) / c0;
  if (u < h0) return 1;
  const float v = (u - h0) / (1 - h0);
  float f = std::exp(-v * v / 0.181202f);
  if (c0 < 2.89f) {
    if (u < 0.3f) f *= 1 - (0.4f - u) / 0.4f * 0.5f;
    f = std::min(1.0f, f * (2.89f / c0) * (2.89f / c0));
  }
  return f;
}

void referenceDab(std::vector<uint16_t>& buf, int W, int H, const _refdab& k) {
  const float R = k.size / 2;
  const int ix = int(k.x), iy = int(k.y);
  const float fx = k.x - float(ix), fy = k.y - float(iy);
  const int lo = int(-R - 3), hi = int(R + 3);
  const float rr = k.aa ? (R + 2) * (R + 2) : R * R;
  const float c0 = R + 0.6f;
  const float h0 = std::min((c0 - 2.89f) / c0, k.hardness);
  const float dabOpacity = k.opacity / 255;
  for (int ky = lo; ky < hi; ++ky)
    for (int kx = lo; kx < hi; ++kx) {
      const int col = ix + kx, row = iy + ky;
      if (col < 0 || col >= W || row < 0 || row >= H) continue;
      const float dx = float(kx) + 1 - fx, dy = float(ky) + 1 - fy;
      const float d2 = dx * dx + dy * dy;
      if (!(d2 < rr)) continue;
      float op = dabOpacity;
      if (k.aa) op *= referenceEdge(d2, c0, h0);
      if (op <= 0.0001f) continue;
      uint16_t* p = buf.data() + (size_t(row) * size_t(W) + size_t(col)) * 4;
      if (op >= 0.999f && k.tr > 0.999f) {
        for (int c = 0; c < 3; ++c) p[c] = uint16_t(k.C[c] * 257 + 0.5f);
        p[3] = 65535;
        continue;
      }
      float A = p[3] / 65535.0f;
      bool rise = true;
      if (k.tr < 0.999f) {
        if (A > k.tr) {
          rise = false;
        } else if (k.tr == 0) {
          continue;
        } else {
          A /= k.tr;
        }
      }
      const float S = A + op - A * op;
      if (S == 0) continue;
      const float wNew = op / S, wOld = (1 - op) * A / S;
      for (int c = 0; c < 3; ++c) p[c] = uint16_t(std::min(k.C[c] * wNew * 257 + p[c] * wOld + 0.5f, 65535.0f));
      if (!rise && k.tr < 0.999f) continue;
      p[3] = uint16_t(std::min(std::max(A, S) * k.tr, 1.0f) * 65535 + 0.5f);
    }
}

using RoundDabFast = DabTest;

TEST_F(RoundDabFast, StaysWithinOneStepOfTheStraightforwardDab) {
  constexpr int kW = 331, kH = 317;
  // Sizes around the tiny-brush limit, rows shorter than four pixels and
  // dabs wider than the canvas; soft and hard edges; opacities that put
  // the edge across both write thresholds; ceilings on and off.
  const _refdab cases[] = {
      {40.5f, 30.25f, 5, 0.5f, 255, 1, true, {200, 40, 90}},
      {100.37f, 80.91f, 50, 0.5f, 255, 1, true, {0, 255, 17}},
      {160.6f, 150.2f, 200, 0.5f, 255, 1, true, {12, 34, 250}},
      {165.f, 160.f, 420, 0.3f, 255, 1, true, {255, 255, 255}},
      {2.3f, 3.7f, 37.3f, 0.2f, 140, 1, true, {90, 10, 200}},
      {kW - 1.2f, kH - 0.4f, 61, 0.9f, 254.8f, 1, true, {1, 2, 3}},
      {77.77f, 201.01f, 4.7f, 1, 255, 1, true, {255, 0, 0}},
      {120.1f, 60.9f, 9.5f, 0, 30, 1, true, {128, 64, 32}},
      {200.5f, 200.5f, 123, 0.93f, 0.05f, 1, true, {250, 250, 0}},
      {90.4f, 250.6f, 77, 0.5f, 200, 0.6f, true, {10, 200, 10}},
      {250.2f, 90.8f, 31, 0.7f, 255, 0.05f, true, {255, 128, 0}},
      {150.f, 150.f, 14, 0.5f, 255, 1, false, {7, 70, 170}},
      {60.3f, 260.7f, 95, 0.5f, 90, 0.4f, false, {90, 90, 255}},
  };
  openDocument(kW, kH);
  b.hardnessCurveOn = 0;
  uint16_t* buf = d().ldataf;
  const size_t n = size_t(kW) * kH * 4;
  // Paint already under the dabs: untouched, empty, faint and opaque pixels
  // of many colours, so every branch of the mix meets real input.
  uint32_t seed = 12345;
  for (size_t i = 0; i < n; i += 4) {
    seed = seed * 1664525u + 1013904223u;
    const uint32_t kind = (seed >> 28) & 3;
    if (kind == 0) continue;  // left as the fresh buffer's value
    for (int c = 0; c < 3; ++c) buf[i + size_t(c)] = uint16_t(seed >> (3 * c + 5));
    buf[i + 3] = kind == 1 ? 0 : kind == 2 ? uint16_t(seed >> 20) : 65535;
  }
  for (const _refdab& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " at " << c.x << "," << c.y << " op " << c.opacity
                                    << " tr " << c.tr << " aa " << c.aa);
    b.size.val2 = c.size;
    b.hardness.val2 = c.hardness;
    b.opacity.val2 = c.opacity;
    b.blending.val2 = c.tr;
    brushAntialiasing = uint8_t(c.aa);
    std::vector<uint16_t> expected(buf, buf + n);
    referenceDab(expected, kW, kH, c);
    layer().putCircle(c.x, c.y, c.C[0], c.C[1], c.C[2], 1);
    int worst = 0;
    size_t where = 0, changed = 0;
    for (size_t i = 0; i < n; ++i) {
      const int diff = std::abs(int(buf[i]) - int(expected[i]));
      if (diff > worst) worst = diff, where = i;
      changed += expected[i] != buf[i];
    }
    EXPECT_LE(worst, 1) << "pixel " << where / 4 % kW << "," << where / 4 / kW << " channel " << where % 4;
    // An opaque hard dab overwrites without arithmetic: nothing to round.
    if (!c.aa && c.opacity == 255 && c.tr == 1) {
      EXPECT_EQ(changed, 0u);
    }
    // Continue from the reference so a difference cannot compound.
    std::copy(expected.begin(), expected.end(), buf);
  }
}

// The eight-pixel rows (AVX2) against the four-pixel rows (SSE2): the same
// dabs over the same paint give the same bytes.
TEST_F(RoundDabFast, WideAndNarrowRowsPaintTheSameBytes) {
  const bool saved = dabWideLanes();
  setDabWideLanes(true);
  if (!dabWideLanes()) GTEST_SKIP() << "the processor has no AVX2";
  constexpr int kW = 263, kH = 211;
  // Rows of every length modulo eight, the opaque core, both thresholds,
  // ceilings on and off, hard and soft edges, dabs past the canvas edge.
  const _refdab cases[] = {
      {40.5f, 30.25f, 5, 0.5f, 255, 1, true, {200, 40, 90}},
      {100.37f, 80.91f, 50, 0.5f, 255, 1, true, {0, 255, 17}},
      {130.6f, 100.2f, 200, 0.5f, 255, 1, true, {12, 34, 250}},
      {2.3f, 3.7f, 37.3f, 0.2f, 140, 1, true, {90, 10, 200}},
      {kW - 1.2f, kH - 0.4f, 61, 0.9f, 254.8f, 1, true, {1, 2, 3}},
      {120.1f, 60.9f, 9.5f, 0, 30, 1, true, {128, 64, 32}},
      {150.5f, 150.5f, 123, 0.93f, 0.05f, 1, true, {250, 250, 0}},
      {90.4f, 150.6f, 77, 0.5f, 200, 0.6f, true, {10, 200, 10}},
      {60.3f, 160.7f, 95, 0.5f, 90, 0.4f, false, {90, 90, 255}},
      {150.f, 110.f, 14, 0.5f, 255, 1, false, {7, 70, 170}},
      // Small dabs at the right edge: rows too short for a group of eight
      // among rows that have one.
      {kW - 2.6f, 60.4f, 5, 0.5f, 255, 1, true, {30, 60, 90}},
      {kW - 4.2f, 90.7f, 13, 0.6f, 200, 1, true, {200, 100, 50}},
      {kW - 6.5f, 20.3f, 11, 0.5f, 255, 1, false, {5, 250, 125}},
      // A big dab whose centre lies past the right edge: one group of
      // columns left on the canvas, after dabs of many columns.
      {kW + 20.3f, 50.6f, 50, 0.5f, 255, 1, true, {40, 80, 160}},
      // Dabs over the opaque core a dab of their colour left: the wide rows
      // pass over pixels the mix cannot change, which holds only for a
      // colour on whole 16-bit steps.
      {170.2f, 40.3f, 50, 0.5f, 255, 1, true, {0, 255, 17}},
      {181.8f, 44.1f, 50, 0.5f, 255, 1, true, {0, 255, 17}},
      {175.1f, 55.6f, 6, 0.5f, 255, 1, true, {0, 255, 17}},
      {200.3f, 160.2f, 60, 0.5f, 255, 1, true, {12.5f, 99.3f, 254.9f}},
      {211.7f, 171.5f, 60, 0.5f, 255, 1, true, {12.5f, 99.3f, 254.9f}},
      {205.2f, 150.9f, 7, 0.5f, 255, 1, true, {12.5f, 99.3f, 254.9f}},
  };
  openDocument(kW, kH);
  b.hardnessCurveOn = 0;
  uint16_t* buf = d().ldataf;
  const size_t n = size_t(kW) * kH * 4;
  uint32_t seed = 777;
  for (size_t i = 0; i < n; i += 4) {
    seed = seed * 1664525u + 1013904223u;
    const uint32_t kind = (seed >> 28) & 3;
    if (kind == 0) continue;
    for (int c = 0; c < 3; ++c) buf[i + size_t(c)] = uint16_t(seed >> (3 * c + 5));
    buf[i + 3] = kind == 1 ? 0 : kind == 2 ? uint16_t(seed >> 20) : 65535;
  }
  const std::vector<uint16_t> start(buf, buf + n);
  std::vector<uint16_t> painted[2];
  for (int wide = 0; wide < 2; ++wide) {
    setDabWideLanes(wide != 0);
    std::copy(start.begin(), start.end(), buf);
    // Each dab over the paint of the ones before: overlaps meet paint the
    // dabs themselves left.
    for (const _refdab& c : cases) {
      b.size.val2 = c.size;
      b.hardness.val2 = c.hardness;
      b.opacity.val2 = c.opacity;
      b.blending.val2 = c.tr;
      brushAntialiasing = uint8_t(c.aa);
      layer().putCircle(c.x, c.y, c.C[0], c.C[1], c.C[2], 1);
    }
    painted[wide].assign(buf, buf + n);
  }
  setDabWideLanes(saved);
  const auto diff = std::mismatch(painted[0].begin(), painted[0].end(), painted[1].begin());
  EXPECT_TRUE(diff.first == painted[0].end())
      << "first difference at pixel " << (diff.first - painted[0].begin()) / 4 % kW << ","
      << (diff.first - painted[0].begin()) / 4 / kW;
  EXPECT_NE(painted[0], start);
}


// Many dabs of random size, place, hardness, opacity, ceiling, soft or hard
// edge and colour, some repeating the colour before them, over random paint
// and over each other, in the eight- and in the four-pixel rows: the bytes
// must be the ones this code has always painted (recorded below), so that a
// faster loop cannot change a stroke the user painted before.
TEST_F(RoundDabFast, RandomDabsPaintTheRecordedBytes) {
  constexpr int kW = 301, kH = 233;
  constexpr uint64_t kRecorded = 3400678624602022783ull;
  openDocument(kW, kH);
  b.hardnessCurveOn = 0;
  uint16_t* buf = d().ldataf;
  const size_t n = size_t(kW) * kH * 4;
  uint32_t seed = 4242;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;  // 24 bits
  };
  const auto unit = [&next] { return float(next()) / float(1 << 24); };
  for (size_t i = 0; i < n; i += 4) {
    const uint32_t r = next(), kind = r & 3;
    if (kind == 0) continue;
    for (int c = 0; c < 3; ++c) buf[i + size_t(c)] = uint16_t(next());
    buf[i + 3] = kind == 1 ? 0 : kind == 2 ? uint16_t(next()) : 65535;
  }
  const std::vector<uint16_t> start(buf, buf + n);
  const bool saved = dabWideLanes();
  for (int wide = 0; wide < 2; ++wide) {
    setDabWideLanes(wide != 0);
    std::copy(start.begin(), start.end(), buf);
    seed = 99;
    float C[3] = {200, 40, 90};
    for (int i = 0; i < 1500; ++i) {
      const uint32_t pick = next();
      // Mostly small and middle sizes, where the per-dab and per-row paths
      // differ most; now and then a big one.
      const float size = pick % 16 == 0 ? 80 + unit() * 160 : pick % 3 == 0 ? 1 + unit() * 14 : 1 + unit() * 60;
      const float x = -20 + unit() * (kW + 40), y = -20 + unit() * (kH + 40);
      b.size.val2 = size;
      b.hardness.val2 = unit();
      const uint32_t o = next() % 4;
      b.opacity.val2 = o == 0 ? unit() * 255 : o == 1 ? 254.8f + unit() * 0.2f : 255;
      b.blending.val2 = next() % 4 == 0 ? unit() : 1;
      brushAntialiasing = uint8_t(next() % 5 != 0);
      if (next() % 3 != 0)
        for (float& c : C) c = next() % 4 == 0 ? float(next() % 256) : unit() * 255;
      layer().putCircle(x, y, C[0], C[1], C[2], 1);
    }
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ buf[i]) * 1099511628211ull;
    EXPECT_EQ(h, kRecorded) << (wide ? "eight-pixel rows" : "four-pixel rows");
  }
  setDabWideLanes(saved);
}

// The plain dab's four- and eight-pixel paths (a small dab's fours of all
// rows in one batch, larger dabs row by row, the hard core and the pixels
// the mix cannot change passed over, the lanes' choices left out where no
// lane needs them) against the general per-pixel loop, which wrap-around
// mode takes for a dab far from the edges: the same bytes for every size,
// hardness, opacity, ceiling, colour and sub-pixel position, over paint of
// many kinds, over the opaque paint of the dab's own colour and over that
// of another colour.
TEST_F(RoundDabFast, PlainPathsPaintTheBytesOfTheGeneralLoop) {
  struct Case {
    float size, hardness, opacity, tr;
    bool aa;
    float C[3];
  };
  const Case cases[] = {
      {5, 0.5f, 255, 1, true, {200, 40, 90}},
      // Just above the tiny-brush limit, hard: the core reaches the rim.
      {4.7f, 1, 255, 1, true, {255, 0, 0}},
      // A colour off whole 16-bit steps never counts as settled.
      {6.3f, 0, 140, 1, true, {12.5f, 99.3f, 254.9f}},
      // Opacities next to the opaque and the faint threshold.
      {9.5f, 0.8f, 254.8f, 1, true, {30, 60, 90}},
      {15.9f, 0.3f, 4, 1, true, {128, 64, 32}},
      {13, 0.5f, 30, 1, true, {0, 255, 17}},
      // A ceiling: the rows go through the span writer.
      {11, 0.6f, 200, 0.6f, true, {10, 200, 10}},
      {8, 0.5f, 255, 1, false, {7, 70, 170}},
      {24, 0.5f, 255, 1, true, {250, 210, 20}},
      {50, 0.5f, 255, 1, true, {30, 160, 220}},
      {61, 0.9f, 254.8f, 1, true, {1, 2, 3}},
      {77, 0.2f, 255, 1, true, {90, 10, 200}},
      // Below full opacity the hard core's ends show: an edge just short
      // of 1 there would change the mix.
      {40, 0.6f, 140, 1, true, {200, 100, 50}},
      {70, 0.9f, 60, 1, true, {5, 250, 125}},
      {37.3f, 0.5f, 90, 0.4f, false, {90, 90, 255}},
      {44, 0.7f, 255, 1, false, {255, 255, 255}},
  };
  // Sub-pixel positions of the first dab of each case.
  const float offsets[][2] = {{0, 0}, {0.25f, 0.5f}, {0.5f, 0.93f}, {0.71f, 0.08f}};
  constexpr int kW = 170, kH = 170;
  openDocument(kW, kH);
  b.hardnessCurveOn = 0;
  uint16_t* buf = d().ldataf;
  const size_t n = size_t(kW) * kH * 4;
  uint32_t seed = 2024;
  for (size_t i = 0; i < n; i += 4) {
    seed = seed * 1664525u + 1013904223u;
    const uint32_t kind = (seed >> 28) & 3;
    if (kind == 0) continue;
    for (int c = 0; c < 3; ++c) buf[i + size_t(c)] = uint16_t(seed >> (3 * c + 5));
    buf[i + 3] = kind == 1 ? 0 : kind == 2 ? uint16_t(seed >> 20) : 65535;
  }
  const std::vector<uint16_t> start(buf, buf + n);
  const bool savedWide = dabWideLanes();
  setDabWideLanes(true);
  const bool hasWide = dabWideLanes();
  for (const Case& c : cases)
    for (const auto& o : offsets) {
      SCOPED_TRACE(testing::Message() << "size " << c.size << " hardness " << c.hardness << " op " << c.opacity
                                      << " tr " << c.tr << " aa " << c.aa << " at +" << o[0] << ",+" << o[1]);
      b.size.val2 = c.size;
      b.hardness.val2 = c.hardness;
      b.opacity.val2 = c.opacity;
      b.blending.val2 = c.tr;
      brushAntialiasing = uint8_t(c.aa);
      // The dab, a second of its colour over the first's core, one of
      // another colour that differs in blue alone, and the first colour
      // again over all of them.
      const float x = 80 + o[0], y = 80 + o[1], step = c.size * 0.25f + 1.37f;
      const float other[3] = {c.C[0], c.C[1], 255 - c.C[2]};
      const auto paint = [&] {
        std::copy(start.begin(), start.end(), buf);
        layer().putCircle(x, y, c.C[0], c.C[1], c.C[2], 1);
        layer().putCircle(x + step, y + 0.6f, c.C[0], c.C[1], c.C[2], 1);
        layer().putCircle(x - 2.3f, y + step, other[0], other[1], other[2], 1);
        layer().putCircle(x + 1.1f, y + 1.7f, c.C[0], c.C[1], c.C[2], 1);
        return std::vector<uint16_t>(buf, buf + n);
      };
      seaml.on = 1;
      const std::vector<uint16_t> general = paint();
      seaml.on = 0;
      ASSERT_NE(general, start);
      for (int wide = 0; wide < (hasWide ? 2 : 1); ++wide) {
        setDabWideLanes(wide != 0);
        const std::vector<uint16_t> plain = paint();
        const auto diff = std::mismatch(general.begin(), general.end(), plain.begin());
        EXPECT_TRUE(diff.first == general.end())
            << (wide ? "eight" : "four") << "-pixel rows differ first at pixel "
            << (diff.first - general.begin()) / 4 % kW << "," << (diff.first - general.begin()) / 4 / kW
            << " channel " << (diff.first - general.begin()) % 4;
      }
    }
  setDabWideLanes(savedWide);
}

// The four-pixel rows over paint of full alpha, where every pixel is mixed
// whole: rows of many fours, each pair of fours through the edge together,
// the core written as opaque, fours of the dab's own colour passed over.
// Dabs of many sizes and opacities, each over the ones before on a canvas
// opaque throughout, against the general loop.
TEST_F(RoundDabFast, FourPixelRowsOverOpaquePaintPaintTheBytesOfTheGeneralLoop) {
  struct Case {
    float x, y, size, hardness, opacity;
    float C[3];
  };
  const Case cases[] = {
      {60.3f, 70.6f, 50, 0.5f, 255, {200, 40, 90}},
      {75.9f, 66.2f, 50, 0.5f, 255, {30, 160, 220}},
      // Over its own colour's core: the fours the mix cannot change.
      {66.1f, 72.8f, 50, 0.5f, 255, {200, 40, 90}},
      {100.5f, 100.5f, 120, 0.8f, 255, {250, 210, 20}},
      {90.2f, 110.7f, 77, 0.2f, 140, {5, 250, 125}},
      {120.7f, 95.4f, 61, 0.9f, 254.8f, {1, 2, 3}},
      {80.4f, 130.1f, 33, 0, 30, {128, 64, 32}},
      {110.6f, 60.3f, 23, 0.5f, 3, {90, 10, 200}},
      {70.8f, 120.9f, 17, 0.7f, 255, {255, 255, 255}},
      {130.2f, 130.3f, 9.5f, 0.5f, 255, {12.5f, 99.3f, 254.9f}},
      // Pixel 104,22, which the fast edge puts just at the opaque threshold
      // and the exact edge just below it, in a dab whose reach ends before
      // its edge turns faint: only that threshold needs the closer look.
      {100.42500305f, 40.44499969f, 70, 0.5f, 254.99f, {0, 0, 0}},
  };
  constexpr int kW = 200, kH = 200;
  openDocument(kW, kH);
  b.hardnessCurveOn = 0;
  b.blending.val2 = 1;
  brushAntialiasing = 1;
  uint16_t* buf = d().ldataf;
  const size_t n = size_t(kW) * kH * 4;
  uint32_t seed = 31337;
  for (size_t i = 0; i < n; i += 4) {
    for (int c = 0; c < 3; ++c) {
      seed = seed * 1664525u + 1013904223u;
      buf[i + size_t(c)] = uint16_t(seed >> 16);
    }
    buf[i + 3] = 65535;
  }
  const std::vector<uint16_t> start(buf, buf + n);
  const bool savedWide = dabWideLanes();
  setDabWideLanes(false);
  std::vector<uint16_t> painted[2];
  for (int general = 0; general < 2; ++general) {
    seaml.on = general;
    std::copy(start.begin(), start.end(), buf);
    for (const Case& c : cases) {
      b.size.val2 = c.size;
      b.hardness.val2 = c.hardness;
      b.opacity.val2 = c.opacity;
      layer().putCircle(c.x, c.y, c.C[0], c.C[1], c.C[2], 1);
    }
    painted[general].assign(buf, buf + n);
  }
  seaml.on = 0;
  setDabWideLanes(savedWide);
  ASSERT_NE(painted[1], start);
  const auto diff = std::mismatch(painted[1].begin(), painted[1].end(), painted[0].begin());
  EXPECT_TRUE(diff.first == painted[1].end())
      << "first difference at pixel " << (diff.first - painted[1].begin()) / 4 % kW << ","
      << (diff.first - painted[1].begin()) / 4 / kW << " channel " << (diff.first - painted[1].begin()) % 4;
}

}  // namespace
