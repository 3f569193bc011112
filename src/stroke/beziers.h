// The cubic Bezier evaluator shared by strokes, rulers, warps and the
// interface's curved decorations.
#pragma once
#include "foundation/types.h"

// The point of the cubic Bezier curve with control points p0..p3 at t (0..1).
// Inline: the stroke path evaluates it for every sample it walks.
inline _vec2d Beziers(_vec2d p0, _vec2d p1, _vec2d p2, _vec2d p3, double t) {
  const double u = 1.0 - t;
  const double a = u * u * u, b = 3.0 * u * u * t, c = 3.0 * u * t * t, d = t * t * t;
  return _vec2d{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}
