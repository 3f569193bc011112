// The kaleidoscope: its settings, the alpha-aware sample, the pattern of
// the three layouts on the CPU, the preview's tile test, and applying the
// pattern to a layer with its undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "../document/layer_fixture.h"
#include "aids_fixture.h"
#include "aids/kaleidoscope_pattern.h"
#include "foundation/maths.h"
#include "foundation/options.h"

using namespace layerpaint;

namespace {

struct Image {
  int w, h;
  std::vector<uint8_t> px;
  Image(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4, 0) {}
  uint8_t* at(int x, int y) { return px.data() + (size_t(y) * size_t(w) + size_t(x)) * 4; }
  void dot(int x, int y, int r, const uint8_t c[4]) {
    for (int j = y - r; j <= y + r; ++j)
      for (int i = x - r; i <= x + r; ++i) std::memcpy(at(i, j), c, 4);
  }
};

// Centre (300, 300), handle straight up at 200: the source wedge runs from
// 270 to 330 degrees with count 3.
_kalei general() {
  _kalei k;
  k.center = {300, 300};
  k.handle = {300, 100};
  k.pairs = 3;
  k.mode = 0;
  k.duplicate = 0;
  k.segmentFlag = 1;
  return k;
}

_vec2d polar(double deg, double r) {
  return {300 + r * std::cos(deg * kRadPerDeg), 300 + r * std::sin(deg * kRadPerDeg)};
}

// The direction of pixel (x, y) about the centre in degrees 0..360.
double degreesOf(int x, int y) {
  double a = std::atan2(y + 0.5 - 300, x + 0.5 - 300) / kRadPerDeg;
  return a < 0 ? a + 360 : a;
}

}  // namespace

TEST(Kaleidoscope, WedgeCountsAndTheAngleSnap) {
  struct Case {
    float pairs;
    int mode;
    int segments;
  };
  const Case cases[] = {{3, 0, 6}, {3.9f, 0, 6}, {5, 1, 6}, {1, 1, 6}, {0.2f, 0, 2},
                        {100, 0, 128}, {NAN, 0, 6}, {-4, 0, 2}};
  for (const Case& c : cases) {
    _kalei k;
    k.pairs = c.pairs;
    k.mode = c.mode;
    EXPECT_EQ(kaleiPrepare(k).segments, c.segments) << c.pairs << " " << c.mode;
  }
  _kalei k;
  k.center = {100, 100};
  k.handle = {100 + 200 * std::cos(47.3 * kRadPerDeg), 100 + 200 * std::sin(47.3 * kRadPerDeg)};
  _vec2d grab{k.handle.x + 5, k.handle.y};
  const _vec2d before = k.handle;
  kaleiSnapHandle(k, grab);
  EXPECT_NEAR(std::atan2(k.handle.y - 100, k.handle.x - 100) / kRadPerDeg, 45, 1e-6);
  EXPECT_NEAR(std::hypot(k.handle.x - 100, k.handle.y - 100), 200, 1e-6);
  EXPECT_NEAR(grab.x - k.handle.x, 5, 1e-6) << "the grab point moves with the handle";
  EXPECT_NEAR(grab.y - k.handle.y, 0, 1e-6);
  EXPECT_NE(before.x, k.handle.x);
}

TEST(Kaleidoscope, BilinearAlphaKeepsColourOfTheVisibleNeighbours) {
  uint8_t out[4] = {9, 9, 9, 9};
  const _rgba clear{0, 0, 0, 0}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  bilinearAlpha(out, 0.3f, 0.6f, clear, clear, clear, clear);
  EXPECT_EQ((std::vector<int>{out[0], out[1], out[2], out[3]}), (std::vector<int>{0, 0, 0, 0}));
  bilinearAlpha(out, 0.5f, 0.5f, red, clear, clear, clear);
  EXPECT_EQ((std::vector<int>{out[0], out[1], out[2], out[3]}), (std::vector<int>{255, 0, 0, 63}));
  // Opaque neighbours mix plainly.
  bilinearAlpha(out, 0.5f, 0, red, blue, blue, red);
  EXPECT_EQ((std::vector<int>{out[0], out[1], out[2], out[3]}), (std::vector<int>{127, 0, 127, 255}));
}

TEST(Kaleidoscope, GeneralLayoutRepeatsTheSourceWedge) {
  Image S(600, 600), D(600, 600);
  const _vec2d p = polar(285, 150);
  S.dot(int(p.x), int(p.y), 1, kRed);
  _kalei k = general();
  ASSERT_TRUE(kaleiMakeImage(k, S.px.data(), 600, 600, D.px.data()));
  EXPECT_EQ(kaleiPrepare(k).segments, 6);
  std::vector<int> hits(6, 0);
  const double expected[6] = {15, 45, 135, 165, 255, 285};
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 600; ++x) {
      const uint8_t* q = D.at(x, y);
      if (q[3] < 128) continue;
      const double a = degreesOf(x, y), r = std::hypot(x + 0.5 - 300, y + 0.5 - 300);
      EXPECT_NEAR(r, 150, 4) << x << "," << y;
      int found = -1;
      for (int i = 0; i < 6; ++i)
        if (std::fabs(a - expected[i]) < 2) found = i;
      ASSERT_GE(found, 0) << "a dot at " << a << " degrees";
      ++hits[size_t(found)];
      EXPECT_GE(q[0], 250);
      EXPECT_EQ(q[1], 0);
    }
  for (int i = 0; i < 6; ++i) EXPECT_GT(hits[size_t(i)], 0) << expected[i];
  // The source wedge comes back as it was.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 600; ++x) {
      const double a = degreesOf(x, y);
      if (a < 272 || a > 328 || std::hypot(x - 300, y - 300) < 5) continue;
      // Colour counts only where there is coverage.
      ASSERT_NEAR(D.at(x, y)[3], S.at(x, y)[3], 1) << x << "," << y;
      if (S.at(x, y)[3] == 0) continue;
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(D.at(x, y)[c], S.at(x, y)[c], 1) << x << "," << y;
    }
}

TEST(Kaleidoscope, SquareCellsRepeatMirroredInXYAndBoth) {
  Image S(600, 600), D(600, 600);
  std::mt19937 rng(7);
  for (uint8_t& b : S.px) b = uint8_t(rng());
  _kalei k = general();
  k.handle = {300, 200};  // R 100: cells trunc(100 sqrt 2) = 141 wide
  k.duplicate = 1;
  k.duplicateFlag = 1;
  ASSERT_TRUE(kaleiMakeImage(k, S.px.data(), 600, 600, D.px.data()));
  // The centre cell spans 299.5 +- 70.5; the cell to its right is its
  // mirror image about 299.5 + 70.5: pixel x shows what 740 - x shows.
  auto same = [&](int x1, int y1, int x2, int y2) {
    return std::memcmp(D.at(x1, y1), D.at(x2, y2), 4) == 0;
  };
  int checked = 0;
  for (int y = 250; y < 350; y += 7)
    for (int x = 400; x < 500; x += 7) {
      EXPECT_TRUE(same(x, y, 740 - x, y)) << x << "," << y;
      EXPECT_TRUE(same(y, x, y, 740 - x)) << y << "," << x;
      EXPECT_TRUE(same(x, x - 150 + 250, 740 - x, 740 - (x - 150 + 250) )) << x;
      ++checked;
    }
  EXPECT_GT(checked, 100);
  // Without mirrored cells the pattern repeats every 141 pixels.
  k.duplicateFlag = 0;
  ASSERT_TRUE(kaleiMakeImage(k, S.px.data(), 600, 600, D.px.data()));
  for (int y = 250; y < 350; y += 9)
    for (int x = 240; x < 350; x += 9) EXPECT_TRUE(same(x, y, x + 141, y)) << x << "," << y;
}

TEST(Kaleidoscope, SixPointLatticeAndHandleOnTheCentre) {
  Image S(600, 600), D(600, 600);
  std::mt19937 rng(3);
  for (uint8_t& b : S.px) b = uint8_t(rng() | 0x80);
  _kalei k = general();
  k.mode = 1;
  k.handle = {300, 240};
  ASSERT_TRUE(kaleiMakeImage(k, S.px.data(), 600, 600, D.px.data()));
  // The lattice fills the canvas: hardly any pixel stays transparent.
  int clear = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 600; ++x) clear += D.at(x, y)[3] == 0;
  EXPECT_LT(clear, 600 * 600 / 100);
  // A handle on the centre leaves no cell: refused, nothing written.
  for (int mode : {0, 1}) {
    _kalei z = general();
    z.mode = mode;
    z.duplicate = 1;
    z.handle = z.center;
    std::fill(D.px.begin(), D.px.end(), 7);
    EXPECT_FALSE(kaleiMakeImage(z, S.px.data(), 600, 600, D.px.data())) << mode;
    EXPECT_EQ(D.px[0], 7);
  }
  // The general layout with the handle on the centre still finishes.
  _kalei z = general();
  z.handle = z.center;
  EXPECT_TRUE(kaleiMakeImage(z, S.px.data(), 600, 600, D.px.data()));
}

TEST(Kaleidoscope, TileTestHasNoFalseNegative) {
  // Every tile that holds a point of the wedge must be drawn; the table's
  // opposite tile may be skipped.
  struct Case {
    const char* what;
    int tx, ty;
    float dir, half;
    int segments;
    bool drawn;
  };
  const float P = 3.14159265f;
  const Case cases[] = {
      {"inside", 6, 4, 0, P / 6, 6, true},
      {"straddling an edge", 7, 5, P / 4, P / 6, 6, true},
      {"opposite", 1, 4, 0, P / 6, 6, false},
      {"two segments, away from both edges", 2, 7, P / 2, P / 2, 2, true},
  };
  for (const Case& c : cases) {
    _kalei k = general();
    k.duplicate = 0;
    EXPECT_EQ(texquadInAngle(k, c.segments, c.tx, c.ty, 300, 300, c.dir, c.half, 64, 1, 600, 600), c.drawn)
        << c.what;
  }
  for (int segments : {2, 4, 6, 12}) {
    _kalei k = general();
    k.duplicate = 0;
    const float half = P / float(segments);
    for (float dir = 0.1f; dir < 2 * P; dir += 0.7f)
      for (int ty = 0; ty < 10; ++ty)
        for (int tx = 0; tx < 10; ++tx) {
          bool meets = false;
          for (int j = 0; j <= 8 && !meets; ++j)
            for (int i = 0; i <= 8 && !meets; ++i) {
              const double x = tx * 64 + i * 8.0, y = ty * 64 + j * 8.0;
              double a = std::atan2(y - 300, x - 300) - dir;
              while (a > P) a -= 2 * P;
              while (a < -P) a += 2 * P;
              meets = std::fabs(a) < half * 0.98 && std::hypot(x - 300, y - 300) > 1;
            }
          if (meets) {
            EXPECT_TRUE(texquadInAngle(k, segments, tx, ty, 300, 300, dir, half, 64, 1, 600, 600))
                << segments << " " << dir << " " << tx << "," << ty;
          }
        }
  }
}

class KaleidoscopeApply : public LayerFixture {};

TEST_F(KaleidoscopeApply, OneUndoStepAndTheSelectionKeepsTheRest) {
  opt.undoSteps.val = 20;
  build({{"A", 'l'}}, 600, 600);
  _DOCUMENT& D = d();
  D.kalei = general();
  const _vec2d p = polar(285, 150);
  fill(L("A"), int(p.x) - 1, int(p.y) - 1, int(p.x) + 2, int(p.y) + 2, kRed);
  fill(L("A"), 15, 15, 25, 25, kRed);  // outside the source wedge
  const auto before = tiles(L("A"));
  ASSERT_TRUE(kaleiConfirm(D));
  for (double a : {15.0, 45.0, 135.0, 165.0, 255.0, 285.0}) {
    const _vec2d q = polar(a, 150);
    EXPECT_EQ(pixel(L("A"), int(q.x), int(q.y)), 0xFF0000FFu) << a;
  }
  EXPECT_NE(pixel(L("A"), 20, 20), 0xFF0000FFu) << "replaced by the pattern";
  D.ctrlz.undo(D.ctrlz.pos - 1, true);
  EXPECT_EQ(tiles(L("A")), before);

  // With a selection the pixels outside it stay exactly as they were.
  if (!D.selection) D.selection = new uint8_t[600 * 600]();
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 300; ++x) D.selection[y * 600 + x] = 255;
  D.selectionActive = 1;
  std::vector<uint32_t> right;
  for (int y = 0; y < 600; ++y)
    for (int x = 300; x < 600; ++x) right.push_back(pixel(L("A"), x, y));
  ASSERT_TRUE(kaleiConfirm(D));
  size_t i = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 300; x < 600; ++x) ASSERT_EQ(pixel(L("A"), x, y), right[i++]) << x << "," << y;
  EXPECT_EQ(pixel(L("A"), 20, 20), 0u) << "inside the selection, off the pattern's dots";
  const _vec2d q = polar(135, 150);  // left half, inside the selection
  EXPECT_EQ(pixel(L("A"), int(q.x), int(q.y)) >> 24, 255u);

  // A handle on the centre of square cells refuses without an undo step.
  D.selectionActive = 0;
  const int pos = D.ctrlz.pos;
  D.kalei.duplicate = 1;
  D.kalei.handle = D.kalei.center;
  EXPECT_FALSE(kaleiConfirm(D));
  EXPECT_EQ(D.ctrlz.pos, pos);
}
