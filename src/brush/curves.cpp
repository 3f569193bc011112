#include "brush/curves.h"

#include <cstddef>

namespace {

_graphpoint pointAt(double x, double y) {
  _graphpoint p;
  p.x = p.inx = p.outx = x;
  p.y = p.iny = p.outy = y;
  return p;
}

// The standard cubic Bezier through the four control points of one segment.
inline void bezierAt(const _graphpoint& a, const _graphpoint& d, double t, double& bx,
                     double& by) {
  const double s = 1 - t;
  const double k0 = s * s * s, k1 = 3 * s * s * t, k2 = 3 * s * t * t, k3 = t * t * t;
  bx = k0 * a.x + k1 * a.outx + k2 * d.inx + k3 * d.x;
  by = k0 * a.y + k1 * a.outy + k2 * d.iny + k3 * d.y;
}

}  // namespace

_graphminibase::_graphminibase() { reset(0); }

void _graphminibase::resize(int32_t n) {
  if (n < 0) n = 0;
  points.resize(std::size_t(n));
  count = n;
}

void _graphminibase::reset(int kind) {
  resize(2);
  _graphpoint& a = points[0];
  _graphpoint& b = points[1];
  switch (kind) {
    case 0: a = pointAt(0, 1); b = pointAt(1, 0); break;
    case 1: a = pointAt(0, 0.5); b = pointAt(1, 0.5); break;
    case 2: a = pointAt(0, 1); b = pointAt(1, 1); break;
    default: break;
  }
  a.type = 0;
  b.type = 0;
}

_vec2d _graphminibase::returnXY(double x) const {
  const int n = int(points.size());
  // A curve read empty from a file behaves like the default line rather
  // than reading outside its points.
  if (n == 0) {
    const double c = x < 0 ? 0 : (x > 1 ? 1 : x);
    return {c, 1 - c};
  }
  const _graphpoint& last = points[std::size_t(n - 1)];
  if (x >= 1 || x >= last.x) return {last.x, last.y};
  const _graphpoint& first = points[0];
  if (x <= 0 || x <= first.x || n < 2) return {first.x, first.y};

  // Points out of order or not numbers find no segment; the last one serves.
  int seg = n - 2;
  for (int i = 0; i + 1 < n; ++i)
    if (points[std::size_t(i)].x <= x && x < points[std::size_t(i + 1)].x) {
      seg = i;
      break;
    }
  const _graphpoint& a = points[std::size_t(seg)];
  const _graphpoint& d = points[std::size_t(seg + 1)];

  // Five rounds narrow [e, f] to the tenth of the previous step in which the
  // curve first passes x; the answer is the first sample beyond x.
  double e = 0, f = 1, bx = a.x, by = a.y;
  for (int round = 0; round < 5; ++round) {
    const double g = (f - e) / 10;
    for (int k = 0;; ++k) {
      const double h = e + k * g;
      if (h > f + g) break;
      bezierAt(a, d, h, bx, by);
      if (bx > x) {
        f = h;
        e = h - g;
        break;
      }
    }
  }
  return {bx, by};
}

_graphpoint curvePoint(double x, double y) { return curvePoint(x, y, x, y, x, y); }

_graphpoint curvePoint(double x, double y, double inx, double iny, double outx, double outy) {
  _graphpoint p;
  p.x = x;
  p.y = y;
  p.inx = inx;
  p.iny = iny;
  p.outx = outx;
  p.outy = outy;
  p.type = 3;
  return p;
}

void setCurve(_graphminibase& curve, std::initializer_list<_graphpoint> points) {
  curve.points.assign(points.begin(), points.end());
  curve.count = int32_t(curve.points.size());
}
