// Colour balance, brightness and contrast: the table builders and workers;
// opening, cancel and commit are the adjustment frame's.
//
// Contents: sliders | table builders | opening and recomputation | workers
#include "filters/ctrlb.h"

#include <algorithm>
#include <cmath>

#include "brush/curves.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "filters/adjust_pixels.h"
#include "filters/filters_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/worker_pool.h"

using namespace tilegrid;

namespace {

// Adjusts the current layer by adding an offset to each colour byte, looked up in one of three
// 256-entry tables. Set notices a slider change, has buildTables sum the tone steps and the colour
// balance into the tables, then runs a job whose workers write the layer from the saved tiles.
// start opens the frame and can start the background thread that calls Set through liveSet; finish
// stops that thread, brings the pixels up to date and commits. The workers reach tables, saved
// tiles and area through the global ctrlb, so these must hold still during a job.
constexpr int kJobWhole = 13, kJobSelected = 14;

void liveSet(bool force) { ctrlb.Set(force); }

// tan(pi / 7), the slope of the contrast and tone lines.
double toneSlope() { return std::tan(double(3.1415927f / 7.0f)); }

float clampf(float v, float lo, float hi) { return std::min(hi, std::max(lo, v)); }

}  // namespace

// ======== Sliders ================================================================

_ctrlb::_ctrlb()
    : sliders{&b0, &b1, &b2, &g0, &g1, &g2, &r0, &r1, &r2, &brightness, &contrast, &highlights, &midtones,
              &shadows} {
  for (_property* p : sliders) *p = {1, 1, 0, 1};
}

void _ctrlb::init() {
  for (_property* p : sliders) *p = {100, 1, 0, 200};
  linked = 1, range = 1, active = 0;
}

// Fractions are cut off, so a move from 100 to 100.9 does not count as a change in Set or finish.
void _ctrlb::currentValues(int32_t out[14]) const {
  for (int i = 0; i < 14; ++i) out[i] = int32_t(liveValue(*sliders[i]));
}

// ======== Table builders =========================================================

void _ctrlb::calculate_RGB_Brightness() {
  // Maps the slider to -1..1: 100 gives 0, 150 gives 0.5. The curve below is the full effect and b
  // scales it, so neutral adds nothing.
  float b = float((double(liveValue(brightness)) / 200 - 0.5) * 2);
  _graphminibase c;
  if (b > 0) {
    setCurve(c, {curvePoint(0, 1, 0, 1, 0.2, 0.4), curvePoint(1, 0, 0.2, 0, 1, 0)});
  } else {
    // Curve y runs downwards, so the output is 1 - y. This curve ends at 1 - 0.7 = 0.3: at slider
    // 0, white gets the offset 0.3 - 1 = -0.7 and byte 255 drops to about 76.
    setCurve(c, {curvePoint(0.2, 1), curvePoint(1, 0.7)});
    b = std::fabs(b);
  }
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0;
    const float e = float(float(1 - c.returnXY(x).y) - x) * b;
    for (int t = 0; t < (lab ? 1 : 3); ++t) tables[t][i] += e;
  }
}

// Adds a straight line through the pivot p, which follows the brightness slider. With contrast 200
// and brightness 100 the offset is 2 * tan(pi / 7) * (x - 0.5), so byte 64 loses about 61 levels
// while bytes above the middle gain.
void _ctrlb::calculate_RGB_Contrast() {
  const double k = (double(liveValue(contrast)) / 200 - 0.5) * 2;
  // Keeps the pivot off both ends, so the line always has a part on either side of it.
  const double p = clampf(float(liveValue(brightness) / 200), 0.1f, 0.9f);
  const double g = k < 0 ? 1 : -1, t = toneSlope();
  _graphminibase c;
  setCurve(c, {curvePoint(0, 0.5 - p * t * g), curvePoint(p, 0.5), curvePoint(1, 0.5 + t * g * (1 - p))});
  for (int n = 0; n < (lab ? 1 : 3); ++n)
    for (int i = 0; i < 256; ++i) {
      // Looks up the value as brightness has already moved it, not the raw byte; this step must
      // therefore run after calculate_RGB_Brightness.
      const double y = c.returnXY(i / 255.0 + tables[n][i]).y;
      tables[n][i] += float(((1 - y) * 2 - 1) * std::fabs(k));
    }
}

// Moves the dark end and fades out at q, which follows the contrast slider. At shadows 200 and
// contrast 100, black gains 2 * 0.5 * tan(pi / 7), about 123 levels.
void _ctrlb::calculate_RGB_Shadows() {
  const double s = (double(liveValue(shadows)) / 200 - 0.5) * 2;
  const double q = clampf(float(liveValue(contrast) / 200), 0.1f, 0.9f);
  const double g = s < 0 ? -1 : 1, t = toneSlope();
  _graphminibase c;
  setCurve(c, {curvePoint(0, 0.5 - q * t * g), curvePoint(q, 0.5, 0.8 * q, 0.5, q, 0.5), curvePoint(1, 0.5)});
  for (int n = 0; n < (lab ? 1 : 3); ++n)
    for (int i = 0; i < 256; ++i) {
      const double y = c.returnXY(i / 255.0 + tables[n][i]).y;
      tables[n][i] += float(((1 - y) * 2 - 1) * std::fabs(s));
    }
}

void _ctrlb::calculate_RGB_Midtones() {
  const double m = (double(liveValue(midtones)) / 200 - 0.5) * 2;
  // Curve height 0.5 means no offset, since (1 - y) * 2 - 1 is then 0. The peak of 0.4 for a raise
  // gives 0.2, or 51 levels at the middle with the slider at 200.
  const double g = m < 0 ? 1 : -1, y1 = 0.5 + 0.1 * g;
  _graphminibase c;
  setCurve(c, {curvePoint(0.25, 0.5, 0.25, 0.5, 0.375, 0.5), curvePoint(0.5, y1, 0.375, y1, 0.625, y1),
               curvePoint(0.75, 0.5, 0.625, 0.5, 0.75, 0.5)});
  for (int i = 0; i < 256; ++i) {
    // Unlike the other tone steps after brightness, this one looks up the raw byte, so the sums
    // already in the tables do not shift its range.
    const double y = c.returnXY(i / 255.0).y;
    const float e = float(((1 - y) * 2 - 1) * std::fabs(m));
    for (int n = 0; n < (lab ? 1 : 3); ++n) tables[n][i] += e;
  }
}

void _ctrlb::calculate_RGB_Highlights() {
  // The sign is turned round: a slider above 100 gives a negative h, which means raising here and
  // in the choice of g.
  double h = (double(liveValue(highlights)) / 200 - 0.5) * -2;
  if (h < 0) h *= 3;  // raising is three times as strong
  const double p = clampf(float(liveValue(brightness) / 200), 0.1f, 0.9f);
  const double g = h < 0 ? 1 : -1, t = toneSlope();
  _graphminibase c;
  setCurve(c, {curvePoint(0, 0.5), curvePoint(p, 0.5, p, 0.5, p + 0.3 * (1 - p), 0.5),
               curvePoint(1, 0.5 - (1 - p) * t * g)});
  for (int n = 0; n < (lab ? 1 : 3); ++n)
    for (int i = 0; i < 256; ++i) {
      const double y = c.returnXY(i / 255.0 + tables[n][i]).y;
      tables[n][i] += float(((1 - y) * 2 - 1) * std::fabs(h));
    }
}

namespace {

// The balance curve of one channel from (start, 1) to (1 - end, 0), its
// middle point moved off the line by amount, added to table.
void addBalanceCurve(std::array<float, 256>& table, double start, double end, double amount) {
  // The neutral curve is the identity line; the curve search would only add
  // its own small error, which truncation turns into a lost level.
  if (start == 0 && end == 0 && amount == 0) return;
  // Curve y runs downwards, so start is the input that becomes black and 1 - end the one that
  // becomes white.
  const _vec2d P0{start, 1}, P2{1 - end, 0};
  const float a = std::atan2(float(P2.y - P0.y), float(P2.x - P0.x));
  const double ux = std::cos(a), uy = std::sin(a);
  // The middle point lies 40% along the chord and moves at right angles to it; a positive amount
  // brightens. On the neutral diagonal an amount of 0.2 shifts (0.4, 0.6) to about (0.26, 0.46),
  // so input 0.26 gives output 0.54.
  const double mx = 0.6 * P0.x + 0.4 * P2.x + amount * std::sin(a);
  const double my = 0.6 * P0.y + 0.4 * P2.y - amount * std::cos(a);
  _graphminibase c;
  setCurve(c, {curvePoint(P0.x, P0.y), curvePoint(mx, my, mx - 0.3 * ux, my - 0.3 * uy, mx + 0.3 * ux, my + 0.3 * uy),
               curvePoint(P2.x, P2.y)});
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0;
    table[i] += float(float(1 - c.returnXY(x).y) - x);
  }
}

}  // namespace

void _ctrlb::calculate_RGB_rgbPolzuns() {
  // Per channel red, green, blue: shadows, midtones, highlights as 0..1.
  double v[3][3] = {{liveValue(r0) / 200.0, liveValue(r1) / 200.0, liveValue(r2) / 200.0},
                    {liveValue(g0) / 200.0, liveValue(g1) / 200.0, liveValue(g2) / 200.0},
                    {liveValue(b0) / 200.0, liveValue(b1) / 200.0, liveValue(b2) / 200.0}};
  if (lab)  // moving a slider towards its colour moves a or b the same way
    for (int c = 1; c < 3; ++c)
      for (double& x : v[c]) x = 1 - x;
  if (!linked) {
    // In LAB the first channel is left out, so unlinked balance sliders change only a and b.
    for (int c = lab ? 1 : 0; c < 3; ++c) {
      const double s0 = (v[c][0] - 0.5) * 2, s1 = (v[c][1] - 0.5) * 2, s2 = (v[c][2] - 0.5) * 2;
      double start = 0, end = 0, bend;
      if (s0 < 0)
        start = 0.4 * std::fabs(s0), bend = -0.1 * std::fabs(s0);
      else
        bend = 0.1 * std::fabs(s0);
      // The three sliders share one bend, the midtones weighing twice as much as either end. A
      // shadow slider at 50 gives s0 = -0.5, hence start 0.2 (byte 51 becomes black) and a bend of
      // -0.05.
      bend += s1 < 0 ? -0.2 * std::fabs(s1) : 0.2 * std::fabs(s1);
      if (s2 > 0)
        end = 0.4 * std::fabs(s2), bend += 0.1 * std::fabs(s2);
      else
        bend -= 0.1 * std::fabs(s2);
      // start and end reach at most 0.4 each, so at least 0.2 of the range is left; the bend
      // shrinks with it.
      addBalanceCurve(tables[c], start, end, (1 - end - start) * bend);
    }
    return;
  }
  double A[3], d[3], H[3];
  // Linked: only differences between the channels count. The smallest value is subtracted from
  // each group, so moving all three sliders of a range equally changes nothing.
  for (int c = 0; c < 3; ++c) A[c] = (1 - v[c][0]) * 0.8, d[c] = v[c][1], H[c] = v[c][2] * 0.8;
  const double minA = std::min({A[0], A[1], A[2]}), minD = std::min({d[0], d[1], d[2]}),
               minH = std::min({H[0], H[1], H[2]});
  for (double& x : d) x -= minD;
  const double D = std::max({d[0], d[1], d[2]});
  int largest = 0;
  while (d[largest] != D) ++largest;
  int zero = -1;
  for (int c = 0; c < 3 && zero < 0; ++c)
    if (c != largest && d[c] == 0) zero = c;
  if (zero < 0) zero = 0;
  for (int c = 0; c < 3; ++c) {
    if (c == largest) continue;
    // Spreads the midtones over -D..D: the largest keeps D, the smallest gets -D, the third falls
    // in proportion. Sliders 150, 100, 120 give 0.25, 0, 0.1 after the subtraction, then 0.25,
    // -0.25, -0.05.
    d[c] = c == zero ? -D : (d[c] - D / 2) * 2;
  }
  for (int c = 0; c < 3; ++c) {
    double start = A[c] - minA;
    const double end = H[c] - minH;
    // Both ends can reach 0.8 here, so they could cross. The white end wins and the black end
    // gives way, which also brings the bend to 0.
    if (start + end > 1) start = 1 - end;
    addBalanceCurve(tables[c], start, end, 0.2 * d[c] * (1 - end - start));
  }
}

// The steps add to shared tables and read lab, so the mode is set and the tables cleared first.
// Contrast, shadows and highlights look up through the sums so far, so changing their order
// changes the result.
void _ctrlb::buildTables(bool isLab) {
  lab = isLab;
  for (auto& t : tables) t.fill(0);
  calculate_RGB_Brightness();
  calculate_RGB_Contrast();
  calculate_RGB_Shadows();
  calculate_RGB_Midtones();
  calculate_RGB_Highlights();
  calculate_RGB_rgbPolzuns();
  for (auto& t : tables)
    for (float& e : t) e = std::min(255.0f, e * 255);
}

// ======== Opening and recomputation ==============================================

bool _ctrlb::start(bool background) {
  if (active) return true;
  for (_property* p : sliders) p->val = 100, p->min = 0, p->max = 200;
  if (!openFrame()) return false;
  // Neutral values stand for the untouched layer, so finish recomputes nothing if no slider was
  // moved.
  std::fill(std::begin(applied), std::end(applied), 100);
  // Set before the thread starts, so that its first Set finds the frame open and does not try to
  // open it again.
  active = 1;
  if (background) {
    mthr.liveSet[0] = &liveSet;
    mthr.startThreadBg(0);
  }
  return true;
}

void _ctrlb::Set(bool force) {
  _DOCUMENT* dp = adjustableDocument();
  if (!dp) return;
  // Returns before last is updated, so a change made while an upload is pending is still noticed
  // by a later call.
  if (!force && dp->needUpload.load()) return;
  int32_t now[14];
  currentValues(now);
  if (!haveLast) std::copy(now, now + 14, last), haveLast = true;
  if (!force && !changed && std::equal(now, now + 14, last)) return;
  // Cleared before the tables are built: a toggle of linked during the recomputation sets it again
  // and gets its own pass.
  changed = 0;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  std::copy(now, now + 14, last);
  if (!active && !start(false)) return;
  buildTables(dp->isColorModeLAB());
  std::copy(now, now + 14, applied);
  _DOCUMENT& d = *dp;
  if (area.selected) {
    const _selcells cells = selectionCells(d, area.sel);
    if (!cells.none) {
      const int32_t params[5] = {cells.x1, cells.y1, cells.x2, cells.y2, cells.count()};
      runAdjustJob(kJobSelected, &_ctrlb::SetSelected_coreTHREAD, params, 5, cells.count());
      d.refreshRect(cells.x1, cells.y1, cells.x2, cells.y2);
    }
  } else {
    const int n = int(origtiles.saved().size());
    const int32_t params[1] = {n};
    runAdjustJob(kJobWhole, &_ctrlb::Set_coreTHREAD, params, 1, n);
    d.refreshMinMaxTiles(d.currentLayer);
  }
}

void _ctrlb::finish() {
  if (!active) return;
  // The thread must be stopped first, or it could recompute while the frame is being committed.
  mthr.stopThreadBg();
  int32_t now[14];
  currentValues(now);
  if (!std::equal(now, now + 14, applied)) Set(true);
  commitFrame(4);
}

// Runs without the background thread: start resets the sliders, the recorded values replace them,
// and one forced Set computes the pixels before finish commits them.
void _ctrlb::replay(const float values[14]) {
  if (!start(false)) return;
  for (int i = 0; i < 14; ++i) sliders[i]->val = values[i];
  Set(true);
  finish();
}

// ======== Workers ================================================================

void _ctrlb::Set_coreTHREAD(int k) {
  _DOCUMENT& d = doc[cd];
  _layer& l = d.layers[d.currentLayer];
  const _ctrlb& b = ctrlb;
  forSavedShare(b.origtiles, k, [&](int s) {
    // Reads the saved bytes and not the layer, so repeated previews do not add up. Byte 3 is left
    // alone.
    const uint8_t* src = b.origtiles.get(s);
    uint8_t* px = l.tiles[s].pixels;
    if (!px) return;
    for (int i = 0; i < tilePixels; ++i, src += 4, px += 4)
      for (int c = 0; c < 3; ++c) px[c] = uint8_t(int(clampf(float(src[c]) + b.tables[c][src[c]], 0, 255)));
  });
}

void _ctrlb::SetSelected_coreTHREAD(int k) {
  _DOCUMENT& d = doc[cd];
  _layer& l = d.layers[d.currentLayer];
  const _ctrlb& b = ctrlb;
  const _selcells cells = selectionCells(d, b.area.sel);
  forSelectedPixels(d, l, cells, k, &b.origtiles, nullptr, [&](uint8_t* px, const uint8_t* u, const uint8_t*, float m) {
    for (int c = 0; c < 3; ++c) {
      // Blends by the selection weight m before clamping: byte 100 with offset 40 at m = 0.5 gives
      // 50 + 70 = 120. Without the clamp a sum such as 261 would wrap to 5.
      const float v = float(u[c]) * (1 - m) + (float(u[c]) + b.tables[c][u[c]]) * m;
      px[c] = uint8_t(int(clampf(v, 0, 255)));
    }
  });
}
