// The cubic Bezier evaluator shared by strokes, rulers, warps and the
// interface's curved decorations.
#pragma once
#include "foundation/types.h"

// The point of the cubic Bezier curve with control points p0..p3 at t (0..1).
_vec2d Beziers(_vec2d p0, _vec2d p1, _vec2d p2, _vec2d p3, double t);
