// The path of a stroke: one cubic segment per call through the published
// points, walked in sub-pixel samples and cut into dabs one spacing apart.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "brush/brush_globals.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/wrap_around.h"
#include "foundation/maths.h"
#include "foundation/trycatch.h"
#include "foundation/foundation_globals.h"
#include "platform/platform_globals.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/beziers.h"
#include "stroke/mazok.h"
#include "stroke/stroke_internal.h"
#include "stroke/stroke_seed.h"

namespace {

double clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

float dirOf(const _point& a, const _point& b) { return float(std::atan2(b.y - a.y, b.x - a.x)); }

void growRect(int32_t r[4], const int32_t add[4]) {
  if (add[0] > add[2] || add[1] > add[3]) return;
  if (add[0] < r[0]) r[0] = add[0];
  if (add[1] < r[1]) r[1] = add[1];
  if (add[2] > r[2]) r[2] = add[2];
  if (add[3] > r[3]) r[3] = add[3];
}

bool scriptPlaying() { return script && script->mode == 0; }

}  // namespace

void _mazok::bezierDraw(_layer& layer) {
  if (!brush || pointsDrawn + 1 >= pointsReady) return;
  // The trail's line from a literal: pushed and taken off without counting
  // its length, searching it or asking for the exception count.
  _trail::around("bezierDraw", [&] { walkSegment(layer); });
}

// Flattened: the dirty rectangles of every dab and the curve's helpers are
// worked out in the sample loop itself.
[[gnu::flatten]] void _mazok::walkSegment(_layer& layer) {
  if (scriptPlaying() && pointsReady <= 2) {
    ++pointsDrawn;
    return;
  }
  _stabilizer& st = brush->stab;
  const bool onFirstRun = runs.size() <= 1;
  if (st.followFactor < st.activeBelow && st.followFactor >= 0.07f && aftcor != 2 && penDown.load() &&
      onFirstRun && doc && cd >= 0 && doc[cd].isOpen()) {
    // Wait for a lead of points while the pointer runs ahead of them, so
    // that the curve's end tangent has a point beyond it.
    const _point m = calPoint(mousex, mousey);
    const _point& newest = points[pointsReady];
    const double D = std::hypot(m.x - newest.x, m.y - newest.y);
    const double zoom = doc[cd].canvas.scale > 0 ? doc[cd].canvas.scale : 1;
    static constexpr int kLead[5][2] = {{6, 40}, {5, 30}, {4, 20}, {3, 10}, {2, 5}};
    for (const auto& l : kLead)
      if (pointsDrawn + l[0] >= pointsReady && D > l[1] / zoom) return;
  }

  segmentOpen = 1;
  const int64_t i0 = pointsDrawn, i1 = i0 + 1, i2 = i0 + 2 <= pointsReady ? i0 + 2 : i1;
  const double w = doc && cd >= 0 ? doc[cd].canvas.width : 0;
  const double h = doc && cd >= 0 ? doc[cd].canvas.height : 0;
  for (int64_t i : {i0, i1, i2}) {
    points[i].x = clampd(points[i].x, -5000, w + 5000);
    points[i].y = clampd(points[i].y, -5000, h + 5000);
  }
  const _point P0 = points[i0], P1 = points[i1], P2 = points[i2];

  // The end tangent at P1 from the height of P1 over the chord P0-P2.
  const float d01 = getgipf(float(P0.x), float(P0.y), float(P1.x), float(P1.y));
  const float d02 = getgipf(float(P0.x), float(P0.y), float(P2.x), float(P2.y));
  const float d12 = getgipf(float(P1.x), float(P1.y), float(P2.x), float(P2.y));
  const float s = (d01 + d02 + d12) / 2;
  const float area = std::sqrt(std::fabs(s * (s - d01) * (s - d02) * (s - d12)));
  // Coinciding end points (every tap, every stroke end) leave no chord:
  // P1 then stands on it.
  const float hgt = d02 > 0 ? 2 * area / d02 : 0;
  const float b2 = d12 * d12 - hgt * hgt;
  const float B = b2 > 0 ? std::sqrt(b2) : 0;
  const float chordDir = dirOf(P0, P2), endDir = dirOf(P1, P2);
  float theta = pi + chordDir;
  const float turn = raznicaUglov(dirOf(P0, P1), endDir).first;
  float endHandle, nextStart;
  if (turn < 100 * pi / 180) {
    endHandle = (d02 - B) / 3;
    nextStart = B / 3;
    const auto bend = raznicaUglov(chordDir, endDir);
    const float hi = d01 > d12 ? d01 : d12, lo = d01 < d12 ? d01 : d12;
    const float r = hi > 0 ? lo / hi : 0;
    const float sign = d01 < d12 ? -bend.second : bend.second;
    const float f = r < 0.2f ? 0 : 1 - r;
    theta += sign * bend.first * f * 0.5f;
  } else {
    endHandle = nextStart = d02 / 6;
  }
  const _vec2d C0{P0.x, P0.y};
  const _vec2d C1{P0.x + prevEndHandle * std::cos(prevEndAngle),
                  P0.y + prevEndHandle * std::sin(prevEndAngle)};
  const _vec2d C2{P1.x + endHandle * std::cos(theta), P1.y + endHandle * std::sin(theta)};
  const _vec2d C3{P1.x, P1.y};

  const bool resuming = resumeSample > 0;
  _brush* partner = strokePartnerBrush();
  _brush* main = brush;
  const bool sharedDabs = cm == 0 && partner && strokeSyncAll(*main);
  if (i0 == 0 && !resuming && aftcor != 2) {
    brush->calculateRandStrokeValue();
    if (sharedDabs) {
      strokeSelectEngine(1);
      brush->calculateRandStrokeValue();
      strokeSelectEngine(0);
    }
  }
  const bool replaySeed = (scriptPlaying() && script->restoreStroke) || aftcor == 2;
  if (resuming) {
    // The segment keeps its seed and goes on with the numbers it would have
    // drawn uncut.
    resumeRandPlace(resumeRand);
  } else if (!replaySeed) {
    const long now = long(std::time(nullptr));
    const int32_t seed = int32_t(now > 0 ? std::rand() % now : std::rand());
    points[i0].seed = seed;
    if (!runs.empty() && i0 < int64_t(runs[0].points.size())) runs[0].points[size_t(i0)].seed = seed;
    restartRand(unsigned(seed));
  } else {
    restartRand(unsigned(points[i0].seed));
  }
  if (i0 == 0 && !resuming) brush->spacing.val2 = brush->jitter.val2 = brush->jitterCount.val2 = 1;
  const uint8_t penAtStart = penDown.load();

  const int n = int(d01) + 10;
  // The curve moves at most `reach` from one sample to the next: its speed
  // never exceeds three times the longest leg of its control polygon. The
  // legs only bound the samples passed over, so the plain root of the
  // squares does (it is within a few parts in 10^16 of hypot, far inside
  // the margins below).
  auto leg = [](const _vec2d& a, const _vec2d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
  };
  const double reach = 3 * std::sqrt(std::max({leg(C0, C1), leg(C1, C2), leg(C2, C3)})) / n;
  // Samples passed over are counted by multiplying: the margin below is far
  // wider than the rounding of the product.
  const double perReach = reach > 0 ? 1 / reach : 0;
  double Lx = resuming ? resumeX : P0.x, Ly = resuming ? resumeY : P0.y;
  int drawnThisCall = 0;
  // The controls that give 1 are found once for the segment's dabs; nothing
  // the dabs run changes a brush's sources.
  struct _plainguard {
    _mazok& e;
    explicit _plainguard(_mazok& m) : e(m) {
      e.plainControls = cm == 0 ? strokePlainControls(*brush) : 0;
      e.plainFor = brush;
    }
    ~_plainguard() {
      e.plainControls = 0;
      e.plainFor = nullptr;
    }
    _plainguard(const _plainguard&) = delete;
    _plainguard& operator=(const _plainguard&) = delete;
  } plain(*this);
  for (int i = resuming ? int(resumeSample) : 0; i <= n; ++i) {
    const _vec2d Q = Beziers(C0, C1, C2, C3, double(i) / n);
    const double ex = Q.x - Lx, ey = Q.y - Ly;
    const double spacing = brush->spacing.val2 >= 1 ? brush->spacing.val2 : 1;
    // Most samples fall short of the spacing: the plain squared distance
    // tells those well clear of it (it is within a few parts in 10^16 of the
    // exact one), and only the rest take the exact distance. The samples
    // that cannot come within reach of the spacing after a short one are
    // passed over unevaluated; the margin covers the rounding of the curve.
    const double e2 = ex * ex + ey * ey;
    if (e2 < spacing * spacing * (1 - 1e-9)) {
      if (reach > 0) {
        const double room = spacing * (1 - 1e-6) - 1e-6 - std::sqrt(e2);
        if (room > reach) i += int(std::min(room * perReach, double(n)));
      }
      continue;
    }
    const double dq = std::hypot(ex, ey);
    if (dq < spacing) continue;
    Lx += (Q.x - Lx) / dq * spacing;
    Ly += (Q.y - Ly) / dq * spacing;
    const float x = float(Lx), y = float(Ly);
    const float fi = float(i), fn = float(n);

    auto drawPartner = [&](float px, float py) {
      strokeSelectEngine(1);
      mazok[1].drawTo(px, py, layer);
      mazok[1].calculatePuts(px, py);
      strokeSelectEngine(0);
    };
    if (brush->jitter.val2 > 1) {
      const int count = int(brush->jitterCount.val2);
      for (int k = 0; k < count; ++k) {
        Calculates(fi, fn, int(i0));
        if (sharedDabs) {
          const float mainOff[2] = {main->jitterOffset[0], main->jitterOffset[1]};
          strokeSelectEngine(1);
          mazok[1].Calculates(fi, fn, int(i0));
          const float* off = strokeSyncOffset(*main) ? mainOff : brush->jitterOffset;
          const float px = x + off[0], py = y + off[1];
          strokeSelectEngine(0);
          drawPartner(px, py);
        }
        const float jx = x + brush->jitterOffset[0], jy = y + brush->jitterOffset[1];
        drawTo(jx, jy, layer);
        calculatePuts(jx, jy);
      }
    } else {
      Calculates(fi, fn, int(i0));
      if (sharedDabs) {
        strokeSelectEngine(1);
        mazok[1].Calculates(fi, fn, int(i0));
        const bool ownJitter = brush->jitter.val2 > 1 && !strokeSyncOffset(*main);
        const int count = ownJitter ? int(brush->jitterCount.val2) : 1;
        for (int k = 0; k < count; ++k) {
          strokeSelectEngine(1);
          const float px = ownJitter ? x + brush->jitterOffset[0] : x;
          const float py = ownJitter ? y + brush->jitterOffset[1] : y;
          if (k > 0) mazok[1].Calculates(fi, fn, int(i0));
          strokeSelectEngine(0);
          drawPartner(px, py);
        }
      }
      drawTo(x, y, layer);
      calculatePuts(x, y);
    }
    ++drawnThisCall;
    if (penDown.load() != penAtStart || drawnThisCall > maxDabsPerTurn) {
      resumeSample = float(i + 1);
      keepRandPlace(resumeRand);
      resumeX = Lx;
      resumeY = Ly;
      return;
    }
    // The sample stands dq - spacing beyond the dab: the samples after it
    // that cannot reach the next spacing from there are passed over, as
    // after a short sample.
    if (reach > 0) {
      const double next = brush->spacing.val2 >= 1 ? brush->spacing.val2 : 1;
      const double room = next * (1 - 1e-6) - 1e-6 - (dq - spacing);
      if (room > reach) i += int(std::min(room * perReach, double(n)));
    }
  }

  resumeSample = 0;
  // The script keeps the point as it came, before the last dab moves it.
  if (script && this == &mazok[0]) script->addTmpStroke();
  points[i1].x = Lx;
  points[i1].y = Ly;
  if (!runs.empty() && i1 < int64_t(runs[0].points.size())) {
    runs[0].points[size_t(i1)].x = Lx;
    runs[0].points[size_t(i1)].y = Ly;
  }
  prevEndAngle = theta + pi;
  prevEndHandle = nextStart;
  ++pointsDrawn;
  segmentOpen = 0;
}

void _mazok::calculatePuts(float x, float y) {
  if (!brush) return;
  // A round tip stands at its centre.
  if (brush->tipKind != 1) brush->formsdvig.calculate(x, y);
  int r = int(0.5f * brush->size.val2);
  r += 3;
  const int32_t dab[4] = {int(x - r), int(y - r), int(x + r), int(y + r)};
  if (brush->isBristle) {
    for (int k = 0; k < 4; ++k) stepRect[k] = dab[k];
    growRect(stepRect, lastDabRect);
    for (int k = 0; k < 4; ++k) lastDabRect[k] = dab[k];
  } else {
    for (int k = 0; k < 4; ++k) stepRect[k] = dab[k];
  }
  if (!doc || cd < 0 || !doc[cd].isOpen()) return;
  _canvas& c = doc[cd].canvas;
  if (seaml.on) {
    seaml.rectputToRect(_rectd{stepRect[0], stepRect[1], stepRect[2], stepRect[3]});
  } else {
    auto clampi = [](int32_t& v, int32_t hi) { v = v < 0 ? 0 : (v > hi ? hi : v); };
    clampi(stepRect[0], c.width);
    clampi(stepRect[2], c.width);
    clampi(stepRect[1], c.height);
    clampi(stepRect[3], c.height);
  }
  int32_t put[4] = {c.putx1, c.puty1, c.putx2, c.puty2};
  growRect(put, stepRect);
  _brush* main = strokeMainBrush();
  if (main && main->doubleOn && strokeSyncColor(*main)) growRect(put, mazok[1].stepRect);
  c.putx1 = put[0];
  c.puty1 = put[1];
  c.putx2 = put[2];
  c.puty2 = put[3];
  growRect(mazok[0].strokeRect, put);
  growRect(mazok[1].strokeRect, put);
}

float _mazok::calcPressureBezier(float a, float b) {
  _mazok& e = pathEngine();
  const int64_t c = e.pointsDrawn;
  const int64_t last = e.pointsReady > c + 1 ? e.pointsReady : c + 1;
  const float p0 = e.points[c].pressure, p1 = e.points[c + 1].pressure;
  const float pp = c > 0 ? e.points[c - 1].pressure : p0;
  const float pn = c + 2 <= last ? e.points[c + 2].pressure : p1;
  const float alpha = std::atan2(p1 - pp, 2.f);
  const float beta = std::atan2(pn - p0, 2.f);
  const float k = std::hypot(1.f, p1 - p0) / 3;
  const double t = b != 0 ? double(a) / b : 0;
  const _vec2d q = Beziers(_vec2d{0, p0}, _vec2d{k * std::cos(alpha), p0 + k * std::sin(alpha)},
                           _vec2d{1 - k * std::cos(beta), p1 - k * std::sin(beta)}, _vec2d{1, p1},
                           t < 0 ? 0 : (t > 1 ? 1 : t));
  float p = float(q.y);
  const float hi = p0 > p1 ? p0 : p1;
  if (p > hi) p = hi;
  if (p < 0) p = 0;
  return p;
}
