// The form dab: one stamp of a bitmap tip form, the bitmap rotated and scaled
// for this dab by the stroke engine, its values used as coverage and, for
// colour forms, as colour. Accumulated into the stroke buffer by the round
// dab's rules with the form's own thresholds.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/painting_colours.h"
#include "foundation/lab_tables.h"
#include "foundation/trycatch.h"
#include "stroke/blend_modes.h"
#include "stroke/clone_source.h"
#include "stroke/dab_internal.h"
#include "stroke/dab_stage.h"
#include "stroke/form_colour.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

// Stamps a prepared bitmap form onto the canvas, or hands the dab to the shader when that is
// enabled. putbrForm() clips the square of form cells to the canvas, turns each covered cell into
// a fragment with a place, an opacity and a colour, and lets the pixel stage write one row at a
// time. The form must already stand in the engine's buffer at this dab's size; without a buffer
// nothing is drawn. For four-channel forms precalc() takes the brush settings once per dab, and
// addColor() then combines each cell's colour with the dab colour.
inline uint8_t toByte(float v) { return uint8_t(clamp255(v)); }

// A shift value 0..1 (0.5 none) applied to a saturation or brightness.
inline float shiftUnit(float v, float shift) {
  // Above 0.5 the value moves towards 1, below it towards 0, so it cannot leave the range. For v =
  // 0.4 a shift of 0.75 gives 0.4 + 0.5 * 0.6 = 0.7, and a shift of 0.25 gives 0.2.
  const float d = (shift - 0.5f) * 2;
  v = d >= 0 ? v + d * (1 - v) : v + d * v;
  return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

// ---- Form colour ----------------------------------------------------------------------

void _brformaddcolor::precalc() {
  const float h = brush->hueShift.val2, s = brush->saturationShift.val2,
              b = brush->brightnessShift.val2;
  // The tolerance lets a setting that is 0.5 but for float error count as no shift, which keeps
  // the quick path open.
  dohue = std::fabs(h - 0.5f) > 0.001f;
  dosat = std::fabs(s - 0.5f) > 0.001f;
  dobri = std::fabs(b - 0.5f) > 0.001f;
  somehsb = dohue || dosat || dobri;
  const bool rgbDoc = !doc || doc[cd].colorMode == 0;
  normmode = brush->formColorMode == 0 && brush->formColorBlend == 0 && !somehsb && rgbDoc;
  amount = brush->formColor.val2;
  second[0] = toByte(secondcolor.r);
  second[1] = toByte(secondcolor.g);
  second[2] = toByte(secondcolor.b);
}

void _brformaddcolor::addColor(const uint8_t formPixel[4], float& r, float& g, float& b) {
  const float k = amount;
  // The plain mix stays in floats. The path below goes through bytes and drops the fraction of the
  // dab colour.
  if (normmode) {
    r = k * formPixel[0] + (1 - k) * r;
    g = k * formPixel[1] + (1 - k) * g;
    b = k * formPixel[2] + (1 - k) * b;
    return;
  }
  const bool lab = doc && doc[cd].isColorModeLAB();
  dst[0] = toByte(r), dst[1] = toByte(g), dst[2] = toByte(b);
  for (int i = 0; i < 4; ++i) rgb[i] = formPixel[i];
  switch (brush->formColorMode) {
    case 0: {
      src[0] = rgb[0], src[1] = rgb[1], src[2] = rgb[2];
      if (somehsb) {
        _hsb c;
        RGB2HSV(c, _rgba{rgb[0], rgb[1], rgb[2], 255});
        if (dohue) {
          // The shift is at most one full turn either way, so a single correction brings the hue
          // back into range: 300 with a setting of 0.75 becomes 480, then 120.
          c.h += (brush->hueShift.val2 - 0.5f) * 2 * 360;
          if (c.h >= 360) c.h -= 360;
          else if (c.h < 0) c.h += 360;
        }
        if (dosat) c.s = shiftUnit(c.s, brush->saturationShift.val2);
        if (dobri) c.b = shiftUnit(c.b, brush->brightnessShift.val2);
        hsb[0] = c.h, hsb[1] = c.s, hsb[2] = c.b;
        _rgba out{rgb[0], rgb[1], rgb[2], 255};
        HSV2RGB(out, c);
        src[0] = out.r, src[1] = out.g, src[2] = out.b;
      }
      if (lab) _mlab::RGB2LAB_table(src);
      // The result is left in dst, which is why r, g and b are read back from it after the switch.
      blend(src, dst, k, 1 - k);
      break;
    }
    case 1: {
      // The darker the form pixel, the more of the second colour.
      const float kk = (1 - (0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2]) / 255) * k;
      // With an amount of 0.8 a black form pixel mixes at 0.8 and a white one at 0, which leaves
      // the dab colour as it was.
      uint8_t s2[3] = {second[0], second[1], second[2]};
      blend(s2, dst, kk, 1 - kk);
      break;
    }
    case 2: {
      const float L = (0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2]) / 255;
      // The gradient is read backwards by brightness: white takes its colour at 0, black at 1. The
      // alpha found there scales the amount.
      const _rgbaf G = brush->grad.getRgbaf(1 - L);
      uint8_t s2[3] = {toByte(G.r * 255), toByte(G.g * 255), toByte(G.b * 255)};
      if (lab) _mlab::RGB2LAB_table(s2);
      const float kk = G.a * k;
      blend(s2, dst, kk, 1 - kk);
      break;
    }
    default: break;
  }
  r = dst[0], g = dst[1], b = dst[2];
}

// ---- The dab ------------------------------------------------------------------------------

void _layer::putbrForm(float x, float y, float size, float r, float g, float b, float a) {
  _DOCUMENT& d = doc[cd];
  if (!d.ldataf || !brush) return;
  if (shad.Enable(1)) {
    // The GPU scales and turns the form itself.
    _dabenv env;
    env.init();
    shad.antialiasing = env.aa ? 1 : 0;
    shad.drawShader_Circle(x, y, _rgbaf{r, g, b, a});
    d.needUpload.store(1);
    return;
  }
  _mazok& eng = mazok[cm == 1 ? 1 : 0];
  // With jitter below 2 the dab is placed to a fraction of a pixel and needs the shifted copy from
  // Antialiasing(); otherwise the plain build serves.
  const bool subPixel = brush->jitter.val2 < 2;
  const uint8_t* form = subPixel ? eng.formBufAa : eng.formBuf;
  if (!form) return;
  _trail::around("putbrForm", [&] {
    const _dabenv e(_dabenv::_now{});
    const int W = e.W, H = e.H;
    if (W <= 0 || H <= 0) return;
    float a0 = a;
    // The colour every cell starts from: the dab colour, or the colour the
    // blur grid last gave.
    float Cpick[3] = {clamp255(r), clamp255(g), clamp255(b)};
    a = clamp255(a);
    const bool blurPick =
        brush->blur.val2 < 0.99f && (cm == 0 || !e.maskMode) && brush->colorAmount.val2 != 1;
    const float opacity255 = e.opacity / 255;
    float dabOpacity = e.opacity * a / 255;

    // The same lower limit of 10 pixels as in scalebrForm2(), so the rows read here match the rows
    // built there.
    const int F = std::max(int(size), 10);
    const float bs = size < 10 ? 13.0f : float(F + 3);
    // The fractions and x0, y0 are taken before calculate() is given the point, so they describe
    // the dab as it was asked for.
    const float fx = x - float(int(x)), fy = y - float(int(y));
    const float x0 = x, y0 = y;
    brush->formsdvig.calculate(x, y);
    int gsx = 0, gsy = 0;
    // Whole pixels between the asked point and the one calculate() left, for moving the radial
    // gradient's centre: from 100.4 to 112.9 gives gsx = 12.
    if (brush->formsdvig.affectGradients) {
      gsx = -int(float(int(x0)) - x);
      gsy = -int(float(int(y0)) - y);
    }
    x -= float(F / 2);
    y -= float(F / 2);
    const float ex = 1 - (x - float(int(x))), ey = 1 - (y - float(int(y)));
    const int S = subPixel ? F + 2 : F;
    const int stride = S;  // the sub-pixel copy has a one-pixel border on each side
    const int U = eng.formCacheChannels == 4 ? 4 : 1;
    const int ix = int(x), iy = int(y);

    int c0 = 0, c1 = S, r0 = 0, r1 = S;
    if (!e.seamless) {
      // Only cells on the canvas are visited: with ix = -3 the columns start at 3. A dab wholly
      // outside leaves c1 at or below c0, hence the lower limit of 0 on the stage's row size.
      // Seamless mode keeps the whole square and wraps it.
      c0 = std::max(0, -ix), c1 = std::min(S, W - ix);
      r0 = std::max(0, -iy), r1 = std::min(S, H - iy);
    }

    ::blendmode.store(brush->formColorBlend);
    _brformaddcolor fc;
    fc.precalc();

    const int gradMode = brush->gradientMode;
    const float gm = brush->gradientPos.val2;
    const float Rg = size / 2;
    float Z = 0.35f * size;
    if (brush->formsdvig.affectGradients) Z *= (brush->formsdvig.distance + 40) / 40;
    const float angle = brush->angle.val2 * float(M_PI) / 180;
    const float sn = std::sin(angle), cs = std::cos(angle);
    const int64_t bufLast = int64_t(4) * W * H - 4;
    _dabstage stage(e, _tipkind::form, gradMode != -1, false, size_t(std::max(c1 - c0, 0)));

    for (int row = r0; row < r1; ++row) {
      int py = iy + row;
      if (e.seamless) py = wrapInto(py, H);
      // The sub-pixel copy is read one pixel in from its border.
      const uint8_t* formRow = form + (size_t(row + (subPixel ? 1 : 0)) * size_t(stride)) * size_t(U);
      for (int col = c0; col < c1; ++col) {
        int pxl = ix + col;
        if (e.seamless) pxl = wrapInto(pxl, W);
        const int64_t pix = int64_t(py) * W + pxl;
        if (pix * 4 > bufLast || pix < 0) continue;
        const uint8_t* cell = formRow + size_t(col + (subPixel ? 1 : 0)) * size_t(U);
        int v = U == 4 ? cell[3] : cell[0];
        // Without antialiasing a cell is either absent or fully covered, with the cut at 100. With
        // it, values of 1 and 2 are dropped as well as 0.
        if (!e.aa) {
          if (v < 100) continue;
          v = 255;
        } else if (v < 3) {
          continue;
        }
        // The blur grid gives a colour and an alpha for each cell, so the opacity is worked out
        // again from that alpha in place of the dab's own.
        if (blurPick) {
          float pa = 0;
          eng.blur.calculateCurquadPut(float(col) + fx, float(row) + fy, bs);
          eng.blur.calculateColor(Cpick[0], Cpick[1], Cpick[2], pa);
          a0 = pa;
          dabOpacity = opacity255 * pa;
        }
        _dabfrag& f = stage.add(pix, ix + col, iy + row);
        float* C = f.C;
        C[0] = Cpick[0], C[1] = Cpick[1], C[2] = Cpick[2];
        f.a0 = a0;
        float op = dabOpacity * float(v) / 255;
        // In this case the colour's alpha is kept out of the opacity; it travels in f.a0 instead.
        if (e.direct && e.texMode != 50) op = float(v) / 255 * opacity255;
        if (U == 4) fc.addColor(cell, C[0], C[1], C[2]);
        if (e.clone) {
          myclone.calculate(int(pix * 4), C[0], C[1], C[2], f.ca);
          op *= f.ca;
        }
        if (gradMode != -1) {
          float t;
          if (gradMode == 0) {
            // Squared distance from the centre: at size 100, Z is 35, so t is 0.25 at 17.5 pixels
            // and 1 at 35.
            const float gx = Rg - float(gsx) - float(col), gy = Rg - float(gsy) - float(row);
            t = (gx * gx + gy * gy) / (Z * Z);
          } else {
            const float cx = float(col - c0) + ex, cy = float(row - r0) + ey;
            t = std::fabs(Rg - (cs * (Rg - cx) - sn * (Rg - cy)) - Rg * 0.25f) / (Rg * 1.4f);
          }
          _rgbaf G = brush->grad.getRgbaf(t);
          // The dab colour is in Lab here, so the gradient colour is converted before the two are
          // mixed.
          if (e.lab) {
            uint8_t p3[3] = {toByte(G.r * 255), toByte(G.g * 255), toByte(G.b * 255)};
            _mlab::RGB2LAB_table(p3);
            G.r = p3[0] / 255.0f, G.g = p3[1] / 255.0f, G.b = p3[2] / 255.0f;
          }
          C[0] = 255 * G.r * gm + C[0] * (1 - gm);
          C[1] = 255 * G.g * gm + C[1] * (1 - gm);
          C[2] = 255 * G.b * gm + C[2] * (1 - gm);
          op *= G.a;
        }
        f.op = op;
      }
      // The stage has room for one row of fragments only, so it must run before the next row adds
      // its own.
      stage.run();
    }
    d.needUpload.store(1);
  });
}
