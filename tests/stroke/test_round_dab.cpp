#include <cmath>

#include "dab_fixture.h"

namespace {

using RoundDab = DabTest;

TEST_F(RoundDab, HardDabWritesExactlyTheDiscOfTheRule) {
  openDocument(100, 100);
  layer().putCircle(10, 10, 255, 0, 0, 1);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inside = (x + 1 - 10) * (x + 1 - 10) + (y + 1 - 10) * (y + 1 - 10) < 4;
      const uint16_t* p = px(x, y);
      if (inside) {
        EXPECT_EQ(p[0], 65535);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
        EXPECT_EQ(p[3], 65535);
      } else {
        ASSERT_TRUE(untouched(x, y)) << x << "," << y;
      }
    }
  // The rule's disc is the 3 x 3 block of columns and rows 8..10.
  EXPECT_FALSE(untouched(8, 8));
  EXPECT_FALSE(untouched(10, 10));
  EXPECT_TRUE(untouched(11, 10));
  EXPECT_TRUE(untouched(7, 9));
}

TEST_F(RoundDab, RightEdgeIsClippedOrWrappedIntoTheSameRow) {
  for (int wrap = 0; wrap < 2; ++wrap) {
    SCOPED_TRACE(wrap);
    openDocument(100, 100);
    seaml.on = uint8_t(wrap);
    b.size.val2 = 10;
    layer().putCircle(98, 50, 255, 0, 0, 1);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 3; ++x) {
        // The unwrapped column 100 + x lies kx = x + 2 from the centre.
        const int dx = x + 3, dy = y - 49;
        const bool hit = wrap && dx * dx + dy * dy < 25;
        EXPECT_EQ(!untouched(x, y), hit) << x << "," << y;
      }
    EXPECT_FALSE(untouched(99, 50));
    delete[] doc;
    doc = nullptr;
  }
}

TEST_F(RoundDab, LeftOfCanvasDrawsFromColumnZero) {
  openDocument(50, 50);
  b.size.val2 = 10;
  layer().putCircle(-2, 20, 0, 0, 255, 1);
  EXPECT_FALSE(untouched(0, 20));
  EXPECT_TRUE(untouched(49, 20));
  EXPECT_TRUE(untouched(49, 19));
  seaml.on = 1;
  layer().putCircle(-2, 30, 0, 0, 255, 1);
  EXPECT_FALSE(untouched(0, 30));
  EXPECT_FALSE(untouched(49, 30));
}

// Repeated dabs on one pixel: the accumulation and the transparency ceiling.
TEST_F(RoundDab, AlphaBuildsUpToTheTransparencyCeiling) {
  struct Case {
    float opacity, transparency;
    int dabs;
    uint16_t alpha;
  } cases[] = {
      {127.5f, 1, 1, 32768},
      {127.5f, 1, 2, 49152},
      {255, 0.5f, 1, 32768},
      {255, 0.5f, 5, 32768},
      {127.5f, 0.5f, 1, 16384},
      {127.5f, 0.5f, 2, 24576},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.opacity << " " << c.transparency << " " << c.dabs);
    openDocument(20, 20);
    b.opacity.val2 = c.opacity;
    b.blending.val2 = c.transparency;
    for (int i = 0; i < c.dabs; ++i) layer().putCircle(10, 10, 0, 255, 0, 1);
    EXPECT_EQ(px(9, 9)[3], c.alpha);
    EXPECT_EQ(px(9, 9)[1], 65535);
    delete[] doc;
    doc = nullptr;
  }
}

TEST_F(RoundDab, LowerCeilingMixesColourButKeepsAlpha) {
  openDocument(20, 20);
  b.blending.val2 = 0.5f;
  layer().putCircle(10, 10, 255, 0, 0, 1);
  b.blending.val2 = 0.3f;
  b.opacity.val2 = 127.5f;
  layer().putCircle(10, 10, 0, 0, 255, 1);
  const uint16_t* p = px(9, 9);
  EXPECT_EQ(p[3], 32768);
  EXPECT_GT(p[2], 0);
  EXPECT_LT(p[0], 65535);
}

TEST_F(RoundDab, ZeroCeilingOverEmptyPixelIsSkipped) {
  openDocument(20, 20);
  b.blending.val2 = 0;
  layer().putCircle(10, 10, 255, 0, 0, 1);
  EXPECT_TRUE(untouched(9, 9));
}

TEST_F(RoundDab, SoftEdgeFallsOffOutward) {
  openDocument(100, 100);
  brushAntialiasing = 1;
  b.size.val2 = 40;
  b.hardness.val2 = 0.5f;
  layer().putCircle(50, 50, 255, 255, 255, 1);
  EXPECT_EQ(px(49, 49)[3], 65535);
  const int a1 = px(62, 49)[3], a2 = px(66, 49)[3], a3 = px(69, 49)[3];
  EXPECT_GT(a1, a2);
  EXPECT_GT(a2, a3);
  EXPECT_TRUE(untouched(73, 49));
}

TEST_F(RoundDab, HardnessCurvePastTheRadiusUsesTheLastTableEntry) {
  CV_REQUIRE_GL();
  openDocument(130, 130);
  brushAntialiasing = 1;  // reach R + 2: pixels beyond the radius are visited
  b.hardnessCurveOn = 1;
  b.size.val2 = 110;             // no small-brush rim
  b.makeCircleFade();
  ASSERT_NE(b.falloff, nullptr);
  for (int i = 0; i < kFalloffLast; ++i) b.falloff[i] = 0.25f;
  b.falloff[kFalloffLast - 1] = 0.5f;
  layer().putCircle(60, 60, 255, 0, 0, 1);
  // dx = 55 and 56 on row 59 (dy = 0): table indexes 40,000 and 41,467.
  EXPECT_EQ(px(114, 59)[3], 32768);
  EXPECT_EQ(px(115, 59)[3], 32768);
  EXPECT_EQ(px(60, 59)[3], 16384);
}

}  // namespace

namespace {

// Wrap-around mode sends a dab far from the edges through the general loop;
// the pixels must be the same as those of the plain dab.
TEST_F(RoundDab, PlainAndGeneralLoopsAgree) {
  struct Case {
    float size, hardness, opacity, transparency;
    int aa;
  } cases[] = {{5, 0.5f, 255, 1, 1},  {50, 0.5f, 255, 1, 1},   {37.3f, 0.2f, 140, 1, 1},
               {120, 0.9f, 255, 0.6f, 1}, {12, 0.5f, 90, 0.4f, 0}, {3, 1, 255, 1, 1},
               // Small soft dabs whose edge turns faint well inside their
               // reach, at full and at low opacity: the pixels between are
               // left alone in both loops.
               {9, 0.8f, 255, 1, 1}, {7, 0, 30, 1, 1}, {15, 0.3f, 4, 1, 1}, {4.2f, 0.6f, 254.9f, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    b.size.val2 = c.size;
    b.hardness.val2 = c.hardness;
    b.opacity.val2 = c.opacity;
    b.blending.val2 = c.transparency;
    brushAntialiasing = uint8_t(c.aa);
    std::vector<uint16_t> out[2];
    for (int wrap = 0; wrap < 2; ++wrap) {
      openDocument(200, 200);
      seaml.on = uint8_t(wrap);
      for (int i = 0; i < 6; ++i) layer().putCircle(90.3f + float(i) * 4.1f, 100.7f - float(i) * 1.3f, 30.f * float(i), 200, 90, 1);
      out[wrap].assign(d().ldataf, d().ldataf + 200 * 200 * 4);
      delete[] doc;
      doc = nullptr;
    }
    seaml.on = 0;
    EXPECT_TRUE(out[0] == out[1]);
  }
}

}  // namespace

namespace {

TEST_F(RoundDab, DirectModeFastPathTakesTheColourAlpha) {
  openDocument(20, 20);
  dilurfl = 1;
  b.textureBlend = 3;
  layer().putCircle(10, 10, 0, 255, 0, 0.5f);
  // The colour's alpha does not weaken the stroke; it becomes the pixel's.
  EXPECT_EQ(px(9, 9)[1], 65535);
  EXPECT_EQ(px(9, 9)[3], 32768);
}

// Transparent black painted directly (an eraser's colour) is a painted
// pixel, not an empty one: read as empty, the merge would keep the layer's
// old pixel under it.
TEST_F(RoundDab, DirectModeTransparentBlackStaysPainted) {
  openDocument(20, 20);
  dilurfl = 1;
  b.textureBlend = 3;
  layer().putCircle(10, 10, 0, 0, 0, 0);
  EXPECT_FALSE(untouched(9, 9));
  EXPECT_EQ(px(9, 9)[0], 0);
  EXPECT_EQ(px(9, 9)[3], 0);
  EXPECT_TRUE(untouched(1, 1));
}

TEST_F(RoundDab, HardnessNoiseDiffersBetweenRepeats) {
  b.hardnessNoise = 1;
  b.size.val2 = 30;
  b.opacity.val2 = 127.5f;
  std::vector<uint16_t> runs[2];
  for (auto& run : runs) {
    openDocument(60, 60);
    for (int i = 0; i < 3; ++i) layer().putCircle(30, 30, 255, 0, 0, 1);
    run.assign(d().ldataf, d().ldataf + 60 * 60 * 4);
    delete[] doc;
    doc = nullptr;
  }
  EXPECT_FALSE(runs[0] == runs[1]);
}

}  // namespace
