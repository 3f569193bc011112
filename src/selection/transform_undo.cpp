// The free transform's own undo, which steps through the frame changes of
// the running transform, and the two selection operations that share the
// transform object: the hover test over the selection and the drag of its
// outline.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "deform/warp_tool.h"
#include "document/document.h"
#include "foundation/tool_ids.h"
#include "selection/free_transform.h"
#include "selection/selection_ops.h"
#include "ui/messages.h"
#include "ui/redraw.h"

// ======== Step undo =================================================================

namespace {

// Copies the frame of the transform into one half of an undo record. The fields here must match
// the ones und() writes back: a field added to just one side would be left out of undo. The warp
// state is not part of it and goes through warpUndoSnapshot under the same step number.
void snapshot(const _cut& c, _cutundohalf& h) {
  h.center = c.center;
  for (int k = 0; k < 4; ++k) {
    h.corner[k] = c.corner[k];
    h.cornerGrab[k] = c.cornerGrab[k];
    h.cornerCentred[k] = c.cornerCentred[k];
    h.edgeHandle[k] = c.edgeHandle[k];
  }
  h.pivot = c.pivot;
  h.pivotSwitch = c.pivotSwitch;
}

}  // namespace

// Clearing dragOpen along with the records keeps a later button release from closing a step that
// no longer exists.
void _cutundo::onStart() {
  records.clear();
  step = 0;
  dragOpen = false;
}

// Opens a record at the current step without advancing it, so a second call with no after()
// between them overwrites the same record. With five records and step 2, the resize leaves three
// and record 2 is started afresh.
void _cutundo::before(const _cut& c) {
  records.resize(size_t(step) + 1);  // drops every redo step
  records[size_t(step)] = _cutundobuf{};
  snapshot(c, records[size_t(step)].before);
  warpUndoSnapshot(c, step, false);
}

void _cutundo::after(const _cut& c) {
  // Without an open record at this step there is nothing to complete, and step must not move past
  // the end.
  if (step < 0 || size_t(step) >= records.size()) return;
  snapshot(c, records[size_t(step)].after);
  warpUndoSnapshot(c, step, true);
  // From here step counts the applied records, and is also the index the next change will use.
  ++step;
}

void _cutundo::getMessage(_DOCUMENT& d, unsigned msg, int tool) {
  _cut& c = d.cut;
  if (!c.active || c.overSelection) return;
  if (msg == kMsgLeftDown) {
    if (warpActive(c)) return;  // the warp opens its step before the press moves the mesh
    dragOpen = false;
    if (tool == kToolTransform || tool == kToolTransformScale || tool == kToolTransformRotate ||
        tool == kToolWarpHandleDrag || tool == kToolWarpFreeMove || tool == kToolWarpRotate ||
        tool == kToolPivotDrag) {
      before(c);
      dragOpen = true;
    }
  } else if (msg == kMsgLeftUp && dragOpen) {
    after(c);
    dragOpen = false;
  }
}

// Puts back one half of a record: the frame before the change for undo, the frame after it for
// redo.
void _cutundo::und(_DOCUMENT& d, int index, bool undo) {
  if (index < 0 || size_t(index) >= records.size()) return;
  _cut& c = d.cut;
  const _cutundohalf& h = undo ? records[size_t(index)].before : records[size_t(index)].after;
  c.center = h.center;
  for (int k = 0; k < 4; ++k) {
    c.corner[k] = h.corner[k];
    c.cornerGrab[k] = h.cornerGrab[k];
    c.cornerCentred[k] = h.cornerCentred[k];
    c.edgeHandle[k] = h.edgeHandle[k];
  }
  c.pivot = h.pivot;
  c.pivotSwitch = h.pivotSwitch;
  // Runs once the whole frame is back, so that it works from the restored corners.
  c.calculateMinMax(d);
  warpUndoRestore(d, index, undo);
  // With three records and step 3, an undo restores record 2 and leaves step at 2; the redo that
  // follows applies record 2 again and returns step to 3.
  step = undo ? index : std::min(index + 1, int(records.size()));
  markWndDirty(18);
}

void _cutundo::ctrlz(_DOCUMENT& d) {
  if (step >= 1) und(d, step - 1, true);
}

void _cutundo::ctrly(_DOCUMENT& d) {
  if (step < int(records.size())) und(d, step, false);
}

// ======== The selection under the pointer ===========================================

bool _cut::cursorInSelection(const _DOCUMENT& d, _vec2d p, float zoom, int tool) {
  // Cleared before the early return, so an old hit cannot linger; getMessage ignores presses while
  // this flag is set.
  overSelection = 0;
  if (!d.selection || !d.selectionActive || active || lassoOpen) return false;
  const int W = d.canvas.width, H = d.canvas.height;
  auto hit = [&](double x, double y) {
    // The outermost pixel on each side never counts as a hit, and the range test comes before the
    // mask is indexed.
    return x >= 1 && x < W - 1 && y >= 1 && y < H - 1 && d.selection[size_t(int(y)) * W + int(x)] != 0;
  };
  constexpr double kTwoPi = 6.283185307179586;
  auto ring = [&](double r, int n) {
    for (int i = 0; i < n; ++i)
      if (hit(p.x + r * std::cos(kTwoPi * i / n), p.y + r * std::sin(kTwoPi * i / n))) return true;
    return false;
  };
  const bool moveTool = tool == kToolMoveLayer;
  // Dividing by zoom keeps the reach constant on screen, with a floor of two canvas pixels. At
  // zoom 0.5 the rings have radii 6 and 10, or 6 and 20 with the move tool; at zoom 4 they are 2
  // and 2, or 2 and 2.5.
  const bool on = hit(p.x, p.y) || ring(std::max(2.0, 3.0 / zoom), 8) ||
                  (moveTool ? ring(std::max(2.0, 10.0 / zoom), 20) : ring(std::max(2.0, 5.0 / zoom), 10));
  overSelection = on;
  return on;
}

// ======== Dragging the selection outline ============================================

void _cut::moveSelection(_DOCUMENT& d, unsigned msg, const _cutinput& in) {
  const int W = d.canvas.width, H = d.canvas.height;
  if (msg == kMsgLeftDown) {
    axisLock = -1;
    // The drag is measured from the press point: a faint selection may have
    // no outline to take a reference from.
    selDragRef = {std::floor(in.p.x), std::floor(in.p.y)};
    selDragMoved = {0, 0};
    selOutlineF.clear();
    for (const _linebuf& s : d.selectionOutline)
      selOutlineF.insert(selOutlineF.end(), {float(s.x1), float(s.y1), float(s.x2), float(s.y2)});
    return;
  }
  if (msg == kMsgMove) {
    if (!in.button) return;
    _vec2d step{in.p.x - in.o.x, in.p.y - in.o.y};
    if (in.shift) {
      // The first move with shift held picks the axis from the window step, a tie going to
      // horizontal, and the choice stays until the next press.
      if (axisLock == -1) axisLock = std::fabs(in.winStepY) <= std::fabs(in.winStepX) ? 1 : 0;
      if (axisLock == 1) step.y = 0;
      else step.x = 0;
    }
    selDragMoved.x += step.x, selDragMoved.y += step.y;
    // Each point is computed from the float copy taken at the press plus the total offset, so
    // truncation and clamping at the canvas edge do not add up from move to move.
    for (size_t i = 0; i + 3 < selOutlineF.size() && i / 4 < d.selectionOutline.size(); i += 4) {
      _linebuf& s = d.selectionOutline[i / 4];
      s.x1 = std::clamp(int(selOutlineF[i] + selDragMoved.x), 0, W);
      s.y1 = std::clamp(int(selOutlineF[i + 1] + selDragMoved.y), 0, H);
      s.x2 = std::clamp(int(selOutlineF[i + 2] + selDragMoved.x), 0, W);
      s.y2 = std::clamp(int(selOutlineF[i + 3] + selDragMoved.y), 0, H);
    }
    return;
  }
  if (msg != kMsgLeftUp || !d.selection) return;
  recordSelectStep(13);
  // The shift is a whole number of pixels, rounded down: from reference 10, a total move of 0.9
  // gives 0 and one of -0.3 gives -1.
  const int dx = int(std::floor(selDragRef.x + selDragMoved.x)) - int(selDragRef.x);
  const int dy = int(std::floor(selDragRef.y + selDragMoved.y)) - int(selDragRef.y);
  selOutlineF.clear();
  selOutlineF.shrink_to_fit();
  uint8_t* old = d.selection;
  // Zero-filled, so the strip the selection moves away from ends up unselected.
  uint8_t* fresh = new uint8_t[size_t(W) * H]();
  for (int y = 0; y < H; ++y) {
    const int sy = y - dy;
    if (sy < 0 || sy >= H) continue;
    // The limits keep x - dx within the row: dx = 3 fills from column 3 on, dx = -3 stops three
    // columns before the right edge. What is shifted off the canvas is dropped.
    for (int x = std::max(0, dx); x < std::min(W, W + dx); ++x) fresh[size_t(y) * W + x] = old[size_t(sy) * W + x - dx];
  }
  d.selection = fresh;
  // The old mask is freed here only when this call returns false; after true it must not be
  // touched here.
  if (!d.ctrlzSelectionStandart_rect(old, 0, int64_t(W) * H)) {
    delete[] old;
    d.selectionActive = 1;
    d.prepareSelect();
  }
  markWndDirty(18);
}
