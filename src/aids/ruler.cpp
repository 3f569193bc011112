// The ruler's placement, hit tests and the bending of stroke points: a
// line ruler keeps strokes parallel to it, an ellipse ruler keeps them on
// the similar ellipse through the stroke's start, a perspective ruler keeps
// them on the line from the start towards one of its vanishing points.
//
// Contents: defaults | hit tests | line and ellipse | perspective |
// multiplier | rotation
#include "aids/ruler.h"

#include <cmath>

#include "aids/aids_settings.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "platform/platform_globals.h"

namespace {

// Sets the ruler's default handles, finds the handle under the pointer and moves stroke points
// onto the ruler. calculateCircle and calculatePerspective check that the ruler is on, a stroke
// runs and no anchor is being taken, then leave the geometry to the bend methods, which work from
// startx and starty. In perspective the first point far enough from the anchor picks a line, kept
// in the member line for later points and for guidesPosition, so a new stroke needs it back at -1
// first. guidesPosition yields a relative distance that calculateGuidesPerspective sends through a
// brush graph.
bool haveDoc() { return doc && cd >= 0 && cd < kDocumentCount; }

// The fallback of 1 keeps divisions by the zoom finite, such as the 5 / zoom threshold in
// bendPerspective.
float viewZoomOf() {
  if (!haveDoc()) return 1;
  const float z = doc[cd].canvas.scale;
  return z > 0 ? z : 1;
}

// The shortest angle between two directions, ignoring orientation.
float lineScore(float alpha, float beta) {
  const float d1 = raznicaUglov(alpha, beta).first;
  // Turning alpha by pi covers the line taken the other way: 10 against 200 degrees gives 170 and
  // 10, so the score is 10.
  const float d2 = raznicaUglov(alpha + pi, beta).first;
  return d1 < d2 ? d1 : d2;
}

}  // namespace

// ---- Defaults ------------------------------------------------------------------------

void _ruler::resetPosition() {
  if (!haveDoc()) return;
  resetPosition(doc[cd].canvas.width, doc[cd].canvas.height);
}

void _ruler::resetPosition(int width, int height) {
  const float w = float(width) / 2, h = float(height) / 2;
  // Integer division: a 1600 x 800 canvas gives d = 100, line ends (800, 400) and (1000, 400), and
  // a circle of radius 200. Below 16 pixels of width d is 0 and the line has no length, so
  // bendLine leaves points alone.
  const float d = float(width / 16);
  x1 = w, y1 = h, x2 = w + 2 * d, y2 = h;
  cx = w, cy = h, ax = w + 2 * d, ay = h, bx = w, by = h - 2 * d;
  const double W = w, H = h, D = d;
  // pp[0] is the centre; pp[1] and pp[4] are the vanishing points on the horizon, with guide
  // handles 2, 3 and 5, 6. pp[8] is the third point with 9 and 10; pp[7] is the vertical handle of
  // type 2 and starts on the same spot. pp[11] turns the whole set.
  pp[0] = {W, H + 2 * D};
  pp[1] = {W - 5 * D, H + 2 * D};
  pp[2] = {W + D, H - 3 * D};
  pp[3] = {W + 3 * D, H - 2 * D};
  pp[4] = {W + 5 * D, H + 2 * D};
  pp[5] = {W - D, H - 3 * D};
  pp[6] = {W - 3 * D, H - 2 * D};
  pp[7] = {W, H - 4 * D};
  pp[8] = {W, H - 4 * D};
  pp[9] = {W - D, H - D};
  pp[10] = {W + D, H - D};
  pp[11] = {W + 5.5 * D, H + 2 * D};
  line = -1;
}

void _ruler::resetPositionLocal() {
  if (!haveDoc()) return;
  // A scratch ruler supplies the defaults, so the type, the anchor and the handles of the other
  // simple kind keep their values.
  _ruler fresh;
  fresh.resetPosition(doc[cd].canvas.width, doc[cd].canvas.height);
  if (type == 0) x1 = fresh.x1, y1 = fresh.y1, x2 = fresh.x2, y2 = fresh.y2;
  if (type == 1) cx = fresh.cx, cy = fresh.cy, ax = fresh.ax, ay = fresh.ay, bx = fresh.bx, by = fresh.by;
  for (int i = 0; i < 12; ++i) pp[i] = fresh.pp[i];
  line = -1;
}

// ---- Hit tests --------------------------------------------------------------------------

int aidsHandleRadius(float uiScale, float zoom) {
  // Dividing by the zoom keeps the size constant on screen: interface scale 1 at zoom 0.5 gives 16
  // canvas pixels.
  float r = zoom > 0 ? 8 * uiScale / zoom : 2000;
  if (r < 1) r = 1;
  if (r > 2000) r = 2000;
  return int(r);
}

bool mouseinCircle(int x, int y, int r) {
  const _point p = calPoint(mousex, mousey);
  return getgipf(float(p.x), float(p.y), float(x), float(y)) <= float(r);
}

int _ruler::perspectiveHandleAt(_vec2d p, int r) const {
  auto hit = [&](const _vec2d& h) {
    return getgipf(float(p.x), float(p.y), float(int(h.x)), float(int(h.y))) <= float(r);
  };
  // Later tests overwrite earlier ones, so the turning handle wins where handles overlap. Numbers
  // are the pp index plus one, except 0 for pp[0] and 1 for pp[7]; dragHandle relies on this
  // numbering.
  int found = -1;
  if (hit(pp[0])) found = 0;
  if (type == 2 && hit(pp[7])) found = 1;
  for (int i = 1; i <= 6; ++i)
    if (hit(pp[i])) found = i + 1;
  if (type == 3)
    for (int i = 8; i <= 10; ++i)
      if (hit(pp[i])) found = i + 1;
  if (hit(pp[11])) found = 12;
  return found;
}

int _ruler::mouseInSome2or3PointPersp() {
  const _point p = calPoint(mousex, mousey);
  return perspectiveHandleAt({p.x, p.y}, aidsHandleRadius(aidsopt.uiScale, viewZoomOf()));
}

// ---- Line and ellipse ---------------------------------------------------------------------

void _ruler::calculateCircle(double& x, double& y) {
  if (!active || capture || aidsopt.off || !haveDoc() || !doc[cd].canvas.strokeActive.load()) return;
  if (type == 0) bendLine(x, y);
  else if (type == 1) bendEllipse(x, y, startx, starty);
}

void _ruler::calculateCircleForce(double& x, double& y, float anchorx, float anchory) {
  // Neither active nor a running stroke is required here, so a preview works between strokes.
  if (aidsopt.off || type != 1) return;
  bendEllipse(x, y, anchorx, anchory);
}

void _ruler::bendLine(double& x, double& y) const {
  float ux = x2 - x1, uy = y2 - y1;
  const float len = std::sqrt(ux * ux + uy * uy);
  const float vx = float(x) - startx, vy = float(y) - starty;
  const float d = std::sqrt(vx * vx + vy * vy);
  // A ruler without length has no direction, and a point on the anchor
  // has no angle to it: both stay where they are.
  if (!(len > 0) || !(d > 0)) return;
  ux /= len, uy /= len;
  float c = (vx * ux + vy * uy) / d;
  // Rounding can push the cosine just past 1, where acos gives NaN.
  c = c > 1 ? 1 : (c < -1 ? -1 : c);
  float theta = std::acos(c);
  if (theta > pi / 2) {
    ux = -ux, uy = -uy;
    theta = pi - theta;
  }
  // The travel shrinks linearly with the angle, not by its cosine: a point 45 degrees off keeps
  // half its distance, and a perpendicular one lands on the anchor.
  const float k = std::fabs(1 - theta / (pi / 2));
  x = double(startx + d * k * ux);
  y = double(starty + d * k * uy);
}

void _ruler::bendEllipse(double& x, double& y, float anchorx, float anchory) const {
  const float a = getgipf(cx, cy, ax, ay), b = getgipf(cx, cy, bx, by);
  if (!(a > 0) || !(b > 0)) return;
  const float phi = std::atan2(ay - cy, ax - cx);
  const float cs = std::cos(phi), sn = std::sin(phi);
  // Anchor in the ellipse's frame; k is how far it lies beyond the ruler's
  // ellipse on its ray.
  const float adx = anchorx - cx, ady = anchory - cy;
  const float p = adx * cs + ady * sn, q = -adx * sn + ady * cs;
  const float k = std::sqrt(p * p / (a * a) + q * q / (b * b));
  if (k == 0) {  // the similar ellipse has no size
    x = cx, y = cy;
    return;
  }
  const float dx = float(x) - cx, dy = float(y) - cy;
  const float m = dx * cs + dy * sn, n = -dx * sn + dy * cs;
  if (m == 0 && n == 0) return;  // the centre lies on no ray
  // The parametric angle of the ray's crossing with the ruler's ellipse,
  // put in the quadrant of the point.
  float t0;
  if (m == 0) {
    t0 = pi / 2;
  } else {
    const float r = n / m;
    // Solves the ellipse equation for the crossing's first coordinate. With a = 200, b = 100, k =
    // 2 and a point at (100, 100) from the centre of an unrotated ellipse, v is 89.4 and t0 63.4
    // degrees; the result is (178.9, 178.9), on the same ray.
    float v = std::sqrt(b * b / (b * b / (a * a) + r * r));
    float c = v / a;
    c = c > 1 ? 1 : c;
    t0 = std::acos(c);
  }
  float t;
  if (m >= 0) t = n >= 0 ? t0 : -t0;
  else t = n >= 0 ? pi - t0 : t0 - pi;
  const float fx = k * a * std::cos(t), fy = k * b * std::sin(t);
  x = double(cx + fx * cs - fy * sn);
  y = double(cy + fx * sn + fy * cs);
}

// ---- Perspective ------------------------------------------------------------------------

bool _ruler::calculatePerspective(double& x, double& y) {
  if (!active || capture || aidsopt.off || !haveDoc() || !doc[cd].canvas.strokeActive.load()) return false;
  if (type != 2 && type != 3) return false;
  const _canvas& c = doc[cd].canvas;
  return bendPerspective(x, y, viewZoomOf(), float(c.width + c.height), aidsopt.fixedDir != 0);
}

bool _ruler::bendPerspective(double& x, double& y, float zoom, float L, bool fixedDir) {
  const float Ax = startx, Ay = starty;
  const float Mx = float(x), My = float(y);
  if (fixedDir) {
    // A shiftDir of -1 means that no direction was picked by hot key yet, and the first vanishing
    // point is used.
    line = shiftDir < 0 ? 0 : shiftDir;
  } else {
    shiftDir = -1;
    const float dist = getgipf(Mx, My, Ax, Ay);
    // Within 5 screen pixels an undecided stroke is held on its anchor, as so short a move gives
    // no reliable direction. Once a line is set, by an earlier point or by the magnet in
    // takeAnchor, short distances are bent as well.
    if (dist < 5 / zoom) {
      if (line == -1) {
        x = Ax, y = Ay;
        return false;
      }
    } else if (line == -1) {
      const float alpha = getAlfa(Mx, My, Ax, Ay);
      const float s0 = lineScore(alpha, getAlfa(Mx, My, float(pp[1].x), float(pp[1].y)));
      const float s1 = lineScore(alpha, getAlfa(Mx, My, float(pp[4].x), float(pp[4].y)));
      const float beta2 = type == 3 ? getAlfa(Mx, My, float(pp[8].x), float(pp[8].y))
                                    : getAlfa(float(pp[1].x), float(pp[1].y), float(pp[4].x),
                                              float(pp[4].y)) + pi / 2;
      const float s2 = lineScore(alpha, beta2);
      int best = 0;
      float bestScore = s0;
      // Strict comparisons give a tie to the lower line number.
      if (s1 < bestScore) best = 1, bestScore = s1;
      if (s2 < bestScore) best = 2;
      line = best;
    }
  }
  // The target of the line, and the far point beyond the anchor from it.
  _vec2d T;
  if (line == 0) T = pp[1];
  else if (line == 1) T = pp[4];
  else if (type == 3) T = pp[8];
  else {
    const float v = getAlfa(float(pp[1].x), float(pp[1].y), float(pp[4].x), float(pp[4].y)) + pi / 2;
    T = {double(Ax) + double(L) * std::cos(v), double(Ay) + double(L) * std::sin(v)};
  }
  if (float(T.x) == Ax && float(T.y) == Ay) return false;  // the anchor on the vanishing point
  const float u = getAlfa(float(T.x), float(T.y), Ax, Ay);
  const double ux = std::cos(u), uy = std::sin(u);
  const double Fx = double(Ax) + double(L) * ux, Fy = double(Ay) + double(L) * uy;
  // The point lands as far from F as the pointer is, which for a distant F is nearly a projection:
  // with the line along x, the anchor at 0, L = 3000 and the pointer at (100, 50), D is 2900.43
  // and the result (99.57, 0).
  const float D = getgipf(float(Fx), float(Fy), Mx, My);
  x = Fx - double(D) * ux;
  y = Fy - double(D) * uy;
  return true;
}

void _ruler::changeShiftDirection() {
  if (type != 2 && type != 3) return;
  if (aidsopt.fixedDir) {
    // Starting from -1, successive calls give 0, 1, 2 and then 0 again.
    shiftDir = shiftDir + 1 > 2 ? 0 : shiftDir + 1;
  } else {
    shiftDir = 0;
  }
}

// ---- Multiplier -------------------------------------------------------------------------

float _ruler::guidesPosition(float x, float y, float L) const {
  auto dist = [](_vec2d a, _vec2d b) { return float(std::hypot(a.x - b.x, a.y - b.y)); };
  auto ratio = [](float a, float b) { return b > 0 ? a / b : 1.0f; };
  const _vec2d dab{x, y};
  switch (type) {
    case 0:
    case 1: {
      // The foot of the perpendicular from the dab on the ruler's line (the
      // ellipse's first axis).
      _vec2d o, dir;
      float a1 = 0;
      if (type == 0) {
        o = {x1, y1};
        dir = {double(x2 - x1), double(y2 - y1)};
      } else {
        o = {cx, cy};
        dir = {double(ax - cx), double(ay - cy)};
        _vec2d q{startx, starty};
        const float a = getgipf(cx, cy, ax, ay), b = getgipf(cx, cy, bx, by);
        if (!(a > 0) || !(b > 0)) return 1;
        const float phi = std::atan2(ay - cy, ax - cx);
        const float p = float((q.x - cx) * std::cos(phi) + (q.y - cy) * std::sin(phi));
        const float qq = float(-(q.x - cx) * std::sin(phi) + (q.y - cy) * std::cos(phi));
        // First semi-axis of the similar ellipse through the anchor, the one bendEllipse keeps the
        // stroke on.
        a1 = a * std::sqrt(p * p / (a * a) + qq * qq / (b * b));
      }
      const double len = std::hypot(dir.x, dir.y);
      if (!(len > 0)) return 1;
      const _vec2d u{dir.x / len, dir.y / len}, nrm{-u.y, u.x};
      const _vec2d F = getPointOfIntersection({o.x - L * u.x, o.y - L * u.y}, {o.x + L * u.x, o.y + L * u.y},
                                              {dab.x - L * nrm.x, dab.y - L * nrm.y},
                                              {dab.x + L * nrm.x, dab.y + L * nrm.y});
      // Far from the ruler the crossing is missing; the dab counts as at
      // the full distance then.
      if (F.x == noIntersection.x && F.y == noIntersection.y) return 1;
      // 0 at the second end, 1 at the first and more beyond it: for a ruler from x = 800 to 900, a
      // dab at 875 gives 0.25.
      if (type == 0) return ratio(dist(F, {x2, y2}), dist({x1, y1}, {x2, y2}));
      const _vec2d Q{cx + a1 * u.x, cy + a1 * u.y};
      // Measured across the whole diameter, so a dab at the centre gives 0.5. An anchor on the
      // centre makes a1 zero, and ratio then returns 1.
      return ratio(dist(F, Q), 2 * a1);
    }
    default:
      if (line == 0) return ratio(dist(dab, pp[1]), dist(pp[1], pp[2]));
      if (line == 1) return ratio(dist(dab, pp[4]), dist(pp[4], pp[5]));
      if (line == 2) {
        if (type == 3) return ratio(dist(dab, pp[8]), dist(pp[8], pp[9]));
        return ratio(dist(dab, pp[7]), dist(pp[0], pp[7]));
      }
      // No line is chosen yet, so the dab counts as at full distance.
      return 1;
  }
}

float _ruler::calculateGuidesPerspective(int ch, float x, float y) {
  // A switched-off ruler leaves the brush as it is.
  if (aidsopt.off || !haveDoc() || !brush || ch < 0 || ch >= kControls) return 1;
  const _canvas& c = doc[cd].canvas;
  const float t = guidesPosition(x, y, float(c.width + c.height));
  // Dabs beyond the reference distance share the graph's value at 0.999.
  const float v = t < 1 ? (t < 0 ? 0 : t) : 0.999f;
  const float yv = float(brush->ctrl[ch].graph[kPerspectiveGraph].returnXY(v).y);
  return 1 - yv;
}

// ---- Rotation ---------------------------------------------------------------------------

void _ruler::rotate23points() {
  const _point p = calPoint(mousex, mousey);
  rotateTowards({p.x, p.y});
}

void _ruler::rotateTowards(_vec2d p) {
  const float ox = float(pp[0].x), oy = float(pp[0].y);
  // Read before pp[11] is overwritten, since the turn is measured from it. With the handle at 40
  // degrees and the pointer at 52.7, aq is 52 degrees and the other points turn by 12.
  const float aOld = getAlfa(ox, oy, float(pp[11].x), float(pp[11].y));
  float a = getAlfa(ox, oy, float(p.x), float(p.y));
  // Whole degrees of the pointer's direction.
  const int deg = int(a * 180 / pi);
  const float aq = pi * float(deg) / 180;
  const float R = getgipf(ox, oy, float(pp[11].x), float(pp[11].y));
  pp[11] = {pp[0].x + double(R * std::cos(aq)), pp[0].y + double(R * std::sin(aq))};
  const auto [d, s] = raznicaUglov(aOld, aq);
  const float delta = d * s;
  for (int i = 1; i <= 10; ++i) {
    const float r = getgipf(ox, oy, float(pp[i].x), float(pp[i].y));
    // A point on the centre has no direction to turn.
    if (r == 0) continue;
    const float b = getAlfa(ox, oy, float(pp[i].x), float(pp[i].y)) + delta;
    pp[i] = {pp[0].x + double(r * std::cos(b)), pp[0].y + double(r * std::sin(b))};
  }
}
