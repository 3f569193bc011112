// The layer move tool's steps, press and release.
#include "aids/layer_move.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "aids/aids_globals.h"
#include "aids/layer_highlight.h"
#include "aids/layer_snapping.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/tile_grid.h"
#include "foundation/background_save.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "history/undo_records.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/redraw.h"

namespace {

// Moves layers by changing their grid offsets and redraws only the area they left and entered. A
// press checks that something can move, stores the starting offsets and opens an undo record; each
// drag step recomputes the position from that start; the release writes the final offsets into the
// record. The steps share `lsnap` for the start point and axis locks, and `gtemp` for the Shift
// decision, so `layerMovePress` has to run before `moveLayer`. `needUpload` paces the drag.
struct _area {
  // Starts inside out, so the first box added replaces every bound and an area without boxes
  // reports itself empty.
  int64_t x1 = INT64_MAX, y1 = INT64_MAX, x2 = INT64_MIN, y2 = INT64_MIN;
  void add(const _layer& l) {
    if (l.minmaxtile.empty()) return;
    using tilegrid::tileSize;
    x1 = std::min(x1, int64_t(tileSize) * l.minmaxtile.minX - l.offsetX);
    y1 = std::min(y1, int64_t(tileSize) * l.minmaxtile.minY - l.offsetY);
    // Tile bounds become canvas coordinates by subtracting the offset. The maximum tile is
    // inclusive, hence one more tile size.
    x2 = std::max(x2, int64_t(tileSize) * l.minmaxtile.maxX - l.offsetX + tileSize);
    y2 = std::max(y2, int64_t(tileSize) * l.minmaxtile.maxY - l.offsetY + tileSize);
  }
  bool empty() const { return x1 > x2 || y1 > y2; }
};

int64_t maxOffsetX(const _DOCUMENT& d) { return int64_t(tilegrid::gridPixels) - d.canvas.width; }
int64_t maxOffsetY(const _DOCUMENT& d) { return int64_t(tilegrid::gridPixels) - d.canvas.height; }

// Shifts a layer by (dx, dy), each axis only while it stays in range.
void shiftLayer(const _DOCUMENT& d, _layer& l, int64_t dx, int64_t dy) {
  const int64_t x = l.offsetX + dx, y = l.offsetY + dy;
  if (x >= kLayerMoveMinOffset && x <= maxOffsetX(d)) l.offsetX = x;
  if (y >= kLayerMoveMinOffset && y <= maxOffsetY(d)) l.offsetY = y;
  l.calculateOpt();
}

int bundleCount(const _DOCUMENT& d) { return int(d.bundle.slots.size()); }

bool lastRecordIsOpenMove(const _DOCUMENT& d) {
  if (!d.ctrlz.bufs || d.ctrlz.pos < 1) return false;
  const _ctrlzbuf& r = d.ctrlz.bufs[d.ctrlz.pos - 1];
  // The third value of the record keeps this marker until the move is closed.
  return r.kind == kUndoLayerMove && r.v[2] == ctrlzlink::unfinishedMove;
}

void fence() { std::atomic_thread_fence(std::memory_order_seq_cst); }

}  // namespace

void moveLayer(_DOCUMENT& d) {
  _trail trail("moveLayer");
  if (!d.layers) return;
  _layer& cur = d.layers[d.currentLayer];
  const int64_t oldX = cur.offsetX, oldY = cur.offsetY;
  const _point P = calPoint(mousex, mousey);
  if (lsnap.keybMove) {
    d.moveDx = float(double(cur.offsetX) - lsnap.keybX);
    d.moveDy = float(double(cur.offsetY) - lsnap.keybY);
  } else {
    // Measured from the press rather than the last step, so rounding does not pile up. Offsets run
    // against the motion: with startX 500, dragging from 40 to 50 gives 490, which puts the layer
    // 10 to the right.
    d.moveDx = float((lsnap.startPointX - P.x) + lsnap.startX);
    d.moveDy = float((lsnap.startPointY - P.y) + lsnap.startY);
  }
  cur.offsetX = myround(d.moveDx);
  cur.offsetY = myround(d.moveDy);
  lsnap.xLock = lsnap.yLock = 0;
  if (keystate.keys[kKeyShift] && !lsnap.keybMove) {
    // The value 2 means undecided. The first step with Shift picks the axis with more travel and
    // later steps keep it: 3 across and 8 down gives 1, which locks x.
    if (gtemp.operation == 2)
      gtemp.operation = std::fabs(mousey - mouseoldy) > std::fabs(mousex - mouseoldx) ? 1 : 0;
    if (gtemp.operation == 1) {
      lsnap.xLock = 1;
      // Returns to the offset stored at the press, dropping any sideways travel made before Shift
      // was held.
      cur.offsetX = int64_t(gtemp.moveX);
    } else if (gtemp.operation == 0) {
      lsnap.yLock = 1;
      cur.offsetY = int64_t(gtemp.moveY);
    }
  }
  // Snapping reads the locks set above and may rewrite the offsets, so the range test has to come
  // after it.
  if (lsnap.enabled) lsnap.calculate(d);
  if (script) script->layerMoveCorrect(int(oldX), int(oldY));

  // An axis out of range keeps its previous offset instead of stopping at the limit: from 105, a
  // request for 95 stays at 105.
  if (cur.offsetX < kLayerMoveMinOffset || cur.offsetX > maxOffsetX(d)) cur.offsetX = oldX;
  if (cur.offsetY < kLayerMoveMinOffset || cur.offsetY > maxOffsetY(d)) cur.offsetY = oldY;
  cur.calculateOpt();
  // The shift that really happened, after locks, snapping and range test; folder members and a
  // linked mask receive the same one.
  const int64_t dx = cur.offsetX - oldX, dy = cur.offsetY - oldY;

  _area area;
  bool members = false;
  if (cur.isFolder) {
    // Relies on members lying directly below their folder in the arrangement; the first layer that
    // is not a member ends the walk.
    for (int a = cur.arrange - 1; a >= 0; --a) {
      const int s = d.findId(a);
      if (s == kNoLayer || !d.layerInFolder(s, d.currentLayer)) break;
      shiftLayer(d, d.layers[s], dx, dy);
      area.add(d.layers[s]);
      members = true;
    }
  }
  const int above = d.findId(cur.arrange + 1);
  if (above != kNoLayer && d.layers[above].isMask && d.layers[above].maskLinked) {
    shiftLayer(d, d.layers[above], dx, dy);
    area.add(d.layers[above]);
    area.add(cur);
  } else if (!members) {
    area.add(cur);
  }
  if (area.empty()) {
    d.needUpload.store(1);
    return;
  }
  // The boxes use the new offsets, so the old place is added here. A dx of 10 means the layer went
  // left, and its old right edge lies 10 further right.
  if (dx > 0) area.x2 += dx;
  else area.x1 += dx;
  if (dy > 0) area.y2 += dy;
  else area.y1 += dy;
  const _canvas& c = d.canvas;
  // Only an unrotated window is an upright rectangle on the canvas, so only then is the area cut
  // to it. With posx -200 and scale 2, the left edge is canvas x 100.
  if (c.angle == 0 && c.scale > 0) {
    int64_t left = int64_t(-c.posx / c.scale);
    // In a mirrored view the window's right edge shows the lowest canvas x: window 800, canvas
    // 1000, scale 1 and posx -50 give 150.
    if (d.mirrorView) left = int64_t(-std::trunc(WindowWidth - c.width * c.scale - c.posx) / c.scale);
    const int64_t top = int64_t(-c.posy / c.scale);
    const int64_t right = int64_t((WindowWidth + 2) / c.scale + left);
    const int64_t bottom = int64_t((WindowHeight + 2) / c.scale + top);
    area.x1 = std::max(area.x1, left), area.y1 = std::max(area.y1, top);
    area.x2 = std::min(area.x2, right), area.y2 = std::min(area.y2, bottom);
  }
  auto clampInt = [](int64_t v) { return int(std::clamp<int64_t>(v, -2000000000, 2000000000)); };
  d.refreshRect(clampInt(area.x1), clampInt(area.y1), clampInt(area.x2), clampInt(area.y2));
  d.needUpload.store(1);
  fence();
}

bool layerMoveOpen(const _DOCUMENT& d) {
  if (mouseFlags.pressTool != kToolMoveLayer) return false;
  return bundleCount(d) > 1 || lastRecordIsOpenMove(d);
}

bool layerMovePress(_DOCUMENT& d) {
  _trail trail("layerMovePress");
  if (!d.layers || d.rebuildUnder) return false;
  _layer& cur = d.layers[d.currentLayer];
  // Nothing visible would move.
  if (bundleCount(d) <= 1) {
    if (!cur.visible || d.isLayerInInvisibleFolder(d.currentLayer)) return false;
    if (cur.isMask) {
      const int below = d.findId(cur.arrange - 1);
      if (below != kNoLayer && !d.layers[below].visible) return false;
    }
  } else {
    bool any = false;
    for (int s : d.bundle.slots) any = any || (s >= 0 && s < kLayerSlots && d.layers[s].visible);
    if (!any) return false;
  }
  mthr.saver.waitForFileSaving();
  // Tested after the wait for the file save, so the decision rests on the state that holds once
  // the wait is over.
  if (cur.locked || d.rebuildUnder) return false;
  mouseFlags.pressTool = kToolMoveLayer;
  if (bundleCount(d) > 1) d.bundle.addMasksToBundle();
  d.moveDx = float(cur.offsetX);
  d.moveDy = float(cur.offsetY);
  gtemp.moveX = double(cur.offsetX);
  gtemp.moveY = double(cur.offsetY);
  // Each drag decides its own Shift axis.
  gtemp.operation = 2;
  _lbundle::axisMode = 2;
  // Stores the offsets and pointer position from which `moveLayer` measures each step, so it
  // precedes the first one.
  lsnap.onStart(d);
  if (bundleCount(d) == 1) {
    if (cur.isFolder) d.layerMoveState = 1;
    d.ctrlz.moveLayerBefore(int(cur.offsetX), int(cur.offsetY));
  } else {
    d.ctrlz.moveLayerBundleBefore();
  }
  return true;
}

void layerMoveLastStep(_DOCUMENT& d) {
  if (!layerMoveOpen(d) || d.rebuildUnder) return;
  if (bundleCount(d) == 1) moveLayer(d);
  else d.bundle.layersMoveMove(0, 0, keystate.keys[kKeyShift] != 0);
}

void layerMoveDrag(_DOCUMENT& d) {
  // `moveLayer` sets this flag as it finishes, so further pointer events are skipped until it has
  // been cleared.
  if (d.needUpload.load() == 0) layerMoveLastStep(d);
}

void layerMoveRelease(_DOCUMENT& d) {
  if (mouseFlags.pressTool != kToolMoveLayer) return;
  mouseFlags.pressTool = -1;
  shinel.snapMode = 0;
  if (!d.layers) return;
  d.refresh();
  markWndDirty(kWndNavigator);
  markWndDirty(kWndRef);
  // The record on top of the undo list decides how the move is closed; if it is of neither kind,
  // no record is touched.
  if (lastRecordIsOpenMove(d)) {
    const _layer& cur = d.layers[d.currentLayer];
    d.ctrlz.moveLayerAfter(int(cur.offsetX), int(cur.offsetY));
  } else if (bundleCount(d) > 1 && d.ctrlz.bufs && d.ctrlz.pos > 0 &&
             d.ctrlz.bufs[d.ctrlz.pos - 1].kind == kUndoBundleMove) {
    d.ctrlz.moveLayerBundleAfter();
  }
  d.layerMoveState = 0;
  noteChangeOf(_changekind::commandDone, d.docIndex);
}
