// Applying colour correction to the full-size layers: one undo step over
// the target layers, then every allocated tile of each layer's box through
// the per-pixel transform, on the worker pool for large boxes.
#include <algorithm>
#include <atomic>
#include <vector>

#include "colourcorrection/fraw.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/worker_pool.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"
#include "stroke/stroke_globals.h"

namespace {

// Rewrites the colour of the target layers in place and leaves alpha alone. applyToLayers picks
// the layer slots, opens the undo step, and puts one tile box per processed layer into
// mthr.intParams. confirm_coreTHREAD reads that box back and walks its share of the tiles, as a
// pool job or by direct call. The two share applyDoc and the parameter list, so both must be
// filled before the worker runs, and applyDoc is cleared after the last layer.
constexpr int kConfirmJob = 3;

// The layer and the document the confirm worker reads; set on the main
// thread before the job starts.
_DOCUMENT* applyDoc = nullptr;

}  // namespace

void _fraw::confirm_coreTHREAD(int k) {
  using namespace tilegrid;
  if (!fraw || !applyDoc || mthr.intParams.size() < 6) return;
  const int32_t* p = mthr.intParams.data();
  const int x1 = p[0], x2 = p[1], y1 = p[2], slot = p[4], count = p[5];
  const _DOCUMENT& d = *applyDoc;
  if (slot < 0 || slot >= kLayerSlots || !d.layers) return;
  const _layer& l = d.layers[slot];
  const int cols = x2 - x1 + 1;
  if (cols <= 0 || count <= 0) return;
  // A negative k takes the whole box on the calling thread; otherwise jobShare gives this worker
  // its part of the tile count.
  const _jobshare share = k < 0 ? _jobshare{0, count} : jobShare(count, k);
  const uint8_t* M = d.selection && d.selectionActive ? d.selection : nullptr;
  const int64_t W = d.canvas.width, H = d.canvas.height;
  uint8_t res[4];
  for (int i = share.from; i < share.to; ++i) {
    // Tiles are numbered row by row: with x1 = 4, y1 = 2 and cols = 3, i = 5 gives x = 4 + 2 = 6
    // and y = 2 + 1 = 3.
    const int x = x1 + i % cols, y = y1 + i / cols;
    uint8_t* px = l.tiles[x + (y << gridShift)].pixels;
    if (!px) continue;
    if (!M) {
      for (int j = 0; j < tilePixels; ++j, px += 4) {
        if (px[3] == 0) continue;
        fraw->Set(px, res);
        px[0] = res[0], px[1] = res[1], px[2] = res[2];
      }
      continue;
    }
    for (int row = 0; row < tileSize; ++row) {
      // The selection is stored in canvas coordinates, so the layer's offset is taken off; pixels
      // beyond the canvas have no mask value and are skipped.
      const int64_t cy = int64_t(y) * tileSize - l.offsetY + row;
      uint8_t* q = px + size_t(row) * tileSize * 4;
      if (cy < 0 || cy >= H) continue;
      for (int col = 0; col < tileSize; ++col, q += 4) {
        if (q[3] == 0) continue;
        const int64_t cx = int64_t(x) * tileSize - l.offsetX + col;
        if (cx < 0 || cx >= W) continue;
        const float m = M[cy * W + cx] * 0.0039215686f;
        // Drops only mask byte 0, since byte 1 already gives about 0.0039.
        if (m < 0.001f) continue;
        fraw->Set(q, res);
        // Mixes old and corrected colour by the mask and truncates: 100 towards 200 at mask byte
        // 128 gives about 150.2, stored as 150.
        for (int c = 0; c < 3; ++c) q[c] = uint8_t(int(q[c] * (1 - m) + res[c] * m));
      }
    }
  }
}

void _fraw::applyToLayers(_DOCUMENT& d) {
  using namespace tilegrid;
  if (!d.isOpen()) return;
  const std::vector<int32_t> userBundle = d.bundle.slots;
  std::vector<int32_t> slots;
  if (target == 1) {
    for (int p = 0; p < d.layersCount; ++p) {
      const int s = d.findId(p);
      if (s >= 0 && s < kLayerSlots) slots.push_back(s);
    }
    // The document's own bundle is replaced for the length of the run; userBundle puts it back at
    // the end.
    d.bundle.slots = slots;
  } else {
    slots = d.bundle.slots;
    if (slots.empty()) slots.push_back(d.currentLayer);
  }
  const bool selected = d.selection && d.selectionActive;
  const _rectd sel = selected ? d.getSelectRect() : _rectd{-333, 0, 0, 0};
  // Must come before the loop, while the layers still hold their old pixels; the call with false
  // closes the pair once they have changed.
  d.ctrlz.makeBufBundle(sel.x1, sel.y1, sel.x2, sel.y2, kUndoColourCorrection, slots);
  d.ctrlz.addBufBundle(true);
  if (d.ctrlz.bufs && d.ctrlz.pos > 0) d.ctrlz.bufs[d.ctrlz.pos - 1].v[4] = target;
  blendmode.store(blendMode);
  maskCount = cnum();
  applyDoc = &d;
  for (int s : slots) {
    _layer& l = d.layers[s];
    if (l.isFolder || l.isMask || !l.tiles) continue;
    int x1, y1, x2, y2;
    if (selected) {
      // The selection's box in the layer's tile grid, one tile wider at the
      // far edges, kept inside the grid.
      x1 = int((sel.x1 + l.offsetX) >> tileShift);
      y1 = int((sel.y1 + l.offsetY) >> tileShift);
      x2 = int(((sel.x2 + l.offsetX) >> tileShift) + 1);
      y2 = int(((sel.y2 + l.offsetY) >> tileShift) + 1);
    } else {
      if (l.minmaxtile.empty()) continue;
      x1 = l.minmaxtile.minX, y1 = l.minmaxtile.minY, x2 = l.minmaxtile.maxX, y2 = l.minmaxtile.maxY;
    }
    x1 = std::clamp(x1, 0, gridTiles - 1), x2 = std::clamp(x2, 0, gridTiles - 1);
    y1 = std::clamp(y1, 0, gridTiles - 1), y2 = std::clamp(y2, 0, gridTiles - 1);
    if (x2 < x1 || y2 < y1) continue;
    const int count = (x2 - x1 + 1) * (y2 - y1 + 1);
    {
      // The reservation lasts to the end of this block, so it covers both filling intParams and
      // the run that reads them.
      auto hold = mthr.reserve();
      mthr.intParams.assign({x1, x2, y1, y2, s, count});
      // A box of 10 by 10 tiles goes to the pool, one of 9 by 11 (99 tiles) runs here.
      if (opt.multiThread && count >= 100) {
        registerJob(kConfirmJob, confirm_coreTHREAD);
        mthr.make(kConfirmJob);
      } else {
        confirm_coreTHREAD(-1);
      }
    }
    l.makePreviewTexture();
  }
  applyDoc = nullptr;
  d.ctrlz.addBufBundle(false);
  if (target == 1) d.bundle.slots = userBundle;
  if (frawHooks.applied) frawHooks.applied(d);
}
