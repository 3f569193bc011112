// The straight line drawn with the straight-line key from the end of the
// last stroke, and its preview (shift_line.cpp).
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/types.h"

class _shiftdraw {
 public:
  uint8_t on = 0;        // axis lock armed: the key went down with the brush
  uint8_t second = 0;    // straight-line stroke: the key is held and the canvas was pressed
  float startX = 0, startY = 0;  // window point where the key went down
  uint8_t horizontal = 0;        // lock to the horizontal through startY, else the vertical through startX
  float lastx = 0, lasty = 0;    // canvas point where the last stroke ended

  // The points of the preview from the last stroke end to canvas point p:
  // the first is the end itself. Empty within a pixel of it.
  void previewPoints(_vec2d p, std::vector<_vec2d>& out) const;
};

// The grey of a preview segment over the composite colour under it: light
// over dark pixels, dark over light ones (the L byte alone in Lab).
float shiftLineGrey(_rgba under, bool lab);
