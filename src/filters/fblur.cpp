#include "filters/fblur.h"

#include <cstddef>

void _fblur::makeSharpen(const uint8_t* src, uint8_t* dst, int w, int h, int amount) const {
  if (amount <= 0 || w <= 0 || h <= 0) return;
  const float k = float(amount) / float(maxradius);
  const size_t stride = size_t(w) * 4;
  for (int y = 0; y < h; y++) {
    const uint8_t* row = src + size_t(y) * stride;
    uint8_t* out = dst + size_t(y) * stride;
    for (int x = 0; x < w; x++) {
      // Neighbours beyond the border are left out and the centre weight
      // shrinks with them, so a flat area stays flat up to the edges.
      for (int c = 0; c < 3; c++) {
        const uint8_t* p = row + size_t(x) * 4 + c;
        const bool has[4] = {x > 0, x < w - 1, y > 0, y < h - 1};
        const ptrdiff_t off[4] = {-4, 4, -ptrdiff_t(stride), ptrdiff_t(stride)};
        int n = 0;
        float sum = 0;
        for (int e = 0; e < 4; e++) {
          if (!has[e]) continue;
          sum += p[off[e]];
          n++;
        }
        int v = int(p[0] + k * (float(n * p[0]) - sum));
        out[size_t(x) * 4 + c] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
      }
    }
  }
}
