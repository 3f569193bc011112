// Hue and saturation: opening, the tables, the two workers, cancel and commit.
//
// Contents: colour bytes | tables | opening | recomputation | workers | closing
#include "filters/ctrlu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "filters/adjust_pixels.h"
#include "filters/filters_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/worker_pool.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/redraw.h"

using namespace tilegrid;

namespace {

// Shifts hue, saturation and brightness of the current layer through lookup tables. start saves
// the original tiles and a second copy converted to HSB bytes; Set rebuilds the tables when a
// slider has changed and runs a job that maps the HSB copy back to RGB or LAB in the layer. The
// selection variant also blends with the original bytes. The background thread enters through
// liveSet, and finish stops it before the last recomputation and the commit. The workers read
// copies and tables through the global ctrlu.
constexpr int kJobWhole = 11, kJobSelected = 12;
constexpr double kBy255 = 0.0039215686;

void liveSet(bool force) { ctrlu.Set(force); }

}  // namespace

// ======== Colour bytes ===========================================================

void rgbToHsbBytes(int r, int g, int b, uint8_t* out) {
  // The inputs are passed by value, so out may be the pixel itself, as in start, which converts in
  // place. Byte 3 is not touched.
  const int v = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
  out[2] = uint8_t(v);
  // Black has no hue or saturation, and the division by v below needs v above 0.
  if (v == 0) {
    out[0] = out[1] = 0;
    return;
  }
  const int s = (v - mn) * 255 / v;
  out[1] = uint8_t(s);
  // Zero only for greys: any difference of at least 1 gives s of at least 1, as v is at most 255.
  // So d below is never 0.
  if (s == 0) {
    out[0] = 0;
    return;
  }
  const float d = float(v - mn);
  float h;
  if (r == v)
    h = float(v - b) / d - float(v - g) / d;
  else if (g == v)
    h = 2 + float(v - r) / d - float(v - b) / d;
  else
    h = 4 + float(v - g) / d - float(v - r) / d;
  // h counts sixths of the circle, from -1 up to below 5, and each sixth is 42.5 steps. Pure blue
  // has h = 4 and gives 170; a red leaning to blue comes out negative and wraps by 255.
  float x = 42.5f * h;
  if (x < 0) x += 255;
  out[0] = uint8_t(int(x));
}

namespace {

void labToHsbBytes(int L, int a, int b, uint8_t* out) {
  _hsb c;
  _mlab::LAB255toHSBcoords(L, a, b, &c);
  // Capped at 254 because the hue circle has 255 steps; 360 degrees would otherwise give 255.
  out[0] = uint8_t(std::clamp(int(c.h * 255 / 360), 0, 254));
  out[1] = uint8_t(std::clamp(int(c.s * 255), 0, 255));
  out[2] = uint8_t(std::clamp(int(255 * c.b), 0, 255));
}

// The adjusted bytes 0..2 of one saved pixel before truncation.
inline void adjustedRGB(const _ctrlu& u, const uint8_t* hsb, float* out) {
  const int H = u.huetable[hsb[0]], S = u.sattable[hsb[1]];
  int V = u.britable[hsb[2]];
  float f = 0;
  // britable may exceed 255. The excess becomes a fade to white: V = 354 is drawn at full
  // brightness and mixed with f = 99 / 255, about 0.39.
  if (V > 255) {
    f = std::min(1.0f, float(double(V - 255) * kBy255));
    V = 255;
  }
  float R, G, B;
  if (S == 0) {
    R = G = B = float(V);
  } else {
    // 0.0235 is just under 6 / 255, so hue 254 gives 5.97 and the sector stays within 0..5. Hue
    // 85, pure green, lands at the end of sector 1, where q truncates to 0 and the colour still
    // comes back exactly.
    const float hf = float(H * 0.0235);
    const int i = int(hf);
    const float g = hf - float(i);
    // p is the lowest channel, q the one falling within the sector and t the one rising; each is
    // truncated to a whole level before the fade.
    const float p = float(int((255 - S) * V * kBy255));
    const float q = float(int(double(float(V) * (255.0f - float(S) * g)) * kBy255));
    const float t = float(int(double(255.0f - (1.0f - g) * float(S)) * V * kBy255));
    const float Vf = float(V);
    switch (i) {
      case 0: R = Vf, G = t, B = p; break;
      case 1: R = q, G = Vf, B = p; break;
      case 2: R = p, G = Vf, B = t; break;
      case 3: R = p, G = q, B = Vf; break;
      case 4: R = t, G = p, B = Vf; break;
      default: R = Vf, G = p, B = q; break;
    }
  }
  out[0] = R * (1 - f) + 255 * f;
  out[1] = G * (1 - f) + 255 * f;
  out[2] = B * (1 - f) + 255 * f;
}

// Same table lookup as adjustedRGB, but the fade to white goes towards L 255 with a and b at 128,
// the neutral axis.
inline void adjustedLAB(const _ctrlu& u, const uint8_t* hsb, float* out) {
  const int H = u.huetable[hsb[0]], S = u.sattable[hsb[1]];
  int V = u.britable[hsb[2]];
  float f = 0;
  if (V > 255) {
    f = std::min(1.0f, float(double(V - 255) * kBy255));
    V = 255;
  }
  _rgba lab;
  // Takes hue in degrees and saturation as 0..1; brightness is passed reversed, so full brightness
  // is 0.
  _mlab::HSBcoords2LAB255(float(H * 360 / 255), float(S) / 255.0f, 1.0f - float(V) / 255.0f, &lab);
  out[0] = float(lab.r) * (1 - f) + 255 * f;
  out[1] = float(lab.g) * (1 - f) + 128 * f;
  out[2] = float(lab.b) * (1 - f) + 128 * f;
}

using _adjustfn = void (*)(const _ctrlu&, const uint8_t*, float*);

}  // namespace

// ======== Tables =================================================================

_ctrlu::_ctrlu() {
  for (_property* p : {&hue, &sat, &bri, &sats, &satm, &sath, &extra}) *p = {1, 1, 0, 1};
}

void _ctrlu::init() {
  for (_property* p : {&hue, &sat, &bri, &sats, &satm, &sath, &extra}) *p = {100, 1, 0, 200};
  // Height 0.5 means no effect in buildTables, and the distance from it is the weight. Curve 0
  // therefore acts most on low saturation, curve 1 around the middle and curve 2 on high
  // saturation.
  shaped = true;
  setCurve(curves[0], {curvePoint(0, 0, 0, 0, 0, 0), curvePoint(0.7, 0.5, 0.5, 0.5, 1, 0.5),
                       curvePoint(1, 0.5, 0.5, 0.5, 1, 0.5)});
  setCurve(curves[1], {curvePoint(0, 0.5, 0, 0.5, 0.5, 0.5), curvePoint(0.5, 0.3, 0.4, 0.3, 0.6, 0.3),
                       curvePoint(1, 0.5, 0.6, 0.5, 1, 0.5)});
  setCurve(curves[2], {curvePoint(0, 0.5, 0, 0, 0.5, 0.5), curvePoint(0.4, 0.5, 0.2, 0.5, 0.7, 0.5),
                       curvePoint(1, 0, 0.6, 0, 1, 0)});
}

void _ctrlu::buildTables() {
  for (int i = 0; i < 256; ++i) huetable[i] = sattable[i] = uint8_t(i), britable[i] = i;
  // Up to 128 steps either way. The wrap is by 255, not 256, to match the hue bytes: at slider 150
  // the shift is 64 and hue 200 becomes 264 - 255 = 9.
  const int s = int((liveValue(hue) - 100) * 128 / 100);
  for (int i = 0; i < 256; ++i) {
    int x = i + s;
    if (x < 0) x += 255;
    if (x >= 255) x -= 255;
    huetable[i] = uint8_t(x);
  }
  const int m = int((liveValue(bri) - 100) * 255 / 100);
  // Raising counts double, so that at slider 200 even a black pixel reaches 510, which is a
  // complete fade to white. The table is wider than a byte for this reason.
  const int k = m > 0 ? 2 * m : m;
  for (int i = 0; i < 256; ++i) britable[i] = std::max(0, i + k);
  const std::pair<const _property*, const _graphminibase*> ranges[3] = {
      {&sats, &curves[0]}, {&satm, &curves[1]}, {&sath, &curves[2]}};
  for (const auto& [p, curve] : ranges) {
    const float o = (liveValue(*p) - 100) / 100, u = std::fabs(o);
    if (o == 0) continue;  // r = v exactly
    for (int i = 0; i < 256; ++i) {
      // The weight depends on the stored saturation i, while v carries what the earlier ranges
      // made of it.
      const double y = curve->returnXY(i * 0.00390625).y;
      const double t = o > 0 ? 256 * (1 - y) : 256 * y;
      const double v = sattable[i], w = v + 2 * (t - 128);
      // With satm at 150, i = 128 and y = 0.3, t is 179.2 and w is 230.4; half of the way from 128
      // gives about 179.
      const double r = v * (1 - u) + w * u;
      sattable[i] = r > 255 ? 255 : r < 0 ? 0 : uint8_t(int(r));
    }
  }
  // The overall slider comes last, after the three ranges, and moves every entry by the same
  // amount: 200 adds 255, so all entries end at 255.
  const float d = (liveValue(sat) - 100) * 255 / 100;
  for (int i = 0; i < 256; ++i) {
    const float r = float(sattable[i]) + d;
    sattable[i] = r < 0 ? 0 : r > 255 ? 255 : uint8_t(int(r));
  }
}

// ======== Opening ================================================================

bool _ctrlu::start(bool background) {
  if (active) return true;
  // buildTables needs the curves, so they are shaped on the first opening if init has not run.
  if (!shaped) init();
  for (_property* p : {&hue, &sat, &bri, &sats, &satm, &sath, &extra}) p->val = 100, p->min = 0, p->max = 200;
  _DOCUMENT* dp = openFrame();
  if (!dp) return false;
  hsbtiles.allocate();
  const bool lab = dp->isColorModeLAB();
  for (int32_t s : origtiles.saved()) {
    // The copy starts as the layer's original bytes and is converted in place, once; later
    // recomputations only do table lookups.
    if (!hsbtiles.save(s, origtiles.get(s), 0)) continue;
    uint8_t* p = hsbtiles.get(s);
    for (int i = 0; i < tilePixels; ++i, p += 4) {
      if (lab)
        labToHsbBytes(p[0], p[1], p[2], p);
      else
        rgbToHsbBytes(p[0], p[1], p[2], p);
    }
  }
  std::fill(std::begin(applied), std::end(applied), 100);  // the layer as it is
  // Set only when both copies are ready, and before the thread starts, since Set would otherwise
  // call start again.
  active = 1;
  if (background) {
    mthr.liveSet[1] = &liveSet;
    mthr.startThreadBg(1);
  }
  return true;
}

// ======== Recomputation ==========================================================

void _ctrlu::currentValues(int32_t out[6]) const {
  // extra is left out: the tables do not depend on it, so moving it triggers no recomputation.
  const _property* p[6] = {&hue, &sat, &bri, &sats, &satm, &sath};
  for (int i = 0; i < 6; ++i) out[i] = int32_t(liveValue(*p[i]));
}

void _ctrlu::Set(bool force) {
  _DOCUMENT* dp = adjustableDocument();
  if (!dp) return;
  // Leaves last as it was, so the skipped change is picked up by a later call.
  if (!force && dp->needUpload.load()) return;
  int32_t now[6];
  currentValues(now);
  // The very first call takes the current values as the baseline and, unless forced, computes
  // nothing.
  if (!haveLast) std::copy(now, now + 6, last), haveLast = true;
  if (!force && std::equal(now, now + 6, last)) return;
  std::copy(now, now + 6, last);
  if (!active && !start(false)) return;
  buildTables();
  std::copy(now, now + 6, applied);
  _DOCUMENT& d = *dp;
  if (area.selected) {
    SetSelected();
  } else {
    const int n = int(hsbtiles.saved().size());
    const int32_t params[1] = {n};
    runAdjustJob(kJobWhole, &_ctrlu::Set_coreTHREAD, params, 1, n);
    d.refreshMinMaxTiles(d.currentLayer);
  }
  markWndDirty(kWndNavigator);
  markWndDirty(kWndRef);
}

void _ctrlu::SetSelected() {
  _DOCUMENT& d = doc[cd];
  const _selcells cells = selectionCells(d, area.sel);
  // No cells means no pixel to change, so neither a job nor a refresh is needed.
  if (cells.none) return;
  const int32_t params[5] = {cells.x1, cells.y1, cells.x2, cells.y2, cells.count()};
  runAdjustJob(kJobSelected, &_ctrlu::SetSelected_coreTHREAD, params, 5, cells.count());
  d.refreshRect(cells.x1, cells.y1, cells.x2, cells.y2);
}

// ======== Workers ================================================================

void _ctrlu::Set_coreTHREAD(int k) {
  _DOCUMENT& d = doc[cd];
  _layer& l = d.layers[d.currentLayer];
  const _ctrlu& u = ctrlu;
  // The colour mode is settled once per share instead of at each pixel.
  const _adjustfn adjust = d.isColorModeLAB() ? &adjustedLAB : &adjustedRGB;
  forSavedShare(u.hsbtiles, k, [&](int s) {
    const uint8_t* hsb = u.hsbtiles.get(s);
    uint8_t* px = l.tiles[s].pixels;
    if (!px) return;
    float a[3];
    for (int i = 0; i < tilePixels; ++i, hsb += 4, px += 4) {
      adjust(u, hsb, a);
      // No clamp is needed: both conversions return values within 0..255, and the fade stays
      // between them and white. Alpha is not written.
      px[0] = uint8_t(int(a[0]));
      px[1] = uint8_t(int(a[1]));
      px[2] = uint8_t(int(a[2]));
    }
  });
}

void _ctrlu::SetSelected_coreTHREAD(int k) {
  _DOCUMENT& d = doc[cd];
  _layer& l = d.layers[d.currentLayer];
  const _ctrlu& u = ctrlu;
  const _adjustfn adjust = d.isColorModeLAB() ? &adjustedLAB : &adjustedRGB;
  const _selcells cells = selectionCells(d, u.area.sel);
  forSelectedPixels(d, l, cells, k, &u.origtiles, &u.hsbtiles,
                    [&](uint8_t* px, const uint8_t* orig, const uint8_t* hsb, float m) {
                      float a[3];
                      adjust(u, hsb, a);
                      // The unselected part comes from the exact original and not from the HSB
                      // copy, whose rounding loses colours; at m = 0 the pixel keeps its original
                      // bytes.
                      for (int c = 0; c < 3; ++c) px[c] = uint8_t(int(a[c] * m + float(orig[c]) * (1 - m)));
                    });
}

// ======== Closing ================================================================

void _ctrlu::release() {
  // Frees the converted copy as well; the base release has to be called explicitly because this
  // override replaces it.
  hsbtiles.freeAll();
  _adjustframe::release();
}

void _ctrlu::Cancel() { cancelFrame(); }

void _ctrlu::finish() {
  if (!active) return;
  // Stopped before the values are compared, so the thread cannot change applied or the layer
  // during the commit.
  mthr.stopThreadBg();
  // Enter may come before the preview thread saw the last slider move: the
  // layer must show what the script step records.
  int32_t now[6];
  currentValues(now);
  // With all sliders at 100 and no earlier preview this is skipped, which keeps the exact bytes; a
  // pass through HSB could alter some of them.
  if (!std::equal(now, now + 6, applied)) Set(true);
  commitFrame(3);
}

void _ctrlu::replay(const float values[7]) {
  if (!start(false)) return;
  // The recorded order differs from that of currentValues and must match the one the step was
  // written with.
  _property* order[7] = {&bri, &hue, &sat, &extra, &sath, &satm, &sats};
  for (int i = 0; i < 7; ++i) order[i]->val = values[i];
  Set(true);
  finish();
}
