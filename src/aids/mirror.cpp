// Symmetry painting: the table of symmetric positions of a dab, the copies
// drawn after each dab, and the rectangles that make the merge and the
// screen uploads cover every copy.
//
// Contents: tables | positions | copies | rectangles | symmetry input
#include "aids/mirror.h"

#include <algorithm>
#include <cmath>

#include "brush/bristles.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/canvas.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "foundation/maths.h"
#include "foundation/options.h"
#include "foundation/trycatch.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"
#include "ui/window_ids.h"

namespace {

// The bristles of the copies of a bristle brush's dab, one array per table
// entry. Each dab refreshes them from the brush's own cloud but keeps every
// bristle's last position, so each copy walks its own trails. A stroke's
// restart of the brush's bristles restarts the copies' too.
std::vector<std::vector<_vors>> copyBristles;

// Copy k's bristles, refreshed from b's; null when b has none.
_vors* bristlesOfCopy(const _brush& b, int k) {
  if (!b.vors || b.vorsCount < 0 || k < 0) return nullptr;
  const size_t n = size_t(b.vorsCount) + 1;
  if (copyBristles.size() <= size_t(k)) copyBristles.resize(size_t(k) + 1);
  std::vector<_vors>& own = copyBristles[size_t(k)];
  if (own.size() < n) own.resize(n + 10);  // new bristles have no last position
  for (size_t i = 0; i < n; ++i) {
    const float px = own[i].px, py = own[i].py;
    const int32_t level = own[i].level;
    own[i] = b.vors[i];
    own[i].px = px, own[i].py = py, own[i].level = level;
  }
  return own.data();
}

}  // namespace

// ---- Tables ------------------------------------------------------------------------------

_mirror::_mirror() = default;
_mirror::~_mirror() = default;

void _mirror::changeMaxMirrorsNumber() {
  changeMaxMirrorsNumber(int(opt.mirrorLimit1.val), int(opt.mirrorLimit2.val));
}

void _mirror::changeMaxMirrorsNumber(int maxCount, int maxRings) {
  copyBristles.clear();  // the copies' bristle trails start afresh
  maxCount = std::max(maxCount, 1);
  maxRings = std::max(maxRings, 0);
  count.max = float(maxCount);
  if (count.val > count.max) count.val = count.max;
  ringCount.max = float(maxRings);
  if (ringCount.val > ringCount.max) ringCount.val = ringCount.max;
  const int n = int(float(maxRings + 1) * 2 * float(maxCount) + 1);
  pos.assign(size_t(n) * 3, 0.0f);
  markWndDirty(kWndUp);
}

// ---- Positions -----------------------------------------------------------------------------

bool _mirror::placing() const {
  if (!on || !doc || cd <= 0 || cd >= kDocumentCount) return false;
  // A double brush whose partner paints its own stroke keeps bristle trails
  // apart only without copies.
  if (brush && brush->doubleOn && brush->partner >= 0 && size_t(brush->partner) < brushf.size() &&
      !brush->follow[0] && (brush->isBristle || brushf[size_t(brush->partner)].isBristle))
    return false;
  return true;
}

bool _mirror::getxy(float x, float y, bool inner) {
  if (!placing()) return false;
  return placeAll(x, y, inner, brush ? brush->angle.val2 : 0);
}

bool _mirror::placeAll(float x, float y, bool inner, float brushAngle) {
  copies = mode == 0 ? int(2 * count.val) : std::max(2, int(count.val));
  rings = int(1 + ringCount.val);
  if (rings < 1) rings = 1;
  if (copies <= 0) return false;
  // The counts come from the clamped properties, but a table made for
  // smaller limits must never be written past.
  if (size_t(copies) * size_t(rings) * 3 > pos.size()) pos.resize(size_t(copies) * size_t(rings) * 3);
  const float fcx = float(cx), fcy = float(cy);
  const float theta = getAlfa(fcx, fcy, x, y);
  const float m = getgipf(fcx, fcy, x, y);
  const float o = getAlfa(fcx, fcy, float(ax), float(ay));
  const auto [d, s] = raznicaUglov(o, theta);
  const float D = 2 * d * s;
  const float v = 4 * pi / float(copies), w = v / 2;
  const float A = brushAngle;
  float phi = theta;
  for (int e = 0; e < copies; ++e) {
    float ang;
    if (mode == 0 && e % 2 == 0) {
      phi = phi - D;
      ang = float(e) * w * 180 / pi - A - 180 - 2 * (o * 180 / pi - 270);
    } else if (mode == 0) {
      phi = phi - (v - D);
      ang = float(e + 1) * w * 180 / pi + A;
    } else {
      phi = phi - w;
      ang = float(e + 1) * w * 180 / pi + A;
    }
    const double c = std::cos(double(phi)), sn = std::sin(double(phi));
    float* E = &pos[size_t(e) * 3];
    E[0] = float(m * c + cx);
    E[1] = float(m * sn + cy);
    E[2] = ang;
    for (int j = 1; j < rings; ++j) {
      float* R = &pos[(size_t(j) * size_t(copies) + size_t(e)) * 3];
      if (inner) {
        const double r = double(float(j) / float(rings) * m);
        R[0] = float(r * c + cx);
        R[1] = float(r * sn + cy);
      } else {
        R[0] = E[0];
        R[1] = E[1];
      }
      R[2] = ang;
    }
  }
  return true;
}

// ---- Copies ----------------------------------------------------------------------------------

void _mirror::put(_layer& layer, float x, float y, _rgbaf colour, int kind) {
  if (!brush || (kind != 0 && kind != 1 && kind != 3)) return;
  _trail trail("put");
  _brush& b = *brush;
  const float S0 = b.size.val2;
  const float offsetAngle = b.formsdvig.offsetAngle;
  if (!getxy(x, y, true)) return;
  const int n = placedCount();
  const float fcx = float(cx), fcy = float(cy);
  const float outer = getgipf(entryX(0), entryY(0), fcx, fcy);
  for (int k = 0; k < n; ++k) {
    if (k == copies - 1) continue;  // the dab itself
    const float xk = entryX(k), yk = entryY(k);
    if (scaleRings) {
      // At the centre every copy shares the dab's own size.
      float sz = outer > 0 ? S0 * getgipf(xk, yk, fcx, fcy) / outer : S0;
      b.size.val2 = sz < 1 ? 1 : sz;
    }
    const float keptAngle = b.angle.val2;
    b.angle.val2 = entryAngle(k);
    const bool reflection = mode == 0 && k % 2 == 0;
    if (kind == 0) {
      layer.putCircle(xk, yk, colour.r, colour.g, colour.b, colour.a);
    } else if (kind == 3) {
      _vors* const own = bristlesOfCopy(b, k);
      if (own) {
        flipCurrent = reflection ? 1 : 0;
        if (reflection) {
          b.formsdvig.reverse = 1;
          b.formsdvig.offsetAngle = pi - offsetAngle;
        }
        _vors* const brushBristles = b.vors;
        b.vors = own;
        layer.putCircleVors2(xk, yk, colour.r, colour.g, colour.b, colour.a);
        b.vors = brushBristles;
        flipCurrent = 0;
        b.formsdvig.reverse = 0;
        b.formsdvig.offsetAngle = offsetAngle;
      }
    } else {
      flipCurrent = reflection ? 1 : 0;
      const bool cpu = !shad.Enable(1);
      if (cpu) {
        mazok[cm].scalebrForm2(xk, yk);
        flipCurrent = 0;
        if (b.jitter.val2 < 2) mazok[cm].Antialiasing(xk, yk);
      }
      if (reflection) {
        b.formsdvig.reverse = 1;
        b.formsdvig.offsetAngle = pi - offsetAngle;
      }
      layer.putbrForm(xk, yk, b.size.val2, colour.r, colour.g, colour.b, colour.a);
      flipCurrent = 0;
      b.formsdvig.reverse = 0;
      b.formsdvig.offsetAngle = offsetAngle;
    }
    b.angle.val2 = keptAngle;
  }
  b.size.val2 = S0;
}

// ---- Rectangles ------------------------------------------------------------------------------

void _mirror::putmlayer(int* x1, int* y1, int* x2, int* y2) {
  putmlayer(x1, y1, x2, y2, brush ? brush->size.val / 2 : 0);
}

void _mirror::putmlayer(int* x1, int* y1, int* x2, int* y2, float h) {
  float minx = float(*x1), miny = float(*y1), maxx = float(*x2), maxy = float(*y2);
  const float corners[4][2] = {{float(*x1), float(*y1)}, {float(*x2), float(*y1)},
                               {float(*x2), float(*y2)}, {float(*x1), float(*y2)}};
  for (const auto& c : corners) {
    if (!getxy(c[0], c[1], true)) break;
    const int n = placedCount();
    for (int k = 0; k < n; ++k) {
      if (k == copies - 1) continue;
      const float X = entryX(k), Y = entryY(k);
      if (X < minx) minx = std::trunc(X);
      if (Y < miny) miny = std::trunc(Y);
      if (X > maxx) maxx = std::trunc(X);
      if (Y > maxy) maxy = std::trunc(Y);
    }
  }
  *x1 = int(minx - h);
  *y1 = int(miny - h);
  *x2 = int(maxx + h);
  *y2 = int(maxy + h);
}

void _mirror::putxputy(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  if (!placing() || !brush) return;
  _trail trail("putxputy");
  _DOCUMENT& d = doc[cd];
  const float corners[4][2] = {{float(x1), float(y1)}, {float(x2), float(y2)},
                               {float(x3), float(y3)}, {float(x4), float(y4)}};
  // The table of every corner, once, each inner ring at its own distance.
  std::vector<float> tables[4];
  int n = 0, self = 0;
  for (int c = 0; c < 4; ++c) {
    if (!getxy(corners[c][0], corners[c][1], true)) return;
    tables[c] = pos;
    n = placedCount();
    self = copies - 1;
  }
  _brush& b = *brush;
  // The changed rectangle holds the dabs with their margin; an inner ring
  // draws its copies at their full size closer to the centre, which brings
  // the corners closer together than the dabs, and a form's centre offset
  // turns with each copy. Each copy's box is widened by both.
  const float size = std::max(b.size.val, b.size.val2);
  const float shift = std::fabs(b.formsdvig.distance * 0.707f * size / 80);
  const float h = size / 2 + 3 + 2 * shift;
  d.canvas.holdMipmaps();
  for (int k = 0; k < n; ++k) {
    if (k == self) continue;
    if (mode == 0 && k % 2 == 0) b.formsdvig.reverse = 1;
    float minx = 0, miny = 0, maxx = 0, maxy = 0;
    for (int c = 0; c < 4; ++c) {
      float X = tables[c][size_t(k) * 3], Y = tables[c][size_t(k) * 3 + 1];
      b.formsdvig.calculate(X, Y);
      if (c == 0) {
        minx = maxx = X, miny = maxy = Y;
      } else {
        minx = std::min(minx, X), miny = std::min(miny, Y);
        maxx = std::max(maxx, X), maxy = std::max(maxy, Y);
      }
    }
    b.formsdvig.reverse = 0;
    // Far outside the canvas (a centre dragged away) the box is clipped
    // before it is turned into integers.
    const float lim = 1e8f;
    d.canvas.putx1 = int(std::clamp(std::floor(minx - h), -lim, lim));
    d.canvas.puty1 = int(std::clamp(std::floor(miny - h), -lim, lim));
    d.canvas.putx2 = int(std::clamp(std::ceil(maxx + h) + 1, -lim, lim));
    d.canvas.puty2 = int(std::clamp(std::ceil(maxy + h) + 1, -lim, lim));
    shad.readDataFromShaderToLdataf(false);
    d.canvas.layerToData();
  }
  d.canvas.buildHeldMipmaps();
}

// ---- Symmetry input --------------------------------------------------------------------------

float _mirror::rasToNaprav(float x, float y) {
  const float fcx = float(cx), fcy = float(cy);
  const float theta = getAlfa(fcx, fcy, x, y);
  const float o = getAlfa(fcx, fcy, float(ax), float(ay));
  float d = raznicaUglov(o, theta).first;
  // The sector width of the placement passes, by the mode.
  const int c = mode == 0 ? int(2 * count.val) : std::max(2, int(count.val));
  if (c <= 0) return 0;
  const float S = 4 * pi / float(c);
  while (d > S) d -= S;
  if (d > S / 2) d = S - d;
  return d / (S / 2);
}
