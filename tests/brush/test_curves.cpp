// Response curves: evaluation at the ends, inside and on degenerate curves,
// and the resets.
#include <gtest/gtest.h>

#include <cmath>

#include "brush/curves.h"

namespace {

_graphpoint pt(double x, double y) {
  _graphpoint p;
  p.x = p.inx = p.outx = x;
  p.y = p.iny = p.outy = y;
  return p;
}

_graphminibase curveOf(std::vector<_graphpoint> points) {
  _graphminibase g;
  g.points = std::move(points);
  g.count = int32_t(g.points.size());
  return g;
}

}  // namespace

TEST(Curves, DefaultCurveIsExactAtItsEndsAndCloseInside) {
  const _graphminibase g;
  ASSERT_EQ(g.count, 2);
  const _vec2d end = g.returnXY(1.0);
  EXPECT_EQ(end.x, 1.0);
  EXPECT_EQ(end.y, 0.0);
  const _vec2d before = g.returnXY(-0.2);
  EXPECT_EQ(before.x, 0.0);
  EXPECT_EQ(before.y, 1.0);
  const _vec2d mid = g.returnXY(0.3);
  EXPECT_NEAR(mid.y, 0.7, 1e-4);
  // The answer is the first sample past the target, never before it.
  EXPECT_GT(mid.x, 0.3);
  EXPECT_LT(mid.x, 0.3 + 1e-4);
}

TEST(Curves, PointsAtOrBeyondTheEndsReturnThoseEnds) {
  const _graphminibase g = curveOf({pt(0.2, 0.9), pt(0.8, 0.1)});
  for (double x : {-1.0, 0.0, 0.1, 0.2}) {
    EXPECT_EQ(g.returnXY(x).x, 0.2) << x;
    EXPECT_EQ(g.returnXY(x).y, 0.9) << x;
  }
  for (double x : {0.8, 0.95, 1.0, 7.0}) {
    EXPECT_EQ(g.returnXY(x).x, 0.8) << x;
    EXPECT_EQ(g.returnXY(x).y, 0.1) << x;
  }
}

TEST(Curves, DegenerateCurvesNeverReadOutsideTheirPoints) {
  const _graphminibase one = curveOf({pt(0.4, 0.25)});
  for (double x : {-1.0, 0.0, 0.3, 0.4, 0.5, 1.0, 2.0}) {
    EXPECT_EQ(one.returnXY(x).x, 0.4) << x;
    EXPECT_EQ(one.returnXY(x).y, 0.25) << x;
  }
  // A curve read empty from a file acts as the default line.
  const _graphminibase empty = curveOf({});
  EXPECT_NEAR(empty.returnXY(0.3).y, 0.7, 1e-12);
  EXPECT_EQ(empty.returnXY(5).y, 0.0);
  // Points that are not numbers or out of order find no segment: the
  // evaluation stays on the points it has.
  const double nan = std::nan("");
  const _graphminibase lone = curveOf({pt(nan, 0.5)});
  const _graphminibase unordered = curveOf({pt(0.9, 0.1), pt(0.2, 0.8), pt(0.5, 0.5)});
  const _graphminibase holed = curveOf({pt(0.0, 0.1), pt(nan, nan), pt(1.0, 0.5)});
  for (double x : {0.1, 0.3, 0.6, 0.95}) {
    EXPECT_EQ(lone.returnXY(x).y, 0.5) << x;
    const double y = unordered.returnXY(x).y;
    EXPECT_TRUE(std::isnan(y) || (y >= -1 && y <= 2)) << x;
    (void)holed.returnXY(x);
  }
}

TEST(Curves, ResetKinds) {
  _graphminibase g;
  g.reset(1);
  for (double x : {0.0, 0.33, 0.5, 0.9, 1.0}) EXPECT_NEAR(g.returnXY(x).y, 0.5, 1e-12) << x;
  g.reset(2);
  EXPECT_NEAR(g.returnXY(0.6).y, 1.0, 1e-12);

  // Another kind keeps the first two points' coordinates and drops the rest.
  g = curveOf({pt(0, 0.3), pt(0.4, 0.6), pt(0.7, 0.2), pt(1, 0.9)});
  g.points[1].type = 3;
  g.reset(7);
  ASSERT_EQ(g.count, 2);
  ASSERT_EQ(g.points.size(), 2u);
  EXPECT_EQ(g.points[1].x, 0.4);
  EXPECT_EQ(g.points[1].y, 0.6);
  EXPECT_EQ(g.points[1].type, 0);
}
