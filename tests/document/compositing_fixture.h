// Shared set-up of the compositing tests: painting rectangles into layers
// and reading pixels of the composite buffers.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "doc_fixture.h"
#include "foundation/types.h"

// The document fixture with the pure, opaque colours the compositing tests
// paint with.
class CompositingTest : public DocTest {
 protected:
  static constexpr _rgba kRed{255, 0, 0, 255};
  static constexpr _rgba kGreen{0, 255, 0, 255};
  static constexpr _rgba kBlue{0, 0, 255, 255};
};

// Paints an opaque or translucent rectangle of one colour into a layer, in
// canvas pixels, and brings the tiles' full flags up to date.
inline void paintRect(_layer& l, int x, int y, int w, int h, _rgba c) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) {
      const int64_t gx = xx + l.offsetX, gy = yy + l.offsetY;
      uint8_t* t = l.tileForWrite(int(gx >> 7), int(gy >> 7));
      uint8_t* p = t + ((gy & 127) * 128 + (gx & 127)) * 4;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  l.optSetFullBox();
}

// The four bytes at canvas (x, y) of a width-wide RGBA buffer.
inline std::array<int, 4> px(const uint8_t* buf, int width, int x, int y) {
  const uint8_t* p = buf + (size_t(y) * size_t(width) + size_t(x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

inline std::array<int, 4> rgba(int r, int g, int b, int a) { return {r, g, b, a}; }
