// What hue/saturation and colour balance share: the checks before opening,
// the area of the current layer they work on (the whole layer, or the tile
// slots meeting the selection's bounding rectangle), and the canvas tile
// cells the selection variants split between the pool's workers.
#pragma once
#include <cstdint>

#include "filters/tile_copies.h"
#include "foundation/types.h"

class _DOCUMENT;
class _layer;

// The current document when it is open and its current layer can be
// adjusted; null otherwise.
_DOCUMENT* adjustableDocument();
// Waits for a background save and leaves quick mask; false when the
// current layer is a mask (refused without a message).
bool prepareToAdjust(_DOCUMENT& d);

struct _adjustarea {
  bool selected = false;  // the document had a selection at opening
  _rectd sel{0, 0, 0, 0};  // its bounding rectangle, x2 and y2 exclusive
  // The slots of the area that can hold tiles.
  _slotrange slots(const _layer& l) const;
  // The undo rectangle: the selection's, else the whole canvas.
  _rectd rect(const _DOCUMENT& d) const;
};
// The area of the current layer of d as it is now.
_adjustarea adjustArea(const _DOCUMENT& d);

// The canvas tile cells of a selection variant: the rectangle clipped to
// the canvas and the cells (columns 0 .. W / 128 + 1, rows likewise) whose
// corner lies within it widened by a tile.
struct _selcells {
  bool none = true;  // the rectangle misses the canvas: no work, no refresh
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int cx1 = 0, cy1 = 0, cols = 0, rows = 0;
  int count() const { return cols * rows; }
  // Layer tile column and row of cell i (row-major), or false when it lies
  // outside the grid.
  bool tileOf(const _layer& l, int i, int& column, int& row) const;
};
_selcells selectionCells(const _DOCUMENT& d, _rectd sel);

// Runs job on the pool (when the preferences allow and items > 49) or body
// with k = -1 on this thread, with params published as the job's integers.
void runAdjustJob(int job, void (*body)(int), const int32_t* params, int count, int items);
