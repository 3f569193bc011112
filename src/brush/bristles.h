// The bristles of a bristle brush: a cloud of points inside the tip, each
// with its own position, weight and colours. Minimal until the bristles
// land: the record only, which applying a colour writes.
#pragma once
#include <cstdint>

#include "foundation/types.h"

struct _vors {
  float x = 512, y = 512;      // in the 1024 x 1024 square of the tip
  float px = -333, py = -333;  // last drawn position; -333 none yet
  _rgbaf color{123, 23, 223, 1};   // paint the bristle carries (0..255, alpha 0..1)
  _rgbaf own{0, 0, 0, 1};          // from the brush gradient
  _rgbaf second{223, 23, 123, 1};
  float weight = 0;
  uint8_t flag = 0;
  int32_t level = 0;
};
