// The stabiliser settings block, and the stabilisers of the stroke engine:
// the classic stabiliser, the rope, and the finish towards the release point.
#include "stroke/stabilizer.h"

#include <algorithm>
#include <cmath>

#include "brush/brush_globals.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "stroke/beziers.h"
#include "stroke/mazok.h"
#include "stroke/stabiliser_settings.h"
#include "stroke/stroke_globals.h"
#include "stroke/stroke_internal.h"

namespace {

// Turns pointer samples into the points of a stroke's run, in whole-unit steps with smoothed
// pressure. stabilizer2 hands a sample to the classic stabiliser or first works out a rope target
// behind the pointer; both paths end in stabiliseTowards, which appends at most one point per call
// through emitPoint. Timers, the step budget and the run's last point carry over between calls, so
// a call that emits nothing can still change the next one. lastPoint closes the run at pen-up,
// bending it towards the release point if the settings ask for that.
void keepCurrent(_property& p, const _property& fresh) {
  const float cur = p.val2;
  p = fresh;
  p.val2 = cur;
}

}  // namespace

// Strength is assigned whole, so its val2 goes back to the default too; the ranges passed to
// keepCurrent hold on to theirs.
void _stabilizer::init() {
  const _stabilizer d;
  strength = d.strength;
  followFactor = d.followFactor;
  activeBelow = d.activeBelow;
  keepCurrent(curve, d.curve);
  catchUp = d.catchUp;
  longHold = d.longHold;
  keepCurrent(releaseDelay, d.releaseDelay);
  releasing = d.releasing;
  releaseTimer = d.releaseTimer;
  zeroPressureOnce = d.zeroPressureOnce;
  finishToRelease = d.finishToRelease;
  cursorOptionA = d.cursorOptionA;
  screenSpace = d.screenSpace;
  cursorOptionB = d.cursorOptionB;
  keepCurrent(pressureSmoothing, d.pressureSmoothing);
  smoothingByFollow = d.smoothingByFollow;
  keepCurrent(pressureCurve, d.pressureCurve);
  pressureFadeIn = d.pressureFadeIn;
  taperToZero = d.taperToZero;
  timingRules = d.timingRules;
  keepCurrent(startJumpTime, d.startJumpTime);
}

// ---- The stabilisers of the stroke engine ------------------------------------

namespace {

// An index outside the list falls back to the painting brush; the result is null only when there
// is none, and callers must test for that.
_stabilizer* stabOf(int brushIndex) {
  if (brushIndex >= 0 && brushIndex < int(brushf.size())) return &brushf[size_t(brushIndex)].stab;
  return brush ? &brush->stab : nullptr;
}

// Callers divide by the result, so a missing document or a scale that is not positive gives 1.
float viewZoom() {
  if (!doc || cd < 0 || !doc[cd].isOpen()) return 1;
  const float z = doc[cd].canvas.scale;
  return z > 0 ? z : 1;
}

// The advance for a distance d behind the target.
double advanceCurve(double d, float curve) {
  // Curve 2 makes k 1, so a distance of 10 advances 5; curve 3 makes k 2 and gives 100 / 32 =
  // 3.125.
  const double k = double(curve) - 1;
  if (k >= 1) return std::pow(d, k) / (2 * k * k * k * k);
  return std::pow(d, k) * (1 - k * k * k * k) * 15 * 0.5;
}

// How far the pressure may move per point, from the smoothing setting.
float smoothingLimit(float s) {
  // Both branches give 50 at 0.5. Below that the limit climbs to 1050 at 0; above it the limit
  // falls to a floor of 1.5, so full smoothing still lets the pressure move.
  if (s >= 0.5f) return (1 - s) * 2 < 0.03f ? 1.5f : 50 * (1 - s) * 2;
  return 50 * (std::pow((0.5f - s) * 2, 3.2f) * 20 + 1);
}

bool penIsTablet() { return wacom && wacom->penInProximity; }

}  // namespace

// lastIndex marks the last valid point, while the vector's size is only room. `from` must not
// refer into run.points, because the resize can move them before the copy is taken.
void _mazok::emitPoint(_mazpoints& run, double x, double y, float pressure, const _point& from) {
  if (run.lastIndex + 1 >= int64_t(run.points.size()))
    run.points.resize(run.points.size() + 100);
  _point p = from;
  p.x = x;
  p.y = y;
  p.pressure = pressure;
  run.points[size_t(++run.lastIndex)] = p;
}

float _mazok::stabilizer2(float mx, float my, int brushIndex) {
  return stabilizer2(calPoint(mx, my), mx, my, brushIndex);
}

// Returns the rope's length in document units, or 0 when the classic stabiliser took the sample.
float _mazok::stabilizer2(_point p, float mx, float my, int brushIndex) {
  if (doc) doc[cd].ruler.calculatePerspective(p.x, p.y);
  p.seed = 0;
  _brush* b = brushIndex >= 0 && brushIndex < int(brushf.size()) ? &brushf[size_t(brushIndex)] : brush;
  const float movedWindow = std::hypot(mx - prevPointerX, my - prevPointerY);
  prevPointerX = mx;
  prevPointerY = my;
  // The rope test below reads followFactor, so the first sample needs it before stabiliseTowards
  // would set it. A slack rope leaves strokeAge at 0, so the factor is derived again on each call
  // until a point can follow. Strength 0.31 gives 0.69^1.5, about 0.57.
  if (b && !runs.empty() && curRun >= 0 && curRun < int(runs.size()) &&
      runs[size_t(curRun)].lastIndex == 0 && strokeAge == 0) {
    const float s = std::fmin(1.f, std::fmax(0.f, b->stab.strength.val));
    b->stab.followFactor = std::pow(1 - s, 1.5f);
  }
  if (!b || !b->strokeFlags[0] || !(b->stab.followFactor < b->stab.activeBelow)) {
    stabilizer(p, brushIndex);
    return 0;
  }
  // The rope: the point follows only when the rope from the pointer is taut.
  _stabilizer& st = b->stab;
  if (runs.empty()) mazp_getMn();
  if (curRun < 0 || curRun >= int(runs.size())) curRun = int(runs.size()) - 1;
  // A reference into the run's points, so it must not be used after stabiliseTowards, which may
  // grow the vector.
  const _point& last = runs[size_t(curRun)].points[size_t(runs[size_t(curRun)].lastIndex)];
  ropeTime += float(frameTime);
  const float zoom = viewZoom();
  // Strength 0.31 gives 0.0961 * 200, about 19.2 units; with screenSpace set, a zoom of 2 halves
  // that to 9.6.
  float R = st.strength.val * st.strength.val * 200;
  if (st.screenSpace) R /= zoom;
  b->ropeLength = R;
  b->ropeHalf = R / 2;
  const double d = std::hypot(p.x - last.x, p.y - last.y);
  const bool anchored = b->strokeFlags[1] != 0;
  // While the rope is slack no point is added and the timers in stabiliseTowards stand still. The
  // anchor waits on the last point, so it starts from there once the rope pulls taut.
  if (d < R) {
    if (anchored) {
      b->springAnchor[0] = last.x;
      b->springAnchor[1] = last.y;
    }
    stabInput = p;
    return R;
  }
  // The target lies R short of the pointer on the line back to the last point: with the last point
  // at 0, the pointer at 50 and R 20, it is at 30.
  _point target = p;
  target.x = p.x + (last.x - p.x) / d * R;
  target.y = p.y + (last.y - p.y) / d * R;
  if (anchored) {
    double ax = b->springAnchor[0], ay = b->springAnchor[1];
    const double toT = std::hypot(target.x - ax, target.y - ay);
    // The anchor trails the target by at most half the rope. Within that range it only creeps
    // closer, when the pointer moved under 7 window pixels and more than 3 ms have built up since
    // the last creep. With R 20, toT 8, zoom 1 and factor 0.25 the step is 0.7.
    if (toT > R / 2) {
      ax = target.x - (target.x - ax) / toT * (R / 2);
      ay = target.y - (target.y - ay) / toT * (R / 2);
    } else if (movedWindow < 7 && ropeTime > 0.003f && R > 0 && toT > 0) {
      const double step = toT * 3.5 * std::sqrt(st.followFactor) / R / zoom;
      const double k = step < toT ? step / toT : 1;
      ax += (target.x - ax) * k;
      ay += (target.y - ay) * k;
      ropeTime = 0;
    }
    b->springAnchor[0] = ax;
    b->springAnchor[1] = ay;
    target.x = ax;
    target.y = ay;
  }
  stabiliseTowards(target, st, anchored ? 2 : 1);
  return R;
}

void _mazok::stabilizer(_point p, int brushIndex) {
  _stabilizer* stp = stabOf(brushIndex);
  if (!stp) return;
  stabiliseTowards(p, *stp, 0);
}

// ropeKind is 0 for the classic stabiliser, 1 for the plain rope and 2 for the anchored one. The
// new point lies on the straight line from the last point to p.
void _mazok::stabiliseTowards(_point p, _stabilizer& st, int ropeKind) {
  if (runs.empty()) mazp_getMn();
  if (curRun < 0 || curRun >= int(runs.size())) curRun = int(runs.size()) - 1;
  _mazpoints& run = runs[size_t(curRun)];
  if (run.lastIndex == 0 && strokeAge == 0) {
    // The follow factor is derived once per pen-down; the dynamics of
    // control 8 may change it per dab afterwards.
    const float s = st.strength.val < 0 ? 0 : (st.strength.val > 1 ? 1 : st.strength.val);
    st.followFactor = std::pow(1 - s, 1.5f);
  }
  const float I = stabglob.interval() > 0 ? stabglob.interval() : 0.007f;
  const float zoom = viewZoom();
  const _point last = run.points[size_t(run.lastIndex)];

  // Full strength makes the follow factor 0; this floor keeps the point moving. With longHold, a
  // hold of 2 seconds then adds 4 / 50 = 0.08, so the pull grows the longer the pointer rests.
  float c = st.followFactor > 0.003f ? st.followFactor : 0.003f;
  const bool longHeld = st.longHold && holdTime > 1 && c < 0.03f;
  if (longHeld) c += holdTime * holdTime / 50;
  // The rope's pressure steps follow twice the follow factor.
  float cp = c;
  if (ropeKind != 0) {
    cp = std::fmax(0.003f, std::fmin(0.99f, 2 * st.followFactor));
    if (longHeld) cp += holdTime * holdTime / 50;
    // The plain rope's target already lags behind the pointer, so the follow factor does not slow
    // the position a second time.
    if (ropeKind == 1) c = 1;
  }
  const double d = std::hypot(p.x - last.x, p.y - last.y);
  double a = advanceCurve(d, st.curve.val) * c;
  if (!st.screenSpace) a *= zoom;
  // The advance may not overshoot the target.
  if (a > d) a = d;
  if (ropeKind != 0 && a > 150) a = 150;
  // Scales the advance to the event interval: at 0.014 s H is 0.5, so each event adds twice the
  // advance and sparse events keep the same pace.
  const double H = 0.007 / I;

  sinceTarget += float(frameTime);
  sinceEmit += float(frameTime);
  strokeAge += float(frameTime);
  holdTime += float(frameTime);

  bool newTarget = p.x != stabInput.x || p.y != stabInput.y;
  // During a long hold, jitter under one screen pixel is no new target; otherwise it would reset
  // holdTime and end the growing pull.
  if (newTarget && longHeld && std::hypot(p.x - stabInput.x, p.y - stabInput.y) < 1 / zoom)
    newTarget = false;
  if (newTarget) {
    stabTarget = p;
    sinceTarget = 0;
    stepBudget += float(a / H);
  }
  bool caughtUp = false;
  // With no new position for over two intervals, the resting target counts again with three times
  // the advance, so the stroke keeps closing in on a still pointer. It cannot run in the same call
  // as the branch above, which zeroes sinceTarget.
  if (sinceTarget > 2 * I && st.catchUp) {
    stabTarget = p;
    sinceTarget = 0;
    stepBudget += float(a / H) + float(2 * a / H);
    caughtUp = true;
  }

  const bool active = st.followFactor < st.activeBelow;
  // An inactive stabiliser goes the whole distance at once.
  double m = active ? (d < stepBudget ? d : double(stepBudget)) : d;
  stabInput = p;
  // Too small a budget is kept, not lost: it adds up over calls until it covers a whole unit.
  // stabInput is already updated, so the next call compares against this sample.
  if (m < 1 || (!newTarget && !caughtUp)) return;

  const double whole = std::floor(m);
  const double nx = d > 0 ? (p.x - last.x) / d : 0, ny = d > 0 ? (p.y - last.y) / d : 0;
  // The fraction becomes the next budget: a move of 3.7 goes 3 and leaves 0.7. Budget beyond the
  // distance is dropped.
  stepRemainder = float(m - whole);

  // Pressure.
  const float pin = std::pow(p.pressure < 0 ? 0 : p.pressure, 1.5f * st.pressureCurve.val + 1);
  const float pl = (run.lastIndex == 0 && active) ? 0 : last.pressure;
  float delta = std::fabs(pl - pin);
  if (pin > pl) delta *= 1.3f;
  // For the first 100 points within 0.175 s, and while the pressure is not falling, the allowed
  // change comes from a ramp that gains half of cp per point, up to 1.
  if (st.pressureFadeIn && run.lastIndex <= 99 && strokeAge < 0.175f &&
      (run.lastIndex < 2 || last.pressure >= run.points[size_t(run.lastIndex - 1)].pressure)) {
    pressureRamp = std::fmin(1.f, 0.5f * cp + pressureRamp);
    delta = pressureRamp * pin * 2;
  }
  float rate = I;
  if (run.lastIndex > 2) {
    const float q = sinceEmit / float(whole);
    rate = caughtUp ? 2 * I : (q < 2 * I ? I : q);
  }
  const float stepRate = st.timingRules ? rate : I;
  // With the defaults, an interval of 0.007 and a rise from 0 to 0.366, delta is 0.476 and the
  // step 0.007 * 50 * 0.476 * 0.57, about 0.095. The clamp below keeps the result from passing
  // pin.
  const float maxStep = stepRate * smoothingLimit(st.pressureSmoothing.val) * delta *
                        (st.smoothingByFollow ? cp : 1);
  float pressure = pin > pl ? std::fmin(pin, pl + maxStep) : std::fmax(pin, pl - maxStep);
  // A firm press after a hold takes its full pressure at once near the start of the run. This has
  // to read holdTime before the reset below.
  if (newTarget && holdTime > st.startJumpTime.val && run.lastIndex <= 4 && st.timingRules &&
      pin > 0.6f)
    pressure = pin;
  if (newTarget) holdTime = 0;
  if (st.releasing) {
    // The ratio of the last two pressures continues; with the point before
    // at pressure 0 there is no ratio, and the pressure holds.
    const float before = run.lastIndex >= 1 ? run.points[size_t(run.lastIndex - 1)].pressure : 0;
    // For example, 0.8 followed by 0.6 continues with 0.45.
    pressure = before > 0 ? pl * pl / before : pl;
    if (pressure > 1) pressure = 1;
  }
  // Replaces everything worked out above with the raw pen pressure, or 1 without a pen; only
  // zeroPressureOnce can still override it.
  if (!active) pressure = penIsTablet() ? p.pressure : 1;
  if (st.zeroPressureOnce) {
    run.points[size_t(run.lastIndex)].pressure = 0;
    pressure = 0;
  }
  st.zeroPressureOnce = 0;

  // Read before emitPoint raises lastIndex. With the stabiliser active the pen-down point then
  // drops to pressure 0, so the stroke starts from nothing.
  const bool firstAfterDown = run.lastIndex == 0;
  emitPoint(run, last.x + whole * nx, last.y + whole * ny, pressure, p);
  sinceEmit = 0;
  stepBudget = stepRemainder;
  if (active && firstAfterDown) run.points[0].pressure = 0;
}

void _mazok::lastPoint(float x, float y, int brushIndex) {
  _stabilizer* stp = stabOf(brushIndex);
  if (!stp) return;
  _stabilizer& st = *stp;
  if (runs.empty()) mazp_getMn();
  if (curRun < 0 || curRun >= int(runs.size())) curRun = int(runs.size()) - 1;
  _mazpoints& run = runs[size_t(curRun)];
  // The finish adds at most ten curve points and two repeats. appendLastTwice writes without
  // growing the vector, so the room has to be there already.
  if (run.lastIndex + 20 >= int64_t(run.points.size())) run.points.resize(run.points.size() + 100);
  _point P = calPoint(x, y);
  if (doc) doc[cd].ruler.calculatePerspective(P.x, P.y);
  _brush* b = brushIndex >= 0 && brushIndex < int(brushf.size()) ? &brushf[size_t(brushIndex)] : brush;
  if (st.finishToRelease && run.lastIndex > 0 && b && b->strokeFlags[0] &&
      st.followFactor < st.activeBelow) {
    // The rope keeps its length at the release too.
    const _point& l = run.points[size_t(run.lastIndex)];
    const double R = b->ropeLength, dist = std::hypot(P.x - l.x, P.y - l.y);
    // With R 20, a release 50 units away ends the stroke 30 units on; a release within the rope's
    // length ends it at the last point.
    if (dist > R / 2 && dist > 0) {
      P.x -= (P.x - l.x) / dist * std::fmin(R, dist);
      P.y -= (P.y - l.y) / dist * std::fmin(R, dist);
    } else {
      P.x = l.x;
      P.y = l.y;
    }
  }

  // The repeats put the real end two places before lastIndex, matching strokeEndDue, which accepts
  // a stroke once pointsDrawn reaches pointsReady - 2.
  auto appendLastTwice = [&](float pressure) {
    for (int k = 0; k < 2; ++k) {
      _point q = run.points[size_t(run.lastIndex)];
      q.pressure = pressure;
      run.points[size_t(++run.lastIndex)] = q;
    }
  };
  // A release before any turn took a sample: a busy program read the press,
  // the moves and the release in one turn. The stroke still runs from the
  // press to the release, not a dab at the press alone.
  if (run.lastIndex == 0 && (P.x != run.points[0].x || P.y != run.points[0].y)) {
    _point q = run.points[0];
    q.x = P.x, q.y = P.y;
    run.points[size_t(++run.lastIndex)] = q;
    appendLastTwice(q.pressure);
    return;
  }
  if (!st.finishToRelease || run.lastIndex == 0) {
    appendLastTwice(run.points[size_t(run.lastIndex)].pressure);
    return;
  }

  float endDir;
  const bool queued = curRun > 0;
  // The engines of a double brush end along the same points, as a replay
  // walks both along the brush's: the last points are taken back only
  // where neither has drawn them yet (the brush's many dabs may lag its
  // partner's few).
  int64_t drawn = pointsDrawn;
  if (strokePartnerBrush()) drawn = std::max(mazok[0].pointsDrawn, mazok[1].pointsDrawn);
  if (drawn + 5 < run.lastIndex || (queued && run.lastIndex > 6)) {
    // With lastIndex 20, j is 11 and the turns are added up to the step into point 16; the run is
    // then cut back to point 15 and the finish leaves along that heading.
    const int64_t j = run.lastIndex - 9 > 1 ? run.lastIndex - 9 : 1;
    auto dirInto = [&](int64_t i) {
      const _point& a = run.points[size_t(i - 1)];
      const _point& b = run.points[size_t(i)];
      return float(std::atan2(b.y - a.y, b.x - a.x));
    };
    endDir = dirInto(j);
    float prev = endDir;
    for (int64_t i = j + 1; i <= j + 5 && i <= run.lastIndex; ++i) {
      const float cur = dirInto(i);
      const auto turn = raznicaUglov(prev, cur);
      endDir += turn.first * turn.second;
      prev = cur;
    }
    run.lastIndex -= 5;
    if (run.lastIndex < 1) run.lastIndex = 1;
    // mazp_afterStab copies from publishFrom on, so it moves back with the cut; otherwise the
    // published copies of the replaced points would stay.
    run.publishFrom -= 5;
    if (run.publishFrom < 0) run.publishFrom = 0;
    if (run.publishFrom > run.lastIndex) run.publishFrom = run.lastIndex;
  } else {
    // Too few points are undrawn to take any back, so the finish starts at the last one and heads
    // for the latest target.
    const _point& s = run.points[size_t(run.lastIndex)];
    endDir = float(std::atan2(stabTarget.y - s.y, stabTarget.x - s.x));
  }

  const _point S = run.points[size_t(run.lastIndex)];
  const double sp = std::hypot(P.x - S.x, P.y - S.y);
  // Both handles are a third of the gap long: the first continues the stroke's heading, the second
  // points from the release back at the first.
  const _vec2d c1{S.x + sp / 3 * std::cos(endDir), S.y + sp / 3 * std::sin(endDir)};
  const double pc = std::hypot(c1.x - P.x, c1.y - P.y);
  const _vec2d c2 = pc > 0 ? _vec2d{P.x + (c1.x - P.x) / pc * sp / 3, P.y + (c1.y - P.y) / pc * sp / 3}
                           : _vec2d{P.x, P.y};
  const float pEnd = S.pressure;
  // The pressure's slope over the last step, to extrapolate the finish.
  float slope = 0;
  if (run.lastIndex >= 1) {
    const _point& b = run.points[size_t(run.lastIndex - 1)];
    const double step = std::hypot(S.x - b.x, S.y - b.y);
    if (step > 0) slope = float((S.pressure - b.pressure) / step);
  }
  double added = 0;
  for (int i = 1; i <= 10; ++i) {
    const double t = i / 10.0;
    const _vec2d q = Beziers(_vec2d{S.x, S.y}, c1, c2, _vec2d{P.x, P.y}, t);
    const _point& l = run.points[size_t(run.lastIndex)];
    const double dist = std::hypot(q.x - l.x, q.y - l.y);
    // Samples closer than one unit are skipped and longer steps rounded down, so the last point
    // can stop just short of the release.
    if (dist < 1) continue;
    const double whole = std::floor(dist);
    added += whole;
    float pressure;
    if (st.taperToZero) {
      // Halfway along, about 53% of the last pressure is left.
      pressure = pEnd * (1 - std::pow(float(t), 1.1f));
    } else {
      float e = pEnd + slope * float(added);
      if (e < 0) e = 0;
      // The extrapolated pressure may at most double the last one. With no slope and a last
      // pressure of 0.8, t = 0.5 gives 0.2 + 0.4 = 0.6; both forms reach 0 at t = 1.
      const float cap = 2 * pEnd < e ? 2 * pEnd : e;
      pressure = pEnd * (1 - float(t)) * float(t) + cap * (1 - float(t));
    }
    emitPoint(run, l.x + (q.x - l.x) / dist * whole, l.y + (q.y - l.y) / dist * whole, pressure, S);
  }
  appendLastTwice(0);
}
