// The blur-and-sharpen filter. Minimal until the blur filter lands: only the
// sharpen kernel that image reduction and previews share.
#pragma once
#include <cstdint>

class _fblur {
 public:
  int maxradius = 150;  // the divisor of the sharpen strength

  // Sharpens the R, G and B of an RGBA buffer into dst with a 3 x 3 cross
  // kernel of strength amount / maxradius; dst's alpha is not written and
  // src is not changed. Does nothing unless amount > 0 and the image is
  // not empty.
  void makeSharpen(const uint8_t* src, uint8_t* dst, int w, int h, int amount) const;
};
