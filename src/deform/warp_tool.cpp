// The warp mode of the free transform on a document: entering and leaving
// it, its part of the transform's step undo, the pointer gestures on the
// mesh, the preview over the render buffer and the commit into the layers.
#include "deform/warp_tool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "history/ctrlz.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "selection/free_transform.h"
#include "selection/selection_ops.h"
#include "selection/transform_internal.h"
#include "stroke/beziers.h"
#include "ui/messages.h"

using namespace cutpx;

namespace {

// One side of a step of the step undo.
struct _warpsnap {
  bool active = false;
  int32_t mode = 0;
  double bend = 0.5;
  _vec2d bendHandle;
  // The start positions are kept beside the current ones because in the bent modes the transform's
  // frame follows startCorners, not the bent corners.
  _vec2d corners[4], handles[8], inner[8], startCorners[4], startHandles[8], startInner[8];
};
struct _warpstep {
  _warpsnap before, after;
};

}  // namespace

// What the warp has to remember between pointer messages and redraws, besides the mesh itself.
struct _warpstate {
  _warptool tool;
  std::vector<_warpstep> steps;  // parallel to the transform's step records
  bool grabbing = false;         // a press grabbed something, or the hover holds a point
  int32_t shown[4] = {0, 0, 0, 0};  // where the lifted pixels were last shown
  // False until warpSetRefreshRect stores a rectangle, and again after warpStart; until then the
  // zeros in shown are ignored.
  bool shownSet = false;
};

namespace {

// The warp state lives with the transform; a const transform still makes
// its state on first use, as a lookup would.
_warpstate& stateOf(const _cut& c) {
  std::shared_ptr<_warpstate>& s = const_cast<_cut&>(c).warp;
  if (!s) s = std::make_shared<_warpstate>();
  return *s;
}

// The frame and the copies the transform keeps of it take the corners q.
void writeFrame(_cut& c, const _vec2d* q) {
  for (int k = 0; k < 4; ++k) c.corner[k] = c.cornerGrab[k] = c.cornerCentred[k] = q[k];
}

// Copies the control points only. The grid and work arrays are left out because calculate and the
// resampling build them again.
void take(const _warptool& w, _warpsnap& s) {
  s.active = w.active, s.mode = w.mode, s.bend = w.bend, s.bendHandle = w.bendHandle;
  std::copy(w.corners, w.corners + 4, s.corners);
  std::copy(w.startCorners, w.startCorners + 4, s.startCorners);
  std::copy(w.handles, w.handles + 8, s.handles);
  std::copy(w.innerHandles, w.innerHandles + 8, s.inner);
  std::copy(w.startHandles, w.startHandles + 8, s.startHandles);
  std::copy(w.startInnerHandles, w.startInnerHandles + 8, s.startInner);
}

// Leaves active alone: warpUndoRestore switches it on itself, once it has a grid of the right
// size.
void give(const _warpsnap& s, _warptool& w) {
  w.mode = s.mode, w.bend = s.bend, w.bendHandle = s.bendHandle;
  std::copy(s.corners, s.corners + 4, w.corners);
  std::copy(s.startCorners, s.startCorners + 4, w.startCorners);
  std::copy(s.handles, s.handles + 8, w.handles);
  std::copy(s.inner, s.inner + 8, w.innerHandles);
  std::copy(s.startHandles, s.startHandles + 8, w.startHandles);
  std::copy(s.startInner, s.startInner + 8, w.startInnerHandles);
}

// A scale that is zero or negative counts as 1, since the callers divide by the result.
float zoomOf(const _DOCUMENT& d) { return d.canvas.scale > 0 ? d.canvas.scale : 1.f; }

// The pointer within r of the truncated position of h.
bool near(_vec2d p, _vec2d h, int r) {
  // The handle is cut to whole pixels before measuring, so one at 10.9 is tested as if at 10.
  return getgipf(float(p.x), float(p.y), float(int(h.x)), float(int(h.y))) <= float(r);
}

}  // namespace

_warptool& warpOf(const _cut& c) { return stateOf(c).tool; }
bool warpActive(const _cut& c) { return c.active && stateOf(c).tool.active; }

// ======== Lifecycle =================================================================

bool warpIsSupport(_DOCUMENT& d) {
  const _cut& c = d.cut;
  if (!c.active || !c.pixelsLifted || !d.isOpen()) return false;
  if (textInBundle(d)) return false;
  // With a mask as the current layer, the warp is offered only when bundle.cnum() is above 1.
  if (d.layers[d.currentLayer].isMask && d.bundle.cnum() <= 1) return false;
  return !d.quickMask.on;
}

// Sizes the grid to the lifted pixels and lays the mesh on the transform's corners. It discards
// any earlier bending, so a caller with saved points must put them back afterwards.
bool warpStart(_DOCUMENT& d) {
  _cut& c = d.cut;
  _warptool& w = warpOf(c);
  std::vector<float>().swap(w.accum);
  std::vector<float>().swap(w.weights);
  // The grid holds one point per lifted pixel; the work arrays are sized by
  // the output whenever the pixels are resampled.
  if (c.liftW <= 0 || c.liftH <= 0 || !w.sizeGrid(c.liftW, c.liftH)) {
    // A failed start leaves the mode off, so no later call works on a grid that was not made.
    w.active = false;
    MessageBoxMy(0, L"There is not enough memory to warp these pixels.", L"", 0);
    return false;
  }
  w.docIndex = d.docIndex;
  // These must equal the lifted size, as the grid is indexed by source pixel. The preview and the
  // commit do nothing when they differ.
  w.cols = c.liftW, w.rows = c.liftH;
  w.mode = 0;
  w.resetPosition(c.corner);
  stateOf(c).shownSet = false;
  return true;
}

// Toggles the mode. Support is checked only on entering, so an active warp can always be left.
void warpOnBtnPress(_DOCUMENT& d) {
  _cut& c = d.cut;
  _warptool& w = warpOf(c);
  if (!c.active || (!w.active && !warpIsSupport(d))) return;
  // The record has to open while the old state still stands, because it is the state that undo
  // returns to.
  c.stepUndo.before(c);
  if (w.active) {
    stateOf(c).grabbing = false;
    w.active = false;
    w.clearMemory();
    // The frame takes the mesh corners first; the bounds and the centre are worked out after it,
    // so that they follow the new corners.
    writeFrame(c, w.corners);
    c.calculateMinMax(d);
    c.calculateCenter();
  } else if (!warpStart(d)) {
    // Nothing changed, so the records from the current step on are cut off. Otherwise a step with
    // a before but no after would remain.
    c.stepUndo.records.resize(size_t(c.stepUndo.step));
    return;
  }
  d.refresh();
  c.stepUndo.after(c);
}

void warpSwitchToMode(_DOCUMENT& d, int mode) {
  _cut& c = d.cut;
  _warptool& w = warpOf(c);
  // Mode 0 is the free mesh with corners and edge handles; modes 1 to 6 are shaped through the
  // single bend handle.
  if (!warpActive(c) || mode < 0 || mode > 6) return;
  c.stepUndo.before(c);
  w.switchToMode(mode, c.center, c.corner);
  warpSetRefreshRect(d);
  c.stepUndo.after(c);
}

// Only the flags change: the mesh stays as it is, and neither an undo step nor a redraw follows.
void warpSetMirror(_DOCUMENT& d, bool x, bool y) {
  _warptool& w = warpOf(d.cut);
  w.mirrorX = x, w.mirrorY = y;
}

// Drops the mesh without writing it to the frame or asking for a redraw; both are left to the
// caller.
void warpCancel(_cut& c) {
  _warpstate& s = stateOf(c);
  s.tool.clearMemory();
  s.tool.active = false;
  s.grabbing = false;
}

// Asks for a redraw of everything the last change may have touched, as one rectangle. Call it
// after the mesh has moved, because it reads the new control bounds and remembers them for the
// next call.
void warpSetRefreshRect(_DOCUMENT& d) {
  _warpstate& s = stateOf(d.cut);
  const int W = d.canvas.width, H = d.canvas.height;
  int x1, y1, x2, y2;
  s.tool.controlBounds(&x1, &y1, &x2, &y2);
  x1 = std::clamp(x1, 0, W), x2 = std::clamp(x2, 0, W);
  y1 = std::clamp(y1, 0, H), y2 = std::clamp(y2, 0, H);
  int u1 = x1, v1 = y1, u2 = x2, v2 = y2;
  auto grow = [&](int a, int b, int e, int f) {
    // An empty rectangle is ignored, or its corner alone would stretch the union.
    if (a >= e || b >= f) return;
    u1 = std::min(u1, a), v1 = std::min(v1, b), u2 = std::max(u2, e), v2 = std::max(v2, f);
  };
  // The old picture, the place the pixels came from and a change still
  // waiting for its upload are all redrawn.
  if (s.shownSet) grow(s.shown[0], s.shown[1], s.shown[2], s.shown[3]);
  // The limits start inverted, so the first corner replaces them all. The far sides get 1 added
  // below because they are exclusive.
  double lx = 1e9, ly = 1e9, hx = -1e9, hy = -1e9;
  for (const _vec2d& p : d.cut.cornerLift) lx = std::min(lx, p.x), ly = std::min(ly, p.y), hx = std::max(hx, p.x), hy = std::max(hy, p.y);
  grow(std::clamp(int(lx), 0, W), std::clamp(int(ly), 0, H), std::clamp(int(hx) + 1, 0, W), std::clamp(int(hy) + 1, 0, H));
  if (d.needUpload.load()) grow(d.canvas.putx1, d.canvas.puty1, d.canvas.putx2, d.canvas.puty2);
  // Only the present bounds are remembered, not the union. If the mesh moves from x 100..200 to
  // 150..250, this call covers at least 100..250 and the next one starts from 150..250.
  s.shown[0] = x1, s.shown[1] = y1, s.shown[2] = x2, s.shown[3] = y2;
  s.shownSet = true;
  u1 = std::clamp(u1, 0, W), u2 = std::clamp(u2, 0, W), v1 = std::clamp(v1, 0, H), v2 = std::clamp(v2, 0, H);
  if (u1 < u2 && v1 < v2) d.refreshRect(u1, v1, u2, v2);
}

// ======== Step undo =================================================================

void warpUndoClear(const _cut& c) { stateOf(c).steps.clear(); }

// Called twice per step, with the transform's step index: first for the state before, then for the
// state after. An after without its before is ignored.
void warpUndoSnapshot(const _cut& c, int index, bool after) {
  if (index < 0) return;
  _warpstate& s = stateOf(c);
  if (!after) {
    // Shrinking to index + 1 also throws away the steps that had been undone, since a new step
    // replaces them.
    s.steps.resize(size_t(index) + 1);
    s.steps[size_t(index)] = _warpstep{};
  } else if (size_t(index) >= s.steps.size()) {
    return;
  }
  take(s.tool, after ? s.steps[size_t(index)].after : s.steps[size_t(index)].before);
  // The tool's own flag may still be set when the transform is not active; such a side is stored
  // as inactive.
  if (!c.active) (after ? s.steps[size_t(index)].after : s.steps[size_t(index)].before).active = false;
}

// Undo goes to the before side of the step and redo to the after side. Either may have the warp on
// or off, so this can also enter or leave the mode.
void warpUndoRestore(_DOCUMENT& d, int index, bool undo) {
  _cut& c = d.cut;
  _warpstate& s = stateOf(c);
  if (index < 0 || size_t(index) >= s.steps.size()) return;
  const _warpsnap& h = undo ? s.steps[size_t(index)].before : s.steps[size_t(index)].after;
  _warptool& w = s.tool;
  if (h.active) {
    // The grid must fit the lifted pixels before the points return. warpStart resets the mesh, so
    // give has to come after it; if it fails, the restore stops here.
    if ((!w.active || int(w.grid.size()) != c.liftW) && !warpStart(d)) return;
    give(h, w);
    w.active = true;
    warpSetRefreshRect(d);
  } else if (w.active) {
    w.active = false;
    w.clearMemory();
    s.grabbing = false;
    d.refresh();
  }
}

// ======== Pointer ===================================================================

namespace {

// The press in free mode: the grid point nearest the pointer starts a free
// move when it lies near enough.
bool freeMoveStart(_warptool& w, _vec2d p, float zoom) {
  // The search needs a point for each lifted pixel, so the coarse mode is switched off for this
  // one calculation and then put back.
  const bool fast = w.fast;
  w.fast = false;
  w.calculate();
  w.fast = fast;
  double best = 10000000;
  int bi = -1, bj = -1;
  for (int i = 0; i < w.cols && i < int(w.grid.size()); ++i) {
    const std::vector<_vec2d>& col = w.grid[size_t(i)].points;
    for (int j = 0; j < w.rows && j < int(col.size()); ++j) {
      const double dd = getgipdNS(col[size_t(j)], p);
      if (dd < best) best = dd, bi = i, bj = j;
    }
  }
  // The limit shrinks as the zoom grows: 130 at zoom 1, 65 at zoom 2, both compared with the value
  // of getgipdNS.
  if (bi < 0 || best > 130.0 / zoom) return false;
  // The grabbed point is stored as a fraction of the grid: column 50 of 200 becomes 0.25.
  w.freeMoveStart = {double(bi) / w.cols, double(bj) / w.rows};
  return true;
}

// Outside the mesh and far from its coarse grid: a drag turns the mesh.
bool inRotateZone(_warptool& w, const _cutinput& in) {
  if (in.overOptionsBar) return false;
  // This tests the straight quadrilateral of the corners, not the curved outline.
  if (pnpolyd2(w.corners, 4, in.p.x, in.p.y)) return false;
  const bool fast = w.fast;
  const double step = w.step;
  w.fast = true;
  // The step grows with the pixel count: 500 by 250 gives 15, and 1000 by 1000 gives 120, held at
  // 30. The coarse grid left behind means that whoever needs the full one must calculate again.
  w.step = std::clamp(std::trunc(double(w.cols) * w.rows * 30 / 250000), 1.0, 30.0);
  w.calculate();
  const int nx = int(w.cols / w.step), ny = int(w.rows / w.step);
  w.fast = fast;
  w.step = step;
  // With at most one coarse column there is nothing to measure against, so any place outside the
  // corners turns the mesh.
  if (nx <= 1) return true;
  double best = 10000000;
  for (int i = 0; i <= nx - 2 && i < int(w.grid.size()); ++i)
    for (int j = 0; j <= ny - 2; ++j) best = std::min(best, getgipd(w.grid[size_t(i)].points[size_t(j)], in.p));
  return best > 100;
}

// Which point the pointer rests on: 0 a corner, 1 an edge handle, 2 the
// bend handle, -1 none; an edge handle wins over a corner at the same spot.
int pointUnder(const _warptool& w, _vec2d p, int r, int* index) {
  int kind = -1;
  // In the bent modes only the bend handle can be hit, and index is left untouched; callers may
  // read it only for kinds 0 and 1.
  if (w.mode != 0) return near(p, w.bendHandle, r) ? 2 : -1;
  for (int k = 0; k < 4 && kind < 0; ++k)
    if (near(p, w.corners[k], r)) kind = 0, *index = k;
  for (int k = 0; k < 8; ++k)
    if (near(p, w.handles[k], r)) return *index = k, 1;
  return kind;
}

// Moves the mesh and brings the frame, centre and pivot along. In the bent modes the frame takes
// the start corners, and setForms then builds the shape again from the moved frame.
void moveWholeMesh(_DOCUMENT& d, _warptool& w, _vec2d step) {
  _cut& c = d.cut;
  w.translate(step);
  writeFrame(c, w.mode != 0 ? w.startCorners : w.corners);
  c.calculateCenter();
  // An anchored pivot follows its anchor, -1 being the centre and 0 to 3 a corner. A loose one,
  // marked -2 by dragPivot, stays where it is.
  if (c.pivotAnchor == -1) c.pivot = c.center;
  else if (c.pivotAnchor >= 0 && c.pivotAnchor <= 3) c.pivot = c.corner[c.pivotAnchor];
  if (w.mode != 0) w.setForms(0, c.center, c.corner);
  warpSetRefreshRect(d);
}

void rotateMesh(_DOCUMENT& d, _warptool& w, _vec2d p, _vec2d q) {
  _cut& c = d.cut;
  const _vec2d O{double(float(c.pivotSwitch ? c.pivot.x : c.center.x)),
                 double(float(c.pivotSwitch ? c.pivot.y : c.center.y))};
  // The turn from q to p, seen from O, comes back as two factors; their product is the angle to
  // rotate by.
  const auto r = raznicaUglov(float(getAlfad(O, q)), float(getAlfad(O, p)));
  const double delta = double(r.first) * double(r.second);
  w.rotateAbout(O, delta);
  if (w.mode == 0) {
    writeFrame(c, w.corners);
  } else {
    writeFrame(c, w.startCorners);
    // The bend handle keeps its place against the centre of the last event.
    w.setForms(0, c.center, c.corner);
  }
  c.calculateCenter();
  warpSetRefreshRect(d);
}

// The pivot follows the pointer and snaps to a corner or the centre nearby. Corners are tried
// first, so they win where both are in reach.
void dragPivot(_cut& c, const _warptool& w, _vec2d p, float zoom) {
  c.pivot = p;
  c.pivotAnchor = -2;
  // The reach is ten screen pixels but at least two document pixels: 5 at zoom 2, and 2 at zoom
  // 10.
  const double s = std::max(2.0, 10.0 / zoom);
  for (int k = 0; k < 4; ++k)
    if (getgipd(w.corners[k], p) < s) {
      c.pivot = w.corners[k], c.pivotAnchor = k;
      return;
    }
  if (getgipd(c.center, p) < s) c.pivot = c.center, c.pivotAnchor = -1;
}

// The tools that drag something. Hovering is not among them, as no button is down then.
bool warpGesture(int tool) {
  return tool == kToolWarpHandleDrag || tool == kToolWarpFreeMove || tool == kToolWarpRotate || tool == kToolPivotDrag;
}

}  // namespace

// Takes the current tool and returns the one to use from now on. Without a button it only works
// out what a press would grab; with one it opens the undo step on the press and moves the mesh
// with each message.
int warpMessage(_DOCUMENT& d, unsigned msg, const _cutinput& in, int tool) {
  _cut& c = d.cut;
  _warpstate& s = stateOf(c);
  _warptool& w = s.tool;
  if (!w.active || in.windowHoldsPointer) return tool;
  if (tool == kToolPan || tool == kToolRotateView || tool == kToolZoom) return tool;
  const float zoom = zoomOf(d);
  // Keeps the reach about the same on screen at different zooms: 3 document pixels at zoom 2, 14
  // at zoom 0.5.
  const int r = int(7.0f / zoom);
  // The press is the gesture's first step, with no movement of its own: the
  // pointer's previous position may lie anywhere (it jumped there), and its
  // distance would fling a handle or a mirrored partner.
  const _vec2d p = in.p, q = msg == kMsgLeftDown ? in.p : in.o, step{p.x - q.x, p.y - q.y};
  if (!in.button && s.grabbing && warpGesture(tool)) s.grabbing = false, tool = kToolTransform;
  if (msg == kMsgLeftDown) {
    const float R = 7.0f / zoom;
    bool grabbed = false;
    // The pivot is tried first, so it can be taken even when it lies on a corner or a handle.
    if (std::fabs(p.x - c.pivot.x) < R && std::fabs(p.y - c.pivot.y) < R) {
      tool = kToolPivotDrag, grabbed = true;
    } else {
      // A free move is tried before the points, and a point under the pointer then replaces it.
      // Without that order a handle lying on the mesh could not be grabbed.
      if (w.mode == 0 && freeMoveStart(w, p, zoom)) tool = kToolWarpFreeMove, grabbed = true;
      int index = 0;
      const int kind = pointUnder(w, p, r, &index);
      if (kind >= 0) {
        tool = kToolWarpHandleDrag, grabbed = true;
        if (kind < 2) w.handleIndex = index, w.dragKind = kind;
      }
      // Rotation has no point to hit. The hover before the press chose the tool and set grabbing,
      // and the press confirms it here.
      if (!grabbed && tool == kToolWarpRotate && s.grabbing) grabbed = true;
    }
    s.grabbing = grabbed;
    // The step opens before the press moves anything.
    if (grabbed && in.button) {
      c.stepUndo.before(c);
      c.stepUndo.dragOpen = true;
    }
  }
  // Hovering: the rotation zone is tested first, and a point in reach overrides it, since handles
  // may lie outside the mesh.
  if (!in.button) {
    s.grabbing = false;
    tool = kToolTransform;
    if (inRotateZone(w, in)) tool = kToolWarpRotate, s.grabbing = true;
    int index = 0;
    if (pointUnder(w, p, r, &index) >= 0) tool = kToolWarpHover, s.grabbing = true;
    return tool;
  }
  // A drag whose press caught nothing must not move the mesh. The press itself is let through.
  if (!s.grabbing && msg != kMsgLeftDown) return tool;
  if (in.cmd) {
    moveWholeMesh(d, w, step);
    return tool;
  }
  switch (tool) {
    case kToolPivotDrag:
      dragPivot(c, w, p, zoom);
      break;
    case kToolWarpRotate:
      rotateMesh(d, w, p, q);
      break;
    case kToolWarpFreeMove:
      w.freeMove(step);
      w.makeSymmetry_forFreeMove(0, p, q, in.shift, in.alt, c.corner);
      warpSetRefreshRect(d);
      break;
    case kToolWarpHandleDrag:
      if (w.mode != 0) {
        // The bend handle moves only up and down; setForms then derives the mesh from its place.
        w.bendHandle.y += step.y;
        w.setForms(0, c.center, c.corner);
      } else {
        const int i = w.handleIndex;
        if (w.dragKind == 0) {
          // A corner jumps to the pointer, while an edge handle moves by the step and so keeps its
          // distance from the pointer.
          w.corners[i] = p;
        } else {
          w.handles[i] = {w.handles[i].x + step.x, w.handles[i].y + step.y};
          w.addDop_bezp(i, step);
        }
        // Symmetry comes last, when the dragged point already has its new place.
        w.makeSymmetry(0, p, q, in.shift, in.alt, c.corner);
      }
      warpSetRefreshRect(d);
      break;
    default:
      break;
  }
  return tool;
}

// ======== Frame commands ============================================================

void warpRotate(_DOCUMENT& d, double radians) {
  _cut& c = d.cut;
  _warptool& w = warpOf(c);
  c.stepUndo.before(c);
  // The frame is refreshed from the mesh before the turn because the centre is taken from it, and
  // written again afterwards to hold the turned corners.
  writeFrame(c, w.mode != 0 ? w.startCorners : w.corners);
  c.calculateCenter();
  w.rotateAbout(c.center, radians);
  writeFrame(c, w.mode != 0 ? w.startCorners : w.corners);
  if (w.mode != 0) w.setForms(0, c.center, c.corner);
  c.calculateMinMax(d);
  warpSetRefreshRect(d);
  c.stepUndo.after(c);
}

void warpFlip(_DOCUMENT& d, bool vertical) {
  _cut& c = d.cut;
  _warptool& w = warpOf(c);
  c.stepUndo.before(c);
  // As in warpRotate, the centre must come from the mesh as it is now, so the frame is updated
  // before the mirroring and once more after it.
  writeFrame(c, w.corners);
  c.calculateCenter();
  w.mirrorAbout(c.center, !vertical);
  writeFrame(c, w.corners);
  c.calculateMinMax(d);
  warpSetRefreshRect(d);
  c.stepUndo.after(c);
}

// ======== Preview ===================================================================

void warpPreview(_DOCUMENT& d) {
  _cut& c = d.cut;
  _warptool& w = warpOf(c);
  // The resampling indexes the lifted pixels by the grid's size, so a grid made for another size
  // must not get past this point.
  if (!warpActive(c) || !d.renderdata || !d.cutPixels || w.cols != c.liftW || w.rows != c.liftH) return;
  _trail trail("warpPreview");
  const int W = d.canvas.width, H = d.canvas.height;
  const double st = _warptool::previewStep(w.corners);
  // Chosen anew for each preview from the corners, so a mesh dragged larger changes to the coarse
  // path and returns once it shrinks.
  w.fast = st > 0;
  if (w.fast) w.step = st;
  w.calculate();
  w.calcGizmo(c.gizmoMode ? c.gizmoSrc : nullptr, c.liftW, c.liftH);
  const int x1 = std::clamp(d.canvas.putx1, 0, W), x2 = std::clamp(d.canvas.putx2, 0, W);
  const int y1 = std::clamp(d.canvas.puty1, 0, H), y2 = std::clamp(d.canvas.puty2, 0, H);
  if (x1 >= x2 || y1 >= y2) return;
  // Only the part being redrawn, with a margin for the splats and the feathering.
  constexpr int kMargin = 16;
  // The mesh bounds cut to the redrawn part and its margin: with the mesh at x 50..150 and a
  // redraw of 100..200, the arrays span 84..150.
  const int ax1 = std::max(w.outx1, x1 - kMargin), ay1 = std::max(w.outy1, y1 - kMargin);
  const int ax2 = std::min(w.outx2, x2 + kMargin), ay2 = std::min(w.outy2, y2 + kMargin);
  if (ax1 >= ax2 || ay1 >= ay2 || !w.prepareAccum(ax1, ay1, ax2, ay2)) return;
  if (w.fast) {
    w.addcutdFast_superfast(d.cutPixels, d.renderdata, W, H, x1, y1, x2, y2);
    return;
  }
  w.resampleFull(d.cutPixels, 0, 0, W - 1, H - 1);
  w.drawFull(d.renderdata, W, H, x1, y1, x2, y2);
}

// ======== Commit ====================================================================

namespace {

// Composites rows [y1, y2) of the resampled layer over its pixels and adds
// the coverage to the new selection mask.
void compositeRows(_DOCUMENT& d, _layer& l, _warptool& w, int y1, int y2, uint8_t* mask) {
  // The arrays hold overlap rows beyond y1 and y2. Only the rows asked for are composited, or
  // those shared by two bands would be laid over the layer twice.
  const int W = d.canvas.width, H = d.canvas.height;
  for (int y = y1; y < y2; ++y)
    for (int x = w.accX; x < w.accX + w.accW; ++x) {
      const float* s = &w.accum[size_t(w.accAt(x, y))];
      float L = s[3] * 0.0039215686f;
      // Coverage this close to full counts as full, so rounding in the splats leaves no trace of
      // the old pixel.
      if (L > 0.99f) L = 1;
      if (!(L > 0)) continue;
      uint8_t* px = pixelForWrite(l, x, y);
      if (!px) continue;
      // P is the alpha after laying one over the other. With L and O both 0.5 it is 0.75, and the
      // new colour takes 0.5 / 0.75, two thirds, the old one a third.
      const float O = px[3] / 255.f, P = O + L - O * L;
      if (P != 0) {
        for (int ch = 0; ch < 3; ++ch) px[ch] = uint8_t(std::clamp(int(s[ch] * L / P + px[ch] * O * (1 - L) / P), 0, 255));
        px[3] = uint8_t(myround(P * 255));
      }
      if (mask && x >= 0 && y >= 0 && x < W && y < H) {
        uint8_t& m = mask[size_t(y) * W + x];
        // Several layers add up in the same mask and stop at full: coverage 0.6 from two layers
        // gives 153, then 255. Pixels off the canvas have no place in it.
        m = uint8_t(std::min(255, int(m + 255 * L)));
      }
    }
}

}  // namespace

// Writes the warp into each lifted layer of the bundle and ends the mode. All steps that can run
// out of memory come before the lifted pixels are freed, so until then the warp can stay open.
void warpCommit(_DOCUMENT& d) {
  _cut& c = d.cut;
  _warpstate& st = stateOf(c);
  _warptool& w = st.tool;
  if (!warpActive(c) || !c.pixelsLifted || w.cols != c.liftW || w.rows != c.liftH) return;
  _trail trail("cutAddcutdFinalWarp");
  st.grabbing = false;
  w.fast = false;
  const int W = d.canvas.width, H = d.canvas.height;
  // The whole grid first: the undo record then covers every tile written.
  w.calculate();
  w.calcGizmo(c.gizmoMode ? c.gizmoSrc : nullptr, c.liftW, c.liftH);
  // Pixels pushed off the canvas stay in the layer, up to one canvas size
  // beyond each side: a point dragged far away cannot fill the whole grid.
  const int rx1 = std::max(w.outx1, -W), ry1 = std::max(w.outy1, -H);
  const int rx2 = std::min(w.outx2, 2 * W), ry2 = std::min(w.outy2, 2 * H);
  // Rows are resampled in bands so the work arrays stay bounded.
  constexpr int64_t kBandPixels = 4 << 20;
  // Splats and feathering reach across rows, so each band is resampled with extra rows on both
  // sides; without them seams would show where bands meet.
  constexpr int kOverlap = 8;
  const int regionW = std::max(1, rx2 - rx1);
  // A region 3000 wide gives bands of 1398 rows; one 100000 wide would give 41 and is raised to
  // 64. The inner max keeps the upper limit from falling below the lower.
  const int band = int(std::clamp<int64_t>(kBandPixels / regionW, 64, std::max(64, ry2 - ry1)));
  // The largest band is allocated before anything is recorded, so running out of memory here can
  // simply return with the layers untouched.
  if (!w.prepareAccum(rx1, ry1 - kOverlap, rx2, std::min(ry2, ry1 + band) + kOverlap)) {
    MessageBoxMy(0, L"There is not enough memory to warp these pixels.", L"", 0);
    return;
  }
  recordSelectStep(10);
  warpSetRefreshRect(d);
  if (d.bundle.slots.empty()) d.bundle.addToBundle(d.currentLayer);
  const bool any = rx1 < rx2 && ry1 < ry2;
  d.ctrlz.makeBufBundle(any ? rx1 : 0, any ? ry1 : 0, any ? rx2 : 0, any ? ry2 : 0, kUndoTransform, d.bundle.slots);
  d.ctrlz.addBufBundle(true);
  // The index of the record just added; the failure path below cuts the history back to it.
  const int record13 = d.ctrlz.pos - 1;
  const bool rebuild = !c.noSelection;
  uint8_t* old = d.selection;
  uint8_t* fresh = nullptr;
  bool clipped = false;
  try {
    // The parentheses zero the mask, which compositeRows relies on because it adds to what is
    // there.
    if (rebuild) fresh = new uint8_t[size_t(W) * H]();
    for (int slot : d.bundle.slots) {
      if (slot < 0 || slot >= kLayerSlots) continue;
      _layer& l = d.layers[slot];
      // Read before the skips below, so a clipping layer counts even when it has no pixels to
      // write.
      clipped = clipped || l.clipping;
      if (l.isFolder || l.isText || !l.liftedPixels) continue;
      for (int y = ry1; any && y < ry2; y += band) {
        const int y2 = std::min(ry2, y + band);
        // Needed for each band and layer, as the sums must start from zero. No band is larger than
        // the first allocation, so the arrays are reused.
        w.prepareAccum(rx1, y - kOverlap, rx2, y2 + kOverlap);
        const double inf = std::numeric_limits<double>::infinity();
        // Infinite limits keep single pixels that fall off the canvas; the preview passes the
        // canvas size instead.
        w.resampleFull(l.liftedPixels, -inf, -inf, inf, inf);
        compositeRows(d, l, w, y, y2, fresh);
      }
    }
  } catch (const std::bad_alloc&) {
    // A tile that cannot be had: every layer goes back to its tiles from
    // before, and the warp stays open.
    delete[] fresh;
    // The selection is swapped only after the loop, so the old mask is still in place and only the
    // new one had to be freed.
    _ctrlz& z = d.ctrlz;
    z.addBufBundle(false);
    z.removeBufBundle(record13, true);
    // Records from the aborted commit on are freed before the position and top go back, so it can
    // be neither undone nor redone.
    for (int r = record13; r < z.pos; ++r) z.deleteBufFast(r);
    z.pos = z.top = record13;
    MessageBoxMy(0, L"There is not enough memory to warp these pixels.", L"", 0);
    return;
  }
  if (rebuild) {
    d.selection = fresh;
    d.selectionOutline.clear();
  } else {
    // A null pointer tells the last call that no mask was replaced; the current selection is still
    // in use.
    old = nullptr;
  }
  // The lifted pixels go only after all layers are written, because the failure path above keeps
  // the warp open and still needs them. Those of text layers are freed too, though nothing was
  // written there.
  for (int slot : d.bundle.slots) {
    if (slot < 0 || slot >= kLayerSlots) continue;
    _layer& l = d.layers[slot];
    if (l.isFolder || !l.liftedPixels) continue;
    const bool written = !l.isText;
    delete[] l.liftedPixels;
    l.liftedPixels = nullptr;
    if (!written) continue;
    l.optSetFullBox();
    // The box is cut to the tile grid, since it may reach past the edge. A tile's index is its
    // column plus its row shifted by gridShift.
    for (int ty = std::max(0, l.minmaxtile.minY); ty <= std::min(tilegrid::gridTiles - 1, l.minmaxtile.maxY); ++ty)
      for (int tx = std::max(0, l.minmaxtile.minX); tx <= std::min(tilegrid::gridTiles - 1, l.minmaxtile.maxX); ++tx)
        l.deleteTileIfEmpty(tx + (ty << tilegrid::gridShift));
    l.calculateOpt();
    l.layerpixelsRectValid = 0;
    l.makePreviewTexture();
  }
  w.clearMemory();
  w.active = false;
  finishTransformWrite(d, old, rebuild, clipped, record13);
}

// ======== Overlay ===================================================================

namespace {

void addCurve(_warpoverlay& out, _vec2d p0, _vec2d p1, _vec2d p2, _vec2d p3, float zoom) {
  // Two arms and the chord give a rough length, enough to choose the number of segments.
  const double L = getgipd(p0, p1) + getgipd(p2, p3) + getgipd(p0, p3);
  if (!std::isfinite(L)) return;
  // Held at 1e8 before the conversion, because a larger value would not fit an int.
  int n = int(float(int(std::min(L, 1e8))) * zoom);
  if (n < 0) return;
  // Long curves get fewer segments: 600 becomes 300 and 2000 becomes 500, while 150 stays as it
  // is.
  if (n > 200 && n < 1000) n /= 2;
  else if (n > 1000) n /= 4;
  n = std::min(n, 4000);  // a point dragged far away draws no endless curve
  std::vector<_vec2d> line;
  line.reserve(size_t(n) + 2);
  line.push_back(p0);
  // The start is stored twice, so even a curve with n = 0 has two points; the loop then does not
  // run and nothing is divided by zero.
  line.push_back(Beziers(p0, p1, p2, p3, 0));
  for (int i = 1; i <= n; ++i) line.push_back(Beziers(p0, p1, p2, p3, double(i) / n));
  out.curves.push_back(std::move(line));
}

}  // namespace

void warpOverlay(const _DOCUMENT& d, float zoom, _warpoverlay& out) {
  // Cleared first, so an inactive warp yields an empty overlay and not the previous one.
  out = _warpoverlay{};
  const _cut& c = d.cut;
  if (!warpActive(c)) return;
  const _warptool& w = warpOf(c);
  const _vec2d *C = w.corners, *H = w.handles, *I = w.innerHandles;
  addCurve(out, C[0], H[0], H[1], C[1], zoom);
  addCurve(out, C[1], H[2], H[3], C[2], zoom);
  addCurve(out, C[2], H[4], H[5], C[3], zoom);
  addCurve(out, C[3], H[6], H[7], C[0], zoom);
  out.showBend = w.mode != 0;
  out.bend = w.bendHandle;
  out.showPivot = c.pivotSwitch != 0;
  out.pivot = c.pivot;
  auto top = [&](double t) { return Beziers(C[0], H[0], H[1], C[1], t); };
  // The boundary runs round the mesh, from C[2] to C[3] here. The handles are swapped so that t
  // grows from left to right, as on the top edge.
  auto bottom = [&](double t) { return Beziers(C[3], H[5], H[4], C[2], t); };
  auto left = [&](double t) { return Beziers(C[0], H[7], H[6], C[3], t); };
  auto right = [&](double t) { return Beziers(C[1], H[2], H[3], C[2], t); };
  // Each inner line joins two opposite edges at the same parameter, with a pair of inner handles
  // between them.
  addCurve(out, top(1 / 3.0), I[0], I[5], bottom(1 / 3.0), zoom);
  addCurve(out, top(2 / 3.0), I[1], I[4], bottom(2 / 3.0), zoom);
  addCurve(out, left(1 / 3.0), I[7], I[2], right(1 / 3.0), zoom);
  addCurve(out, left(2 / 3.0), I[6], I[3], right(2 / 3.0), zoom);
  if (w.mode != 0) return;
  out.corners.assign(C, C + 4);
  out.handles.assign(H, H + 8);
  // Pairs of corner and handle, two for each corner. They are stored flat, so two entries in a row
  // of out.arms make one line.
  const int arms[8][2] = {{0, 0}, {0, 7}, {1, 1}, {1, 2}, {2, 3}, {2, 4}, {3, 5}, {3, 6}};
  for (const auto& a : arms) out.arms.push_back(C[a[0]]), out.arms.push_back(H[a[1]]);
}
