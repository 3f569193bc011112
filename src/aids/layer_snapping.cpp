// Layer snapping: the search over the canvas lines and the other layers'
// content lines, for the move tool's box and for single points of the
// transform frame and the crop box.
#include "aids/layer_snapping.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "aids/aids_globals.h"
#include "aids/layer_highlight.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "platform/platform_globals.h"

namespace {

// Finds the line nearest to a moving box or point among the canvas edges and centres and the edges
// and centres of other layers' content, and shifts the move onto it. `onStart` or `onCutStart`
// first measures the layers; then `calculate` serves the move tool, while the `calcCtrlt` family
// serves frames and handles through point searches. Results are left in shared fields: the lines
// to draw, the snapped flags and the winning layers. The frame functions also remember where a
// line caught the pointer, so that it can be pulled free.
constexpr int kNone = 1000000;

// The integer distance of a moving line at p from a candidate at L, when it
// is within reach and nearer than the best so far.
bool nearer(float reach, double p, int L, int& best) {
  const int dist = int(std::fabs(p - double(L)));
  if (!(reach > float(dist)) || dist >= best) return false;
  best = dist;
  return true;
}

}  // namespace

// Five window pixels in canvas units, so the pull feels the same at each zoom: 2.5 at scale 2, 10
// at scale 0.5.
float _lsnap::snapDistance(const _DOCUMENT& d) {
  const float s = d.canvas.scale;
  return s > 0 ? 5.0f / s : 5.0f;
}

// Callers pass the result of `findId` straight in, so the range test has to come before the layer
// is indexed.
bool _lsnap::candidate(const _DOCUMENT& d, int slot) {
  if (slot < 0 || slot >= kLayerSlots) return false;
  const _layer& l = d.layers[slot];
  return !l.isMask && !l.isFolder && l.visible && !d.isLayerInInvisibleFolder(slot);
}

void _lsnap::onStart(_DOCUMENT& d) {
  _trail trail("onStart");
  if (!d.layers) return;
  // Measured once per drag, before the group boxes below, which are built from these rectangles.
  if (enabled)
    for (int a = 0; a < d.layersCount; ++a)
      if (const int s = d.findId(a); s != kNoLayer) d.layers[s].getLayerpixelsRect();
  const _layer& cur = d.layers[d.currentLayer];
  startX = int32_t(cur.offsetX);
  startY = int32_t(cur.offsetY);
  getBundleRect(d);
  getBundleRectForFolder(d);
  const _point p = calPoint(mousex, mousey);
  // Set even with snapping off, because `moveLayer` computes each step from this point.
  startPointX = p.x;
  startPointY = p.y;
}

// Only measures: the frame functions receive their positions from the caller and need no stored
// start.
void _lsnap::onCutStart(_DOCUMENT& d) {
  if (!enabled || !d.layers) return;
  for (int a = 0; a < d.layersCount; ++a)
    if (const int s = d.findId(a); s != kNoLayer) d.layers[s].getLayerpixelsRect();
}

void _lsnap::getBundleRect(_DOCUMENT& d) {
  if (!enabled || d.bundle.cnum() == 1) return;
  // Inside out, so the first candidate sets all four sides. Hidden layers, masks and folders do
  // not widen the box.
  groupRect = _rectd{100000, 100000, -100000, -100000};
  for (int s : d.bundle.slots) {
    if (!candidate(d, s)) continue;
    const _rectd& r = d.layers[s].layerpixelsRect;
    groupRect.x1 = std::min(groupRect.x1, r.x1);
    groupRect.y1 = std::min(groupRect.y1, r.y1);
    groupRect.x2 = std::max(groupRect.x2, r.x2);
    groupRect.y2 = std::max(groupRect.y2, r.y2);
  }
}

void _lsnap::getBundleRectForFolder(_DOCUMENT& d) {
  // A bundle of several layers has already filled `groupRect` in `getBundleRect`, so a folder's
  // box must not overwrite it.
  if (!enabled || !d.layers[d.currentLayer].isFolder || d.bundle.cnum() > 1) return;
  groupRect = _rectd{100000, 100000, -100000, -100000};
  for (int a = 0; a < d.layersCount; ++a) {
    const int s = d.findId(a);
    if (!candidate(d, s) || !d.layerInFolder(s, d.currentLayer)) continue;
    const _rectd& r = d.layers[s].layerpixelsRect;
    groupRect.x1 = std::min(groupRect.x1, r.x1);
    groupRect.y1 = std::min(groupRect.y1, r.y1);
    groupRect.x2 = std::max(groupRect.x2, r.x2);
    groupRect.y2 = std::max(groupRect.y2, r.y2);
  }
}

void _lsnap::snapHighlight(_DOCUMENT& d, int slot) {
  if (slot == -1 || slot == d.currentLayer) return;
  // The option decides only whether coverage is computed; `snapMode` is set either way and makes
  // `showFor` answer true.
  if (shinel.onSnap) shinel.startMakeBufForSnap(slot);
  shinel.flash = 0;
  shinel.flashTime = 0;
  shinel.snapMode = 1;
}

// Places the box from its starting rectangle plus the pointer's whole travel, not from the snapped
// offset. Each step therefore searches from where the layer would be without snapping, and it
// comes loose once the pointer leaves the reach.
void _lsnap::calculate(_DOCUMENT& d) {
  if (!enabled || !d.layers) return;
  _trail trail("calculate");
  const _point P = calPoint(mousex, mousey);
  const float dx = float(P.x - startPointX), dy = float(P.y - startPointY);
  _layer& cur = d.layers[d.currentLayer];
  const int bundleCount = d.bundle.cnum();
  const bool folderBox = bundleCount == 1 && cur.isFolder;
  const _rectd box = (bundleCount > 1 || folderBox) ? groupRect : cur.layerpixelsRect;
  const int L0 = box.x1, T0 = box.y1, R0 = box.x2, B0 = box.y2;
  const int w = R0 - L0, h = B0 - T0, w2 = w / 2, h2 = h / 2;
  const double mx[3] = {L0 + dx, (L0 + R0) / 2 + dx, R0 + dx};  // left, centre, right
  const double my[3] = {T0 + dy, (T0 + B0) / 2 + dy, B0 + dy};  // top, middle, bottom
  // Leads from a snapped line back to the box's left or top edge. For a box from 100 to 300 whose
  // centre meets 500, the edge is 500 - 100 = 400.
  const int boxShiftX[3] = {0, w2, w}, boxShiftY[3] = {0, h2, h};
  const int W = d.canvas.width, H = d.canvas.height;
  const float reach = snapDistance(d);
  xSnapped = ySnapped = 0;

  // Layers that move along cannot be targets. A single layer is not skipped, so its own measured
  // rectangle is a candidate too.
  auto skipped = [&](int s) {
    if (bundleCount > 1 && d.bundle.layerInBundle(s)) return true;
    return folderBox && d.layerInFolder(s, d.currentLayer);
  };
  // The canvas lines: each position against left (top), right (bottom),
  // centre; then the layers' three lines against the box's three.
  struct _win {
    // In `line`, -1 is a canvas line, 0 to 2 a layer's first edge, centre and far edge, and -2 no
    // snap at all.
    int u = 0, target = 0, line = -1, boxLine = -1;
  };
  auto search = [&](bool vertical, int& layerOut) {
    const double* m = vertical ? mx : my;
    const int* shift = vertical ? boxShiftX : boxShiftY;
    const int extent = vertical ? W : H;
    int best = kNone;
    _win win;
    const int canvasLines[3] = {0, extent / 2, extent};
    const int order[3] = {0, 2, 1};  // left, right, centre
    for (int L : canvasLines)
      for (int k : order)
        if (nearer(reach, m[k], L, best)) {
          win = _win{L - shift[k], L, -1, k};
          int* line = vertical ? xLine : yLine;
          if (vertical) line[0] = L, line[1] = 0, line[2] = L, line[3] = H;
          else line[0] = 0, line[1] = L, line[2] = W, line[3] = L;
        }
    layerOut = -1;
    // `best` carries over from the canvas lines, so a layer wins only when it is strictly nearer;
    // otherwise `layerOut` stays -1.
    for (int a = 0; a < d.layersCount; ++a) {
      const int s = d.findId(a);
      if (!candidate(d, s) || skipped(s)) continue;
      const _rectd& r = d.layers[s].layerpixelsRect;
      const int lines[3] = {vertical ? r.x1 : r.y1, vertical ? (r.x1 + r.x2) / 2 : (r.y1 + r.y2) / 2,
                            vertical ? r.x2 : r.y2};
      for (int li = 0; li < 3; ++li)
        for (int k = 0; k < 3; ++k)  // left, centre, right
          if (nearer(reach, m[k], lines[li], best)) {
            win = _win{lines[li] - shift[k], lines[li], li, k};
            layerOut = s;
          }
    }
    return best < kNone ? win : _win{0, 0, -2, -1};
  };
  // The snap line of a layer winner along the box's present extent on the
  // other axis.
  auto layerLine = [&](bool vertical, const _win& win, int slot, int a1, int a2, int half) {
    const _rectd& r = d.layers[slot].layerpixelsRect;
    const int t1 = vertical ? r.y1 : r.x1, t2 = vertical ? r.y2 : r.x2;
    const bool centreLine = win.line == 1, centreBox = win.boxLine == 1;
    int from, to;
    // The line spans both shapes. A layer from 0 to 50 and a box from 100 to 200 give 0 to 200; a
    // layer from 300 to 400 gives 399 back to 99. Where a centre matched, that end stops at the
    // middle instead.
    if (t1 < a1) {
      from = centreLine ? (t1 + t2) / 2 : t1;
      to = centreBox ? a2 - half : a2;
    } else {
      from = centreLine ? (t1 + t2) / 2 : t2 - 1;
      to = centreBox ? a1 + half - 1 : a1 - 1;
    }
    int* line = vertical ? xLine : yLine;
    if (vertical) line[0] = win.target, line[1] = from, line[2] = win.target, line[3] = to;
    else line[0] = from, line[1] = win.target, line[2] = to, line[3] = win.target;
  };

  const _win wx = search(true, xLayer);
  const _win wy = search(false, yLayer);
  if (!xLock) {
    if (wx.line != -2) {
      if (xLayer != -1) {
        // Moves the starting edges to the present place: top 100, start offset 500 and offset 480
        // give 120.
        const int bt = int(T0 + startY - cur.offsetY), bb = int(B0 + startY - cur.offsetY);
        layerLine(true, wx, xLayer, bt, bb, h2);
      }
      // With startX 500, L0 100 and a snapped edge at 400, the offset becomes 200, which is 300 to
      // the right.
      cur.offsetX = int64_t(startX) + L0 - wx.u;
      xSnapped = 1;
    }
    // Only a change of winner starts a highlight, so coverage is not recomputed on each step along
    // the same line.
    if (xLayer != -1 && xLayer != oldiddfin) snapHighlight(d, xLayer);
  }
  if (!yLock) {
    if (wy.line != -2) {
      if (yLayer != -1) {
        const int bl = int(L0 + startX - cur.offsetX), br = int(R0 + startX - cur.offsetX);
        layerLine(false, wy, yLayer, bl, br, w2);
      }
      cur.offsetY = int64_t(startY) + T0 - wy.u;
      ySnapped = 1;
    }
    // One highlight exists at a time, and a layer that won on x takes precedence.
    if (yLayer != -1 && yLayer != oldiddfiny && xLayer == -1) snapHighlight(d, yLayer);
  }
  if (xLayer == -1 && yLayer == -1) shinel.snapMode = 0;
  oldiddfin = xLayer;
  oldiddfiny = yLayer;
}

// Returns the line's coordinate, or -1 for none. `best` is read and lowered, so passing the same
// one for several points keeps the nearest of all. The snapped flag is only ever raised here;
// callers clear it beforehand.
double _lsnap::findSnap(_DOCUMENT& d, _vec2d p, int* best, bool vertical) {
  const float reach = snapDistance(d);
  const int W = d.canvas.width, H = d.canvas.height;
  const int extent = vertical ? W : H;
  const double along = vertical ? p.x : p.y, across = vertical ? p.y : p.x;
  int32_t* line = vertical ? xLine : yLine;
  uint8_t& snapped = vertical ? xSnapped : ySnapped;
  int32_t& winner = vertical ? xLayer : yLayer;
  // A line across the whole canvas, or along a layer's edge up to the point.
  auto setLine = [&](int at, int from, int to) {
    if (vertical) line[0] = line[2] = at, line[1] = from, line[3] = to;
    else line[1] = line[3] = at, line[0] = from, line[2] = to;
  };
  double found = -1;
  for (int L : {0, extent, extent / 2})
    if (nearer(reach, along, L, *best)) {
      found = L;
      setLine(L, 0, vertical ? H : W);
      snapped = 1;
    }
  winner = -1;
  int which = -1;
  const int bundleCount = d.bundle.cnum();
  for (int a = 0; a < d.layersCount; ++a) {
    const int s = d.findId(a);
    if (!candidate(d, s) || s == d.currentLayer) continue;
    if (bundleCount > 1 && d.bundle.layerInBundle(s)) continue;
    const _rectd& r = d.layers[s].layerpixelsRect;
    const int lines[3] = {vertical ? r.x1 : r.y1, vertical ? (r.x1 + r.x2) / 2 : (r.y1 + r.y2) / 2,
                          vertical ? r.x2 : r.y2};
    for (int li = 0; li < 3; ++li)
      if (nearer(reach, along, lines[li], *best)) found = lines[li], winner = s, which = li;
  }
  if (winner != -1) {
    const _rectd& r = d.layers[winner].layerpixelsRect;
    const int a1 = vertical ? r.y1 : r.x1, a2 = vertical ? r.y2 : r.x2;
    snapped = 1;
    // Runs from the layer's edge to the point: for a layer from 100 to 300, a point at 500 gives
    // 100 to 500 and one at 50 gives 300 to 50.
    setLine(int(found), which == 1 ? (a1 + a2) / 2 : (across > a1 ? a1 : a2), int(across));
  }
  return found;
}

// Accepts a frame whose sides are upright to within a pixel. A side going 100 across and 1 down
// passes, 100 across and 2 down does not.
bool _lsnap::isCutSquare(const _vec2d corner[4]) {
  for (int k = 0; k < 4; ++k) {
    const _vec2d a = corner[k], b = corner[(k + 1) % 4];
    const int ex = std::abs(int(b.x - a.x)), ey = std::abs(int(b.y - a.y));
    if (ex > 1 && ey > 1) return false;
  }
  return true;
}

void _lsnap::calcCtrlt_move(_DOCUMENT& d, int mode, const _vec2d* c, double* dx, double* dy, _point cur) {
  if (!enabled || (mode == 0 && !isCutSquare(c))) return;
  double mx = *dx, my = *dy;
  // While a line holds, travel counts from where it caught, so small steps add up and can exceed
  // the reach instead of each being pulled back.
  if (engaged) {
    if (moveSnapX != -1) mx = cur.x - engagePoint.x;
    if (moveSnapY != -1) my = cur.y - engagePoint.y;
  } else {
    moveSnapX = moveSnapY = -1;
  }
  const int n = mode == 1 ? 2 : 4;
  double minx = c[0].x, maxx = c[0].x, miny = c[0].y, maxy = c[0].y;
  for (int k = 1; k < n; ++k) {
    minx = std::min(minx, c[k].x), maxx = std::max(maxx, c[k].x);
    miny = std::min(miny, c[k].y), maxy = std::max(maxy, c[k].y);
  }
  engaged = xSnapped = ySnapped = 0;
  int bestX = 10000, bestY = 10000;
  double rx = mx, ry = my, tx = -1, ty = -1;
  // Two opposite corners and the centre supply all six lines of the frame's bounding box.
  const _vec2d pts[3] = {{minx, miny}, {(minx + maxx) / 2, (miny + maxy) / 2}, {maxx, maxy}};
  for (const _vec2d& q : pts) {
    const _vec2d moved{q.x + mx, q.y + my};
    // The correction belongs to the point that matched: a point at 90 caught by a line at 100
    // makes the travel 10.
    if (const double X = findXsnap(d, moved, &bestX); X != -1) engaged = 1, tx = X, rx = X - q.x;
    if (const double Y = findYsnap(d, moved, &bestY); Y != -1) engaged = 1, ty = Y, ry = Y - q.y;
  }
  if (!engaged) {
    moveSnapX = moveSnapY = -1;
    engagePoint = cur;
  } else {
    // The catch point moves only when the target changes; renewing it on each step would keep the
    // travel near zero and the line would not let go.
    if (tx != moveSnapX) moveSnapX = tx, engagePoint = calPoint(mousex, mousey);
    if (ty != moveSnapY) moveSnapY = ty, engagePoint = calPoint(mousex, mousey);
  }
  *dx = rx;
  *dy = ry;
}

void _lsnap::calcCtrlt(_DOCUMENT& d, int mode, const _vec2d* frame, _vec2d handle, double* dx, double* dy,
                       _point cur, _point* prev) {
  if (!enabled || (mode == 0 && !isCutSquare(frame))) return;
  double mx = *dx, my = *dy;
  // While a line holds the handle, the travel since it engaged decides.
  if (engaged) {
    if (handleSnapX != -1) prev->x = engagePoint.x, mx = cur.x - prev->x;
    if (handleSnapY != -1) prev->y = engagePoint.y, my = cur.y - prev->y;
  } else {
    handleSnapX = handleSnapY = -1;
  }
  engaged = xSnapped = ySnapped = 0;
  int bestX = 10000, bestY = 10000;
  const _vec2d moved{handle.x + mx, handle.y + my};
  double rx = mx, ry = my, tx = -1, ty = -1;
  if (const double X = findXsnap(d, moved, &bestX); X != -1) {
    engaged = 1, tx = X, rx = X - handle.x;
    // Shifts `prev` so that `cur` minus `prev` equals the travel applied: with cur.x 130 and a
    // travel of 25 it becomes 105.
    prev->x = cur.x - rx;
  }
  if (const double Y = findYsnap(d, moved, &bestY); Y != -1) {
    engaged = 1, ty = Y, ry = Y - handle.y;
    prev->y = cur.y - ry;
  }
  if (!engaged) {
    handleSnapX = handleSnapY = -1;
    engagePoint = cur;
  } else {
    if (tx != handleSnapX) handleSnapX = tx, engagePoint = cur;
    if (ty != handleSnapY) handleSnapY = ty, engagePoint = cur;
  }
  *dx = rx;
  *dy = ry;
}

// The corner may move only along the ray at `angle`, so it snaps to where that ray crosses a line,
// and both coordinates change together.
void _lsnap::calcCtrlt_shift(_DOCUMENT& d, const _vec2d* frame, _vec2d anchor, _vec2d corner, double* dx,
                             double* dy, _point cur, _point* prev, double angle) {
  if (!enabled || !isCutSquare(frame)) return;
  _point ref = *prev;
  double mx = *dx, my = *dy;
  if (engaged) {
    ref = engagePoint;
    mx = cur.x - ref.x, my = cur.y - ref.y;
    *prev = ref;
  } else {
    shiftSnap = {-1, -1};
  }
  auto far = [&](const _point& q) { return std::hypot(q.x - anchor.x, q.y - anchor.y); };
  double s = std::hypot(cur.x - ref.x, cur.y - ref.y);
  // The travel turns negative when the pointer comes closer to the anchor: from 100 away to 80
  // away in a straight line gives -20.
  if (far(cur) < far(ref)) s = -s;
  engaged = 0;
  const _vec2d moved{corner.x + s * std::cos(angle), corner.y + s * std::sin(angle)};
  const _vec2d K = findVECsnap(d, anchor, moved, angle);
  if (K.x != noIntersection.x) {
    engaged = 1;
    mx = K.x - corner.x, my = K.y - corner.y;
    prev->x = cur.x - mx, prev->y = cur.y - my;
    if (K.x != shiftSnap.x || K.y != shiftSnap.y) shiftSnap = K, engagePoint = cur;
  } else {
    engagePoint = cur;
    xSnapped = ySnapped = 0;
  }
  *dx = mx;
  *dy = my;
}

_vec2d _lsnap::findVECsnap(_DOCUMENT& d, _vec2d origin, _vec2d moved, double angle) {
  const double reach = snapDistance(d);
  const int W = d.canvas.width, H = d.canvas.height;
  // Longer than the canvas diagonal, so the ray's end lies beyond the far side for an origin on
  // the canvas.
  const double E = double(W) + H + 2000;
  const _vec2d end{origin.x + E * std::cos(angle), origin.y + E * std::sin(angle)};
  double best = 100000;
  _vec2d found = noIntersection;
  // Whether the ray's crossing with the line at L (vertical or horizontal)
  // lies within reach of the moved corner and nearer than the best so far.
  auto test = [&](bool vertical, double L) {
    const _vec2d a = vertical ? _vec2d{L, -E} : _vec2d{-E, L}, b = vertical ? _vec2d{L, E} : _vec2d{E, L};
    const _vec2d k = getPointOfIntersection(origin, end, a, b);
    if (k.x == noIntersection.x) return false;
    const double dist = std::hypot(k.x - moved.x, k.y - moved.y);
    if (!(reach > dist) || dist >= best) return false;
    best = dist, found = k;
    return true;
  };
  const std::pair<bool, int> canvasLines[6] = {{true, W / 2}, {true, 0}, {true, W}, {false, 0}, {false, H / 2},
                                                {false, H}};
  for (const auto& [vertical, L] : canvasLines)
    if (test(vertical, L)) {
      if (vertical) xLine[0] = xLine[2] = L, xLine[1] = 0, xLine[3] = H, xSnapped = 1;
      else yLine[1] = yLine[3] = L, yLine[0] = 0, yLine[2] = W, ySnapped = 1;
    }
  xLayer = yLayer = -1;
  int winner = -1, which = -1;
  bool winnerVertical = false;
  const int bundleCount = d.bundle.cnum();
  for (int a = 0; a < d.layersCount; ++a) {
    const int s = d.findId(a);
    if (!candidate(d, s) || s == d.currentLayer) continue;
    if (bundleCount > 1 && d.bundle.layerInBundle(s)) continue;
    const _rectd& r = d.layers[s].layerpixelsRect;
    const int lines[6] = {r.x1, (r.x1 + r.x2) / 2, r.x2, r.y1, (r.y1 + r.y2) / 2, r.y2};
    // The first three entries are vertical lines, the rest horizontal; li 4 is thus the horizontal
    // centre, with `which` 1.
    for (int li = 0; li < 6; ++li)
      if (test(li < 3, lines[li])) winner = s, which = li % 3, winnerVertical = li < 3;
  }
  if (winner != -1) {
    xLayer = winner;
    const _rectd& r = d.layers[winner].layerpixelsRect;
    if (winnerVertical) {
      const int at = which == 0 ? r.x1 : which == 1 ? (r.x1 + r.x2) / 2 : r.x2;
      xLine[0] = xLine[2] = at;
      xLine[1] = which == 1 ? (r.y1 + r.y2) / 2 : (moved.y > r.y1 ? r.y1 : r.y2);
      xLine[3] = int(moved.y);
      xSnapped = 1;
    } else {
      const int at = which == 0 ? r.y1 : which == 1 ? (r.y1 + r.y2) / 2 : r.y2;
      yLine[1] = yLine[3] = at;
      yLine[0] = which == 1 ? (r.x1 + r.x2) / 2 : (moved.x > r.x1 ? r.x1 : r.x2);
      yLine[2] = int(moved.x);
      ySnapped = 1;
    }
  }
  return found;
}

bool _lsnap::showLines(bool penDown, int tool, bool transformActive) const {
  if (!enabled || !(xSnapped || ySnapped)) return false;
  // `calculate` never sets `engaged`, so the move tool is recognised by its id below, while a
  // transform needs a line that holds.
  if (transformActive) return penDown && engaged;
  return penDown && (tool == kToolCropHandleDrag || tool == kToolCropMove || tool == kToolMoveLayer);
}
