// Colour to alpha: every pixel's alpha is multiplied by a factor read from
// its luma through a falloff curve, so that with the default curve white
// turns transparent and black stays nearly opaque. Colour bytes never change.
#pragma once
#include <array>
#include <cstdint>

#include "brush/curves.h"

class _colortoalpha {
 public:
  // x = (255 - luma) / 255; the factor is 1 - y. The default is y = 1 - x.
  _graphminibase curve;

  // The factor of every luma, 0..255.
  std::array<uint8_t, 256> table() const;
  // Applies the filter to the current layer as one undo step; false when
  // refused (a script is being recorded) or there is no layer.
  bool make();
};
