#include "brush/input_curve.h"

_graphminibase globalPressureCurve;

namespace {

// The two points and their handles all lie on x + y = 1 in order of x: the
// curve passes its input through.
bool isStraightLine(const _graphminibase& c) {
  if (c.points.size() != 2) return false;
  const _graphpoint& a = c.points[0];
  const _graphpoint& b = c.points[1];
  const bool ends = a.x == 0 && a.y == 1 && b.x == 1 && b.y == 0;
  const bool onLine = a.outx + a.outy == 1 && b.inx + b.iny == 1;
  return ends && onLine && a.outx >= 0 && a.outx <= b.inx && b.inx <= 1;
}

}  // namespace

float mapGlobalPressure(float p) {
  if (isStraightLine(globalPressureCurve)) return p;
  return 1 - float(globalPressureCurve.returnXY(p).y);
}
