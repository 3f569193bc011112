/*
 * Samples each mask's curves into 256-entry tables and uses them to shift single pixels. Both
 * precalculation steps must run again after a curve, use flag, hue offset or RGB shift changes,
 * because calculatePixel_rgb reads the sampled tables and not the curves.
 */
#include "colourcorrection/colour_mask.h"

#include <algorithm>
#include <cmath>

#include "colourcorrection/colour_math.h"
#include "colourcorrection/curve_shapes.h"

namespace {

// The headroom factor: a darkening move scales with the value, a
// brightening one with what is left above it.
float headroom(float k, float v) { return k < 0 ? v / 255.0f : 1.0f - v / 255.0f; }

}  // namespace

void _colormaskrec::precalculateGraphs() {
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0;
    if (useHue) {
      // Hue is a circle, so the position wraps: with offset 0.5, hue byte 204 gives 0.8 + 0.5 =
      // 1.3 and reads the curve at 0.3.
      double t = x + hueOffset.val;
      while (t > 1) t -= 1;
      while (t < 0) t += 1;
      hueSel[i] = float(curveOut(hueCurve, t));
    }
    if (useSat) satSel[i] = float(curveOut(satCurve, x));
    if (useLum) lumSel[i] = float(curveOut(lumCurve, x));
  }
}

void _colormaskrec::precalcRgbGraphs() {
  if (!rgbMode) return;
  const double s[3] = {maskShift1.val, maskShift2.val, maskShift3.val};
  double f[3], m[3], u[3];
  for (int j = 0; j < 3; ++j) {
    f[j] = (1 - s[j]) * 0.8;
    m[j] = s[j];
    u[j] = s[j] * 0.8;
  }
  // Taking off the smallest value leaves only the differences between sliders, so three equal
  // shifts give x0 = 0, x2 = 1 and no bend.
  const double fMin = std::min({f[0], f[1], f[2]});
  const double mMin = std::min({m[0], m[1], m[2]});
  const double uMin = std::min({u[0], u[1], u[2]});
  double bigM = 0;
  for (int j = 0; j < 3; ++j) bigM = std::max(bigM, m[j] - mMin);
  _graphminibase curve;
  for (int j = 0; j < 3; ++j) {
    double x0 = f[j] - fMin;
    // Shifts 0.75, 0.5, 0.5 give red x0 = 0, x2 = 0.8, bend 0.25, and green and blue x0 = 0.2, x2
    // = 1, bend -0.25.
    const double bend = 2 * (m[j] - mMin) - bigM;
    const double uj = u[j] - uMin;
    const double x2 = 1 - uj;
    if (x0 > x2) x0 = x2;
    buildBalanceCurve(curve, x0, x2, bend * 0.2 * (x2 - x0));
    for (int i = 0; i < 256; ++i) rgbCurve[j][i] = float(curveOut(curve, i / 255.0));
  }
}

void _colormask::resetPolzuns() {
  for (_colormaskrec& m : masks) m.maskShift1.val = m.maskShift2.val = m.maskShift3.val = 0.5f;
}

void _colormask::calculatePixel_rgb(_hsl* x, _rgbaf* a, int count) const {
  const _hsl x0 = *x;
  const _rgbaf a0 = *a;
  const int hx = index255(x0.h), cx = index255(x0.c), lx = index255(x0.l);
  const int r0 = index255(a0.r), g0 = index255(a0.g), b0 = index255(a0.b);
  _hsl xs = x0;
  _rgbaf as = a0;
  count = std::min(count, int(masks.size()));
  for (int n = 0; n < count; ++n) {
    const _colormaskrec& m = masks[size_t(n)];
    // With no use flag set the weight stays 1 and the mask acts on every pixel.
    float w = 1;
    if (m.useHue) w *= m.hueSel[hx];
    if (m.useSat) w *= m.satSel[cx];
    if (m.useLum) w *= m.lumSel[lx];
    const float k1 = (m.maskShift1.val - 0.5f) * 2, k2 = (m.maskShift2.val - 0.5f) * 2,
                k3 = (m.maskShift3.val - 0.5f) * 2;
    if (!m.rgbMode) {
      xs.h += k1 * 255 * w;
      // At chroma 51 and weight 1, shift 0.75 adds 127.5 x 0.8 = 102, while shift 0.25 takes off
      // 127.5 x 0.2 = 25.5.
      xs.c += k2 * 255 * w * headroom(k2, x0.c);
      xs.l += k3 * 255 * w * headroom(k3, x0.l);
      xs.h = wrapHue(xs.h);
    } else if (m.rgbBalance) {
      as.r -= (float(r0) / 255 - m.rgbCurve[0][r0]) * w * 255;
      as.g -= (float(g0) / 255 - m.rgbCurve[1][g0]) * w * 255;
      as.b -= (float(b0) / 255 - m.rgbCurve[2][b0]) * w * 255;
    } else {
      as.r += k1 * 255 * w * headroom(k1, a0.r);
      as.g += k2 * 255 * w * headroom(k2, a0.g);
      as.b += k3 * 255 * w * headroom(k3, a0.b);
    }
  }
  a->r = clamp255(as.r);
  a->g = clamp255(as.g);
  a->b = clamp255(as.b);
  x->h = wrapHue(xs.h);
  x->c = clamp255(xs.c);
  x->l = clamp255(xs.l);
}
