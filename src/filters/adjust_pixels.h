// The selection variants of hue/saturation and colour balance: the walk over
// the selected pixels of a share of the canvas tile cells (filters/adjust_frame.h).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "document/document.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "filters/adjust_frame.h"
#include "filters/tile_copies.h"
#include "foundation/worker_pool.h"

// Calls f(pixel, copy, other, mask) for every canvas pixel of cell share k
// whose mask byte is not 0: pixel, copy and other point at its bytes in the
// layer's tile, its saved copy and its entry in `others` (null without),
// mask is the mask byte x 0.0039215686. Cells of tiles without a saved copy
// are skipped; with no `saved` table, every allocated tile is visited.
template <typename F>
void forSelectedPixels(const _DOCUMENT& d, _layer& l, const _selcells& cells, int k,
                       const _tilecopies* saved, const _tilecopies* others, F&& f) {
  using namespace tilegrid;
  const int W = int(d.canvas.width), H = int(d.canvas.height);
  const _jobshare share = jobShare(cells.count(), k);
  for (int i = share.from; i < share.to; ++i) {
    int column, row;
    if (!cells.tileOf(l, i, column, row)) continue;
    const int s = slotOf(column, row);
    uint8_t* px = l.tiles[s].pixels;
    const uint8_t* orig = saved ? saved->get(s) : nullptr;
    const uint8_t* other = others ? others->get(s) : nullptr;
    if (!px || (saved && !orig) || (others && !other)) continue;
    const int64_t gx0 = int64_t(column) * tileSize - l.offsetX, gy0 = int64_t(row) * tileSize - l.offsetY;
    const int64_t xa = std::max<int64_t>(0, gx0), xb = std::min<int64_t>(W, gx0 + tileSize);
    for (int ty = 0; ty < tileSize; ++ty) {
      const int64_t y = gy0 + ty;
      if (y < 0 || y >= H) continue;
      const uint8_t* m = d.selection + size_t(y) * size_t(W);
      for (int64_t x = xa; x < xb; ++x) {
        if (!m[x]) continue;
        const size_t at = (size_t(ty) * tileSize + size_t(x - gx0)) * 4;
        f(px + at, orig ? orig + at : nullptr, other ? other + at : nullptr, float(m[x] * 0.0039215686));
      }
    }
  }
}
