// The lasso's closed path as a mask.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/types.h"

// Writes the inside of the closed path (the closing segment implied) into a
// zeroed W x H mask: 255 inside by the even-odd rule and on the path's
// pixels, with an antialiased edge when asked; the canvas's first pixel
// stays 0. Returns the path's box grown by 10 pixels, clipped.
_rectd lassoMask(uint8_t* mask, int W, int H, const std::vector<_vec2d>& pts, bool antialias,
                 bool polygonal);
