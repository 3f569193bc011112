// What hue/saturation and colour balance share: the checks before opening,
// the area of the current layer they work on (the whole layer, or the tile
// slots meeting the selection's bounding rectangle), and the canvas tile
// cells the selection variants split between the pool's workers.
#pragma once
#include <cstdint>

#include <algorithm>
#include <atomic>
#include <vector>

#include "filters/tile_copies.h"
#include "foundation/worker_pool.h"
#include "foundation/types.h"

class _DOCUMENT;
class _layer;

// A slider value of hue/saturation or colour balance while the live
// preview runs: the dialog's slider writes it on the main thread as the live
// thread reads it, so both sides go through these. Each value stands alone
// and the pixels made from it are handed over through needUpload, so no
// ordering is needed beyond the value itself.
inline float liveValue(const _property& p) {
  return std::atomic_ref<float>(const_cast<float&>(p.val)).load(std::memory_order_relaxed);
}
inline void setLiveValue(_property& p, float v) {
  std::atomic_ref<float>(p.val).store(v, std::memory_order_relaxed);
}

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

// The selection variants' pixel walk over cell shares: forSelectedPixels in
// filters/adjust_pixels.h.

// Runs job on the pool (when the preferences allow and items > 49) or body
// with k = -1 on this thread, with params published as the job's integers.
void runAdjustJob(int job, void (*body)(int), const int32_t* params, int count, int items);

// The layer tiles of the whole-layer workers: share k of the saved slots.
template <typename F>
void forSavedShare(const _tilecopies& saved, int k, F&& f) {
  const std::vector<int32_t>& slots = saved.saved();
  const _jobshare share = jobShare(int(slots.size()), k);
  for (int i = share.from; i < share.to; ++i) f(slots[size_t(i)]);
}

// The frame both adjustments run in: opening saves an exact copy of every
// tile of the area, cancelling puts them back, committing records them as
// the undo step's before-images.
class _adjustframe {
 public:
  uint8_t active = 0;
  _adjustarea area;
  _tilecopies origtiles;

 protected:
  // The checks of opening, the area and the copies; the document, or null
  // when refused.
  _DOCUMENT* openFrame();
  // Stops the live thread, restores the layer and closes.
  void cancelFrame();
  // Records the undo step and the script step `code` and closes.
  void commitFrame(int code);
  // Frees what an opening holds.
  virtual void release();
  virtual ~_adjustframe() = default;
};
