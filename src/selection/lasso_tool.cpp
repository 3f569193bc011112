// The lasso's path while it is drawn: presses, the freehand stabiliser
// that moves the path after the pointer, the release and the keys of an
// open path.
#include "selection/lasso_tool.h"

#include <algorithm>
#include <cmath>

#include "document/document.h"

namespace {

void appendPoint(_cut& c, double x, double y) {
  c.lassoPts.push_back(x);
  c.lassoPts.push_back(y);
}

double distanceTo(const _cut& c, int i, double x, double y) {
  return std::hypot(x - c.lassoPts[size_t(i) * 2], y - c.lassoPts[size_t(i) * 2 + 1]);
}

// The first vertex after the last one, uncounted: the path is closed.
void closeAndSelect(_DOCUMENT& d, int variant) {
  d.cut.lassoOpen = 0;
  d.selectLasso(variant);
}

}  // namespace

void lassoPress(_DOCUMENT& d, double x, double y, float zoom, bool polygonClick, bool polygonalToggle,
                int variant) {
  _cut& c = d.cut;
  if (!c.lassoOpen) {
    c.lassoCmdSeen = 0;
    c.lassoPts.clear();
    c.lassoOpen = 1;
  }
  c.lassoPolygonal = polygonalToggle;
  if (!polygonClick) return;
  const int n = c.lassoCount();
  if (n == 0) {
    appendPoint(c, x, y);
    return;
  }
  if (distanceTo(c, n - 1, x, y) < 1) return;
  if (distanceTo(c, 0, x, y) <= 6.0 / std::max(zoom, 1e-6f)) {
    closeAndSelect(d, variant);
    return;
  }
  appendPoint(c, x, y);
}

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

_vec2d vertex(const _cut& c, int i) { return {c.lassoPts[size_t(i) * 2], c.lassoPts[size_t(i) * 2 + 1]}; }
double angleOf(_vec2d from, _vec2d to) { return std::atan2(to.y - from.y, to.x - from.x) * kDegrees; }
// The turn from direction a to direction b, -180..180 degrees.
double turnBetween(double a, double b) {
  double t = std::fmod(b - a, 360.0);
  if (t > 180) t -= 360;
  if (t < -180) t += 360;
  return t;
}
_vec2d along(_vec2d from, double degrees, double length) {
  const double a = degrees / kDegrees;
  return {from.x + length * std::cos(a), from.y + length * std::sin(a)};
}

}  // namespace

void lassoStabilizer(_DOCUMENT& d, _lassostab& st, const _lassoturn& in) {
  _cut& c = d.cut;
  if (!c.lassoOpen || c.lassoPolygonal) return;
  const _vec2d p = in.pointer;
  const int count = c.lassoCount();
  if (count == 0) {
    // A new path starts where the button went down, with a fresh state.
    st = _lassostab();
    st.prevPointer = p;
    appendPoint(c, p.x, p.y);
    return;
  }
  const float s = std::clamp(in.smoothing, 0.0f, 1.0f);
  const bool direct = s <= 0;  // the path follows the pointer at once
  const float k = (1 - s) / 10;
  // A smoothed path moves at most every 3 ms, so fast turns do not speed it.
  st.elapsed += float(in.frameTime);
  if (st.elapsed > 0.003f) st.elapsed = 0;
  else if (!direct) return;
  // How strongly the path's end is held back: 2 most, 0 least.
  const int level = k < 0.007f ? 2 : k < 0.07f ? 1 : 0;
  const _vec2d last = vertex(c, count - 1);
  st.turns += 1;
  const double e = std::min(150.0, std::hypot(p.x - last.x, p.y - last.y) * 0.5 * k *
                                       std::pow(double(std::max(in.zoom, 1e-6f)), 0.1));
  st.advance += float(e);
  // Towards where the pointer was; a resting pointer pulls to halfway.
  _vec2d target = in.pointerBefore;
  bool mayEmit = true;
  const bool rests = p.x == st.prevPointer.x && p.y == st.prevPointer.y;
  if (rests && level == 0 && st.turns <= 4) {
    mayEmit = false;
  } else {
    if (rests) target = {(in.pointerBefore.x + p.x) / 2, (in.pointerBefore.y + p.y) / 2};
    if (st.turns <= 4) {
      if (level == 0) st.advance += float(e * (5 - st.turns));
      st.turns = 5;
    }
  }
  double direction, step;
  if (direct) {
    direction = angleOf(last, p);
    step = std::hypot(p.x - last.x, p.y - last.y);
  } else {
    direction = angleOf(last, target);
    const double reach = level == 0 ? st.advance
                         : level == 1 ? st.advance + st.carry
                                      : (st.advance + st.carry) / 2;
    step = std::min(std::hypot(target.x - last.x, target.y - last.y), reach);
  }
  if (step >= 1 && mayEmit) {
    const double n = std::trunc(step);
    st.carry = float(step - n);
    _vec2d next = along(last, direction, n);
    if (!direct && count >= 3) {
      // A sharp turn after a straight run gets a vertex on the corner, so
      // the path rounds it instead of cutting it.
      const _vec2d before = vertex(c, count - 3), prev = vertex(c, count - 2);
      const double a1 = angleOf(before, prev), a2 = angleOf(prev, last);
      const double U = std::hypot(last.x - prev.x, last.y - prev.y);
      const double turn = turnBetween(a2, direction);
      const double t = std::abs(turn), r = std::abs(turnBetween(a1, a2));
      const double length = std::trunc((U + n) * 0.3);
      if (t > 45 && t < 130 && r < 30 && length >= 1) {
        const double sign = turn < 0 ? -1 : 1;
        const double a = a2 + sign * (t < 120 ? t * n / (U + n) : t * 0.96);
        _vec2d corner = along(last, a, length);
        d.ruler.calculateCircle(corner.x, corner.y);
        appendPoint(c, corner.x, corner.y);
        const double rest = std::hypot(next.x - corner.x, next.y - corner.y);
        const double whole = std::trunc(rest);
        st.carry = float(rest - whole);
        next = along(corner, angleOf(corner, next), whole);
        if (whole < 1) next = corner;
      }
    }
    if (next.x != vertex(c, c.lassoCount() - 1).x || next.y != vertex(c, c.lassoCount() - 1).y)
      appendPoint(c, next.x, next.y);
    st.turns = 0;
    st.advance = 0;
  } else {
    st.carry += float(step);
  }
  st.prevPointer = p;
}

void lassoRelease(_DOCUMENT& d, bool polygonalToggle, bool altHeld, int variant) {
  _cut& c = d.cut;
  if (polygonalToggle || !c.lassoOpen) return;
  if (altHeld && c.lassoCmdSeen) {
    c.lassoPolygonal = 1;
    return;
  }
  closeAndSelect(d, variant);
}

bool lassoKey(_DOCUMENT& d, int key, double x, double y, int variant) {
  _cut& c = d.cut;
  if (!c.lassoOpen) return false;
  switch (key) {
    case kLassoKeyEnter:
      appendPoint(c, x, y);
      closeAndSelect(d, variant);
      break;
    case kLassoKeyBack:
      if (c.lassoCount() <= 1) {
        c.lassoPts.clear();
        c.lassoOpen = 0;
      } else {
        c.lassoPts.resize(c.lassoPts.size() - 2);
      }
      break;
    case kLassoKeyEscape:
      c.lassoPts.clear();
      c.lassoOpen = 0;
      break;
    default: break;
  }
  return true;
}
