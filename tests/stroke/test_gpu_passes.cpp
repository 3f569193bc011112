// The pass plans of the GPU mixing, blur and canvas programs: the mixing
// reductions, the blend square filled from two tiles, the blur's widths and
// shrinking passes, the canvas program's corners and neighbours.
#include <gtest/gtest.h>

#include <vector>

#include "stroke/mshaders.h"

TEST(GpuPassPlans, MixingReductions) {
  struct Case {
    int size;
    std::vector<std::vector<int>> passes;  // side, step, approx
  };
  const Case cases[] = {
      {16, {}},
      {17, {{9, 2, 0}}},
      {104, {{27, 4, 0}, {14, 2, 0}}},
      {404, {{102, 4, 1}, {26, 4, 0}, {13, 2, 0}}},
      // Never more than three passes, whatever is left.
      {1004, {{252, 4, 1}, {63, 4, 0}, {16, 4, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::vector<_gpureduction> p = _mshaders::reductionPasses(c.size);
    ASSERT_EQ(p.size(), c.passes.size());
    for (size_t i = 0; i < p.size(); ++i) {
      EXPECT_EQ(p[i].side, c.passes[i][0]) << i;
      EXPECT_EQ(p[i].step, c.passes[i][1]) << i;
      EXPECT_EQ(p[i].approx, c.passes[i][2]) << i;
    }
  }
}

TEST(GpuPassPlans, ADabOverTwoTilesFillsTheBlendSquareWithoutAGap) {
  // Box corner 1000.3, side 54: 24 columns in tile 0, the rest in tile 1.
  const std::vector<_gpublendpart> p = _mshaders::blendParts(1000.3f, 10.f, 54, 3, 2);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].col, 0);
  EXPECT_EQ(p[0].vx, 0);
  EXPECT_EQ(p[0].vw, 24);
  EXPECT_FLOAT_EQ(p[0].ox, 1000.3f);
  EXPECT_EQ(p[1].col, 1);
  EXPECT_EQ(p[1].vx, 24);  // 1 - myround(-23.7), which truncates towards zero
  EXPECT_EQ(p[1].vw, 1054 - 1024);
  EXPECT_FLOAT_EQ(p[1].ox, 0);
  // The parts meet: the second begins where the first ends and reaches the
  // square's far side.
  EXPECT_EQ(p[0].vx + p[0].vw, p[1].vx);
  EXPECT_EQ(p[1].vx + p[1].vw, 54);
  // Rows likewise, and tiles outside the grid are skipped.
  const std::vector<_gpublendpart> r = _mshaders::blendParts(10.f, 1010.f, 40, 1, 1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].vh, 14);
  EXPECT_EQ(_mshaders::blendParts(-2000.f, 10.f, 40, 1, 1).size(), 0u);
}

TEST(GpuPassPlans, BlurWidths) {
  struct Case {
    int a;
    std::vector<int> widths;
  };
  const Case cases[] = {
      {6, {2, 3}},         {7, {2, 3}},          {14, {2, 7}},          {24, {2, 3, 4}},
      {97, {2, 3, 4, 4}},  {333, {2, 3, 5, 11}}, {1000, {2, 4, 5, 5, 5}}, {5000, {5, 5, 5, 5, 8}},
      {1, {}},             {0, {}},              {-3, {}},              {2, {2}},
  };
  for (const Case& c : cases) {
    int steps[5] = {};
    const int n = _mshaders::blurWidths(c.a, steps);
    EXPECT_EQ(std::vector<int>(steps, steps + n), c.widths) << c.a;
  }
}

TEST(GpuPassPlans, BlurDabPasses) {
  // Blur 0.5 at size 90: a reach of 1 has no widths; one pass at full size.
  _gpublurplan p = _mshaders::blurPlan(0.5f, 90);
  EXPECT_TRUE(p.widths.empty());
  EXPECT_TRUE(p.shrink.empty());
  EXPECT_EQ(p.side, 94);
  EXPECT_FLOAT_EQ(p.size, 94);
  // Blur 0.98 at size 42: reach 14, widths 2 and 7, squares 24 and 4.
  p = _mshaders::blurPlan(0.98f, 42);
  EXPECT_EQ(p.widths, (std::vector<int>{2, 7}));
  ASSERT_EQ(p.shrink.size(), 2u);
  EXPECT_EQ(p.shrink[0].side, 24);
  EXPECT_EQ(p.shrink[0].step, 2);
  EXPECT_EQ(p.shrink[1].side, 4);
  EXPECT_EQ(p.shrink[1].step, 7);
  for (const _gpureduction& s : p.shrink) EXPECT_EQ(s.approx, 0);
  EXPECT_FLOAT_EQ(p.size, 46.f / 2 / 7);
  // Below size 3 or at blur 0.1 and less nothing shrinks.
  EXPECT_TRUE(_mshaders::blurPlan(0.98f, 2).shrink.empty());
  EXPECT_TRUE(_mshaders::blurPlan(0.05f, 42).shrink.empty());
}

TEST(GpuPassPlans, CanvasCornersAndNeighbours) {
  // A 3 x 2 grid: tile 4 is column 1, row 1.
  float c[4];
  _mshaders::cornerCoords(4, 3, c);
  EXPECT_FLOAT_EQ(c[0], 2 / 1024.f);
  EXPECT_FLOAT_EQ(c[1], 11 / 1024.f);
  EXPECT_FLOAT_EQ(c[2], 32 / 1024.f);
  EXPECT_FLOAT_EQ(c[3], 25 / 1024.f);
  int n[5];
  _mshaders::tileNeighbours(4, 3, 2, n);
  EXPECT_EQ(std::vector<int>(n, n + 5), (std::vector<int>{4, 5, -1, 3, 1}));
  _mshaders::tileNeighbours(0, 3, 2, n);
  EXPECT_EQ(std::vector<int>(n, n + 5), (std::vector<int>{0, 1, 3, -1, -1}));
  _mshaders::tileNeighbours(2, 3, 2, n);
  EXPECT_EQ(n[1], -1);  // the last of its row has no right neighbour
  // 17 x 16 tiles: 256 and above have no corner texels, their coordinates
  // beyond the texture.
  for (int t : {0, 255}) EXPECT_TRUE(_mshaders::hasCornerTexels(t)) << t;
  for (int t = 256; t < 272; ++t) {
    EXPECT_FALSE(_mshaders::hasCornerTexels(t)) << t;
    _mshaders::cornerCoords(t, 17, c);
    EXPECT_GT(c[2], 1.f) << t;
  }
}
