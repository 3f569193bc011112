// Helpers of the merge and drop commands: laying a source tile onto the
// target's grid, and the tile copies their undo records keep.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "document/layer.h"
#include "document/tile_grid.h"

class _DOCUMENT;

namespace mergetiles {

// Where the source tile (c, r) lands in the target's grid: its first pixel
// is pixel (px, py) of target tile (tc, tr); it overlaps that tile and the
// three to its right and below.
struct _tilemap {
  int64_t tc = 0, tr = 0;
  int px = 0, py = 0;
};
_tilemap mapTile(const _layer& source, const _layer& target, int c, int r);

// The target tiles the source tile overlaps that lie on the grid, in the
// order (tc, tr), (tc + 1, tr), (tc, tr + 1), (tc + 1, tr + 1); each with
// the source columns [x1, x2) and rows [y1, y2) that fall into it. Pixels
// whose target is off the grid belong to no entry and are left alone.
struct _quadrant {
  int column = 0, row = 0, slot = 0;
  int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  int dx = 0, dy = 0;  // target pixel = source pixel + (dx, dy) inside the tile
};
int quadrants(const _tilemap& m, _quadrant out[4]);

// Tile copies of one layer in an open one-layer record: the record `depth`
// places below the latest (0 the latest, 1 the one before it).
class _tilerecord {
 public:
  _tilerecord(_DOCUMENT& d, int slot, int depth);
  // The tile's state before the change, once per tile.
  void before(int tile);
  bool listed(int tile) const { return seen[size_t(tile)] != 0; }
  // The state after of every listed tile; `tidy` first frees the empty ones
  // and refreshes `full` (in that order, or the reverse with tidyFirst false).
  void after(bool tidy, bool freeFirst = true);
  const std::vector<int32_t>& tiles() const { return order; }

 private:
  void inRecord(const std::function<void()>& fn);
  _DOCUMENT& d;
  int slot;
  int depth;
  std::vector<uint8_t> seen;
  std::vector<int32_t> order;
};

// The merge down of the upper layer's tiles into the target with the
// program-wide blend mode set; `rec`, when given, receives every target tile
// before it changes. hidden: the target's pixels are replaced in the
// visited tiles; clip: the result is no more opaque than the target.
void mergeDownTiles(const _layer& upper, _layer& target, bool hidden, bool clip, _tilerecord* rec);

// The layer's tile box in canvas pixels, x2 and y2 exclusive.
void tileBoxCanvasRect(const _layer& l, int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2);

// The text layers among the slots become plain layers in one undo step
// linked to the step that follows; true when there was one.
bool rasterizeTexts(_DOCUMENT& d, const std::vector<int32_t>& slots);

// The owner's alpha times its mask's grey, over the owner's tiles; each
// tile is recorded before it changes.
void applyMaskToOwner(const _layer& mask, _layer& owner, _tilerecord& rec);

}  // namespace mergetiles
