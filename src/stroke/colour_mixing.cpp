// Colour pick-up of mixing brushes: the canvas under a dab is averaged (or
// sorted into the stroke engine's blur grid) and run through the brush's
// paint reservoir, which gives the colour of the following dab.
#include "stroke/colour_mixing.h"

#include <algorithm>

#include "aids/mirror.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "stroke/dab_internal.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

struct _picksums {
  float r = 0, g = 0, b = 0, a = 0, total = 0, count = 0;
};

// One pick-up sample of canvas pixel (col, row): its colour c (0..255) and
// weight w. False when the pixel does not count at all; `counted` tells
// whether it raises the sample count.
bool sample(const _dabenv& e, const _layer& l, int col, int row, float c[3], float& w,
            bool& counted) {
  const size_t pix = size_t(row) * size_t(e.W) + size_t(col);
  uint16_t* p = e.buf + pix * 4;
  counted = true;
  if (e.direct) {
    if (e.sel && e.sel[pix] == 0) return false;
    if (isUntouched(p)) {
      uint8_t lp[4];
      if (!layerPixel(l, col, row, lp)) {
        c[0] = c[1] = c[2] = 0;
        w = 0;
        return true;
      }
      for (int i = 0; i < 4; ++i) p[i] = uint16_t(lp[i] * 257);
    }
    c[0] = p[0] / 257.0f, c[1] = p[1] / 257.0f, c[2] = p[2] / 257.0f;
    w = p[3] / 65535.0f;
    return true;
  }
  uint8_t lp[4];
  const bool outsideSel = e.sel && e.sel[pix] != 255;
  if (brush->pickUp) {
    if (outsideSel) return false;
    layerPixel(l, col, row, lp);
    const float La = lp[3] / 255.0f, As = p[3] / 65535.0f;
    const uint8_t* u = e.d->underlayer + pix * 4;
    for (int i = 0; i < 3; ++i) c[i] = (lp[i] * La + u[i] * (1 - La)) * (1 - As) + p[i] * As / 257;
    w = 1;
    counted = false;
    return true;
  }
  if (outsideSel) {
    // Outside the selection the layer counts as empty.
    if (l.isMask) {
      lp[0] = lp[1] = lp[2] = l.maskBlack ? 0 : 255;
      lp[3] = 255;
    } else {
      lp[0] = lp[1] = lp[2] = lp[3] = 0;
    }
  } else {
    layerPixel(l, col, row, lp);
  }
  const float La = lp[3] / 255.0f, As = p[3] / 65535.0f;
  float U = As + La - As * La;
  if (U < 0.001f) U = 0;
  if (U != 0)
    for (int i = 0; i < 3; ++i) c[i] = lp[i] * La * (1 - As) / U + p[i] * As / U / 257;
  else
    c[0] = c[1] = c[2] = 0;
  w = U;
  return true;
}

// The pick-up area, clipped to the canvas or wrapped into it, calls
// f(col, row, kx, ky) for each pixel of box offsets [lo, hi) around (ix, iy).
template <class F>
void scanBox(const _dabenv& e, int ix, int iy, int x0, int x1, int y0, int y1, F f) {
  if (!e.seamless) {
    x0 = std::max(x0, -ix), x1 = std::min(x1, e.W - ix);
    y0 = std::max(y0, -iy), y1 = std::min(y1, e.H - iy);
  }
  for (int ky = y0; ky < y1; ++ky) {
    const int row = e.seamless ? wrapInto(iy + ky, e.H) : iy + ky;
    for (int kx = x0; kx < x1; ++kx) {
      const int col = e.seamless ? wrapInto(ix + kx, e.W) : ix + kx;
      f(col, row, kx, ky);
    }
  }
}

// Adds a sample to the sums, or to the current cell of the blur grid.
inline void addSample(_picksums& s, const float c[3], float w, bool counted) {
  s.r += c[0] * w, s.g += c[1] * w, s.b += c[2] * w;
  s.a += w, s.total += w;
  if (counted) s.count += 1;
}
inline void addToCell(_blur& bl, const float c[3], float w) {
  if (_blurquad* q = bl.current()) {
    q->r += c[0] * w, q->g += c[1] * w, q->b += c[2] * w;
    q->a += w;
    q->colorWeight += w;
    q->alphaWeight += 1;
  }
}

// The disc a round dab picks paint up from: the box scanned around the dab's
// whole pixel (ix, iy) and the squared reach from its sub-pixel centre.
struct _pickdisc {
  int ix, iy, lo, hi;
  float fx, fy, reach;
  _pickdisc(const _dabenv& e, float x, float y, float size) {
    float er = size / 2;
    if (e.direct && size >= 100) er += 2;
    ix = int(x), iy = int(y);
    fx = x - float(ix), fy = y - float(iy);
    lo = int(-er - 3), hi = int(er + 3);
    reach = (er + 2) * (er + 2);
  }
  // The offset of box cell (kx, ky) from the centre; false outside the disc.
  bool covers(int kx, int ky, float& dx, float& dy) const {
    dx = float(kx) + 1 - fx, dy = float(ky) + 1 - fy;
    return dx * dx + dy * dy < reach;
  }
};

// The box of a form dab's pick-up: origin (ox, oy) and side.
struct _formbox {
  float ox = 0, oy = 0;
  int side = 0;
};
_formbox formBox(float x, float y, int size) {
  brush->formsdvig.calculate(x, y);
  _formbox b;
  b.side = std::max(size, 10) + (brush->jitter.val2 < 2 ? 2 : 0);
  const int half = size < 10 ? 5 : size / 2;
  b.ox = x - float(half);
  b.oy = y - float(half);
  return b;
}

// The GPU mixes the colour of a dab it paints itself: the dab program reads
// the result, and the colour handed back is the main colour. The brush
// colour is left as it was (the reservoir the dab dispatch copies into it
// holds it), and a later CPU stroke starts its reservoir afresh.
bool mixedOnGpu(float x, float y) {
  if (!shad.Enable(1)) return false;
  shad.drawShader_blendCircle(x, y);
  brush->reservoirColor = brush->brushColor;
  brush->reservoirValid = 0;
  return true;
}

}  // namespace

uint8_t directMixing() {
  if (!brush) return 0;
  const _brush& b = *brush;
  if (b.pickUp || b.eraser || b.cloneMode) return 0;
  if (!doc || cd < 0 || cd >= kDocumentCount) return b.ownBlend;
  const _DOCUMENT& d = doc[cd];
  if (d.mirror && d.mirror->on) return 0;
  // A mask is painted through the merge's own mask rules, which direct mode
  // would pass by.
  if (d.quickMask.on) return 0;
  if (d.layers && d.currentLayer >= 0 && d.currentLayer < kLayerSlots && d.layers[d.currentLayer].isMask)
    return 0;
  return b.ownBlend;
}

void seedDirectMixing() {
  if (dilurfl && shad.Enable(1)) shad.copyLaytexturesToMtextures();
}

// ---- Average pick-up --------------------------------------------------------------------

_rgbaf _layer::blendSaiCircle(float x, float y) {
  if (mixedOnGpu(x, y)) return maincolor;
  _dabenv e;
  e.init();
  if (!e.buf || e.W <= 0 || e.H <= 0) return afterBlend(0, 0, 0, 0, 0, 0);
  const _pickdisc disc(e, x, y, brush->size.val2);
  _picksums s;
  scanBox(e, disc.ix, disc.iy, disc.lo, disc.hi, disc.lo, disc.hi,
          [&](int col, int row, int kx, int ky) {
    float dx, dy;
    if (!disc.covers(kx, ky, dx, dy)) return;
    float c[3], w;
    bool counted;
    if (sample(e, *this, col, row, c, w, counted)) addSample(s, c, w, counted);
  });
  return afterBlend(s.r, s.g, s.b, s.a, s.total, s.count);
}

_rgbaf _layer::blendSai(float x, float y, int size) {
  if (mixedOnGpu(x, y)) return maincolor;
  _dabenv e;
  e.init();
  const _mazok& eng = mazok[cm == 1 ? 1 : 0];
  const bool subPixel = brush->jitter.val2 < 2;
  const uint8_t* form = subPixel ? eng.formBufAa : eng.formBuf;
  if (!e.buf || e.W <= 0 || e.H <= 0 || !form) return afterBlend(0, 0, 0, 0, 0, 0);
  const _formbox fb = formBox(x, y, size);
  const int U = eng.formCacheChannels == 4 ? 4 : 1;
  const int stride = fb.side;
  const int ix = int(fb.ox), iy = int(fb.oy);
  _picksums s;
  scanBox(e, ix, iy, 0, fb.side, 0, fb.side, [&](int col, int row, int kx, int ky) {
    const int fxk = kx + (subPixel ? 1 : 0), fyk = ky + (subPixel ? 1 : 0);
    const uint8_t* cell = form + (size_t(fyk) * size_t(stride) + size_t(fxk)) * size_t(U);
    if ((U == 4 ? cell[3] : cell[0]) < 3) return;  // coverage is a test, not a weight
    float c[3], w;
    bool counted;
    if (sample(e, *this, col, row, c, w, counted)) addSample(s, c, w, counted);
  });
  return afterBlend(s.r, s.g, s.b, s.a, s.total, s.count);
}

// ---- Pick-up into the blur grid -------------------------------------------------------------

void _layer::blendSaiCircleBlur(float x, float y) {
  if (mixedOnGpu(x, y)) return;
  _dabenv e;
  e.init();
  _blur& bl = mazok[cm == 1 ? 1 : 0].blur;
  float size = brush->size.val2;
  if (size < 2) size = 2;
  bl.resetQuadsToZero(size);
  if (!e.buf || e.W <= 0 || e.H <= 0) return;
  const float h = brush->size.val2 < 2 ? 4.0f : size / 2 + 3;
  const _pickdisc disc(e, x, y, size);
  _picksums s;
  scanBox(e, disc.ix, disc.iy, disc.lo, disc.hi, disc.lo, disc.hi,
          [&](int col, int row, int kx, int ky) {
    float dx, dy;
    if (!disc.covers(kx, ky, dx, dy)) return;
    float c[3], w;
    bool counted;
    if (!sample(e, *this, col, row, c, w, counted)) return;
    addSample(s, c, w, counted);
    bl.calculateCurquadBlend(dx + h, dy + h, 2 * h);
    addToCell(bl, c, w);
  });
  bl.calculateAfter(afterBlend(s.r, s.g, s.b, s.a, s.total, s.count));
}

void _layer::blendSaiBlur(float x, float y, int size) {
  if (mixedOnGpu(x, y)) return;
  _dabenv e;
  e.init();
  _blur& bl = mazok[cm == 1 ? 1 : 0].blur;
  bl.resetQuadsToZero(float(std::max(size, 10)));
  if (!e.buf || e.W <= 0 || e.H <= 0) return;
  const _formbox fb = formBox(x, y, size);
  const float span = float(std::max(size, 10) + 3);
  const float gx = 0.4f * (fb.ox - float(int(fb.ox))), gy = 0.4f * (fb.oy - float(int(fb.oy)));
  const int ix = int(fb.ox), iy = int(fb.oy);
  _picksums s;
  scanBox(e, ix, iy, 0, fb.side, 0, fb.side, [&](int col, int row, int kx, int ky) {
    float c[3], w;
    bool counted;
    if (!sample(e, *this, col, row, c, w, counted)) return;
    addSample(s, c, w, counted);
    bl.calculateCurquadBlend(gx + float(kx), gy + float(ky), span);
    addToCell(bl, c, w);
  });
  bl.calculateAfter(afterBlend(s.r, s.g, s.b, s.a, s.total, s.count));
}

// ---- The reservoir ------------------------------------------------------------------------

_rgbaf _layer::afterBlend(float sumR, float sumG, float sumB, float sumA, float total, float count) {
  _brush& br = *brush;
  _rgbaf& res = br.reservoirColor;
  _rgbaf& bc = br.brushColor;
  if (br.pickUp) count = total;
  float avg[3] = {sumR, sumG, sumB};
  if (total != 0)
    for (float& v : avg) v /= total;
  float m = sumA;
  // An empty area (nothing inside the canvas or the selection) drops the
  // reservoir, so the next pick-up starts afresh from what it finds.
  const bool empty = count == 0;
  if (!empty)
    m = sumA / count;
  else
    br.reservoirValid = 0;
  if (dilurfl) m *= 0.5f + 0.5f * br.blending.val2;

  float u;
  if (!br.reservoirValid && !br.dirty) {
    res = {avg[0], avg[1], avg[2], m};
    u = m;
  } else {
    u = res.a;
  }

  // A dirty brush starts from the colour it carried at the end of the last
  // stroke; the partner linked to the main stroke counts the main dabs.
  bool linked = false;
  if (cm == 1 && currentBrush >= 0 && size_t(currentBrush) < brushf.size())
    linked = brushf[size_t(currentBrush)].follow[0] != 0;
  const _mazok& eng = mazok[linked ? 0 : (cm == 1 ? 1 : 0)];
  if (br.dirty && eng.dabCount < 2) {
    const float s = br.dirtStrength.val2;
    float base[3] = {res.r, res.g, res.b};
    if (u < 0.001f) {
      res.r = avg[0], res.g = avg[1], res.b = avg[2];
      base[0] = avg[0], base[1] = avg[1], base[2] = avg[2];
    }
    bc.r = bc.r * s + base[0] * (1 - s);
    bc.g = bc.g * s + base[1] * (1 - s);
    bc.b = bc.b * s + base[2] * (1 - s);
    bc.a = bc.a * s + u * (1 - s);
    if (bc.a <= 0.001f) bc.r = base[0], bc.g = base[1], bc.b = base[2];
    br.dirtColor = bc;
    res.r = s * bc.r + (1 - s) * base[0];
    res.g = s * bc.g + (1 - s) * base[1];
    res.b = s * bc.b + (1 - s) * base[2];
    res.a = s * bc.a + (1 - s) * u;
    u = res.a;
  }

  const float H = br.hale.val2;
  if (m >= 0.001f) {
    const float b0[3] = {u >= 0.001f ? res.r : avg[0], u >= 0.001f ? res.g : avg[1],
                         u >= 0.001f ? res.b : avg[2]};
    res.r = avg[0] * H + b0[0] * (1 - H);
    res.g = avg[1] * H + b0[1] * (1 - H);
    res.b = avg[2] * H + b0[2] * (1 - H);
  }
  if (!empty) br.reservoirValid = 1;
  const float ra = m * H + u * (1 - H);
  res.a = ra;

  if (br.dirty && br.preserveDirt) bc = {maincolor.r, maincolor.g, maincolor.b, maincolor.a / 255};

  const float k = br.colorAmount.val2, ba = bc.a;
  if (ra < 0.001f) return {bc.r, bc.g, bc.b, ba * k};
  if (ba > 0.001f)
    return {res.r * (1 - k) + bc.r * k, res.g * (1 - k) + bc.g * k, res.b * (1 - k) + bc.b * k,
            ba * k + (1 - k) * ra};
  return {res.r, res.g, res.b, ba * k + (1 - k) * ra};
}
