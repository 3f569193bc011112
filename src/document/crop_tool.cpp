// The crop tool's frame and its confirmation, with the undo step of a crop
// that deletes the pixels outside the frame.
//
// Contents: the frame | confirm | delete outside and its undo
#include "document/crop_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "aids/mirror.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/image_geometry.h"
#include "document/image_geometry_internal.h"
#include "document/layer.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "history/ctrlz.h"
#include "history/undo_internal.h"
#include "history/undo_records.h"
#include "ui/redraw.h"

using namespace tilegrid;

// The frame is held as two corners in canvas coordinates, which stay unsorted until normalised
// orders them. A new frame comes from the selection in onToolChoose, or from startSelect, dragTo
// and endSelect in that order; once it is active, hover finds the handle under the pointer and
// drag applies the movement. makeCrop rounds the frame to whole pixels, clears what lies outside
// if asked, and resizes the canvas with the offset -left, -top. restoreCropWithDelete replays a
// deleting crop in either direction from the record makeCrop filled.
_crop crop;

int cropSizeLimit() { return opt.largeCanvas ? 30000 : 7000; }

// ---- The frame ---------------------------------------------------------------

bool _crop::onToolChoose(_DOCUMENT& d) {
  if (changeRefused()) return false;
  if (d.selectionActive && d.selection) {
    const _rectd r = d.getSelectRect();
    // An empty selection rectangle leaves any existing frame as it was.
    if (r.x1 < r.x2 && r.y1 < r.y2) {
      x1 = float(r.x1), y1 = float(r.y1), x2 = float(r.x2), y2 = float(r.y2);
      active = true;
      dragging = false;
    }
  }
  markWndDirty(18);
  return true;
}

void _crop::startSelect(float x, float y) {
  // A finished frame blocks a new one until active is cleared, as makeCrop does.
  if (changeRefused() || active || dragging) return;
  x1 = x2 = float(int(x));
  y1 = y2 = float(int(y));
  dragging = true;
}

void _crop::dragTo(const _DOCUMENT& d, float x, float y, bool shift) {
  if (!dragging) return;
  x2 = float(int(x));
  y2 = float(int(y));
  if (shift) {
    // The width sets the side and the pointer only picks the direction: with x1 = 100, x2 = 160,
    // y1 = 200 and the pointer at y = 150, y2 becomes 140.
    const float side = std::fabs(x2 - x1);
    y2 = y < y1 ? y1 - side : y1 + side;
  }
  const float W = float(d.canvas.width), H = float(d.canvas.height);
  x1 = std::clamp(x1, 0.0f, W);
  x2 = std::clamp(x2, 0.0f, W);
  y1 = std::clamp(y1, 0.0f, H);
  y2 = std::clamp(y2, 0.0f, H);
}

void _crop::endSelect() {
  if (!dragging) return;
  active = true;
  dragging = false;
  markWndDirty(18);
}

_crop::_hover _crop::hover(float x, float y, float halfSize, bool mirrored) const {
  _hover h;
  const int X1 = int(x1), Y1 = int(y1), X2 = int(x2), Y2 = int(y2);
  // The index is the handle number that drag switches on: 0 to 3 are the corners, starting at (x1,
  // y1) and going round by way of (x2, y1); 4 to 7 are the middles of the y1, x2, y2 and x1 edges.
  const float points[8][2] = {
      {float(X1), float(Y1)}, {float(X2), float(Y1)}, {float(X2), float(Y2)}, {float(X1), float(Y2)},
      {float(X1 + (X2 - X1) / 2), float(Y1)}, {float(X2), float(Y1 + (Y2 - Y1) / 2)},
      {float(X2 - (X2 - X1) / 2), float(Y2)}, {float(X1), float(Y1 + (Y2 - Y1) / 2)}};
  static constexpr int cursors[8] = {2, 13, 2, 13, 6, 5, 6, 5};
  // The loop runs on after a hit, so where handles of a small frame overlap the highest index wins
  // and an edge beats a corner.
  for (int i = 0; i < 8; ++i) {
    if (std::fabs(x - points[i][0]) <= halfSize && std::fabs(y - points[i][1]) <= halfSize) {
      h.tool = kCropToolHandle;
      h.handle = i;
      h.cursor = cursors[i];
    }
  }
  // Each flip exchanges the two diagonals, so two flips cancel: a frame inverted on both axes in
  // an unmirrored view keeps the table's cursors.
  const bool swapDiagonal = ((x2 < x1) ^ (y2 < y1) ^ mirrored) != 0;
  if (swapDiagonal && (h.cursor == 2 || h.cursor == 13)) h.cursor = h.cursor == 2 ? 13 : 2;
  return h;
}

void _crop::drag(int tool, int handle, float dx, float dy, bool shift) {
  if (tool == kCropToolMove) {
    // Unlike dragTo, nothing here clamps to the canvas, so a frame can reach past it and a crop
    // can enlarge the canvas.
    x1 += dx, x2 += dx, y1 += dy, y2 += dy;
    return;
  }
  if (tool != kCropToolHandle) return;
  switch (handle) {
    case 0: x1 += dx, y1 += dy; break;
    case 1: x2 += dx, y1 += dy; break;
    case 2: x2 += dx, y2 += dy; break;
    case 3: x1 += dx, y2 += dy; break;
    case 4: y1 += dy; break;
    case 5: x2 += dx; break;
    case 6: y2 += dy; break;
    case 7: x1 += dx; break;
    default: return;
  }
  // Only the edge held by the corner moves and the opposite one stays: handle 0 with a width of
  // 100 and y2 = 180 puts y1 at 80. Testing y2 < y1 keeps an inverted frame inverted.
  if (shift && handle >= 0 && handle <= 3) {
    const float w = float(std::abs(int(x2 - x1)));
    if (handle <= 1)
      y1 = y2 < y1 ? y2 + w : y2 - w;
    else
      y2 = y2 < y1 ? y1 - w : y1 + w;
  }
}

void _crop::normalised(int& left, int& top, int& right, int& bottom) const {
  left = int(std::min(x1, x2));
  right = int(std::max(x1, x2));
  top = int(std::min(y1, y2));
  bottom = int(std::max(y1, y2));
}

// ---- Delete outside and its undo ---------------------------------------------

namespace {

// Clears the part of a tile outside [left, right) x [top, bottom) of the
// canvas: a mask takes its empty value, any other layer transparent black.
void clearOutside(const _layer& l, uint8_t* t, int64_t tx, int64_t ty, int left, int top, int right,
                  int bottom) {
  // tx and ty are the tile's origin on the canvas and may be negative.
  uint8_t empty[4] = {0, 0, 0, 0};
  if (l.isMask) {
    const uint8_t v = l.maskBlack ? 0 : 255;
    empty[0] = empty[1] = empty[2] = v;
    empty[3] = 255;
  }
  for (int y = 0; y < tileSize; ++y) {
    const int64_t cy = ty + y;
    uint8_t* row = t + y * tileSize * 4;
    const bool rowOut = cy < top || cy >= bottom;
    for (int x = 0; x < tileSize; ++x) {
      const int64_t cx = tx + x;
      if (rowOut || cx < left || cx >= right) std::memcpy(row + x * 4, empty, 4);
    }
  }
}

void clearOutsideFrame(_layer& l, int left, int top, int right, int bottom) {
  for (int s = 0; s < gridSlots; ++s) {
    _layertile& t = l.tiles[s];
    if (!t.pixels) continue;
    // The low bits of the slot index are the tile column and the rest the row; subtracting the
    // layer offset turns grid position into canvas position.
    const int64_t tx = int64_t(s & (gridTiles - 1)) * tileSize - l.offsetX;
    const int64_t ty = int64_t(s >> gridShift) * tileSize - l.offsetY;
    if (tx >= right || ty >= bottom || tx + tileSize <= left || ty + tileSize <= top) {
      // Resetting the slot along with the delete leaves no pointer to the freed pixels.
      delete[] t.pixels;
      t = _layertile();
      continue;
    }
    if (tx >= left && ty >= top && tx + tileSize <= right && ty + tileSize <= bottom) continue;
    clearOutside(l, t.pixels, tx, ty, left, top, right, bottom);
    // Part of the tile was just emptied, so it can't stay marked as full.
    t.full = 0;
  }
  l.calculateMinmaxtileAll();
  l.layerpixelsRectValid = 0;
}

}  // namespace

void restoreCropWithDelete(_DOCUMENT& d, const _ctrlzbuf& b, bool back) {
  for (const _layerbuf& s : b.layerCopies) {
    if (!undoint::openLayer(d, s.slot) || d.layers[s.slot].isFolder) continue;
    geomint::restoreSnapshot(d.layers[s.slot], s, back);
  }
  // Both snapshots were taken before the resize, so redo must repeat makeCrop's shift, while undo
  // passes none.
  if (back)
    canvasResize(d, b.v[2], b.v[0], 0, 0);
  else
    canvasResize(d, std::abs(b.x2 - b.x1), std::abs(b.y2 - b.y1), -b.x1, -b.y1);
  geomint::forEachLayer(d, [&](int s) { d.layers[s].calculateOpt(); });
  d.refresh();
  d.needUpload.store(1);
  markWndDirty(9);
  markWndDirty(8);
}

// ---- Confirm -------------------------------------------------------------------

bool _crop::makeCrop(_DOCUMENT& d) {
  // The frame is dropped even when the crop is then turned down.
  active = false;
  dragging = false;
  if (!d.layers) return false;
  int left, top, right, bottom;
  normalised(left, top, right, bottom);
  // A frame dragged far past the canvas would make buffers of that size.
  const int limit = cropSizeLimit();
  // The left and top edges hold: with a limit of 7000, a frame from -200 to 9000 ends at 6800.
  right = std::min(right, left + limit);
  bottom = std::min(bottom, top + limit);
  const int w = right - left, h = bottom - top;
  if (w < 32 || h < 32) return false;
  _trail trail("makeCrop");
  // The saver may still read the tiles that a deleting crop frees.
  mthr.saver.waitForFileSaving();
  d.selectDisable();

  if (!deleteOutside) {
    recordCanvasResize(d, w, h, -left, -top);
    canvasResize(d, w, h, -left, -top);
  } else {
    // The bundle lists all the layers only while they are cleared; its own state returns before
    // the resize.
    const std::vector<int32_t> savedSlots = d.bundle.slots;
    const uint8_t savedLock = d.bundle.lock;
    const int32_t savedGrab = d.bundle.grabbed;
    d.bundle.slots = geomint::layersInOrder(d);
    _ctrlz& hist = d.ctrlz;
    _ctrlzbuf* record = nullptr;
    // When the history gives no step, record stays null and the crop goes ahead without undo.
    if (hist.standart()) {
      record = &hist.bufs[hist.pos];
      record->kind = kUndoCrop;
      record->x1 = left, record->y1 = top, record->x2 = right, record->y2 = bottom;
      record->v[0] = d.canvas.height;
      record->v[2] = d.canvas.width;
      for (int32_t s : d.bundle.slots) {
        record->layerCopies.emplace_back();
        record->layerCopies.back().slot = s;
        geomint::snapshotLayer(d.layers[s], record->layerCopies.back(), true);
      }
    }
    for (int32_t s : d.bundle.slots) {
      _layer& l = d.layers[s];
      if (!l.isFolder && !l.isText) clearOutsideFrame(l, left, top, right, bottom);
    }
    if (record) {
      // The second snapshot holds the cleared state for redo; the position advances only once the
      // record is complete.
      for (_layerbuf& s : record->layerCopies) geomint::snapshotLayer(d.layers[s.slot], s, false);
      ++hist.pos;
    }
    d.bundle.slots = savedSlots;
    d.bundle.lock = savedLock;
    d.bundle.grabbed = savedGrab;
    canvasResize(d, w, h, -left, -top);
  }

  d.ruler.resetPosition(w, h);
  if (d.mirror) {
    d.mirror->cx = w / 2;
    d.mirror->cy = h / 2;
    d.mirror->ax = d.mirror->grabx = w / 2;
    d.mirror->ay = d.mirror->graby = h / 2 - 300;
    d.mirror->size = 200;
  }
  for (int id : {18, 8, 9, 37}) markWndDirty(id);
  noteChangeOf(_changekind::commandDone, d.docIndex);
  return true;
}
