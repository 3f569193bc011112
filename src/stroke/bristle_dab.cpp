// The bristle dab: every bristle of the brush's cloud walks from where it was
// at the previous dab to its place in the turned, squeezed tip, picking up
// canvas colour into the paint it carries and leaving a small mark at every
// step, so bristles draw continuous streaks and smear what they cross.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "aids/mirror.h"
#include "brush/bristles.h"
#include "brush/brush_globals.h"
#include "brush/painting_engine.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "foundation/trycatch.h"
#include "stroke/clone_source.h"
#include "stroke/colour_mixing.h"
#include "stroke/dab_internal.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

// The engine's dab count at the last bristle dab of each engine's brush: a
// count below it means a new stroke, where every bristle restarts.
int32_t lastBristleDab[2] = {};

// The smallest difference of two angles in degrees.
inline float angleGap(float a, float b) {
  // Folds the difference below 360 first, then takes the shorter way round: 350 and 10 differ by
  // 340, which becomes 20.
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180 ? 360 - d : d;
}

// True when the engine's present dab count is among its listed joins. The caller then sets every
// bristle down at its new place without walking it there, so no streak is drawn from the old
// place.
bool inRestartList(const _mazok& eng) {
  if (!eng.joinsOn.load()) return false;
  const int n = std::min<int>(eng.joinCount, 1000);
  for (int i = 1; i < n; ++i)  // entry 0 is not used
    if (eng.joinIndex[i] == eng.dabCount) return true;
  return false;
}

// What all bristles of one dab share. putCircleVors2 fills it once, and processPoint and mark read
// it. With `paint` false, marks raise e.mask and leave the buffer's colour alone.
struct _bristlectx {
  _dabenv e;
  const _layer* l = nullptr;
  _mazok* eng = nullptr;
  bool paint = true, bilinear = true;
  int discLo = 0, discHi = 0;
  float vs = 1, dabOp = 0, k2 = 0, hale = 0, dirt = 0, brushAlpha = 1, variation = 0;
  float rgb[3] = {};
  int n = 0;
};

// One mark of a processed point into the stroke buffer or the stroke mask.
void mark(_bristlectx& c, int64_t pix, float weight, float opF, float op2, float oa, float M,
          float tr, const float colour[3]) {
  _dabenv& e = c.e;
  uint16_t* p = e.buf + pix * 4;
  // In direct mode the buffer holds the layer's own picture, so a pixel not yet touched is first
  // filled from the layer, or with zeros where the layer has none. The factor 257 widens 8 bits to
  // 16 exactly: 255 * 257 = 65535.
  if (e.direct && isUntouched(p)) {
    uint8_t lp[4];
    const int col = int(pix % e.W), row = int(pix / e.W);
    if (!layerPixel(*c.l, col, row, lp)) lp[0] = lp[1] = lp[2] = lp[3] = 0;
    for (int i = 0; i < 4; ++i) p[i] = uint16_t(lp[i] * 257);
  }
  const float op = opF * weight;
  uint16_t& alpha = c.paint ? p[3] : e.mask[pix];
  float A = alpha / 65535.0f;
  bool rise = false;
  // Alpha builds up as a share of the ceiling tr and is multiplied back when stored. With tr 0.5
  // and a stored 0.25, A becomes 0.5; op 0.5 raises it to 0.75, and 0.375 is stored. An alpha
  // already above the ceiling keeps its value, because `rise` stays false.
  if (!e.direct && tr < 0.99f && A <= tr) {
    if (tr <= 0) return;  // a ceiling of 0 adds nothing; dividing by it would not be a number
    A /= tr;
    rise = true;
  }
  // Coverage of the mark laid over what is there. The two colour weights below add up to 1: A 0.5
  // and op 0.5 give S 0.75, so a third of the old colour and two thirds of the new. S is a divisor
  // there, so 0 has to leave first.
  const float S = A + op - A * op;
  if (S == 0) return;
  if (c.paint)
    for (int i = 0; i < 3; ++i)
      p[i] = uint16_t(std::min(p[i] * (1 - op) * A / S + colour[i] * op / S * 257 + 0.5f, 65535.0f));
  float Anew;
  if (!e.direct) {
    Anew = std::min(std::max(A, S), M);
  } else {
    // Direct mode moves alpha towards oa instead of only raising it, so a mark can also thin the
    // paint: A 1, oa 0.5 and a combined weight of 0.5 give 0.75. The selection then mixes this
    // with the old alpha, and a selection value of 0 keeps the old one.
    Anew = (1 - weight * op2) * A + weight * op2 * oa;
    if (M < Anew && e.invertMask) Anew = M;
    if (e.sel) {
      const float s = e.sel[pix] / 255.0f;
      Anew = Anew * s + A * (1 - s);
    }
    // The ceiling has no part in direct mode; setting it to 1 makes the test below store the alpha
    // every time.
    tr = 1;
  }
  if (rise || tr >= 0.99f) alpha = uint16_t(std::clamp(Anew * tr, 0.0f, 1.0f) * 65535 + 0.5f);
  if (e.direct && c.paint) keepTouched(p);
}

// Pick-up, paint mixing and marks at walk point (X, Y) of bristle j.
void processPoint(_bristlectx& c, _vors& B, int j, float X, float Y, float ddx, float ddy) {
  _dabenv& e = c.e;
  const int px = int(X), py = int(Y);
  float fx = X - float(px), fy = Y - float(py);
  // Paint is picked up one pixel ahead when the bristle moves right or down, and from its own
  // pixel otherwise. If that pixel is off the canvas the whole step is dropped, marks included,
  // unless the canvas wraps.
  int qx = int(X + (ddx > 0 ? 1 : 0)), qy = int(Y + (ddy > 0 ? 1 : 0));
  if (e.seamless) qx = wrapInto(qx, e.W), qy = wrapInto(qy, e.H);
  if (qx < 0 || qy < 0 || qx >= e.W || qy >= e.H) return;
  const int64_t qpix = int64_t(qy) * e.W + qx;
  uint16_t* sp = e.buf + qpix * 4;

  // 1. Pick-up.
  uint8_t lp[4];
  const bool hasTile = layerPixel(*c.l, qx, qy, lp);
  if (!hasTile) lp[0] = lp[1] = lp[2] = lp[3] = 0;
  const float La = lp[3] / 255.0f;
  float pc[3] = {0, 0, 0}, m = 0;
  // Each branch yields the colour under the bristle in pc (0..255) and how much paint is there in
  // m (0..1). For a mask, m is the union of layer and mask: 0.5 and 0.5 give 0.75.
  if (!c.paint) {
    const float mk = e.mask[qpix] / 65535.0f;
    pc[0] = lp[0], pc[1] = lp[1], pc[2] = lp[2];
    m = La + mk - La * mk;
  } else if (e.direct) {
    // The layer pixel is copied in before it is read, so the bristle picks up the picture as well
    // as earlier marks. A pixel that stays untouched gives pc 0 and m 0.
    if (isUntouched(sp) && hasTile)
      for (int i = 0; i < 4; ++i) sp[i] = uint16_t(lp[i] * 257);
    if (!isUntouched(sp)) {
      for (int i = 0; i < 3; ++i) pc[i] = sp[i] / 257.0f;
      m = sp[3] / 65535.0f * (0.5f + 0.5f * e.tr);
    }
  } else if (!brush->pickUp) {
    // Stroke over layer, divided by the joint alpha U to get the plain colour. The uncovered part
    // is filled with the brush colour, so an empty canvas gives the brush colour with m 0 and not
    // black.
    const float As = sp[3] / 65535.0f;
    const float U = La + As - La * As;
    if (U != 0)
      for (int i = 0; i < 3; ++i) pc[i] = sp[i] * As / U / 257 + lp[i] * La * (1 - As) / U;
    for (int i = 0; i < 3; ++i) pc[i] = c.rgb[i] * (1 - U) + pc[i] * U;
    m = U;
  } else {
    // Here the stroke lies over the layer and the layer over the underlayer, so there is always a
    // full colour and m is 1.
    const float As = sp[3] / 65535.0f;
    const uint8_t* u = e.d->underlayer + qpix * 4;
    for (int i = 0; i < 3; ++i) pc[i] = sp[i] * As / 257 + (u[i] * (1 - La) + lp[i] * La) * (1 - As);
    m = 1;
  }

  // 2. Double-brush mask.
  float M = 1;
  if (e.maskReader) M = doubleMaskWeight(e, qpix);

  // 3. Texture point.
  int tx = qx, ty = qy;
  float tv = 0;
  if (e.tex) {
    texturePoint(e, tx, ty, px, py);
    tv = e.texGrey[texelIndex(e, tx, ty)] / 255.0f;
  }

  // 4. New paint.
  float np[3], na;
  // Used until the bristle's flag is set, which happens after the first walk that draws. Every
  // step moves the carried paint towards the bristle's own colour by the dirt share: from 0
  // towards 100 with dirt 0.5 it goes to 50, then 75.
  if (brush->dirty && c.paint && !B.flag) {
    const float s = c.dirt;
    B.second.r = B.color.r * (1 - s) + B.own.r * s;
    B.second.g = B.color.g * (1 - s) + B.own.g * s;
    B.second.b = B.color.b * (1 - s) + B.own.b * s;
    B.second.a = (1 - s) * B.color.a + s * c.brushAlpha;
    np[0] = B.second.r, np[1] = B.second.g, np[2] = B.second.b, na = B.second.a;
    B.color = B.second;
  } else if (!B.flag) {
    np[0] = pc[0], np[1] = pc[1], np[2] = pc[2], na = m;
    B.color = {pc[0], pc[1], pc[2], m};
  } else {
    // H is the share of canvas paint in the new mix. It grows as the selection fades and reaches 1
    // where the selection is 0, so there the bristle takes on the canvas paint alone.
    float H = c.hale;
    if (e.sel) H = std::min(1.0f, H + 1 - e.sel[qpix] / 255.0f);
    float bp[3] = {B.color.r, B.color.g, B.color.b};
    if (e.direct) {
      // Carried and canvas colour both become their alpha-weighted mean: 200 at alpha 0.5 with 100
      // at alpha 1 gives about 133. After that H changes only the alpha, and two zero alphas give
      // 0 without dividing.
      const float wsum = m + B.color.a;
      for (int i = 0; i < 3; ++i) {
        const float avg = wsum != 0 ? (pc[i] * m + bp[i] * B.color.a) / wsum : 0;
        pc[i] = bp[i] = avg;
      }
    }
    for (int i = 0; i < 3; ++i) np[i] = bp[i] * (1 - H) + pc[i] * H;
    na = B.color.a * (1 - H) + m * H;
  }
  // How far the carried paint moves to the new mix; 0 keeps it as it was. The double-brush mask
  // sets it and some texture modes lower it: in mode 3, M 1 with tv and k both 0.5 gives 0.75.
  float w = M;
  if (e.tex) {
    const float k = e.texK;
    if (e.texMode == 3) w = M * (1 - tv * k);
    else if (e.texMode == 50) w = std::max(0.0f, M - (1 - tv * (1 - B.weight * k)));
    else if (e.texMode == 21) w = std::max(0.0f, M - tv * k);
  }
  B.color.r = w * np[0] + (1 - w) * B.color.r;
  B.color.g = w * np[1] + (1 - w) * B.color.g;
  B.color.b = w * np[2] + (1 - w) * B.color.b;
  B.color.a = w * na + (1 - w) * B.color.a;

  // 5. Output colour.
  const float k2 = c.k2;
  float col[3], oa;
  // With no paint in the mix its colour means nothing, so the bristle's own colour is used alone.
  // In the same way an own alpha of 0 leaves the mixed colour as it is.
  if (na == 0) {
    col[0] = B.own.r, col[1] = B.own.g, col[2] = B.own.b;
    oa = k2 * B.own.a;
  } else {
    if (B.own.a == 0) {
      col[0] = np[0], col[1] = np[1], col[2] = np[2];
    } else {
      col[0] = np[0] * (1 - k2) + B.own.r * k2;
      col[1] = np[1] * (1 - k2) + B.own.g * k2;
      col[2] = np[2] * (1 - k2) + B.own.b * k2;
    }
    oa = B.own.a * k2 + (1 - k2) * na;
  }

  // 6. Brightness variation: even and odd records darken and brighten.
  if (c.variation > 0.01f && c.paint && c.n > 0) {
    // The change grows with the record's index. With variation 0.4 and 100 bristles, record 50 is
    // multiplied by 0.8 and record 51 by about 1.2. In the lab branch only the first channel is
    // shifted.
    const float jn = float(j) / float(c.n);
    if (!e.lab) {
      float f = c.variation * jn;
      if (j % 2 == 0) f = -f;
      for (float& v : col) v = clamp255(v * (1 + f));
    } else {
      const float ab = std::max(std::fabs(col[1] - 128), std::fabs(col[2] - 128)) / 128;
      float f = std::pow(std::max(0.0f, (300 - col[0]) / 255), 0.1f) * (jn * c.variation) *
                std::pow(ab + 0.3f, 0.4f);
      if (j % 2 == 0) f = -f;
      col[0] = clamp255(col[0] + f * 255);
    }
  }

  // 7.-9. Opacity.
  float op = c.dabOp * B.weight;
  if (e.maskReader) op *= M;
  float tr = e.tr;
  if (e.tex) applyTexture(e, tx, ty, col, op, tr);
  if (e.paper) e.d->paperTexture.calculate(e.seamless ? px : qx, e.seamless ? py : qy, op);
  // op2 is the opacity without the paint's own alpha. Direct mode needs it that way to move alpha
  // towards oa, which already contains that alpha; opF below has it multiplied in and weighs the
  // colour.
  const float op2 = op;
  const float base = brush->dirty && c.paint ? B.second.a : c.dabOp;
  float opF = (base * k2 + na * (1 - k2)) * op2;
  if (e.clone) {
    float ca = 1;
    myclone.calculate(int(qpix * 4), col[0], col[1], col[2], ca);
    opF *= ca;
  }
  // mark limits colours only from above before turning them into unsigned values, so negative ones
  // must be removed here.
  for (float& v : col) v = clamp255(v);

  // 10. Marks.
  auto put = [&](int mx, int my, float weight) {
    if (e.seamless) {
      mx = wrapInto(mx, e.W), my = wrapInto(my, e.H);
    } else if (mx < 0 || my < 0 || mx >= e.W || my >= e.H) {
      return;
    }
    // Without antialiasing every pixel handed in gets the full weight, whatever its distance from
    // the bristle.
    if (!e.aa) weight = 1;
    mark(c, int64_t(my) * e.W + mx, weight, opF, op2, oa, M, tr, col);
  };
  // A bristle of size 1 spreads its mark over four pixels with weights that add up to 1: fx 0.25
  // and fy 0.5 give 0.375 twice and 0.125 twice.
  if (c.bilinear) {
    put(px, py, (1 - fx) * (1 - fy));
    put(px, py + 1, (1 - fx) * fy);
    put(px + 1, py + 1, fx * fy);
    put(px + 1, py, fx * (1 - fy));
  } else {
    for (int oy = c.discLo; oy < c.discHi; ++oy) {
      if (!e.seamless && (Y + float(oy) < 0 || Y + float(oy) >= float(e.H))) continue;
      for (int ox = c.discLo; ox < c.discHi; ++ox) {
        if (!e.seamless && (X + float(ox) < 0 || X + float(ox) >= float(e.W))) continue;
        const float dd = std::sqrt((float(ox) - fx) * (float(ox) - fx) + (float(oy) - fy) * (float(oy) - fy));
        // The weight falls evenly from 1 at the bristle's centre to 0 at distance vs. With vs 0 no
        // pixel passes this test, so the division is not reached.
        if (!(dd < c.vs)) continue;
        put(px + ox, py + oy, (c.vs - dd) / c.vs);
      }
    }
  }
}

}  // namespace

// Draws one dab. If the shader path is enabled it does the work and the rest is skipped. Otherwise
// each bristle's new place is worked out from the tip's position, size, squeeze and angle, and the
// bristle walks there from its stored place, which the next dab starts from.
void _layer::putCircleVors2(float x, float y, float r, float g, float b, float a) {
  _DOCUMENT& d = doc[cd];
  if (!d.ldataf || !brush) return;
  if (shad.Enable(2)) {
    _dabenv e;
    e.init();
    shad.antialiasing = e.aa ? 1 : 0;
    shad.drawShader_Vors(x, y);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    d.needUpload.store(1);
    return;
  }
  if (!brush->vors || !brush->vorsOrder || brush->vorsCount < 0) return;
  _trail trail("putCircleVors2");
  const int savedCm = cm;
  bool linked = false;
  if (cm == 1 && currentBrush >= 0 && size_t(currentBrush) < brushf.size())
    linked = brushf[size_t(currentBrush)].follow[0] != 0;
  // A linked partner's bristles work in the main engine, with the partner
  // still the painting brush.
  if (linked) selectEngine(0, brush, brform);

  _bristlectx c;
  c.e.init();
  _dabenv& e = c.e;
  if (e.W <= 0 || e.H <= 0) {
    // The linked case may have selected the main engine, so each way out from here has to select
    // the saved one again.
    selectEngine(savedCm, brush, brform);
    return;
  }
  c.l = this;
  // Taken from savedCm and not cm, so a linked partner keeps its own dab count, joins and last
  // angle while it draws through the main engine.
  c.eng = &mazok[savedCm == 1 ? 1 : 0];
  _mazok& eng = *c.eng;
  c.paint = true;
  if (savedCm == 1 && !linked) c.paint = !e.maskMode;  // an unlinked partner that does not paint masks
  if (!c.paint) e.maskWriter = true;

  c.vs = brush->bristleSize.val2;
  c.bilinear = c.vs == 1;
  // Offsets of the square around a wide bristle, the upper end excluded. It reaches one pixel
  // further on the high side because the centre lies up to a pixel right of and below px, py: vs
  // 2.5 gives -2 to 3.
  c.discLo = int(-c.vs);
  c.discHi = int(c.vs + 2);
  c.n = brush->vorsCount;
  if (makePreviewBlackNOWfl) c.n = std::min(c.n, 1000);
  c.rgb[0] = clamp255(r), c.rgb[1] = clamp255(g), c.rgb[2] = clamp255(b);
  c.dabOp = a * e.opacity / 255;
  c.k2 = brush->colorAmount.val2;
  c.hale = brush->hale.val2;
  c.dirt = brush->dirtStrength.val2;
  c.brushAlpha = brush->brushColor.a;
  c.variation = brush->bristleColor.val2;

  const float size = brush->size.val2;
  float x0 = x - 0.5f, y0 = y - 1;
  brush->formsdvig.calculate(x0, y0);
  x0 -= size / 2;
  y0 -= size / 2;
  float sx = brush->squeeze.val2, sy = brush->squeeze2.val2;
  // Each flip only changes the sign, so two flips on one axis cancel out.
  if (d.mirrorView) sx = -sx;
  if (brush->formsdvig.flipX) sx = -sx;
  const bool symmetry = d.mirror && d.mirror->on;
  if (symmetry && d.mirror->flipCurrent) sy = -sy;
  if (brush->formsdvig.flipY) sy = -sy;
  const float theta = (180 - brush->angle.val2) * float(M_PI) / 180;
  // Bristle records lie on a 1024-unit square centred on 512. At size 100, a record 512 units from
  // the centre lands 50 pixels away, before the squeeze.
  const float cs = std::cos(theta) * size / 1024, sn = std::sin(theta) * size / 1024;
  const float h = size / 2;

  bool jump = false;
  if (!symmetry && savedCm == 0 && brush->angleFollows &&
      angleGap(brush->angle.val2, eng.bristleAngle) > 30)
    jump = true;
  eng.bristleAngle = brush->angle.val2;
  // A density of 0 set paints with every bristle rather than dividing by it.
  const float share = brush->feature.val != 0 ? brush->feature.val2 / brush->feature.val : 1;
  // Bristles whose place in the order is above this limit walk without painting. With 400
  // bristles, val2 30 and val 60 the limit is 200. After a sharp turn it is -1, so none paint, yet
  // all move on to their new places.
  const float paintLimit = jump ? -1 : float(c.n) * share;

  const int k = savedCm == 1 ? 1 : 0;
  const bool restartAll =
      eng.dabCount <= 1 || eng.dabCount < lastBristleDab[k] || inRestartList(eng);
  for (int i = 0; i < c.n; ++i) {
    const int j = brush->vorsOrder[i];
    if (j < 0 || j > brush->vorsCount) continue;
    _vors& B = brush->vors[j];
    const float dx0 = (512 - B.x) * sx, dy0 = (512 - B.y) * sy;
    const float tx = x0 + cs * dx0 - sn * dy0 + h;
    const float ty = y0 + sn * dx0 + cs * dy0 + h;
    if (restartAll || B.px == -333 || B.py == -333) {
      B.px = tx, B.py = ty;
      continue;
    }
    const float ddx = tx - B.px, ddy = ty - B.py;
    if (ddx == 0 && ddy == 0) continue;
    const bool paints = float(i) <= paintLimit;
    // A purely vertical move divides by 0.01 instead of 0: ddy 5 gives slope 500, so the walk goes
    // along y with sideways steps of only 0.002.
    const float slope = ddx != 0 ? ddy / ddx : ddy / 0.01f;
    const bool alongX = std::fabs(slope) < 1;
    float X = B.px, Y = B.py, stepX, stepY;
    int target;
    // The longer axis moves one whole pixel per step and the other less than or just that, so the
    // streak has no gaps.
    if (alongX) {
      stepX = ddx > 0 ? 1.0f : -1.0f;
      stepY = slope * stepX;
      target = int(tx);
    } else {
      stepY = ddy > 0 ? 1.0f : -1.0f;
      stepX = stepY / slope;
      target = int(ty);
    }
    const int dir = alongX ? (stepX > 0 ? 1 : -1) : (stepY > 0 ? 1 : -1);
    // The start was handled by the previous dab, so the walk steps first. From 10.3 to 13.6 it
    // marks 11.3 and 12.3, stops at 13.3 and stores 12.3, and the next dab begins with 13.3.
    X += stepX, Y += stepY;
    bool drew = false, outside = false;
    // The target's own column (row) is left for the next dab to start from.
    for (int guard = 0; guard < 1 << 20; ++guard) {
      const int at = alongX ? int(X) : int(Y);
      if (dir > 0 ? at >= target : at <= target) break;
      if (!e.seamless && (X < 0 || Y < 0 || X >= float(e.W - 1) || Y >= float(e.H - 1))) {
        outside = true;
      } else if (paints) {
        processPoint(c, B, j, X, Y, ddx, ddy);
        drew = true;
      }
      X += stepX, Y += stepY;
    }
    // If any step fell off the canvas, the bristle is set straight to its goal.
    if (outside) {
      B.px = tx, B.py = ty;
    } else if (alongX) {
      B.px = X - stepX, B.py = Y;
    } else {
      B.px = X, B.py = Y - stepY;
    }
    // Set after the walk and not during it, so all points of the first drawing walk mix paint the
    // same way. A walk that painted nothing leaves the flag alone.
    if (drew) B.flag = 1;
  }
  // Stored after restartAll has compared against the earlier value.
  lastBristleDab[k] = eng.dabCount;
  d.needUpload.store(1);
  selectEngine(savedCm, brush, brform);
}
