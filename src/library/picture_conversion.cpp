/*
 * Converts packed 8-bit pixels to grey or RGBA in one forward pass, without shared state. Both
 * grey conversions use one template, whose flag matters for two-channel pixels only; four-channel
 * pixels are laid over white either way.
 */
#include "library/picture_conversion.h"

namespace {

// Rounds a value of 0 and more: above 255 it is 255, else x + 0.5 truncated.
uint8_t roundByte(double x) { return x > 255 ? 255 : uint8_t(x + 0.5); }
double luma(const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }
constexpr double kByte = 0.0039215686;

template <bool Form>
void grey(const uint8_t* px, size_t count, int channels, uint8_t* out) {
  for (size_t i = 0; i < count; ++i, px += channels) {
    switch (channels) {
      case 1: out[i] = px[0]; break;
      case 2: {
        const double a = px[1] * kByte;
        // Truncated, not rounded: grey 200 with alpha 128 gives 227 over white and 100 over black.
        out[i] = Form ? uint8_t((1 - a) * 255 + px[0] * a) : uint8_t(a * px[0]);
        break;
      }
      case 3: out[i] = roundByte(luma(px)); break;
      default: {
        const double a = px[3] * kByte;
        out[i] = roundByte((1 - a) * 255 + luma(px) * a);
      }
    }
  }
}

}  // namespace

void greyForTexture(const uint8_t* px, size_t count, int channels, uint8_t* out) {
  grey<false>(px, count, channels, out);
}
void greyForForm(const uint8_t* px, size_t count, int channels, uint8_t* out) {
  grey<true>(px, count, channels, out);
}

bool colourForForm(const uint8_t* px, size_t count, int channels, uint8_t* out) {
  if (channels < 2 || channels > 4) return false;
  for (size_t i = 0; i < count; ++i, px += channels, out += 4) {
    if (channels == 4) {
      out[0] = px[0], out[1] = px[1], out[2] = px[2], out[3] = px[3];
    } else if (channels == 2) {
      out[0] = out[1] = out[2] = px[0], out[3] = px[1];
    } else {
      out[0] = px[0], out[1] = px[1], out[2] = px[2];
      // The luma is rounded before the subtraction, so 100.6 becomes 101 and alpha 154. Black
      // turns opaque and white transparent.
      out[3] = uint8_t(255 - uint8_t(luma(px) + 0.5));
    }
  }
  return true;
}
