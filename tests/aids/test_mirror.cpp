// Symmetry: the table of symmetric positions, the copies a stroke paints,
// and the editing of the centre and the axis.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include <GL/glew.h>

#include "../stroke/stroke_harness.h"
#include "aids/aids_settings.h"
#include "aids/mirror.h"
#include "brush/bristles.h"
#include "foundation/maths.h"

namespace {

// Degrees in a radian.
constexpr double kDegPerRad = 180 / 3.14159265358979;

// Mirrored, count 5, centre (500, 500), axis handle straight up.
struct Table {
  _mirror m;
  Table(int mode, float count, float rings = 0) {
    m.changeMaxMirrorsNumber(10, 4);
    m.mode = mode;
    m.count.val = count;
    m.ringCount.val = rings;
    m.cx = m.cy = 500;
    m.ax = 500, m.ay = 200;
  }
  double angleOf(int k) const {
    double a = std::atan2(m.entryY(k) - 500, m.entryX(k) - 500) * kDegPerRad;
    return a < 0 ? a + 360 : a;
  }
  double radiusOf(int k) const { return std::hypot(m.entryX(k) - 500, m.entryY(k) - 500); }
};

}  // namespace

TEST(MirrorTable, MirroredCountFiveGivesTenPositions36DegreesApart) {
  Table t(0, 5);
  ASSERT_TRUE(t.m.placeAll(700, 500, true, 0));
  ASSERT_EQ(t.m.copies, 10);
  std::set<int> angles;
  for (int k = 0; k < t.m.copies; ++k) {
    EXPECT_NEAR(t.radiusOf(k), 200, 1e-2) << k;
    const double a = t.angleOf(k);
    const int step = int(std::lround(a / 36)) % 10;
    EXPECT_NEAR(a, (step == 0 && a > 180 ? 360 : step * 36), 1e-2) << k;
    angles.insert(step);
  }
  EXPECT_EQ(angles.size(), 10u);
  // The last entry of the outer ring is the dab itself; the first its
  // reflection in the axis.
  EXPECT_NEAR(t.m.entryX(9), 700, 1e-2);
  EXPECT_NEAR(t.m.entryY(9), 500, 1e-2);
  EXPECT_NEAR(t.m.entryX(0), 300, 1e-2);
  EXPECT_NEAR(t.m.entryY(0), 500, 1e-2);
}

TEST(MirrorTable, RadialCountsAndRings) {
  struct Case {
    float count;
    int copies;
    double step;
  } cases[] = {{1, 2, 180}, {3, 3, 120}, {6, 6, 60}};
  for (const Case& c : cases) {
    Table t(1, c.count);
    ASSERT_TRUE(t.m.placeAll(700, 500, true, 0));
    EXPECT_EQ(t.m.copies, c.copies) << c.count;
    for (int e = 0; e < t.m.copies; ++e)
      EXPECT_NEAR(std::fmod(360 - t.angleOf(e) + 360, 360), std::fmod((e + 1) * c.step, 360), 1e-2);
  }
  // Three inner rings at 1/4, 2/4 and 3/4 of the distance; without inner
  // they repeat the outer ring.
  Table t(0, 5, 3);
  ASSERT_TRUE(t.m.placeAll(700, 500, true, 0));
  EXPECT_EQ(t.m.placedCount(), 40);
  for (int j = 1; j < 4; ++j)
    for (int e = 0; e < 10; ++e) {
      const int k = j * 10 + e;
      EXPECT_NEAR(t.radiusOf(k), 200.0 * j / 4, 1e-2) << k;
      EXPECT_NEAR(t.angleOf(k), t.angleOf(e), 1e-2) << k;
    }
  t.m.placeAll(700, 500, false, 0);
  EXPECT_NEAR(t.radiusOf(35), 200, 1e-2);
}

TEST(MirrorTable, CountsAreClampedToTheLimitsAndAZeroCountPlacesNothing) {
  _mirror m;
  m.count.val = 50;
  m.ringCount.val = 9;
  m.changeMaxMirrorsNumber(10, 4);
  EXPECT_EQ(m.count.val, 10);
  EXPECT_EQ(m.ringCount.val, 4);
  EXPECT_EQ(m.tableEntries(), 101);
  m.count.val = 0;
  EXPECT_FALSE(m.placeAll(10, 10, true, 0));
  // Counts raised past the table (a damaged state) never write past it.
  m.count.val = 60;
  EXPECT_TRUE(m.placeAll(10, 10, true, 0));
  EXPECT_GE(m.tableEntries(), m.placedCount());
}

// ---- Painting -----------------------------------------------------------------------------

namespace {

struct MirrorStroke : StrokeTest {
  _mirror& m() { return *doc[1].mirror; }
  void SetUp() override {
    StrokeTest::SetUp();
    m().on = 1;
    m().mode = 0;
    m().count.val = 5;
    m().ringCount.val = 0;
    m().cx = 150, m().cy = 100;
    m().ax = 150, m().ay = 20;
    brushf[0].size = {5, 5, 0, 1000};
  }
  void click(float x, float y) {
    penDown(x, y);
    penUp(x, y);
    ASSERT_GT(finish(x, y), 0);
  }
  bool painted(double x, double y) { return layerPixel(int(x), int(y)).a > 0; }
};

}  // namespace

TEST_F(MirrorStroke, OneClickPaintsTenDabsAroundTheCentre) {
  click(230, 100);
  for (int k = 0; k < 10; ++k) {
    const double a = k * 36 / kDegPerRad;
    EXPECT_TRUE(painted(150 + 80 * std::cos(a), 100 + 80 * std::sin(a))) << k;
  }
  EXPECT_FALSE(painted(150 + 80 * std::cos(18 / kDegPerRad), 100 + 80 * std::sin(18 / kDegPerRad)));
  EXPECT_FALSE(painted(230, 20));
  EXPECT_FALSE(painted(150, 100));
}

TEST_F(MirrorStroke, EveryCopyOfABristleDabWalksItsOwnTrail) {
  // One bristle at the tip's centre, walked ten pixels down at (230, 100).
  _brush& b = brushf[0];
  b.isBristle = 1;
  b.vors = new _vors[2];
  b.vorsOrder = new int32_t[2]{0, 1};
  b.vorsCount = 1;
  for (int i = 0; i < 2; ++i) b.vors[i].weight = 1, b.vors[i].own = b.vors[i].color = {255, 0, 0, 1};
  b.size.val2 = 10;
  b.feature.val = b.feature.val2 = 1;
  b.bristleSize.val2 = 1;
  b.bristleColor.val2 = 0;
  b.squeeze.val2 = b.squeeze2.val2 = 1;
  _layer& layer = d().layers[d().currentLayer];
  auto dab = [&](float x, float y, int n) {
    mazok[0].dabCount = n;
    layer.putCircleVors2(x, y, 255, 0, 0, 1);
    m().put(layer, x, y, {255, 0, 0, 1}, 3);
  };
  dab(230, 100, 1);
  const float mainX = b.vors[0].px;
  dab(230, 110, 2);
  auto touched = [&](double x, double y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const uint16_t* p = strokePixel(int(x) + dx, int(y) + dy);
        if (!isUntouched(p)) return true;
      }
    return false;
  };
  // Every copy's trail runs through the copy of the walk's middle, and no
  // copy walked from another's place: every drawn pixel lies on the short
  // trail of one copy.
  ASSERT_TRUE(m().getxy(230, 105, true));
  const int n = m().placedCount();
  for (int k = 0; k < n; ++k) EXPECT_TRUE(touched(m().entryX(k), m().entryY(k))) << k;
  int strays = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const uint16_t* p = strokePixel(x, y);
      if (isUntouched(p)) continue;
      double nearest = 1e9;
      for (int k = 0; k < n; ++k) nearest = std::min(nearest, std::hypot(double(x) - m().entryX(k), double(y) - m().entryY(k)));
      strays += nearest > 8;
    }
  EXPECT_EQ(strays, 0);
  // The brush's own bristle walked on from its own place.
  EXPECT_NEAR(b.vors[0].px, mainX, 1);
  mazok[0].dabCount = 0;
  delete[] b.vors;
  delete[] b.vorsOrder;
  b.vors = nullptr, b.vorsOrder = nullptr, b.vorsCount = -1, b.isBristle = 0;
}

TEST_F(MirrorStroke, RadialCopiesAndTheMixingPadPlacesNone) {
  m().mode = 1;
  m().count.val = 3;
  click(230, 100);
  for (int k = 0; k < 3; ++k) {
    const double a = k * 120 / kDegPerRad;
    EXPECT_TRUE(painted(150 + 80 * std::cos(a), 100 + 80 * std::sin(a))) << k;
  }
  EXPECT_FALSE(painted(70, 100));  // no reflection
  cd = 0;
  EXPECT_FALSE(m().placing());
  cd = 1;
  EXPECT_TRUE(m().placing());
}

TEST_F(MirrorStroke, PutmlayerWidensTheRectangleOverEveryCopy) {
  int x1 = 228, y1 = 98, x2 = 232, y2 = 102;
  m().putmlayer(&x1, &y1, &x2, &y2, 2.5f);
  // The reflection reaches x 68..72, the copies at 72 degrees y 20..180.
  EXPECT_LE(x1, 68 - 2);
  EXPECT_GE(x2, 232 + 2);
  EXPECT_LE(y1, 100 - 80 - 2 + 4);
  EXPECT_GE(y2, 100 + 80 + 2 - 4);
  // With no copies only the margin is added.
  m().count.val = 0;
  x1 = 228, y1 = 98, x2 = 232, y2 = 102;
  m().putmlayer(&x1, &y1, &x2, &y2, 2.5f);
  EXPECT_EQ(x1, 225);
  EXPECT_EQ(x2, 234);
}

TEST_F(MirrorStroke, ScaledRingsPaintSmallerCopiesAndTheCentreKeepsItsSize) {
  m().ringCount.val = 1;
  m().scaleRings = 1;
  brushf[0].size = {20, 20, 0, 1000};
  click(230, 100);
  // The inner ring at half the distance is painted with half the size:
  // its dab is 10 wide, the outer one 20.
  EXPECT_TRUE(painted(190 + 4, 100));
  EXPECT_FALSE(painted(190 + 7, 100));
  EXPECT_TRUE(painted(230 + 8, 100));
  // A dab on the centre gives no ratio; it keeps its size.
  EXPECT_FALSE(painted(150 + 8, 100));
  click(150, 100);
  EXPECT_TRUE(painted(150 + 8, 100));
}

// ---- Editing ------------------------------------------------------------------------------

// While a stroke runs, the canvas textures show every copy as soon as the
// stroke's rectangle is uploaded: the textures then hold exactly the
// document's composite, with no copy or part of one left out.
namespace {

struct CopyUpload {
  int mode;
  float count, rings;
  uint8_t scaleRings;
};

struct MirrorUpload : MirrorStroke, ::testing::WithParamInterface<CopyUpload> {
  // The canvas textures' pixels against the composite of the whole canvas;
  // the count of pixels that differ by more than 1 in a channel.
  int differingPixels() {
    _canvas& c = d().canvas;
    std::vector<uint8_t> composite(size_t(c.width) * c.height * 4);
    c.putx1 = 0, c.puty1 = 0, c.putx2 = c.width, c.puty2 = c.height;
    d().makeRenderData();
    std::memcpy(composite.data(), d().renderdata, composite.size());
    c.putx1 = c.puty1 = 20000, c.putx2 = c.puty2 = -20000;  // nothing waits for the screen
    painted = 0;
    for (size_t i = 0; i < composite.size(); i += 4) painted += composite[i + 1] < 128;
    int differing = 0;
    std::vector<uint8_t> tex(size_t(c.texSize) * c.texSize * 4);
    for (int ty = 0; ty < c.texCountY; ++ty)
      for (int tx = 0; tx < c.texCountX; ++tx) {
        glBindTexture(GL_TEXTURE_2D, c.textures[tx + ty * c.texCountX]);
        // A part of one colour is held as a single texel of it.
        GLint side = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &side);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.data());
        for (int y = 0; y < c.texSize && ty * 255 + y < c.height; ++y)
          for (int x = 0; x < c.texSize && tx * 255 + x < c.width; ++x) {
            const uint8_t* a = &tex[side == 1 ? 0 : (size_t(y) * c.texSize + x) * 4];
            const uint8_t* b = &composite[(size_t(ty * 255 + y) * c.width + tx * 255 + x) * 4];
            for (int ch = 0; ch < 3; ++ch)
              if (std::abs(int(a[ch]) - int(b[ch])) > 1) {
                ++differing;
                break;
              }
          }
      }
    return differing;
  }
  int painted = 0;  // pixels of the composite the stroke covers
};

}  // namespace

TEST_P(MirrorUpload, EveryCopyReachesTheCanvasWhileTheStrokeRuns) {
  const CopyUpload& p = GetParam();
  _canvas& c = d().canvas;
  ASSERT_NE(c.textures, nullptr);
  m().mode = p.mode;
  m().count.val = p.count;
  m().ringCount.val = p.rings;
  m().scaleRings = p.scaleRings;
  brushf[0].size = {12, 12, 0, 1000};
  // The blank canvas on the screen first.
  c.putx1 = 0, c.puty1 = 0, c.putx2 = c.width, c.puty2 = c.height;
  c.layerToData();
  ASSERT_EQ(differingPixels(), 0);
  c.strokeActive.store(1);
  penDown(230, 100);
  for (int i = 1; i <= 4; ++i) turn(230 + 4 * i, 100 + 3 * i);
  ASSERT_TRUE(m().getxy(238, 106, true));
  ASSERT_GT(m().placedCount(), 2);
  c.drawSubImage();
  EXPECT_EQ(differingPixels(), 0) << "mode " << p.mode << " count " << p.count << " rings " << p.rings;
  EXPECT_GT(painted, 0);
  penUp(246, 112);
  ASSERT_GT(finish(246, 112), 0);
  c.strokeActive.store(0);
}

INSTANTIATE_TEST_SUITE_P(Symmetries, MirrorUpload,
                         ::testing::Values(CopyUpload{0, 5, 0, 0}, CopyUpload{0, 5, 3, 0},
                                           CopyUpload{1, 3, 2, 1}, CopyUpload{0, 2, 1, 0}));

TEST(MirrorEditing, TheAxisTurnsInStepsOf2_5DegreesOnlyWhenFarEnough) {
  _mirror m;
  m.cx = m.cy = 0;
  m.ax = 100, m.ay = 0;
  auto at = [](double deg) { return _vec2d{200 * std::cos(deg / kDegPerRad), 200 * std::sin(deg / kDegPerRad)}; };
  m.dragHandle(1, at(1));
  EXPECT_NEAR(std::atan2(m.ay, m.ax) * kDegPerRad, 0, 1e-3);
  EXPECT_NEAR(std::hypot(m.ax, m.ay), 200, 1e-2);  // follows the distance at once
  const double expected[] = {2.5, 5, 7.5, 10, 10};
  for (double e : expected) {
    m.dragHandle(1, at(10));
    EXPECT_NEAR(std::atan2(m.ay, m.ax) * kDegPerRad, e, 1e-3);
  }
  // Moving the centre keeps the handle's direction and distance.
  m.dragHandle(0, {40, -30});
  EXPECT_NEAR(std::atan2(m.ay + 30, m.ax - 40) * kDegPerRad, 10, 1e-3);
  EXPECT_NEAR(std::hypot(m.ax - 40, m.ay + 30), 200, 1e-2);
}

TEST(MirrorEditing, CentringAndAxisLines) {
  _mirror m;
  m.resetPosition(1001, 801);
  EXPECT_EQ(m.cx, 500);
  EXPECT_EQ(m.cy, 400);
  EXPECT_EQ(m.ax, 500);
  EXPECT_EQ(m.ay, 100);
  std::vector<float> lines;
  m.mode = 1;
  m.count.val = 1;
  EXPECT_EQ(m.axisLines(1001, 801, lines), 2);  // radial: at least two rays
  m.mode = 0;
  m.count.val = 3;
  EXPECT_EQ(m.axisLines(1001, 801, lines), 3);  // three full lines, 60 degrees apart
  const double a0 = std::atan2(lines[1] - lines[3], lines[0] - lines[2]);
  const double a1 = std::atan2(lines[5] - lines[7], lines[4] - lines[6]);
  EXPECT_NEAR(std::fabs(std::remainder((a1 - a0) * kDegPerRad, 180)), 60, 1e-2);
}
