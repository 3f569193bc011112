/*
 * Opens, cancels and commits an adjustment of the current layer, and works out which tiles it
 * touches. Opening copies the area's tiles into origtiles; from there either cancelFrame writes
 * them back or commitFrame turns them into an undo step, and both end in release. The area is
 * fixed at opening, so later steps use the selection rectangle of that moment.
 */
#include "filters/adjust_frame.h"

#include <algorithm>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/worker_pool.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/redraw.h"

using namespace tilegrid;

_DOCUMENT* adjustableDocument() {
  if (!doc || cd < 0 || cd >= kDocumentCount) return nullptr;
  _DOCUMENT& d = doc[cd];
  if (!d.isOpen() || d.currentLayer < 0 || !d.layers[d.currentLayer].tiles) return nullptr;
  return &d;
}

bool prepareToAdjust(_DOCUMENT& d) {
  mthr.saver.waitForFileSaving();
  if (d.quickMask.on) d.quickMask.Confirm(true);
  if (mttool.deny()) return false;  // text layers are adjusted only as plain pixels
  return !d.layers[d.currentLayer].isMask;
}

_slotrange _adjustarea::slots(const _layer& l) const {
  // The range starts at minus the grid size so that tiles left of or above the canvas are included
  // as well.
  if (!selected) return tileSlotsMeeting(l, -int64_t(gridPixels), -int64_t(gridPixels), gridPixels, gridPixels);
  return tileSlotsMeeting(l, sel.x1, sel.y1, sel.x2, sel.y2);
}

_rectd _adjustarea::rect(const _DOCUMENT& d) const {
  if (selected) return sel;
  return {0, 0, int32_t(d.canvas.width), int32_t(d.canvas.height)};
}

_adjustarea adjustArea(const _DOCUMENT& d) {
  _adjustarea a;
  if (d.selection && d.selectionActive) {
    a.selected = true;
    a.sel = d.getSelectRect();
  }
  return a;
}

bool _selcells::tileOf(const _layer& l, int i, int& column, int& row) const {
  if (cols <= 0) return false;
  // Cells count row by row: with 4 columns, i = 6 is the third cell of the second row. The shift
  // adds the layer offset in whole tiles, so an offset of 300 adds 2.
  const int cx = cx1 + i % cols, cy = cy1 + i / cols;
  column = int(cx + (l.offsetX >> tileShift));
  row = int(cy + (l.offsetY >> tileShift));
  // Cells reach one past the canvas, which for a layer near the grid's end
  // is past the grid.
  return column >= 0 && column < gridTiles && row >= 0 && row < gridTiles;
}

_selcells selectionCells(const _DOCUMENT& d, _rectd sel) {
  _selcells c;
  const int W = int(d.canvas.width), H = int(d.canvas.height);
  c.x1 = std::max(0, sel.x1);
  c.y1 = std::max(0, sel.y1);
  if (c.x1 > W || c.y1 > H || sel.x2 < 0 || sel.y2 < 0) return c;
  c.x2 = std::min(W, sel.x2);
  c.y2 = std::min(H, sel.y2);
  c.none = false;
  // For lo = 300 and hi = 500 with tiles of 128, first is 299 / 128 = 2 and last is 628 / 128 = 4,
  // giving 3 cells. The margin is needed because a layer offset shifts tiles against the cells: at
  // offset 300, cell k's tile starts at 128k - 44.
  auto range = [](int lo, int hi, int maxCell, int& first, int& n) {
    // Cells k with lo - 128 <= k x 128 <= hi + 128.
    first = std::max(0, (lo - tileSize + tileSize - 1) / tileSize);
    const int last = std::min(maxCell, (hi + tileSize) / tileSize);
    n = std::max(0, last - first + 1);
  };
  range(c.x1, c.x2, W / tileSize + 1, c.cx1, c.cols);
  range(c.y1, c.y2, H / tileSize + 1, c.cy1, c.rows);
  return c;
}

// The pool is reserved before the shared intParams are written and stays so until the function
// returns. Work of 49 items runs here; 50 may go to the pool.
void runAdjustJob(int job, void (*body)(int), const int32_t* params, int count, int items) {
  auto hold = mthr.reserve();
  mthr.intParams.assign(params, params + count);
  if (opt.multiThread && items > 49) {
    registerJob(job, body);
    mthr.make(job);
  } else {
    body(-1);
  }
}

_DOCUMENT* _adjustframe::openFrame() {
  if (active) return nullptr;
  _DOCUMENT* dp = adjustableDocument();
  if (!dp || !prepareToAdjust(*dp)) return nullptr;
  area = adjustArea(*dp);
  origtiles.allocate();
  const _layer& l = dp->layers[dp->currentLayer];
  const _slotrange r = area.slots(l);
  for (int row = r.r1; row <= r.r2; ++row)
    for (int c = r.c1; c <= r.c2; ++c) {
      const _layertile& t = l.tiles[slotOf(c, row)];
      // Slots without pixels get no copy, so the saved list names just the tiles that existed at
      // opening.
      if (t.pixels) origtiles.save(slotOf(c, row), t.pixels, t.full);
    }
  return dp;
}

void _adjustframe::release() {
  origtiles.freeAll();
  active = 0;
  markWndDirty(kWndLayers);
}

void _adjustframe::cancelFrame() {
  if (!active) return;
  // The live thread has to stop before the tiles are restored, or it could write adjusted pixels
  // over them again.
  mthr.stopThreadBg();
  _DOCUMENT* dp = adjustableDocument();
  if (dp) {
    _layer& l = dp->layers[dp->currentLayer];
    restoreCopies(l, origtiles, area.slots(l), false);
  }
  release();
  if (dp) {
    dp->layers[dp->currentLayer].makePreviewTexture();
    dp->refreshMinMaxTiles(dp->currentLayer);
  }
}

void _adjustframe::commitFrame(int code) {
  _DOCUMENT* dp = adjustableDocument();
  // Must precede release, which frees the copies that serve here as before-images.
  if (dp) recordCopiesAsUndo(*dp, origtiles, origtiles.saved(), area.rect(*dp));
  release();
  if (dp) dp->layers[dp->currentLayer].makePreviewTexture();
  if (script) {
    script->iargs.assign(10, 0);
    script->iargs[0] = code;
    script->addRecord(kActionFill);
  }
}
