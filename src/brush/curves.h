// Editable response curves: a chain of cubic Bezier segments over x in 0..1.
// Every dynamics control holds seven, every brush a hardness curve; the
// stroke engine evaluates them for every dab, so evaluation is a fixed,
// allocation-free search.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "foundation/types.h"

class _graphminibase {
 public:
  // Sorted by x. The segment from point i to point i + 1 runs through point
  // i, its outgoing handle, the incoming handle of point i + 1 and point i + 1.
  std::vector<_graphpoint> points;
  int32_t count = 0;  // always points.size()

  // The default curve: the straight line from (0, 1) to (1, 0), handles on
  // their points. Callers read 1 - y, so it passes the input through.
  _graphminibase();

  // Two points of kind 0: kind 0 the default curve, 1 flat at 0.5, 2 flat
  // at 1 (handles on the points); any other kind keeps the coordinates the
  // first two points have.
  void reset(int kind);
  // The point (x', y) of the curve where x' is close to x: exact at the end
  // points, otherwise the first sample past x of a five-round search along
  // the segment. An empty curve gives (x, 0).
  _vec2d returnXY(double x) const;
  // Replaces the points with n copies (count kept equal).
  void resize(int32_t n);
};

// A smooth point (type 3) with its handles; without handles, both sit on it.
_graphpoint curvePoint(double x, double y);
_graphpoint curvePoint(double x, double y, double inx, double iny, double outx, double outy);
// Replaces the curve's points (count kept equal).
void setCurve(_graphminibase& curve, std::initializer_list<_graphpoint> points);
