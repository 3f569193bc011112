// Turning the sliders and curves into shift tables. Tables are built in
// 0..1 units and multiplied by 255 at the end of their stage; x = i / 255.
#include <algorithm>
#include <cmath>

#include "colourcorrection/curve_shapes.h"
#include "colourcorrection/fraw.h"
#include "foundation/maths.h"
#include "foundation/trycatch.h"

namespace {

// About 0.4816: the steepness of the straight shapes that contrast, shadows and highlights draw
// through or from the pivot.
const double kTanStep = std::tan(M_PI / 7);

void zero(float* t) { std::fill(t, t + 256, 0.0f); }

void scale255(float* t) {
  for (int i = 0; i < 256; ++i) t[i] *= 255;
}

// entry i += ((1 - y(x + entry i)) x 2 - 1) x amount: the shape read at the
// input the earlier steps have already moved.
void addMovedShape(const _graphminibase& c, float* t, double amount) {
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0 + t[i];
    t[i] += float((curveOut(c, x) * 2 - 1) * amount);
  }
}

}  // namespace

// Turns a curve's output into an offset according to relativeCurves. For an output of 0.75 at x =
// 0.5, mode 0 gives 0.25, the distance from the diagonal; mode 1 gives 0.5, or 0.25 for a hue
// curve, with 0.5 as the neutral output; any other mode gives 0.75 itself.
double _fraw::curveTerm(int curve, double x, bool hueCurve) const {
  const double v = float(curveOut(curves[curve], x));
  if (relativeCurves == 0) return v - x;
  if (relativeCurves == 1) return hueCurve ? v - 0.5 : 2 * v - 1;
  return v;
}

// Group 0 is RGB, 1 is HSL, 2 is HSB and -1 means all three. The loop relies on the curve indices
// of a group being consecutive. The curves are reset for the mode in relativeCurves, the same one
// curveTerm reads them by.
void _fraw::resetGGgraphics(int group) {
  struct _group {
    int first, last;
    bool* used;
  };
  const _group groups[3] = {{kCurveRgbMaster, kCurveRgbMaster + 3, &rgbUsed},
                            {kCurveHslHue, kCurveHslHue + 2, &hslUsed},
                            {kCurveHsbHue, kCurveHsbHue + 2, &hsbUsed}};
  for (int g = 0; g < 3; ++g) {
    if (group != -1 && group != g) continue;
    for (int k = groups[g].first; k <= groups[g].last; ++k) curves[k].reset(relativeCurves);
    *groups[g].used = false;
  }
}

void _fraw::setDefaultGraphs() {
  resetGGgraphics(-1);
  // Starting shapes only: brightness, contrast, shadows and highlights are
  // rebuilt on every recompute.
  for (int k : {kCurveBrightness, kCurveContrast, kCurveShadows, kCurveHighlights}) curves[k].reset(0);
  // calculate_RGB_Midtones only scales this shape and does not build it, so it has to be set
  // before calculate runs. Points are stored with y pointing down: (0.4, 0.4) means an output of
  // 0.6.
  setCurve(curves[kCurveMidtones], {curvePoint(0, 1, 0, 1, 0.4, 0.6),
                                    curvePoint(0.4, 0.4, 0.3, 0.5, 0.5, 0.3),
                                    curvePoint(1, 0, 0.6, 0.4, 1, 0)});
}

void _fraw::calculate(const _gradientmini* mapGradient) {
  _trail trail("calculate");
  calculate_RGB();
  calculate_HSL();
  calculate_HSB();
  // Below 0.01 the gradient table is not rebuilt and keeps its earlier contents.
  if (mapGradient && sliders[kSlotGradientMap].val >= 0.01f) calculate_Gradientmap(*mapGradient);
  precalcOutsGraphs();
  for (_colormaskrec& m : masks) {
    m.precalculateGraphs();
    m.precalcRgbGraphs();
  }
}

// The order of the steps matters: contrast, shadows and highlights look up their shape at the
// input already moved by the steps before them. All work in 0..1 units, so the scaling to 255 must
// come last.
void _fraw::calculate_RGB() {
  zero(rgbOffR);
  zero(rgbOffG);
  zero(rgbOffB);
  calculate_RGB_Brightness();
  // The pivot follows the brightness slider, so contrast turns around the shifted middle. With
  // midLum 0.5, a slider at 0.7 gives 0.7, and one at 1 gives 1, clamped to 0.9. The clamp leaves
  // room on both sides for the shapes built from it.
  double pivot = midLum + (sliders[kSlotBrightness].val - 0.5);
  pivot = std::clamp(pivot, 0.1, 0.9);
  calculate_RGB_Contrast(pivot);
  calculate_RGB_Shadows(pivot);
  calculate_RGB_Midtones();
  calculate_RGB_Highlights(pivot);
  float* const rgb[3] = {rgbOffR, rgbOffG, rgbOffB};
  // The user's curves are read at the unmoved x, so their terms simply add to the slider shifts.
  // The master curve goes to all three channels, the next three curves to one channel each.
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0;
    const float master = float(curveTerm(kCurveRgbMaster, x, false));
    for (int j = 0; j < 3; ++j) rgb[j][i] += master;
  }
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 256; ++i) rgb[j][i] += float(curveTerm(kCurveRgbMaster + 1 + j, i / 255.0, false));
  calculate_RGB_rgbPolzuns();
  for (float* t : rgb) scale255(t);
}

void _fraw::calculate_RGB_Brightness() {
  double s = strength(kSlotBrightness);
  _graphminibase& c = curves[kCurveBrightness];
  if (s > 0) {
    setCurve(c, {curvePoint(0, 1, 0, 1, 0.2, 0.4), curvePoint(1, 0, 0.2, 0, 1, 0)});
  } else {
    // The darkening shape gives 0 up to x = 0.2 and 0.3 at x = 1. At strength -0.5, white
    // therefore moves by (0.3 - 1) x 0.5 = -0.35. Strength 0 also comes here and adds nothing.
    setCurve(c, {curvePoint(0.2, 1), curvePoint(1, 0.7)});
    s = std::fabs(s);
  }
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0;
    const float d = float((curveOut(c, x) - x) * s);
    rgbOffR[i] += d;
    rgbOffG[i] += d;
    rgbOffB[i] += d;
  }
}

// A straight line through (pv, 0.5): the pivot itself does not move, and the shift grows with the
// distance from it. At strength 1 and pv = 0.5, an input of 0.75 moves by 2 x 0.4816 x 0.25 =
// 0.24. The sign lives in the slope, so the amount is passed without it.
void _fraw::calculate_RGB_Contrast(double pv) {
  const double s = strength(kSlotContrast);
  const double f = s >= 0 ? -kTanStep : kTanStep;
  _graphminibase& c = curves[kCurveContrast];
  setCurve(c, {curvePoint(0, 0.5 - pv * f), curvePoint(pv, 0.5), curvePoint(1, 0.5 + f * (1 - pv))});
  for (float* t : {rgbOffR, rgbOffG, rgbOffB}) addMovedShape(c, t, std::fabs(s));
}

// From the pivot upwards the shape is flat at 0.5, which addMovedShape turns into no shift; only
// darker inputs move, and black moves furthest.
void _fraw::calculate_RGB_Shadows(double pv) {
  const double s = strength(kSlotShadows);
  _graphminibase& c = curves[kCurveShadows];
  setCurve(c, {curvePoint(0, s >= 0 ? 0.5 - pv * kTanStep : 0.5 + pv * kTanStep),
               curvePoint(pv, 0.5, 0.8 * pv, 0.5, pv, 0.5), curvePoint(1, 0.5)});
  for (float* t : {rgbOffR, rgbOffG, rgbOffB}) addMovedShape(c, t, std::fabs(s));
}

void _fraw::calculate_RGB_Midtones() {
  // A slider in 0..1 gives -2..2. At 0.75 the factor is 1, so x = 0.4, whose shape output is 0.6,
  // rises by 0.2, or 51 after scaling.
  const float k = (sliders[kSlotMidtones].val - 0.5f) * 4;
  for (int i = 0; i < 256; ++i) {
    const float x = float(i / 255.0);
    const float v = float(curveOut(curves[kCurveMidtones], x));
    const float d = (v - x) * k;
    rgbOffR[i] += d;
    rgbOffG[i] += d;
    rgbOffB[i] += d;
  }
}

void _fraw::calculate_RGB_Highlights(double pv) {
  // The sign is reversed: a slider above 0.5 gives a negative value and brightens. 0.75 becomes
  // -0.5 and then -1.5, while 0.25 stays at 0.5.
  double a = (sliders[kSlotHighlights].val - 0.5) * -2;
  // A brightening move is three times as strong as a darkening one.
  if (a < 0) a *= 3;
  _graphminibase& c = curves[kCurveHighlights];
  const double end = a < 0 ? 0.5 - (1 - pv) * kTanStep : 0.5 + (1 - pv) * kTanStep;
  setCurve(c, {curvePoint(0, 0.5), curvePoint(pv, 0.5, pv, 0.5, pv + 0.3 * (1 - pv), 0.5),
               curvePoint(1, end)});
  for (float* t : {rgbOffR, rgbOffG, rgbOffB}) addMovedShape(c, t, std::fabs(a));
}

void _fraw::calculate_RGB_rgbPolzuns() {
  float* const rgb[3] = {rgbOffR, rgbOffG, rgbOffB};
  double x0[3], x2[3], e[3];
  if (!channelBalance) {
    for (int j = 0; j < 3; ++j) {
      const double a = strength(kSlotBalanceShadows + j);
      const double b = strength(kSlotBalanceMidtones + j);
      const double h = strength(kSlotBalanceHighlights + j);
      double bend;
      // A negative shadow strength moves the curve's start inwards, by up to 0.4 at full strength;
      // a positive highlight strength does the same to its end. For a = -0.5 with b and h at 0: x0
      // = 0.2, x2 = 1, bend = -0.05 and e = 0.8 x -0.05 = -0.04.
      if (a < 0) {
        x0[j] = 0.4 * std::fabs(a);
        bend = -0.1 * std::fabs(a);
      } else {
        x0[j] = 0;
        bend = 0.1 * std::fabs(a);
      }
      bend += b >= 0 ? 0.2 * std::fabs(b) : -0.2 * std::fabs(b);
      if (h > 0) {
        bend += 0.1 * std::fabs(h);
        x2[j] = 1 - 0.4 * std::fabs(h);
      } else {
        bend -= 0.1 * std::fabs(h);
        x2[j] = 1;
      }
      e[j] = (x2[j] - x0[j]) * bend;
    }
  } else {
    // Only the differences between the channels count.
    double f[3], m[3], u[3];
    for (int j = 0; j < 3; ++j) {
      f[j] = (1 - sliders[kSlotBalanceShadows + j].val) * 0.8;
      m[j] = sliders[kSlotBalanceMidtones + j].val;
      u[j] = sliders[kSlotBalanceHighlights + j].val * 0.8;
    }
    // Subtracting the smallest value of each range makes three equal sliders neutral: x0 = 0, x2 =
    // 1 and e = 0 for every channel.
    const double fMin = std::min({f[0], f[1], f[2]});
    const double mMin = std::min({m[0], m[1], m[2]});
    const double uMin = std::min({u[0], u[1], u[2]});
    double bigM = 0;
    for (int j = 0; j < 3; ++j) bigM = std::max(bigM, m[j] - mMin);
    for (int j = 0; j < 3; ++j) {
      x0[j] = f[j] - fMin;
      // Spreads the bends evenly around zero. Midtones of 0.5, 0.5 and 0.8 give bigM = 0.3 and
      // bends of -0.3, -0.3 and 0.3.
      const double bend = 2 * (m[j] - mMin) - bigM;
      const double uj = u[j] - uMin;
      x2[j] = 1 - uj;
      // Keeps the start from passing the end. x0 = 0.8 with uj = 0.4 gives x2 = 0.6, so x0 drops
      // to 0.6 and e becomes 0.
      if (x0[j] + uj > 1) x0[j] = x2[j];
      e[j] = bend * 0.2 * (x2[j] - x0[j]);
    }
  }
  // One curve object serves all three channels in turn, so after the loop it holds the shape of
  // the last one.
  _graphminibase& c = curves[kCurveBalance];
  for (int j = 0; j < 3; ++j) {
    buildBalanceCurve(c, x0[j], x2[j], e[j]);
    for (int i = 0; i < 256; ++i) {
      const double x = i / 255.0;
      rgb[j][i] += float(curveOut(c, x) - x);
    }
  }
}

void _fraw::calculate_HSL() {
  zero(hslOffH);
  zero(hslOffS);
  zero(hslOffL);
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0;
    hslOffH[i] += float(curveTerm(kCurveHslHue, x, true));
    hslOffS[i] += float(curveTerm(kCurveHslHue + 1, x, false));
    hslOffL[i] += float(curveTerm(kCurveHslHue + 2, x, false));
  }
  calculate_HSL_hslPolzuns();
  scale255(hslOffH);
  scale255(hslOffS);
  scale255(hslOffL);
}

void _fraw::calculate_HSL_hslPolzuns() {
  // A plain shift that is the same for every entry: a slider at 0.75 adds 0.25, or 63.75 after
  // calculate_HSL scales the table.
  const float hue = sliders[kSlotHslHue].val - 0.5f;
  const double s = strength(kSlotHslSaturation);
  const double l = strength(kSlotHslLightness);
  // Raising saturation steepens the line so that it reaches 1 at x = 1 - s; lowering it brings the
  // output at x = 1 down to 1 - |s|. At s = -0.5, full saturation moves by -0.5.
  _graphminibase sat;
  if (s > 0)
    setCurve(sat, {curvePoint(0, 1), curvePoint(1 - s, 0)});
  else
    setCurve(sat, {curvePoint(0, 1), curvePoint(1, std::fabs(s))});
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0;
    hslOffH[i] += hue;
    hslOffS[i] += float(curveOut(sat, x) - x);
    // Darkening scales with lightness, brightening with darkness.
    hslOffL[i] += float(l < 0 ? x * l : (1 - x) * l);
  }
}

void _fraw::calculate_HSB() {
  // Returns before the tables are cleared, so they keep their last values while hsbUsed is false.
  // Only curves feed this stage, no sliders.
  if (!hsbUsed) return;
  zero(hsbOffH);
  zero(hsbOffS);
  zero(hsbOffB);
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0;
    hsbOffH[i] += float(curveTerm(kCurveHsbHue, x, true));
    hsbOffS[i] += float(curveTerm(kCurveHsbHue + 1, x, false));
    hsbOffB[i] += float(curveTerm(kCurveHsbHue + 2, x, false));
  }
  scale255(hsbOffH);
  scale255(hsbOffS);
  scale255(hsbOffB);
}

void _fraw::calculate_Gradientmap(const _gradientmini& gradient) {
  for (int i = 0; i < 256; ++i) {
    const float t = gradMapReverse ? (255 - i) / 255.0f : i / 255.0f;
    const _rgbaf c = gradient.getRgbaf(t);
    // Colour is stored as whole numbers on the 255 scale, while alpha stays in the gradient's own
    // units.
    gradMapTable[i] = _rgbaf{float(myround(255 * c.r)), float(myround(255 * c.g)),
                             float(myround(255 * c.b)), c.a};
  }
}

void _fraw::precalcOutsGraphs() {
  // With both sliders exactly in the middle the two tables are left as they were, not zeroed.
  if (sliders[kSlotFinalChroma].val == 0.5f && sliders[kSlotFinalSaturation].val == 0.5f) return;
  const double s = strength(kSlotFinalChroma);
  _graphminibase chroma;
  if (s > 0)
    setCurve(chroma, {curvePoint(0, 1), curvePoint(1 - s, 0)});
  else
    setCurve(chroma, {curvePoint(0, 1.05), curvePoint(1, std::fabs(s))});
  _graphminibase sat;
  // An S-shaped shift that is zero at both ends: at full positive strength an input of 0.25 moves
  // by -51 and one of 0.75 by +51. A negative strength swaps the two.
  setCurve(sat, {curvePoint(0, 0.5), curvePoint(0.25, 0.6, 0.15, 0.6, 0.35, 0.6),
                 curvePoint(0.75, 0.4, 0.65, 0.4, 0.85, 0.4), curvePoint(1, 0.5)});
  const double s30 = strength(kSlotFinalSaturation);
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0;
    outsChroma[i] = float(myround(float((curveOut(chroma, x) - x) * 255)));
    outsSat[i] = float(myround(float((curveOut(sat, x) * 2 - 1) * s30 * 255)));
  }
}
