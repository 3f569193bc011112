// Building the fixed curve shapes of the colour correction and reading
// curve outputs.
#pragma once
#include <initializer_list>

#include "brush/curves.h"
#include "foundation/types.h"

// The output of a curve at x: 1 - y, y stored downward.
inline double curveOut(const _graphminibase& curve, double x) { return 1.0 - curve.returnXY(x).y; }
// The colour-balance shape: (x0, 1) and (x2, 0) with their handles on them,
// and between them the point 40 % of the way from the first, moved by e
// across the segment, with handles 0.3 along it.
void buildBalanceCurve(_graphminibase& curve, double x0, double x2, double e);
