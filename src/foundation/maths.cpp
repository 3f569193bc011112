/*
 * Small geometry helpers that work only on their arguments. Overloads taking points unpack them
 * into the coordinate forms, and the array-based polygon tests share one template, so a change
 * there reaches every number type. The thick-segment test chains several pieces: it takes the
 * segment's direction angle, builds a rotated rectangle from it and hands the corners to the
 * four-corner test.
 */
#include "foundation/maths.h"

#include <cmath>

// ---- Clamps, rounding and small arithmetic --------------------------------

void ifmd(int& v, float lo, float hi) {
  // The comparison is made in float and only the stored bound is truncated: with lo = 2.5, a v of
  // 1 becomes 2.
  if (lo > v) v = int(lo);
  if (float(v) > hi) v = int(hi);
}

void ifm(float& v, float lo, float hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
}

void ifmdb(double& v, double lo, double hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
}

// Weighting both ends gives exactly b at t = 1 for finite values; t outside 0..1 extrapolates,
// since nothing is clamped here.
double lerp(double a, double b, double t) { return a * (1 - t) + b * t; }

_vec2d lerp(_vec2d a, _vec2d b, double t) {
  return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}

float myabsf(float v) { return v < 0 ? -v : v; }

int myabsi(int v) {
  // Negating in unsigned arithmetic wraps the most negative value onto itself
  // instead of overflowing.
  return v < 0 ? int(0u - unsigned(v)) : v;
}

double myabsd(double v) { return v < 0 ? -v : v; }

// 2.5 gives 3, but -2.7 gives int(-2.2) = -2, so negative values do not go to the nearest integer.
int myround(float x) { return int(x + 0.5f); }

bool myodd(float x) {
  float h = x * 0.5f;
  return h == float(int(h));
}

_rectd setRectd(int x1, int y1, int x2, int y2) { return {x1, y1, x2, y2}; }

bool pointInRect(int x, int y, _rectd r) {
  return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2;
}

// ---- Distances and angles -------------------------------------------------

float getgip(int x1, int y1, int x2, int y2) {
  // The squares are summed in int before the conversion, so the distance must stay below about
  // 46340.
  int dx = x2 - x1, dy = y2 - y1;
  return std::sqrt(float(dx * dx + dy * dy));
}

double getgipd(_vec2d a, _vec2d b) { return getgipd(a.x, a.y, b.x, b.y); }

double getgipd(double x1, double y1, double x2, double y2) {
  double dx = x2 - x1, dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

float getgipf(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1, dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

double getgipdNS(_vec2d a, _vec2d b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy;
}

double getAlfad(_vec2d from, _vec2d to) { return getAlfad(from.x, from.y, to.x, to.y); }

double getAlfad(double x1, double y1, double x2, double y2) {
  const double p = pi;
  double dx = x2 - x1, dy = y2 - y1;
  // Handled apart because the slope would divide by zero; coincident points also land here and
  // give 3π/2.
  if (dx == 0) return dy > 0 ? p / 2 : p * 1.5;
  double a = std::atan(dy / dx);
  // atan covers only the right half-plane, so leftward directions are turned by π. Rightward ones
  // get a full turn to stay positive: (0,0) to (1,0) gives 2π, not 0.
  return dx < 0 ? a + p : a + 2 * p;
}

float getAlfa(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1, dy = y2 - y1;
  if (dx == 0) return dy > 0 ? pi * 2.5f : pi * 1.5f;
  float a = std::atan(dy / dx);
  return dx < 0 ? a + pi : a + 2 * pi;
}

std::pair<float, float> raznicaUglov(float a, float b) {
  // Both angles are first brought into 0..2π by whole turns, so they must be finite and should not
  // be many turns away.
  const float twoPi = 2 * pi;
  while (a < 0) a += twoPi;
  while (a > twoPi) a -= twoPi;
  while (b < 0) b += twoPi;
  while (b > twoPi) b -= twoPi;
  if (a >= b) {
    float d = a - b;
    if (d < pi) return {d, -1.f};
    return {twoPi - a + b, 1.f};
  }
  // For a = 0.1 and b = 6.2 the direct difference 6.1 exceeds π, so the way across zero is taken:
  // about 0.183, with -1.
  float d = b - a;
  if (d < pi) return {d, 1.f};
  return {twoPi - b + a, -1.f};
}

// Heron's formula gives the triangle's area, and twice the area over the base is the height. For
// (0,0), (0,3), (4,0) the area is 6 and the result 12 / 4 = 3. The first and third points must
// differ, as their distance is the divisor.
double getVisota(double x1, double y1, double x2, double y2, double x3, double y3) {
  double l12 = getgipd(x1, y1, x2, y2);
  double l13 = getgipd(x1, y1, x3, y3);
  double l23 = getgipd(x2, y2, x3, y3);
  double s = (l12 + l13 + l23) / 2;
  // Rounding can make the product slightly negative for collinear points.
  double area = std::sqrt(std::fabs(s * (s - l12) * (s - l13) * (s - l23)));
  return 2 * area / l13;
}

bool isPraveeOtrezka(_vec2d a, _vec2d b, double x, double y) {
  // Sign of a cross product; points exactly on the line give false.
  return (x - a.x) * (b.y - a.y) - (b.x - a.x) * (y - a.y) > 0;
}

// ---- Intersections and containment ----------------------------------------

_vec2d getPointOfIntersection(_vec2d p1, _vec2d p2, _vec2d p3, _vec2d p4) {
  double d = (p1.x - p2.x) * (p4.y - p3.y) - (p1.y - p2.y) * (p4.x - p3.x);
  if (d == 0) return noIntersection;  // parallel or collinear
  // t and u are the positions along the first and second segment, with ends included, so touching
  // counts. Segments (0,0)-(2,2) and (0,2)-(2,0) give d = 8, t = u = 0.5 and the point (1,1).
  double t = ((p4.y - p3.y) * (p1.x - p3.x) - (p4.x - p3.x) * (p1.y - p3.y)) / d;
  // Written so that NaN fails too.
  if (!(t >= 0 && t <= 1)) return noIntersection;
  double u = ((p1.y - p3.y) * (p1.x - p2.x) - (p1.y - p2.y) * (p1.x - p3.x)) / d;
  if (!(u >= 0 && u <= 1)) return noIntersection;
  return {p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y)};
}

namespace {

// One crossing-number test for every coordinate type, so the integer forms
// divide with truncation exactly where the float forms divide exactly.
template <class T>
bool crossingTest(const T* xs, const T* ys, int n, T x, T y) {
  bool in = false;
  // j trails i and starts at the last point, which closes the outline without repeating its first
  // corner.
  for (int i = 0, j = n - 1; i < n; j = i++) {
    // Each edge crossed to the right of the point flips the result. The half-open y test counts a
    // shared corner once and rejects horizontal edges before the division, which would otherwise
    // have a zero divisor.
    if ((y < ys[i]) != (y < ys[j]) &&
        x < (xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]) + xs[i])
      in = !in;
  }
  return in;
}

}  // namespace

bool pnpoly(const int* xs, const int* ys, int x, int y) { return crossingTest(xs, ys, 4, x, y); }
bool pnpolyf(const float* xs, const float* ys, float x, float y) { return crossingTest(xs, ys, 4, x, y); }
bool pnpolyd(const double* xs, const double* ys, double x, double y) { return crossingTest(xs, ys, 4, x, y); }
bool pnpoly4d(const double* xs, const double* ys, double x, double y) { return crossingTest(xs, ys, 4, x, y); }
bool pnpoly2(const int* xs, const int* ys, int n, int x, int y) { return crossingTest(xs, ys, n, x, y); }
bool pnpolyf2(const float* xs, const float* ys, int n, float x, float y) { return crossingTest(xs, ys, n, x, y); }

bool pnpolyd2(const _vec2d* pts, int n, double x, double y) {
  bool in = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const _vec2d& a = pts[i];
    const _vec2d& b = pts[j];
    if ((y < a.y) != (y < b.y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

bool pointInRectDisp(_vec2d pt, float x, float y, float w, float h) {
  return pt.x > x && pt.x < x + w && pt.y > y && pt.y < y + h;
}

bool pointInEdge(_vec2d pt, _vec2d p1, _vec2d p2, float halfWidth, float inset) {
  const double p = pi;
  double a = getAlfad(p1, p2);
  if (inset != 0) {
    double cx = inset * std::cos(a), cy = inset * std::sin(a);
    p1 = {p1.x + cx, p1.y + cy};
    p2 = {p2.x - cx, p2.y - cy};
  }
  double h = halfWidth;
  double lx = h * std::cos(a + p / 2), ly = h * std::sin(a + p / 2);
  double rx = h * std::cos(a - p / 2), ry = h * std::sin(a - p / 2);
  // Corners must run around the outline, or the edges would cross. From (0,0) to (10,0) with
  // half-width 2 and inset 1, the rectangle spans x 1..9 and y -2..2.
  double xs[4] = {p1.x + lx, p2.x + lx, p2.x + rx, p1.x + rx};
  double ys[4] = {p1.y + ly, p2.y + ly, p2.y + ry, p1.y + ry};
  return pnpoly4d(xs, ys, pt.x, pt.y);
}

// ---- Curves ----------------------------------------------------------------

_vec2d Bezier(_vec2d p0, _vec2d p1, _vec2d p2, _vec2d p3, double t, double xmin) {
  // De Casteljau's scheme: three rounds of interpolation reduce four control points to one.
  _vec2d a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
  _vec2d d = lerp(a, b, t), e = lerp(b, c, t);
  _vec2d r = lerp(d, e, t);
  if (r.x < p0.x) r.x = p0.x;
  if (r.x > p3.x) r.x = p3.x;
  if (r.x < 0) r.x = 0;
  if (r.y < 0) {
    r.y = 0;
    if (r.x > 1) r.x = 1;
  } else {
    if (r.x > 1) r.x = 1;
    if (r.y > 1) r.y = 1;
  }
  // Applied last, so xmin wins over the earlier limits and x never steps back along a walked
  // curve.
  if (r.x < xmin) r.x = xmin;
  return r;
}
