// Bristle placement: reproducible from the seed, the counts and bounds the
// rules give, the completion cloud and the dirt carried over.
#include <gtest/gtest.h>

#include <cstring>

#include "brush/bristles.h"
#include "forms_test_support.h"
#include "script/script.h"
#include "script/script_globals.h"

namespace {

using formtest::BrushScope;

// Replaying a script with its random values makes the seed the brush's own.
class Bristles : public ::testing::Test {
 protected:
  void SetUp() override {
    kept = script;
    script = &sc;
    sc.mode = 0;
    s.b.isBristle = 1;
    s.b.hardness.val = 1;
    s.b.hardnessCurveOn = 0;
    s.b.size.val = 10;
    s.b.feature.val = 1;
    s.b.bristleSeed = 1234;
  }
  void TearDown() override { script = kept; }
  std::vector<_vors> cloud() const {
    return std::vector<_vors>(s.b.vors, s.b.vors + s.b.vorsCount + 1);
  }
  std::vector<int32_t> order() const {
    return std::vector<int32_t>(s.b.vorsOrder, s.b.vorsOrder + s.b.vorsCount + 1);
  }
  static bool same(const std::vector<_vors>& a, const std::vector<_vors>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].weight != b[i].weight) return false;
    return true;
  }
  _script sc;
  _script* kept = nullptr;
  BrushScope s;
};

TEST_F(Bristles, SameSeedGivesTheSameCloudTwice) {
  s.b.genVors();
  // Size 10 and density 1: 300 attempts, every one lands in a hard tip.
  ASSERT_EQ(s.b.vorsCount, 299);
  const auto first = cloud();
  const auto firstOrder = order();
  for (const _vors& v : first) {
    EXPECT_GE(v.x, -0.5f);
    EXPECT_LT(v.x, 1024.5f);
    EXPECT_EQ(v.px, -333);
    EXPECT_FLOAT_EQ(v.color.r, s.b.brushColor.r);
  }
  s.b.genVors();
  EXPECT_TRUE(same(cloud(), first));
  EXPECT_EQ(order(), firstOrder);
  s.b.bristleSeed = 99;
  s.b.genVors();
  EXPECT_FALSE(same(cloud(), first));
  // Outside replay a new seed is drawn each time.
  sc.mode = 1;
  s.b.genVors();
  const int32_t seed = s.b.bristleSeed;
  s.b.genVors();
  EXPECT_NE(s.b.bristleSeed, seed);
}

TEST_F(Bristles, CountFollowsSizeAndDensity) {
  s.b.size.val = 20;
  s.b.feature.val = 0.5f;
  s.b.genVors();
  EXPECT_EQ(s.b.vorsCount, 299);
  s.b.isBristle = 0;
  s.b.vorsCount = 5;
  s.b.genVors();  // nothing without bristles on
  EXPECT_EQ(s.b.vorsCount, 5);
  s.b.changeBrmode();
  EXPECT_EQ(s.b.isBristle, 1);
  EXPECT_EQ(s.b.vorsCount, 299);
}

TEST_F(Bristles, EmptyFormGivesTheCompletionCloud) {
  formtest::LibraryScope lib;
  lib.addForm(formtest::writePng("white.png", 40, 40, 1, std::vector<uint8_t>(1600, 255)),
              L"f/white.png");
  s.b.tipKind = 2;
  s.b.formIndex = 0;
  s.b.genVors();
  ASSERT_EQ(s.b.vorsCount, 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(s.b.vors[i].x, 0);
    EXPECT_EQ(s.b.vors[i].y, 0);
    EXPECT_EQ(s.b.vors[i].weight, 1);
  }
  EXPECT_FLOAT_EQ(s.b.size.val, 10);  // the form was scaled at 256 and the size given back
}

TEST_F(Bristles, FormTipPlacesOnCoveredPixels) {
  formtest::LibraryScope lib;
  lib.addForm(formtest::writePng("black.png", 40, 40, 1, std::vector<uint8_t>(1600, 0)),
              L"f/black.png");
  s.b.tipKind = 2;
  s.b.formIndex = 0;
  // The working size of the dab under way, which a cloud made at a
  // stroke's first dab paints that dab at.
  s.b.size.val2 = 7;
  s.b.genVors();
  EXPECT_GT(s.b.vorsCount, 200);
  for (const _vors& v : cloud()) EXPECT_GT(v.weight, 2 / 255.0f);
  EXPECT_FLOAT_EQ(s.b.size.val2, 7);
  s.b.genVorsShad();
  EXPECT_FLOAT_EQ(s.b.size.val2, 7);
}

TEST_F(Bristles, DirtyBrushKeepsTheMixedColour) {
  s.b.genVors();
  for (int i = 0; i <= s.b.vorsCount; ++i) s.b.vors[i].color = {10, 20, 30.4f, 1};
  s.b.dirty = 1;
  EXPECT_TRUE(s.b.dirtyForBristle());
  EXPECT_FLOAT_EQ(s.b.dirtColor.b, 30);
  s.b.genVors();
  EXPECT_FLOAT_EQ(s.b.brushColor.r, 10);
  EXPECT_FLOAT_EQ(s.b.brushColor.g, 20);
  EXPECT_FLOAT_EQ(s.b.brushColor.b, 30);
  EXPECT_FLOAT_EQ(s.b.vors[0].color.g, 20);
  s.b.isBristle = 0;
  EXPECT_FALSE(s.b.dirtyForBristle());
}

TEST_F(Bristles, GpuPlacementLevels) {
  _bristlelevel levels[14];
  struct Row {
    float size, bristleSize;
    bool constant;
    int count, firstTries, firstSpacing;
  };
  // A varying size runs the table's levels, then fills in at the constant
  // size's spacing.
  const Row rows[] = {{100, 1, true, 1, 1953, 20},
                      {0.5f, 1, true, 1, 19, 2048},  // under a pixel counts as one
                      {20, 1, false, 6, 14, 714},
                      {500, 1, false, 14, 14, 714},
                      {20, 2, false, 6, 14, 720}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.size);
    s.b.size.val = r.size;
    s.b.bristleSize.val = r.bristleSize;
    ASSERT_EQ(gpuBristleLevels(s.b, r.constant, levels), r.count);
    EXPECT_EQ(levels[0].tries, r.firstTries);
    EXPECT_EQ(levels[0].spacing, r.firstSpacing);
    if (r.constant) continue;
    EXPECT_EQ(levels[r.count - 2].level, r.count - 2);
    const _bristlelevel& fill = levels[r.count - 1];
    EXPECT_EQ(fill.level, 13);
    EXPECT_EQ(fill.tries, int(r.size) * 20000 / 1024);
    EXPECT_EQ(fill.spacing, int(2048 / int(r.size) + (r.bristleSize > 1.2f ? r.bristleSize * 3 : 0)));
  }
  s.b.size.val = 400;
  s.b.feature.val = 2;
  EXPECT_FLOAT_EQ(gpuBristleTarget(s.b), 52000);
  // Below a size of 120 the CPU's count is the larger: the default bristle
  // brush, 45 at density 0.5, places 675 as the CPU does, not 253.
  s.b.size.val = 45;
  s.b.feature.val = 0.5f;
  EXPECT_FLOAT_EQ(gpuBristleTarget(s.b), 675);
  s.b.size.val = 200;
  EXPECT_FLOAT_EQ(gpuBristleTarget(s.b), 5000);
  s.b.ctrl[0].off = 0;
  s.b.ctrl[0].usePressure = 1;
  EXPECT_FALSE(bristleSizeConstant(s.b));
  s.b.ctrl[0].off = 1;
  EXPECT_TRUE(bristleSizeConstant(s.b));
}

TEST_F(Bristles, GpuPlacementFillsASmallFormAsDenselyAsTheCpu) {
  // A form covered only in a disc of a fifth of its area: at the last
  // level's spacing each pass holds well under its share of the 675
  // bristles of size 45 at density 0.5, and the band comes out in streaks.
  formtest::LibraryScope lib;
  std::vector<uint8_t> disc(1600, 255);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if ((x - 19.5) * (x - 19.5) + (y - 19.5) * (y - 19.5) < 10 * 10) disc[size_t(y * 40 + x)] = 0;
  lib.addForm(formtest::writePng("disc.png", 40, 40, 1, disc), L"f/disc.png");
  s.b.tipKind = 2;
  s.b.formIndex = 0;
  s.b.size.val = 45;
  s.b.feature.val = 0.5f;
  s.b.ctrl[0].off = 0;
  s.b.ctrl[0].usePressure = 1;
  s.b.genVorsShad();
  EXPECT_GE(s.b.vorsCount + 1, 675 * 3 / 4);
  // Every pass gets its share, its bristles still a pixel of the set size
  // (1024 / 45 = 22) apart.
  const auto c = cloud();
  int start = 0;
  for (int pass = 0; pass < 5; ++pass) {
    const int end = s.b.bristleData[size_t(pass)];
    EXPECT_GE(end + 1 - start, 675 / 5 * 3 / 4) << pass;
    for (int i = start; i <= end; ++i)
      for (int j = i + 1; j <= end; ++j) {
        const float dx = c[size_t(i)].x - c[size_t(j)].x, dy = c[size_t(i)].y - c[size_t(j)].y;
        ASSERT_GE(dx * dx + dy * dy, 22.0f * 22.0f) << pass;
      }
    start = end + 1;
  }
}

TEST_F(Bristles, GpuPlacementIsReproducibleAndSpaced) {
  s.b.size.val = 40;
  s.b.ctrl[0].off = 1;
  s.b.genVorsShad();
  ASSERT_GT(s.b.vorsCount, 10);
  ASSERT_EQ(s.b.bristleData.size(), 5u);
  EXPECT_EQ(s.b.bristleData[4], s.b.vorsCount);
  const auto first = cloud();
  for (int i = 0; i <= s.b.vorsCount; ++i) EXPECT_EQ(s.b.vorsOrder[i], i);
  // Bristles of one pass keep the level's spacing (2048 / 40 = 51).
  for (int i = 0; i <= s.b.bristleData[0]; ++i)
    for (int j = i + 1; j <= s.b.bristleData[0]; ++j) {
      const float dx = first[size_t(i)].x - first[size_t(j)].x, dy = first[size_t(i)].y - first[size_t(j)].y;
      ASSERT_GE(dx * dx + dy * dy, 51.0f * 51.0f);
    }
  s.b.genVorsShad();
  EXPECT_TRUE(same(cloud(), first));
}

}  // namespace
