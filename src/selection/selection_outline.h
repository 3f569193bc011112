// One segment of the selection outline: a horizontal or vertical pixel edge
// of length 1 in canvas pixels.
#pragma once
#include <cstdint>

struct _linebuf {
  uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
