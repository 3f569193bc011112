// The free transform's frame: its centre and bounds, the hover test of its
// handles, the drags of every handle with their modifiers, and the frame
// commands (arrow steps, fit to canvas, quarter turns, flips, the pivot).
#include <algorithm>
#include <cmath>

#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "document/document.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "deform/warp_tool.h"
#include "selection/free_transform.h"
#include "selection/transform_internal.h"
#include "ui/messages.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Angle of the ray from p to q, folded into 0..2*pi; with y running downwards, right is 0 and down
// is pi/2. Equal points give 0, so a corner lying on its reference point still has a direction.
double ang(_vec2d p, _vec2d q) {
  double a = std::atan2(q.y - p.y, q.x - p.x);
  if (a < 0) a += 2 * kPi;
  return a;
}
double dist(_vec2d p, _vec2d q) { return std::hypot(q.x - p.x, q.y - p.y); }
_vec2d dirv(double a) { return {std::cos(a), std::sin(a)}; }
_vec2d add(_vec2d p, _vec2d q) { return {p.x + q.x, p.y + q.y}; }
_vec2d sub(_vec2d p, _vec2d q) { return {p.x - q.x, p.y - q.y}; }
_vec2d mul(_vec2d p, double k) { return {p.x * k, p.y * k}; }
_vec2d mid(_vec2d p, _vec2d q) { return {(p.x + q.x) / 2, (p.y + q.y) / 2}; }
// getPointOfIntersection answers noIntersection when there is no crossing; comparing x alone is
// enough to tell it from a crossing here.
bool isSentinel(_vec2d p) { return p.x == noIntersection.x; }
_point pointAt(_vec2d p) {
  _point q;
  q.x = p.x, q.y = p.y;
  return q;
}
// (smallest difference 0..pi, +1 or -1 for the turn from a to b).
std::pair<double, double> angDiff(double a, double b) {
  // The difference is taken around the circle, so a turn from 350 to 10 degrees is 20 degrees with
  // sign +1, not 340.
  const auto r = raznicaUglov(float(a), float(b));
  return {r.first, r.second};
}
// k reflected about the line from b at angle lambda.
_vec2d reflect(_vec2d b, double lambda, _vec2d k) {
  // With lambda at 0 and k seen from b at 30 degrees, the turn is +30 and k lands at -30, at the
  // same distance from b.
  const auto [delta, s] = angDiff(lambda, ang(b, k));
  return add(b, mul(dirv(lambda - s * delta), dist(b, k)));
}
// The resize cursor slot of a handle direction in degrees.
int resizeCursor(double deg) {
  while (deg < 0) deg += 360;
  while (deg >= 360) deg -= 360;
  // Directions are sorted into uneven sectors, and opposite ones near an axis share a slot: 90 and
  // 270 both give 6, while 0 and 180 both give 5.
  if (deg < 20) return 5;
  if (deg < 65) return 2;
  if (deg < 110) return 6;
  if (deg < 160) return 13;
  if (deg < 200) return 5;
  if (deg < 240) return 2;
  if (deg < 300) return 6;
  if (deg < 340) return 13;
  return 5;
}

}  // namespace

// ======== Geometry ==================================================================

void _cut::calculateCenter() {
  // The centre is where the two lines joining midpoints of opposite edges cross. For a perspective
  // frame this differs from the crossing of the diagonals, which convex() tests.
  center = getPointOfIntersection(mid(corner[0], corner[1]), mid(corner[2], corner[3]),
                                  mid(corner[1], corner[2]), mid(corner[3], corner[0]));
  // A Shift rotation takes its starting angles from cornerCentred, so calling this makes the
  // present frame the new zero of that rotation.
  for (int k = 0; k < 4; ++k) cornerCentred[k] = corner[k];
}

// The diagonals 0-2 and 1-3 meet inside a convex quadrilateral; a folded or dented frame has no
// such crossing, and the confirmation then leaves the transform open.
bool _cut::convex() const {
  return !isSentinel(getPointOfIntersection(corner[0], corner[2], corner[1], corner[3]));
}

// Call this after each change of the corners: it derives the integer bounds the confirmation works
// with and requests a redraw of both the place the frame left and the place it now covers.
void _cut::calculateMinMax(_DOCUMENT& d) {
  bounds[0] = bounds[1] = 100000;
  bounds[2] = bounds[3] = -100000;
  for (const _vec2d& c : corner) {
    // Far-off frames are held to a range the int maths below cannot overflow.
    const int x = int(std::clamp(c.x, -1e8, 1e8)), y = int(std::clamp(c.y, -1e8, 1e8));
    bounds[0] = std::min(bounds[0], x), bounds[1] = std::min(bounds[1], y);
    bounds[2] = std::max(bounds[2], x), bounds[3] = std::max(bounds[3], y);
  }
  // bounds holds inclusive corner positions, while the redraw rectangle ends one past its last
  // pixel, hence the + 1.
  int x1 = bounds[0], y1 = bounds[1], x2 = bounds[2] + 1, y2 = bounds[3] + 1;
  // An inverted boundsOld, left greater than right, means that there is no earlier frame to
  // repaint.
  if (boundsOld[0] <= boundsOld[2]) {
    x1 = std::min(x1, boundsOld[0]), y1 = std::min(y1, boundsOld[1]);
    x2 = std::max(x2, boundsOld[2] + 1), y2 = std::max(y2, boundsOld[3] + 1);
  }
  const int W = d.canvas.width, H = d.canvas.height;
  // Several moves may come before the next upload: the rectangle still
  // waiting for it stays part of the change.
  if (d.needUpload.load() && d.canvas.putx1 < d.canvas.putx2 && d.canvas.puty1 < d.canvas.puty2) {
    x1 = std::min(x1, d.canvas.putx1), y1 = std::min(y1, d.canvas.puty1);
    x2 = std::max(x2, d.canvas.putx2), y2 = std::max(y2, d.canvas.puty2);
  }
  // A frame wholly off the canvas clamps to an empty rectangle and requests no redraw.
  x1 = std::clamp(x1, 0, W), x2 = std::clamp(x2, 0, W);
  y1 = std::clamp(y1, 0, H), y2 = std::clamp(y2, 0, H);
  if (x1 < x2 && y1 < y2) d.refreshRect(x1, y1, x2, y2);
  // Stored even when nothing was redrawn, and after the union above, which still needs the
  // previous values.
  for (int i = 0; i < 4; ++i) boundsOld[i] = bounds[i];
}

// Half the side of a handle's hit square in canvas pixels, so that it keeps its size on screen: 8
// screen pixels, or 28 once the three tested edges exceed 130 on screen. At zoom 0.5 that is 16 or
// 56; at zoom 8 the small size would be 1 and is raised to 2.
int _cut::handleSize(float zoom) const {
  auto edge = [&](int a, int b) {
    return std::hypot(double(int(corner[b].x)) - int(corner[a].x), double(int(corner[b].y)) - int(corner[a].y)) *
           zoom;
  };
  int s = int(8 / zoom);
  if (edge(0, 1) > 130 && edge(0, 3) > 130 && edge(1, 2) > 130) s = int(28 / zoom);
  return std::max(2, s);
}

// ======== Hover =====================================================================

int _cut::selectTool(const _cutinput& in, float zoom, bool mirrored, int* cursor) {
  const int s = handleSize(zoom);
  const _vec2d p = in.p;
  *cursor = 0;
  if (std::fabs(p.x - pivot.x) < s && std::fabs(p.y - pivot.y) < s) return kToolPivotDrag;
  auto cursorOf = [&](double rad) {
    double deg = rad * 180 / kPi;
    // A mirrored view reverses the slant on screen: a corner direction of 45 degrees becomes 315,
    // which turns cursor slot 2 into 13.
    if (mirrored) deg = -deg;
    return resizeCursor(deg);
  };
  for (int k = 0; k < 4; ++k)
    if (std::fabs(p.x - corner[k].x) <= s && std::fabs(p.y - corner[k].y) <= s) {
      // The cursor follows the mean direction to the two neighbours. Corner 0 of an upright frame
      // sees them at 90 and 0 degrees, so it gets 45.
      edgeGrab = 0;
      transformHandle = k;
      *cursor = cursorOf((ang(corner[k], corner[(k + 3) % 4]) + ang(corner[k], corner[(k + 1) % 4])) / 2);
      return kToolTransformScale;
    }
  // Edges keep the 8 pixel tolerance even when the corner handles grow to 28, which leaves more of
  // the interior free for moving.
  const float s2 = float(std::max(2, int(8 / zoom)));
  for (int k = 0; k < 4; ++k) {
    const _vec2d a = corner[k], b = corner[(k + 1) % 4];
    if (pointInEdge(p, a, b, s2, s2)) {
      // Edge k joins corners k and k + 1, and its cursor points across it: a level top edge at 0
      // degrees gives 90.
      edgeGrab = 1;
      transformHandle = k;
      *cursor = cursorOf(ang(a, b) + kPi / 2);
      return kToolTransformScale;
    }
  }
  int xs[4], ys[4];
  for (int k = 0; k < 4; ++k) xs[k] = int(corner[k].x), ys[k] = int(corner[k].y);
  if (pnpoly(xs, ys, int(p.x), int(p.y))) {
    *cursor = 8;
    return kToolTransform;
  }
  *cursor = in.overOptionsBar ? 0 : 14;
  return kToolTransformRotate;
}

int frameHoverTool(_DOCUMENT& d, const _cutinput& in, int* cursor) {
  _cut& c = d.cut;
  const float zoom = d.canvas.scale > 0 ? d.canvas.scale : 1.f;
  const int t = c.selectTool(in, zoom, d.mirrorView != 0, cursor);
  // Edge handles are withheld while the bundle contains text. A hit on one is sorted again as
  // interior or outside; corner handles still work.
  if (t != kToolTransformScale || !c.edgeGrab || !textInBundle(d)) return t;
  int xs[4], ys[4];
  for (int k = 0; k < 4; ++k) xs[k] = int(c.corner[k].x), ys[k] = int(c.corner[k].y);
  if (pnpoly(xs, ys, int(in.p.x), int(in.p.y))) {
    *cursor = 8;
    return kToolTransform;
  }
  *cursor = in.overOptionsBar ? 0 : 14;
  return kToolTransformRotate;
}

// ======== Pointer ===================================================================

int _cut::getMessage(_DOCUMENT& d, unsigned msg, const _cutinput& in, int tool) {
  // Runs before the warp takes over the message, so snapping ends with the pen up in both modes.
  if (!in.button) lsnap.onPenUp();
  if (warpActive(*this)) return warpMessage(d, msg, in, tool);
  if (msg == kMsgLeftDown) {
    axisLock = -1;
    // Scrubby scaling and symmetric perspective compute each move from this press-time frame, so
    // their rounding does not build up over a drag.
    for (int k = 0; k < 4; ++k) cornerPress[k] = corner[k];
    // Alt alone at the press places the pivot under the pointer, and the Alt drag that follows
    // scales about it through scrubbyScale.
    if ((tool == kToolTransform || tool == kToolTransformRotate) && in.alt && !in.shift && !in.cmd &&
        !in.space) {
      pivot = in.p;
      pivotSwitch = 1;
    }
    return tool;
  }
  if (msg != kMsgMove || in.windowHoldsPointer) return tool;
  const float zoom = d.canvas.scale > 0 ? d.canvas.scale : 1.f;
  if (!in.button) {
    // Hovering would otherwise replace a pan or zoom tool with one of the frame's own.
    if (tool == kToolPan || tool == kToolZoom) return tool;
    int cursor = 0;
    return frameHoverTool(d, in, &cursor);
  }
  _vec2d p = in.p, o = in.o;
  const bool proportional = in.shift || proportionSwitch;
  if (tool >= kToolTransform && tool <= kToolTransformRotate) {
    // Shift pressed in the middle of a corner drag restarts it from the
    // frame of the drag's start.
    if (!oldShift && proportional && !edgeGrab && (tool == kToolTransform || tool == kToolTransformScale)) {
      for (int k = 0; k < 4; ++k) corner[k] = cornerGrab[k];
      // With the corners put back, the step must cover the whole way from the handle's starting
      // corner to the pointer, not just the last move.
      o = cornerGrab[transformHandle];
    }
    // Remembering the state makes the restart happen once per press of Shift instead of on each
    // move.
    oldShift = proportional;
  }
  switch (tool) {
    case kToolPivotDrag:
      pivotDrag(p, zoom);
      break;
    case kToolTransform:
    case kToolTransformRotate:
      if (in.cmd || in.alt) {
        scrubbyScale(d, in);
        break;
      }
      if (tool == kToolTransformRotate) {
        rotateDrag(in, p, o);
        calculateMinMax(d);
        break;
      }
      {
        _vec2d step = sub(p, o);
        // The axis-aligned frame's edges and centre lines snap to the
        // canvas's and the other layers' lines.
        lsnap.calcCtrlt_move(d, 0, corner, &step.x, &step.y, pointAt(p));
        if (in.shift) {
          // The first step with Shift chooses the axis by the larger movement on screen, a tie
          // going to horizontal, and the choice holds until the next press. It is applied after
          // snapping, so a snap cannot push the frame off that axis.
          if (axisLock == -1) axisLock = std::fabs(in.winStepY) <= std::fabs(in.winStepX) ? 1 : 0;
          if (axisLock == 1) step.y = 0;
          else step.x = 0;
        }
        // The three corner sets advance together, so a later proportional scale or Shift rotation
        // starts from the moved frame.
        for (int k = 0; k < 4; ++k) corner[k] = add(corner[k], step), cornerGrab[k] = cornerCentred[k] = corner[k];
        center = add(center, step);
        calculateMinMax(d);
        // The anchored pivot is read from the corners and centre, so both have to be moved first.
        followAnchor();
      }
      break;
    case kToolTransformScale:
      scaleDrag(d, in, p, o);
      // scaleDrag leaves the centre stale on purpose of its many early returns; it is refreshed
      // here for each of them.
      calculateCenter();
      calculateMinMax(d);
      break;
    default: {
      int cursor = 0;
      return frameHoverTool(d, in, &cursor);
    }
  }
  return tool;
}

// The last two digits of an edge anchor name its corners, so 112 is the midpoint of corners 1 and
// 2. A freely placed pivot has -2, matches no case and stays where it is.
void _cut::followAnchor() {
  if (pivotAnchor == -1) pivot = center;
  else if (pivotAnchor >= 0 && pivotAnchor <= 3) pivot = corner[pivotAnchor];
  else if (pivotAnchor == 101) pivot = mid(corner[0], corner[1]);
  else if (pivotAnchor == 112) pivot = mid(corner[1], corner[2]);
  else if (pivotAnchor == 123) pivot = mid(corner[2], corner[3]);
  else if (pivotAnchor == 103) pivot = mid(corner[0], corner[3]);
}

void _cut::pivotDrag(_vec2d p, float zoom) {
  pivot = p;
  // Free until one of the candidates below catches it.
  pivotAnchor = -2;
  // The catch radius is 10 screen pixels but at least 2 canvas pixels: 20 at zoom 0.5, 2 at zoom
  // 8. There is no early exit, so a later candidate in range replaces an earlier one.
  const double r = std::max(2.0, 10.0 / zoom);
  const _vec2d cand[9] = {corner[0], corner[1], corner[2], corner[3], center,
                          mid(corner[0], corner[1]), mid(corner[1], corner[2]),
                          mid(corner[2], corner[3]), mid(corner[0], corner[3])};
  const int anchors[9] = {0, 1, 2, 3, -1, 101, 112, 123, 103};
  for (int i = 0; i < 9; ++i)
    if (dist(cand[i], pivot) <= r) pivot = cand[i], pivotAnchor = anchors[i];
}

void _cut::rotateDrag(const _cutinput& in, _vec2d p, _vec2d o) {
  const _vec2d O = pivotSwitch ? pivot : center;
  // Shift turns by the whole angle since the press, cut down to a multiple of 5 degrees: 23.4
  // rounds to 23 and gives 20. The angles come from cornerCentred, which this branch leaves alone;
  // otherwise the turn would be added again on each move.
  if (in.shift) {
    const auto [diff, sign] = angDiff(ang(O, in.press), ang(O, p));
    const int deg = int(std::lround(diff * 180 / kPi)) / 5 * 5;
    const double phi = sign * deg * kPi / 180;
    for (int k = 0; k < 4; ++k) {
      corner[k] = add(O, mul(dirv(ang(O, cornerCentred[k]) + phi), float(dist(O, corner[k]))));
      cornerGrab[k] = corner[k];
    }
    return;
  }
  // Without Shift the turn is just that of the last move, so cornerCentred follows and a Shift
  // pressed later starts from the current frame.
  const auto [diff, sign] = angDiff(ang(O, o), ang(O, p));
  const double phi = sign * diff;
  for (int k = 0; k < 4; ++k) {
    corner[k] = add(O, mul(dirv(ang(O, corner[k]) + phi), float(dist(O, corner[k]))));
    cornerGrab[k] = cornerCentred[k] = corner[k];
  }
}

// Scales the press-time frame uniformly about R by horizontal pointer travel: rightwards enlarges,
// leftwards shrinks. The modifiers choose R among the press point, the canvas centre, the pivot,
// the frame's centre and the first corner.
void _cut::scrubbyScale(_DOCUMENT& d, const _cutinput& in) {
  _vec2d R;
  if (in.cmd && in.alt) R = in.shift ? cornerPress[0] : in.press;
  else if (in.cmd) R = in.shift ? cornerPress[0] : _vec2d{d.canvas.width / 2.0, d.canvas.height / 2.0};
  else R = in.shift ? center : pivot;
  const float zoom = d.canvas.scale > 0 ? d.canvas.scale : 1.f;
  // Larger frames respond faster: a diagonal of 800 gives a gain of 1 and one of 200 gives 0.5.
  // Below zoom 1 the gain is raised further to make up for the smaller view.
  double g = std::sqrt(dist(cornerPress[0], cornerPress[2]) / 800);
  if (zoom < 1) g /= zoom;
  const double t = (in.winX - in.pressWinX) * 2 * g;
  // t is the distance corner 2 travels, and the others move in proportion to their distance from
  // R. With ref 400 and t 20 the whole frame grows by 1.05. If R lies on corner 2 there is no
  // ratio to form.
  const double ref = dist(R, cornerPress[2]);
  if (ref <= 0) return;
  for (int k = 0; k < 4; ++k)
    corner[k] = add(cornerPress[k], mul(dirv(ang(R, cornerPress[k])), t * dist(R, cornerPress[k]) / ref));
  calculateCenter();
  calculateMinMax(d);
}

// Applies one pointer step from o to p to the grabbed corner or edge. Distortion is handled first,
// then snapping adjusts the step, then come scaling about a point with Alt and plain scaling
// against the fixed opposite corner. The caller updates the centre and bounds.
void _cut::scaleDrag(_DOCUMENT& d, const _cutinput& in, _vec2d p, _vec2d o) {
  const int h = transformHandle & 3;
  // e is the dragged corner, b the opposite one, nv and nh its neighbours along the vertical and
  // horizontal sides of an upright frame. For h = 1 they are b = 3, nv = 2 and nh = 0.
  const int e = h, b = (h + 2) % 4, nv = 3 - h, nh = h ^ 1;
  const int other = (h % 2 == 0) ? nh : nv;  // the other end of edge h
  const bool proportional = in.shift || proportionSwitch;
  const bool text = d.layers && d.layers[d.currentLayer].isText;
  _vec2d step = sub(p, o);

  // Distortion moves the corner, or both ends of the edge, freely and may break the parallelogram;
  // text is kept out of it and falls through to scaling.
  if ((in.cmd || distortSwitch) && !text) {
    if (!in.alt) {
      corner[e] = add(corner[e], step);
      cornerGrab[e] = cornerCentred[e] = corner[e];
      if (edgeGrab) {
        corner[other] = add(corner[other], step);
        cornerGrab[other] = cornerCentred[other] = corner[other];
      }
      return;
    }
    // Symmetric perspective: the edge along which the pointer moves grows
    // about its press-time midpoint.
    const int n1 = nv, n2 = nh;
    // Each angle tells how far the pointer has swung off one of the two edges at e, seen from that
    // edge's far end. The smaller one marks the edge being followed.
    const double d1 = angDiff(ang(cornerPress[e], cornerPress[n1]), ang(p, cornerPress[n1])).first;
    const double d2 = angDiff(ang(cornerPress[e], cornerPress[n2]), ang(p, cornerPress[n2])).first;
    const int q = d2 < d1 ? n2 : n1;
    const int third = q == n1 ? n2 : n1;
    const _vec2d M = mid(cornerPress[e], cornerPress[q]);
    const double r = dist(M, p), alpha = ang(cornerPress[e], cornerPress[q]);
    // Both ends sit at distance r from M on opposite sides. For an edge from (0,0) to (100,0) and
    // a pointer at (-10,0), r is 60 and the ends become (-10,0) and (110,0).
    corner[e] = add(M, mul(dirv(alpha - kPi), r));
    corner[q] = add(M, mul(dirv(alpha), r));
    // The followed edge can change during one drag, so the corner that is not part of it returns
    // to its press position.
    corner[third] = cornerPress[third];
    return;
  }
  // The dragged handle snaps to the canvas's and the other layers' lines;
  // an edge only across itself, so that it is not pulled along.
  if (!proportional && !textInBundle(d)) {
    const _vec2d handle = edgeGrab ? mid(corner[h], corner[(h + 1) % 4]) : corner[e];
    const _point cur = pointAt(p);
    _point prev = pointAt(o);
    _vec2d snapped = step;
    lsnap.calcCtrlt(d, 0, corner, handle, &snapped.x, &snapped.y, cur, &prev);
    if (edgeGrab) {
      const _vec2d a = corner[h], b2 = corner[(h + 1) % 4];
      // A mostly level edge keeps the pointer's own x step and takes just the snapped y; a steep
      // one does the reverse.
      if (std::fabs(b2.x - a.x) >= std::fabs(b2.y - a.y)) snapped.x = step.x;
      else snapped.y = step.y;
    }
    step = snapped;
    // Length and direction below are measured from o to p, so o is shifted to make that difference
    // equal the snapped step.
    o = sub(p, step);
  }
  double L = dist(p, o);
  // The new positions are derived from the frame before this step, while corner is being
  // overwritten.
  const _vec2d old[4] = {corner[0], corner[1], corner[2], corner[3]};

  // sigma of an edge drag: +1 when the step leads away from the opposite edge.
  auto edgeSigma = [&]() {
    const _vec2d G = mid(corner[h], corner[(h + 1) % 4]);
    const _vec2d G2 = mid(corner[(h + 2) % 4], corner[(h + 3) % 4]);
    // A point well outside the edge looks back at the opposite edge. An outward step runs about
    // 180 degrees against that view and gives +1; an inward one runs near 0 and gives -1.
    const _vec2d probe = add(add(G, mul(dirv(ang(G2, G)), 100)), step);
    return angDiff(ang(probe, G2), ang(o, p)).first * 180 / kPi < 100 ? -1.0 : 1.0;
  };

  if (in.alt) {
    const _vec2d O0 = pivotSwitch ? pivot : center;
    const _vec2d O = {float(O0.x), float(O0.y)};
    if (!edgeGrab && !proportional && !text) {
      // Independent axes about O; a corner level with O on an axis has no
      // scale on it, so the step is refused rather than divided by zero.
      const double ex = corner[e].x - O.x, ey = corner[e].y - O.y;
      if (std::fabs(ex) < 1e-9 || std::fabs(ey) < 1e-9) return;
      // Each axis scales by its own ratio. With O at (50,50), e at (100,100) and a step of (10,0),
      // the corner at (0,0) moves to (-10,0).
      for (int k = 0; k < 4; ++k) {
        if (k == e) continue;
        corner[k].x += step.x * (corner[k].x - O.x) / ex;
        corner[k].y += step.y * (corner[k].y - O.y) / ey;
      }
      corner[e] = add(corner[e], step);
    } else if (!edgeGrab) {
      // The pointer coming nearer to O shrinks the frame. Corners move along their rays from O in
      // proportion to distance: with de 100 and a step of 10, a corner 50 away moves 5.
      const double sigma = dist(O, p) < dist(O, o) ? -1 : 1;
      const double de = dist(O, corner[e]);
      if (de <= 0) return;
      for (int k = 0; k < 4; ++k)
        corner[k] = add(old[k], mul(dirv(ang(O, old[k])), sigma * L * dist(O, old[k]) / de));
    } else {
      const _vec2d G = mid(corner[h], corner[(h + 1) % 4]);
      const double t = dist(O, G);
      if (t <= 0) return;
      // u is the relative growth, and the two sides crossing the edge stretch about their own
      // midpoints. With O 50 from the edge and an outward step of 5, u is 0.1, so a side of 100
      // gains 5 at each end.
      const double u = edgeSigma() * L / t;
      // e's side runs to the neighbour not on the edge; the other end's side likewise.
      const int eSide = (other == nh) ? nv : nh;
      const int oSide = b;
      const _vec2d S1 = mid(old[e], old[eSide]), S2 = mid(old[other], old[oSide]);
      const _vec2d me = mul(dirv(ang(S1, old[e])), u * dist(S1, old[e]));
      const _vec2d mo = mul(dirv(ang(S2, old[other])), u * dist(S2, old[other]));
      corner[e] = add(old[e], me), corner[eSide] = sub(old[eSide], me);
      corner[other] = add(old[other], mo), corner[oSide] = sub(old[oSide], mo);
    }
    for (int k = 0; k < 4; ++k) cornerGrab[k] = corner[k];
    return;
  }

  // Plain scaling: the frame stays a parallelogram.
  _vec2d eNew;
  // Text corners take the proportional branch even without Shift, because independent axes would
  // distort the glyphs.
  if (!edgeGrab && !proportional && !text) {
    eNew = add(old[e], step);
  } else if (!edgeGrab) {
    // Proportional: the corner slides along the diagonal and snaps where
    // the diagonal crosses a line.
    const double angle = ang(cornerGrab[b], cornerGrab[e]);
    _point prev = pointAt(o);
    _vec2d snapped = step;
    lsnap.calcCtrlt_shift(d, corner, cornerGrab[b], old[e], &snapped.x, &snapped.y, pointAt(p), &prev, angle);
    // Snapping may have moved the step's start, so the length is measured again before the corner
    // slides along the diagonal of cornerGrab.
    o = {prev.x, prev.y};
    L = dist(p, o);
    const double sigma = dist(cornerGrab[b], p) < dist(cornerGrab[b], o) ? -1 : 1;
    eNew = add(old[e], mul(dirv(angle), sigma * L));
  } else {
    const double sigma = edgeSigma();
    // The edge moves along the side that leads to the opposite edge; a negative factor points away
    // from it, so an outward step lengthens that side.
    const int toward = (h % 2 == 0) ? nv : nh;
    eNew = add(old[e], mul(dirv(ang(old[e], old[toward])), -sigma * L));
  }
  if (!edgeGrab && !proportional && !text) {
    // Tells whether the step takes e across the line from b through n1, or swings the side carried
    // along with e by more than 45 degrees as seen from b.
    auto folds = [&](int n1, int n2) {
      const double s0 = angDiff(ang(old[b], old[n1]), ang(old[b], old[e])).second;
      const double s1 = angDiff(ang(old[b], old[n1]), ang(old[b], eNew)).second;
      const _vec2d probe = add(eNew, mul(dirv(ang(old[e], old[n2])), dist(old[e], old[n2])));
      return s0 != s1 || angDiff(ang(old[b], old[n2]), ang(old[b], probe)).first > kPi / 4;
    };
    const bool failA = folds(nh, nv);
    const bool failB = !failA && folds(nv, nh);
    if (failA || failB) {
      // Mirror the frame across the line from b through the neighbour
      // instead of turning it inside out.
      const int line = failA ? nh : nv, moved = failA ? nv : nh;
      const double lambda = ang(old[b], old[line]);
      // With b (0,0), nh (0,100), nv (3,0) and e (3,100), a step to x = -4 mirrors e to (-3,100)
      // and nv to (-3,0). The step itself is dropped, and later moves continue from the mirrored
      // frame.
      corner[e] = reflect(old[b], lambda, old[e]);
      corner[moved] = reflect(old[b], lambda, old[moved]);
      // The drag-start frame is mirrored as well, so a proportional drag that follows uses a
      // diagonal of matching orientation.
      reversePo(h, failA);
      return;
    }
  }
  // b stays fixed and both side directions are kept: each neighbour lies where its line from b
  // meets the parallel to the old side through eNew. The long rays let the crossing lie beyond the
  // present frame.
  const _vec2d nvNew = getPointOfIntersection(old[b], add(old[b], mul(dirv(ang(old[b], old[nv])), 100000)), eNew,
                                              add(eNew, mul(dirv(ang(old[e], old[nv])), 100000)));
  const _vec2d nhNew = getPointOfIntersection(old[b], add(old[b], mul(dirv(ang(old[b], old[nh])), 100000)), eNew,
                                              add(eNew, mul(dirv(ang(old[e], old[nh])), 100000)));
  // All three corners are written together or not at all, so a degenerate step leaves the frame as
  // it was.
  if (isSentinel(nvNew) || isSentinel(nhNew)) return;
  corner[e] = eNew, corner[nv] = nvNew, corner[nh] = nhNew;
}

// Mirrors cornerGrab across the line from b through one neighbour; which picks nh as that
// neighbour, matching failA in scaleDrag. The two corners on the line do not move.
void _cut::reversePo(int handle, bool which) {
  const int h = handle & 3, b = (h + 2) % 4, nv = 3 - h, nh = h ^ 1;
  const int line = which ? nh : nv, moved = which ? nv : nh;
  const double lambda = ang(cornerGrab[b], cornerGrab[line]);
  cornerGrab[h] = reflect(cornerGrab[b], lambda, cornerGrab[h]);
  cornerGrab[moved] = reflect(cornerGrab[b], lambda, cornerGrab[moved]);
}

// ======== Frame commands ============================================================

void _cut::Move(_DOCUMENT& d, double dx, double dy) {
  if (!active) return;
  for (int k = 0; k < 4; ++k) corner[k].x += dx, corner[k].y += dy, cornerGrab[k] = corner[k];
  center.x += dx, center.y += dy;
  followAnchor();
  calculateMinMax(d);
}

void _cut::fitToCanvas(_DOCUMENT& d) {
  if (!active) return;
  stepUndo.before(*this);
  // The size comes from the frame at the lift, so earlier scaling, rotation and distortion are
  // discarded.
  const double w = cornerLift[1].x - cornerLift[0].x, h = cornerLift[3].y - cornerLift[0].y;
  if (w > 0 && h > 0) {
    const double W = d.canvas.width, H = d.canvas.height;
    // The smaller ratio keeps the whole frame visible. Lifted pixels of 400 by 200 on a canvas of
    // 1000 by 1000 scale by 2.5 to 1000 by 500, placed at (0,250).
    const double f = H / h > W / w ? W / w : H / h;
    const double fw = w * f, fh = h * f, x0 = (W - fw) / 2, y0 = (H - fh) / 2;
    corner[0] = {x0, y0}, corner[1] = {x0 + fw, y0}, corner[2] = {x0 + fw, y0 + fh}, corner[3] = {x0, y0 + fh};
    calculateCenter();
    calculateMinMax(d);
    for (int k = 0; k < 4; ++k) cornerGrab[k] = corner[k];
    pivot = center;
  }
  stepUndo.after(*this);
}

// Turns about the frame's centre and ignores the pivot, even when it is switched on.
void _cut::rotate(_DOCUMENT& d, float radians) {
  if (!active) return;
  if (warpActive(*this)) {
    warpRotate(d, radians);
    return;
  }
  stepUndo.before(*this);
  // The centre is recomputed first because the turn would otherwise use one left from an earlier
  // frame.
  calculateCenter();
  for (int k = 0; k < 4; ++k) {
    corner[k] = add(center, mul(dirv(float(ang(center, corner[k]) + radians)), float(dist(center, corner[k]))));
    cornerGrab[k] = corner[k];
  }
  calculateMinMax(d);
  stepUndo.after(*this);
}

// Mirrors the corner positions but keeps their numbering. Each corner still belongs to the same
// corner of the lifted pixels, so the mapping at confirmation mirrors the image too.
void _cut::flip(_DOCUMENT& d, bool vertical) {
  if (!active) return;
  if (warpActive(*this)) {
    warpFlip(d, vertical);
    return;
  }
  stepUndo.before(*this);
  calculateCenter();
  for (int k = 0; k < 4; ++k) {
    if (vertical) corner[k].y = center.y - float(corner[k].y - center.y);
    else corner[k].x = center.x - float(corner[k].x - center.x);
    cornerGrab[k] = corner[k];
  }
  calculateMinMax(d);
  stepUndo.after(*this);
}

void _cut::setPivotSwitch(_DOCUMENT&, bool on) {
  if (!active) return;
  // Switching on places the pivot at the centre, which must therefore be current; switching off
  // leaves the stored pivot untouched.
  calculateCenter();
  stepUndo.before(*this);
  pivotSwitch = on;
  if (on) pivot = center, pivotAnchor = -1;
  stepUndo.after(*this);
}
