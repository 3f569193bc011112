// Shapes written into a W x H mask; each returns the rectangle it covers.
#pragma once
#include <cstdint>

#include "foundation/types.h"

// 255 over [min x, max x) x [min y, max y), clipped to the mask.
_rectd rectangleMask(uint8_t* mask, int W, int H, int x1, int y1, int x2, int y2);
// An ellipse centred at (cx, cy): 255 inside the radii less two, a falling
// rim of two pixels out to the radii. The box is not clipped.
_rectd ellipseMask(uint8_t* mask, int W, int H, int cx, int cy, int rx, int ry);
