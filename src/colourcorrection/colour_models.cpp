/*
 * Converts colours between the models with mixed integer and float arithmetic whose truncation
 * decides the bytes stored in the lookup tables. A change here does not reach tables loaded from
 * an existing cache file, which is accepted by size and version. The HSL way back needs a
 * reference colour per hue byte, so createHueColors must run before the table slices are built.
 */
#include "colourcorrection/colour_models.h"

#include <algorithm>

#include "foundation/colours.h"
#include "foundation/maths.h"
#include "foundation/types.h"

namespace {

uint8_t clampByte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

float lumOf(const float* c) { return (0.59f * c[1] + 0.3f * c[0]) + 0.11f * c[2]; }

}  // namespace

int hueDegreesOf(int r, int g, int b) {
  const int mx = std::max(r, std::max(g, b));
  const int mn = std::min(r, std::min(g, b));
  const int ch = mx - mn;
  if (ch == 0) return 0;
  float h;
  // This branch gives -60..60, and negative angles gain 360 below: (255, 0, 128) gives -30.1, cut
  // to -30, so 330. When two channels share the maximum, both branches agree on the angle.
  if (mx == r)
    h = float(g - b) / float(ch) * 60.0f;
  else if (mx == g)
    h = float(b - r) / float(ch) * 60.0f + 120.0f;
  else
    h = float(r - g) / float(ch) * 60.0f + 240.0f;
  int deg = int(h);
  if (deg < 0) deg += 360;
  return deg;
}

// The factor lies just under 255 / 360, so 120 degrees gives 84.999998 and truncates to 84.
int hueByteOf(int degrees) { return int(double(degrees) * double(0.7083333f)); }

int lumaOf(int r, int g, int b) { return myround((0.3f * float(r) + 0.59f * float(g)) + 0.11f * float(b)); }

void R_G_B_255_2_H_S_L255(int r, int g, int b, uint8_t* out) {
  const int mx = std::max(r, std::max(g, b));
  const int mn = std::min(r, std::min(g, b));
  out[0] = uint8_t(hueByteOf(hueDegreesOf(r, g, b)));
  out[1] = uint8_t(mx - mn);
  out[2] = clampByte(lumaOf(r, g, b));
}

void R_G_B_255_2_S_B255(int r, int g, int b, int& saturation, int& brightness) {
  const int mx = std::max(r, std::max(g, b));
  const int mn = std::min(r, std::min(g, b));
  brightness = mx;
  // The test avoids dividing by zero for black. The division truncates: (100, 50, 50) gives 50 x
  // 255 / 100 = 127.
  saturation = mx == 0 ? 0 : (mx - mn) * 255 / mx;
}

void H_S_B_255_2_R_G_B255(int hueDegrees, int s, int v, uint8_t* out) {
  if (s == 0) {
    out[0] = out[1] = out[2] = clampByte(v);
    return;
  }
  int h = hueDegrees;
  while (h > 359) h -= 360;
  if (h < 0) h = 0;
  const int i = h / 60;
  const float f = float(h) / 60.0f - float(i);
  // p is the lowest channel, q the one falling within the 60-degree sector and t the one rising.
  // Hue 90, s 255, v 200 gives f = 0.5, p = 0, q = 100 and so (100, 200, 0).
  const int p = (255 - s) * v / 255;
  const int q = int((255.0 - double(f) * s) * v / 255.0);
  const int t = int((255.0 - s * (1.0 - double(f))) * v / 255.0);
  int r, g, b;
  switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  out[0] = clampByte(r);
  out[1] = clampByte(g);
  out[2] = clampByte(b);
}

void H_S_L_255_2_R_G_B255(const uint8_t* hueColour, int chroma, int luma, uint8_t* out) {
  float c[3] = {float(hueColour[0]), float(hueColour[1]), float(hueColour[2])};
  // The largest channel is the first equal to the maximum, the smallest the
  // first other one equal to the minimum, the middle one what is left.
  int ix = 0;
  for (int k = 1; k < 3; ++k)
    if (c[k] > c[ix]) ix = k;
  int in = ix == 0 ? 1 : 0;
  for (int k = 0; k < 3; ++k)
    if (k != ix && c[k] < c[in]) in = k;
  const int im = 3 - ix - in;
  if (c[ix] > c[in]) {
    // The middle channel comes first because it needs the old extremes. (200, 100, 50) at chroma
    // 60 becomes (60, 20, 0).
    c[im] = (c[im] - c[in]) * float(chroma) / (c[ix] - c[in]);
    c[ix] = float(chroma);
    c[in] = 0;
  } else {
    c[0] = c[1] = c[2] = 0;
  }
  // The luma weights sum to 1, so adding d to every channel moves the luma by d and keeps the
  // chroma.
  const float d = float(luma) - lumOf(c);
  for (float& v : c) v += d;
  const float lum = lumOf(c);
  const float n = std::min(c[0], std::min(c[1], c[2]));
  const float x = std::max(c[0], std::max(c[1], c[2]));
  // Pulls the channels toward the luma until the lowest is 0: (40.2, 0.2, -19.8) with luma 10
  // becomes about (20.1, 6.7, 0).
  if (n < 0)
    for (float& v : c) v = lum + (v - lum) * lum / (lum - n);
  if (x > 255)
    for (float& v : c) v = lum + (v - lum) * (255 - lum) / (x - lum);
  for (int k = 0; k < 3; ++k) out[k] = clampByte(myround(c[k]));
}

void createHueColors(uint8_t* hueColors) {
  for (int k = 0; k < 256; ++k) {
    _rgba col{0, 0, 0, 255};
    HSV2RGB(col, _hsb{float(k * 1080 / 765), 0.5f, 0.5f});
    hueColors[k * 3] = col.r;
    hueColors[k * 3 + 1] = col.g;
    hueColors[k * 3 + 2] = col.b;
  }
}
