// Copies of a layer's tiles taken when a filter opens, one entry per tile
// slot of the grid, and the slot arithmetic the filters share: which slots
// an area meets, restoring them, and recording them as one undo step.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/tile_grid.h"
#include "foundation/types.h"

class _DOCUMENT;
class _layer;

class _tilecopies {
 public:
  struct _copy {
    uint8_t* pixels = nullptr;  // tilegrid::tileBytes bytes
    uint8_t full = 0;
  };

  _tilecopies() = default;
  ~_tilecopies() { freeAll(); }
  _tilecopies(const _tilecopies&) = delete;
  _tilecopies& operator=(const _tilecopies&) = delete;

  // Makes every slot empty; the table is allocated on first use.
  void allocate();
  bool allocated() const { return slots != nullptr; }
  // Copies `bytes` (tilegrid::tileBytes of them) into slot; false when the
  // memory could not be had (the slot stays empty).
  bool save(int slot, const uint8_t* bytes, uint8_t full);
  // Keeps `pixels` itself as the copy of slot, which must have none: a tile
  // block as newTile (document/tile_pool.h) makes them, owned from here on.
  // False when the table could not take it (pixels stay the caller's).
  bool adopt(int slot, uint8_t* pixels, uint8_t full);
  // Gives up the copy of slot to the caller (null when there is none); the
  // slot holds no copy afterwards.
  uint8_t* take(int slot);
  const uint8_t* get(int slot) const { return slots && slot >= 0 && slot < tilegrid::gridSlots ? slots[slot].pixels : nullptr; }
  uint8_t* get(int slot) { return slots && slot >= 0 && slot < tilegrid::gridSlots ? slots[slot].pixels : nullptr; }
  uint8_t fullOf(int slot) const { return get(slot) ? slots[slot].full : 0; }
  // The slots given a copy, in the order they were given one; a slot whose
  // copy was taken stays listed without one.
  const std::vector<int32_t>& saved() const { return order; }
  // Frees every copy and the table.
  void freeAll();

 private:
  std::unique_ptr<_copy[]> slots;
  std::vector<int32_t> order;
};

// Tile columns and rows [c1, c2] x [r1, r2] (inclusive, clamped to the grid)
// whose pixel span meets the canvas rectangle (x1, y1)-(x2, y2), edges
// included: a column spans canvas x from k x 128 - ox to that + 128.
struct _slotrange {
  int c1 = 0, c2 = -1, r1 = 0, r2 = -1;
  bool empty() const { return c1 > c2 || r1 > r2; }
};
_slotrange slotsMeeting(const _layer& l, int64_t x1, int64_t y1, int64_t x2, int64_t y2);
// The same limited to the layer's tile box (the slots that can hold tiles).
_slotrange tileSlotsMeeting(const _layer& l, int64_t x1, int64_t y1, int64_t x2, int64_t y2);

inline int slotOf(int column, int row) { return column + (row << tilegrid::gridShift); }

// Puts every copy back over the layer's tile (allocating it when the layer
// lost it); with freeOthers, every allocated tile of `range` without a copy
// is freed (tiles the filter created).
void restoreCopies(_layer& l, const _tilecopies& copies, const _slotrange& range, bool freeOthers);

// Records the change of the current layer's slots from their copies (none:
// the slot was empty) to their present tiles as one `kUndoPixels` undo step over
// rect. The present tiles are untouched; the step takes the copies over as
// its states before, so the slots hold no copies afterwards.
void recordCopiesAsUndo(_DOCUMENT& d, _tilecopies& copies, const std::vector<int32_t>& slots, _rectd rect);
