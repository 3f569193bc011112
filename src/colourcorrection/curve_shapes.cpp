/*
 * Shapes one colour-balance curve; since y is stored downward, its output rises from 0 at x0 to 1
 * at x2.
 */
#include "colourcorrection/curve_shapes.h"

#include <cmath>

#include "foundation/maths.h"

void buildBalanceCurve(_graphminibase& curve, double x0, double x2, double e) {
  const double alpha = getAlfa(float(x0), 1.0f, float(x2), 0.0f);
  const _vec2d mid = lerp(_vec2d{x0, 1}, _vec2d{x2, 0}, 0.4);
  // A quarter turn from the segment's angle points across it; e = 0 leaves the point on the line.
  const double px = mid.x + e * std::cos(alpha - M_PI / 2);
  const double py = mid.y + e * std::sin(alpha - M_PI / 2);
  const double hx = 0.3 * std::cos(alpha), hy = 0.3 * std::sin(alpha);
  setCurve(curve, {curvePoint(x0, 1), curvePoint(px, py, px - hx, py - hy, px + hx, py + hy),
                   curvePoint(x2, 0)});
}
