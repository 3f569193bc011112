/*
 * Checks the geometry and number helpers against results worked out by hand, mostly by running
 * tables of cases through one loop per table. Where a helper has int, float and double forms, the
 * same case usually goes through several of them, so a form that drifts from the others shows up.
 * Nearly all tests are plain calls with no shared state. The exception is the pointer test, which
 * writes the global mouse position and puts it back. The curve test adds pseudo-random input and
 * checks only the limits of the result.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

#include "document/document_globals.h"
#include "document/pointer_hit.h"
#include "foundation/maths.h"
#include "platform/platform_globals.h"

namespace {

const double P = pi;  // the program's π, widened as the double forms do

TEST(Maths, ClampsTestTheLowerBoundFirst) {
  struct Case {
    float v, lo, hi, expect;
  };
  // The row {5, 8, 2, 2} fixes the order of the two tests: 5 is raised to 8, and 8 is then cut to
  // 2. Testing the upper bound first would give 8.
  const Case cases[] = {
      {5, 0, 10, 5}, {-3, 0, 10, 0}, {12, 0, 10, 10}, {5, 8, 2, 2},  // lo > hi leaves hi
      {-1, 0.5f, 10, 0.5f},
  };
  for (const Case& c : cases) {
    float f = c.v;
    ifm(f, c.lo, c.hi);
    EXPECT_EQ(f, c.expect) << c.v << " in " << c.lo << ".." << c.hi;
    double d = c.v;
    ifmdb(d, c.lo, c.hi);
    EXPECT_EQ(d, double(c.expect));
  }
  // The int form stores the truncated bound.
  struct ICase {
    int v;
    float lo, hi;
    int expect;
  };
  // Truncation can leave the result below the float bound: -5 against 0.9 becomes 0. In the last
  // row 9 is under 9.5 and stays as it is.
  const ICase icases[] = {{-5, 0.9f, 10, 0}, {-5, 1.7f, 10, 1}, {20, 0, 9.9f, 9},
                          {5, 8, 2, 2},      {9, 0, 9.5f, 9}};
  for (const ICase& c : icases) {
    int v = c.v;
    ifmd(v, c.lo, c.hi);
    EXPECT_EQ(v, c.expect) << c.v << " in " << c.lo << ".." << c.hi;
  }
}

TEST(Maths, RoundingParityAndAbsoluteValues) {
  struct Case {
    float x;
    int rounded;
  };
  // The expected values fit adding 0.5 and truncating toward zero: -1.7 becomes -1.2, then -1.
  // Halves therefore go up, 2.5 to 3 and -2.5 to -2.
  const Case rounds[] = {{2.5f, 3}, {-1.7f, -1}, {-2.5f, -2}, {-0.7f, 0}, {-1.5f, -1}, {0.49f, 0}};
  for (const Case& c : rounds) EXPECT_EQ(myround(c.x), c.rounded) << c.x;

  // True means an even value here, zero and negatives included; a fraction such as 2.5 gives
  // false.
  EXPECT_TRUE(myodd(4));
  EXPECT_TRUE(myodd(0));
  EXPECT_TRUE(myodd(-6));
  EXPECT_FALSE(myodd(3));
  EXPECT_FALSE(myodd(2.5f));

  EXPECT_EQ(myabsi(-7), 7);
  // INT_MIN has no positive counterpart in an int, so it is expected back unchanged and the result
  // can be negative.
  EXPECT_EQ(myabsi(INT_MIN), INT_MIN);
  EXPECT_EQ(myabsf(-0.5f), 0.5f);
  EXPECT_EQ(myabsd(-2.25), 2.25);
}

TEST(Maths, RectanglesExcludeTheirFarEdges) {
  _rectd r = setRectd(2, 3, 6, 8);
  EXPECT_EQ(r.x1, 2);
  EXPECT_EQ(r.y2, 8);
  // The near edges belong to the rectangle, so two rectangles that share an edge never both claim
  // a point on it.
  EXPECT_TRUE(pointInRect(2, 3, r));
  EXPECT_TRUE(pointInRect(5, 7, r));
  EXPECT_FALSE(pointInRect(6, 3, r));
  EXPECT_FALSE(pointInRect(2, 8, r));
  EXPECT_FALSE(pointInRect(1, 4, r));
}

TEST(Maths, DistancesAndLerp) {
  EXPECT_FLOAT_EQ(getgip(0, 0, 3, 4), 5.f);
  EXPECT_DOUBLE_EQ(getgipd(_vec2d{1, 1}, _vec2d{4, 5}), 5.0);
  EXPECT_DOUBLE_EQ(getgipd(1, 1, 4, 5), 5.0);
  EXPECT_FLOAT_EQ(getgipf(-1, -1, 2, 3), 5.f);
  // This form leaves out the square root: 3² + 4² = 25.
  EXPECT_DOUBLE_EQ(getgipdNS(_vec2d{1, 1}, _vec2d{4, 5}), 25.0);
  EXPECT_DOUBLE_EQ(lerp(2.0, 6.0, 0.25), 3.0);
  _vec2d m = lerp(_vec2d{0, 10}, _vec2d{4, 20}, 0.5);
  EXPECT_DOUBLE_EQ(m.x, 2);
  EXPECT_DOUBLE_EQ(m.y, 15);
}

TEST(Maths, DirectionAngles) {
  struct Case {
    double x2, y2;
    double alfad;  // getAlfad from (0, 0)
    double alfa;   // getAlfa from (0, 0)
  };
  // Angles run past a full turn: to the right of the start they centre on 2π, so (1, 1) gives 2π +
  // π/4. Straight along +y the two forms differ by one turn, π/2 against 2.5π. Coinciding points
  // give the same 1.5π as straight along -y.
  const Case cases[] = {
      {0, 5, P / 2, 2.5 * P},   {0, -5, 1.5 * P, 1.5 * P}, {0, 0, 1.5 * P, 1.5 * P},
      {5, 0, 2 * P, 2 * P},     {-5, 0, P, P},             {1, 1, 2 * P + P / 4, 2 * P + P / 4},
      {-1, -1, P + P / 4, P + P / 4}, {1, -1, 2 * P - P / 4, 2 * P - P / 4},
  };
  for (const Case& c : cases) {
    // The tolerance is tight enough to notice which π is used: float π is off by about 8.7e-8, so
    // 2π built from the exact value would miss by about 1.7e-7.
    EXPECT_NEAR(getAlfad(0, 0, c.x2, c.y2), c.alfad, 1e-7) << c.x2 << "," << c.y2;
    EXPECT_NEAR(getAlfad(_vec2d{0, 0}, _vec2d{c.x2, c.y2}), c.alfad, 1e-7);
    EXPECT_NEAR(getAlfa(0, 0, float(c.x2), float(c.y2)), c.alfa, 1e-6) << c.x2 << "," << c.y2;
  }
  // The double form carries the single-precision π, not the exact one.
  EXPECT_EQ(getAlfad(0, 0, -1, 0), double(pi));
  EXPECT_EQ(getAlfad(0, 0, 0, 1), double(pi) / 2);
  EXPECT_EQ(getAlfad(0, 0, 0, -1), double(pi) * 1.5);
}

TEST(Maths, AngleDifferenceTakesTheShorterWay) {
  const float tp = 2 * pi;
  struct Case {
    float a, b, diff, dir;
  };
  // The direction is 1 when the shorter way from a to b increases the angle. In the last row -10
  // becomes about 2.566 and 20 about 1.150, so the way is 1.416 downwards.
  const Case cases[] = {
      {0.1f, tp - 0.1f, 0.2f, -1},
      {tp - 0.1f, 0.1f, 0.2f, 1},
      {1, 2, 1, 1},
      {2, 1, 1, -1},
      {pi, 0, pi, 1},   // exactly half a turn, a > b
      {0, pi, pi, -1},  // exactly half a turn, a < b
      {-10, 20, (-10 + 2 * tp) - (20 - 3 * tp), -1},  // both brought into 0..2π first
  };
  for (const Case& c : cases) {
    auto [d, dir] = raznicaUglov(c.a, c.b);
    EXPECT_NEAR(d, c.diff, 1e-5) << c.a << " to " << c.b;
    EXPECT_EQ(dir, c.dir) << c.a << " to " << c.b;
  }
}

TEST(Maths, HeightOverABase) {
  // The base runs from the first point to the third; the middle point is the one whose height is
  // measured.
  EXPECT_NEAR(getVisota(0, 0, 1, 1, 2, 0), 1.0, 1e-12);
  EXPECT_NEAR(getVisota(0, 0, 5, 3, 10, 0), 3.0, 1e-9);
  EXPECT_NEAR(getVisota(0, 0, 1, 0, 2, 0), 0.0, 1e-6);  // on the line
  EXPECT_FALSE(std::isfinite(getVisota(1, 1, 4, 5, 1, 1)));  // zero base
}

TEST(Maths, SideOfASegment) {
  _vec2d a{0, 0}, b{10, 0};
  EXPECT_TRUE(isPraveeOtrezka(a, b, 5, -1));
  EXPECT_FALSE(isPraveeOtrezka(a, b, 5, 1));
  EXPECT_FALSE(isPraveeOtrezka(a, b, 5, 0));
}

TEST(Maths, SegmentIntersection) {
  struct Case {
    _vec2d p1, p2, p3, p4;
    _vec2d expect;
  };
  const _vec2d none = noIntersection;
  // In the sixth row the lines meet at (1.5, 1.5), beyond the end of the first segment at (1, 1).
  // Collinear segments overlap in more than one point, so they count as a miss.
  const Case cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, {5, 5}},     // crossing
      {{0, 0}, {10, 0}, {10, 0}, {10, 5}, {10, 0}},     // touch at end points
      {{0, 0}, {10, 0}, {5, 0}, {5, 5}, {5, 0}},        // T-junction on p1-p2
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, none},         // parallel
      {{0, 0}, {10, 0}, {2, 0}, {8, 0}, none},          // collinear, overlapping
      {{0, 0}, {1, 1}, {3, 0}, {2, 1}, none},           // the lines cross, the segments not
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}, none},           // degenerate
  };
  for (const Case& c : cases) {
    _vec2d r = getPointOfIntersection(c.p1, c.p2, c.p3, c.p4);
    EXPECT_NEAR(r.x, c.expect.x, 1e-12);
    EXPECT_NEAR(r.y, c.expect.y, 1e-12);
  }
  // The miss value is an ordinary finite point, so a miss is recognised by comparing with it, not
  // by a NaN test.
  EXPECT_EQ(none.x, -3.001);
  EXPECT_EQ(none.y, 0);
}

TEST(Maths, PointInPolygonAllForms) {
  // A concave "L": corners in order, the notch at the top right.
  const int lx[] = {0, 10, 10, 5, 5, 0};
  const int ly[] = {0, 0, 5, 5, 10, 10};
  struct Case {
    int x, y;
    bool in;
  };
  const Case lcases[] = {{2, 2, true}, {8, 2, true}, {2, 8, true}, {8, 8, false},
                         {-1, 2, false}, {11, 2, false}, {2, 11, false}};
  float fx[6], fy[6];
  _vec2d v[6];
  for (int i = 0; i < 6; i++) {
    fx[i] = float(lx[i]);
    fy[i] = float(ly[i]);
    v[i] = {double(lx[i]), double(ly[i])};
  }
  for (const Case& c : lcases) {
    EXPECT_EQ(pnpoly2(lx, ly, 6, c.x, c.y), c.in) << c.x << "," << c.y;
    EXPECT_EQ(pnpolyf2(fx, fy, 6, float(c.x), float(c.y)), c.in) << c.x << "," << c.y;
    EXPECT_EQ(pnpolyd2(v, 6, c.x, c.y), c.in) << c.x << "," << c.y;
  }
  EXPECT_FALSE(pnpoly2(lx, ly, 0, 2, 2));
  EXPECT_FALSE(pnpolyd2(v, -1, 2, 2));

  // A slanted quadrilateral (a diamond).
  const int qx[] = {5, 10, 5, 0}, qy[] = {0, 5, 10, 5};
  const float qfx[] = {5, 10, 5, 0}, qfy[] = {0, 5, 10, 5};
  const double qdx[] = {5, 10, 5, 0}, qdy[] = {0, 5, 10, 5};
  // All four points lie within the diamond's bounding box, so a box test alone would not pass.
  const Case qcases[] = {{5, 5, true}, {1, 1, false}, {8, 4, true}, {9, 1, false}};
  for (const Case& c : qcases) {
    EXPECT_EQ(pnpoly(qx, qy, c.x, c.y), c.in) << c.x << "," << c.y;
    EXPECT_EQ(pnpolyf(qfx, qfy, float(c.x), float(c.y)), c.in);
    EXPECT_EQ(pnpolyd(qdx, qdy, c.x, c.y), c.in);
    EXPECT_EQ(pnpoly4d(qdx, qdy, c.x, c.y), c.in);
  }
  // Integer forms truncate: the edge from (5, 0) to (0, 2) crosses y = 1 at
  // x = 2.5, which the integer test takes as 2, so (2, 1) counts as inside.
  const int tx[] = {5, 0, 0, 10}, ty[] = {0, 2, 10, 10};
  const float tfx[] = {5, 0, 0, 10}, tfy[] = {0, 2, 10, 10};
  EXPECT_TRUE(pnpoly(tx, ty, 2, 1));
  EXPECT_FALSE(pnpolyf(tfx, tfy, 2, 1));
  EXPECT_TRUE(pnpoly(tx, ty, 6, 5));
  EXPECT_TRUE(pnpolyf(tfx, tfy, 6, 5));
}

TEST(Maths, PointerShapesInDocumentSpace) {
  // Strictly inside: the border itself is outside.
  EXPECT_TRUE(pointInRectDisp({5, 5}, 0, 0, 10, 10));
  EXPECT_FALSE(pointInRectDisp({0, 5}, 0, 0, 10, 10));
  EXPECT_FALSE(pointInRectDisp({10, 5}, 0, 0, 10, 10));
  EXPECT_FALSE(pointInRectDisp({5, 10}, 0, 0, 10, 10));

  // A band of half-width 2 around (0, 0)-(10, 0), its ends pulled in by 3.
  struct Case {
    _vec2d pt;
    float inset;
    bool in;
  };
  // With inset 3 the band covers x from 3 to 7, which drops 1 and 9 but keeps 4. With no inset it
  // still stops at the end points: the half-width does not extend it to x = -1.
  const Case cases[] = {
      {{5, 1.5}, 0, true},  {{5, -1.5}, 0, true}, {{5, 2.5}, 0, false}, {{1, 0}, 0, true},
      {{1, 0}, 3, false},   {{4, 0}, 3, true},    {{9, 0}, 3, false},   {{-1, 0}, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pointInEdge(c.pt, {0, 0}, {10, 0}, 2, c.inset), c.in)
        << c.pt.x << "," << c.pt.y << " inset " << c.inset;
  // A vertical segment works the same way.
  EXPECT_TRUE(pointInEdge({1, 5}, {0, 0}, {0, 10}, 2, 0));
  EXPECT_FALSE(pointInEdge({3, 5}, {0, 0}, {0, 10}, 2, 0));
}

TEST(Maths, PointerTestsTakeThePointerPosition) {
  if (doc) GTEST_SKIP() << "documents exist: the view would move the pointer";
  const float sx = mousex, sy = mousey;
  mousex = 5, mousey = 9;
  EXPECT_TRUE(mouseInRectDisp(0, 0, 10, 10));
  EXPECT_FALSE(mouseInRectDisp(0, 0, 10, 9));  // on the border
  mousex = 1, mousey = 0.5f;
  EXPECT_TRUE(mouseInEdge({0, 0}, {10, 0}, 2, 0));
  EXPECT_FALSE(mouseInEdge({0, 0}, {10, 0}, 2, 3));
  // The position is global and must be restored for later tests. The checks above are EXPECT, not
  // ASSERT, so a failure still reaches this line.
  mousex = sx, mousey = sy;
}

TEST(Maths, BezierStaysInTheUnitSquareAndAboveXmin) {
  // A straight diagonal: the midpoint is the middle.
  _vec2d m = Bezier({0, 0}, {1. / 3, 1. / 3}, {2. / 3, 2. / 3}, {1, 1}, 0.5, -1);
  EXPECT_NEAR(m.x, 0.5, 1e-12);
  EXPECT_NEAR(m.y, 0.5, 1e-12);
  // xmin raises x.
  EXPECT_DOUBLE_EQ(Bezier({0, 0}, {0, 0}, {1, 1}, {1, 1}, 0.1, 0.7).x, 0.7);

  std::mt19937 rng(7);
  // The range reaches outside 0..1 on both sides, so the clamping is really exercised.
  std::uniform_real_distribution<double> u(-1.5, 2.5);
  for (int k = 0; k < 2000; k++) {
    _vec2d p0{u(rng), u(rng)}, p1{u(rng), u(rng)}, p2{u(rng), u(rng)}, p3{u(rng), u(rng)};
    // One round in three uses -1, a floor that has no effect; the others range from -0.75 to 1.25.
    double xmin = (k % 3 == 0) ? -1 : u(rng) * 0.5;
    _vec2d r = Bezier(p0, p1, p2, p3, (k % 101) / 100.0, xmin);
    ASSERT_GE(r.y, 0);
    ASSERT_LE(r.y, 1);
    ASSERT_GE(r.x, xmin);
    // A floor above 1 wins over the unit square: with xmin = 1.2 x must be at least 1.2, so the
    // upper limit of 1 cannot hold.
    if (xmin <= 1) {
      ASSERT_GE(r.x, 0);
      ASSERT_LE(r.x, 1);
    }
  }
}

}  // namespace
