// The pointer tested against shapes in document coordinates.
#pragma once
#include "foundation/types.h"

// The pointer (mousex, mousey) mapped to document coordinates, tested as
// pointInRectDisp and pointInEdge (foundation/maths.h) test a point.
bool mouseInRectDisp(float x, float y, float w, float h);
bool mouseInEdge(_vec2d p1, _vec2d p2, float halfWidth, float inset);
