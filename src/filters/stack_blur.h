// Stack Blur: a triangle-weighted blur whose cost per pixel does not depend
// on the radius. A running sum is updated as the window of 2r + 1 pixels
// slides along a row or column, and every output is one multiply and one
// shift, (sum x mul[r]) >> shr[r], instead of a division by (r + 1)^2.
//
// Rows first, then columns, in place; pixels beyond either end repeat the
// end pixel. One implementation serves both the RGBA filters (premultiplied
// by alpha) and one-channel masks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace stackblur {

constexpr int kMaxRadius = 254;  // the tables' last radius

// The multiplier and shift of radius r (0..254): shr is the least s with
// 2^s / (r + 1)^2 > 256 and mul = ceil(2^s / (r + 1)^2).
uint32_t mul(int r);
uint32_t shr(int r);

}  // namespace stackblur

// Blurs a w x h RGBA buffer in place with radius r (limited to 254). Colours
// enter premultiplied, trunc(byte x (alpha / 255)), and leave divided by the
// blurred alpha again; a pixel of blurred alpha 0 gets colour 0.
void stackblurRGBA(uint8_t* buf, unsigned w, unsigned h, unsigned r);
// The same from src into dst (w x h RGBA each, src unchanged): the blur of a
// copy without making the copy first.
void stackblurRGBA(const uint8_t* src, uint8_t* dst, unsigned w, unsigned h, unsigned r);
// The lines of stackblurRGBA one at a time, for pictures that do not lie in
// one buffer (a layer's tiles): blurring every row and then every column
// with one gives the bytes stackblurRGBA gives.
class _stackblurlines {
 public:
  // Radius r, limited to 254.
  explicit _stackblurlines(unsigned r);
  // n RGBA pixels whose starts lie `step` bytes apart, from in into out (in
  // may be out: the line is blurred in place).
  void rgba(const uint8_t* in, uint8_t* out, unsigned n, size_t step);

 private:
  unsigned r;
  std::vector<uint32_t> stack;  // the window's 2r + 1 pixels
};
// The same on a w x h buffer of one byte per pixel; radius 0 changes nothing.
void stackblurOneChannel(uint8_t* buf, unsigned w, unsigned h, unsigned r);
