/*
 * Converts colours between bytes, floats and hue-saturation-brightness and derives shades and
 * greys, with each function working only on its arguments and keeping no state. The same _rgbaf
 * type carries channels on a 0..255 scale or a 0..1 scale and nothing marks which, so the caller
 * has to keep track. Byte results of HSV2RGB and rgbaf2rgba go through truncByte, while the byte
 * and integer greys add a half first and so round.
 */
#include "foundation/colours.h"

#include <cmath>

namespace {

// Truncates toward zero and keeps the low byte, so a value just outside
// 0..255 wraps instead of being undefined.
uint8_t truncByte(float v) { return uint8_t(int(v)); }

}  // namespace

// ---- Hue, saturation, brightness ------------------------------------------

void HSV2RGB(_rgba& out, _hsb col) {
  float s = col.s * 255;
  float v = col.b * 255;
  // Grey is settled before the hue is looked at, so a colour without saturation is written even
  // when its hue is NaN.
  if (s == 0) {
    out.r = out.g = out.b = truncByte(v);
    return;
  }
  float hue = col.h;
  // A negative, infinite or NaN hue names no sector; the colour stays.
  if (!(hue >= 0) || std::isinf(hue)) return;
  while (hue >= 360) hue -= 360;
  // The hue is now below 360, so i picks one of six 60-degree sectors and f is the way through it.
  // Hue 90 at full saturation and brightness gives i = 1, f = 0.5, p = 0 and q = 127.5, hence r
  // 127, g 255, b 0.
  float h = hue / 60;
  int i = int(h);
  float f = h - float(i);
  float p = (255 - s) * v / 255;
  float q = (255 - s * f) * v / 255;
  float t = (255 - s * (1 - f)) * v / 255;
  float r, g, b;
  switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: return;
  }
  out.r = truncByte(r);
  out.g = truncByte(g);
  out.b = truncByte(b);
}

void RGB2HSV(_hsb& out, _rgba col) {
  double r = col.r, g = col.g, b = col.b;
  double mx = std::fmax(r, std::fmax(g, b));
  double mn = std::fmin(r, std::fmin(g, b));
  if (mx == 0) {
    out = {0, 0, 0};
    return;
  }
  double delta = mx - mn;
  double s255 = 255 * delta / mx;
  double hue = 0;
  // Zero saturation means delta is 0; skipping the divisions leaves a grey at hue 0.
  if (s255 != 0) {
    double rc = (mx - r) / delta, gc = (mx - g) / delta, bc = (mx - b) / delta;
    double h;
    if (r == mx)
      h = bc - gc;
    else if (g == mx)
      h = 2 + rc - bc;
    else
      h = 4 + gc - rc;
    hue = 60 * h;
    // Reds leaning to blue come out negative: 255, 0, 128 gives h = -0.502, about -30 degrees,
    // stored as about 330.
    if (hue < 0) hue += 360;
    if (hue == 360) hue = 0;
  }
  out.h = float(hue);
  out.s = float(s255 / 255);
  out.b = float(mx / 255);
}

// ---- Packing ---------------------------------------------------------------

_rgbaf convert255toRGBAF(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return {float(r), float(g), float(b), float(a)};
}

_rgba convert255toRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {r, g, b, a}; }

_rgbaf setColorRGBAFnoGl(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}

_rgbaf rgba2rgbaf(_rgba col) { return setColorRGBAFnoGl(col.r, col.g, col.b, col.a); }

_rgbaf rgba2rgbaf(_rgbaf col) { return {col.r / 255, col.g / 255, col.b / 255, col.a / 255}; }

_rgba rgbaf2rgba(_rgbaf col) {
  return {truncByte(col.r), truncByte(col.g), truncByte(col.b), truncByte(col.a)};
}

// ---- Shading of interface colours -------------------------------------------

_rgbaf brighten(_rgbaf col, float k) {
  return {col.r * k + (1 - k), col.g * k + (1 - k), col.b * k + (1 - k), col.a};
}

_rgbaf brightenDec(_rgbaf col, float d) {
  return {std::fmin(col.r + d, 1.f), std::fmin(col.g + d, 1.f), std::fmin(col.b + d, 1.f), col.a};
}

_rgbaf darken(_rgbaf col, float k) { return {col.r * k, col.g * k, col.b * k, col.a}; }

_rgbaf darkenDec(_rgbaf col, float d) {
  return {std::fmax(col.r - d, 0.f), std::fmax(col.g - d, 0.f), std::fmax(col.b - d, 0.f), col.a};
}

// ---- Grey values -------------------------------------------------------------

_rgbaf getGammacor(_rgbaf col) {
  float y = float(0.299 * col.r + 0.587 * col.g + 0.114 * col.b);
  return {y, y, y, col.a};
}

_rgba getGammacor(_rgba col) {
  // The weights add up to 1, so white stays 255 without a clamp; pure green, 149.685, becomes 150.
  uint8_t y = uint8_t(int(0.299 * col.r + 0.587 * col.g + 0.114 * col.b + 0.5));
  return {y, y, y, col.a};
}

int getGammacor(const uint8_t* pixel) {
  return int(0.299f * pixel[0] + 0.587f * pixel[1] + 0.114f * pixel[2] + 0.5f);
}

int getBufGammacor(const uint8_t* pixel) { return getGammacor(pixel); }
