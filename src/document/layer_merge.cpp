// Merge down: the current layer into the layer below it, tile by tile in the
// target's own tiles, or a mask into its owner's alpha. Two undo records, the
// deletion of the upper layer and the target's tile copies, undo as one.
#include "document/layer_merge.h"

#include <algorithm>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/layer_internal.h"
#include "document/layer_merge_tiles.h"
#include "document/tile_pool.h"
#include "foundation/background_save.h"
#include "foundation/change.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/worker_pool.h"
#include "history/undo_records.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

using namespace tilegrid;
using namespace mergetiles;

namespace {

// Every alpha of the target times its opacity, so it can end at 1.
void bakeOpacity(_layer& t, _tilerecord& rec) {
  const float op = t.opacity;
  for (int i = 0; i < gridSlots; ++i) {
    uint8_t* p = t.tiles[i].pixels;
    if (!p) continue;
    // The tile is recorded before its alpha changes, or undo would store the scaled values.
    rec.before(i);
    // Alpha is the fourth byte of each pixel. The product is rounded down: 255 at opacity 0.5
    // becomes 127.
    for (int k = 3; k < tileBytes; k += 4) p[k] = uint8_t(int(float(p[k]) * op));
  }
}

}  // namespace

namespace mergetiles {

void mergeDownTiles(const _layer& u, _layer& t, bool hidden, bool clip, _tilerecord* rec) {
  const float f = mergerule::opacityFactor(u.opacity);
  const bool viaBlend = u.blendmode > 0;
  _tilebox box = u.minmaxtile;
  // Hidden means a visible layer goes into an invisible target, whose own pixels must not appear
  // in the result. The walk therefore takes in the target's range too, not just the upper layer's.
  if (hidden && !t.minmaxtile.empty()) {
    box.minX = std::min(box.minX, t.minmaxtile.minX);
    box.minY = std::min(box.minY, t.minmaxtile.minY);
    box.maxX = std::max(box.maxX, t.minmaxtile.maxX);
    box.maxY = std::max(box.maxY, t.minmaxtile.maxY);
  }
  if (box.empty()) return;
  static const uint8_t kClear[tileBytes] = {};
  const int c1 = std::max(box.minX, 0), c2 = std::min(box.maxX, gridTiles - 1);
  const int r1 = std::max(box.minY, 0), r2 = std::min(box.maxY, gridTiles - 1);
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) {
      const uint8_t* src = u.tiles[c + (r << gridShift)].pixels;
      if (!src && !hidden) continue;
      // A missing source tile is read as fully transparent, so that the loop below can clear the
      // target there.
      if (!src) src = kClear;
      const _tilemap m = mapTile(u, t, c, r);
      _quadrant q[4];
      const int n = quadrants(m, q);
      // Each target tile is recorded before the pixel loop can create or change it. This is a
      // separate pass, so all overlapped tiles are noted first; rec may be null when no undo is
      // wanted.
      for (int i = 0; i < n; ++i) {
        t.calculateMinmaxtile(q[i].column, q[i].row);
        if (rec) rec->before(q[i].slot);
      }
      for (int i = 0; i < n; ++i) {
        _layertile& cell = t.tiles[q[i].slot];
        for (int y = q[i].y1; y < q[i].y2; ++y)
          for (int x = q[i].x1; x < q[i].x2; ++x) {
            const uint8_t* s = src + (y * tileSize + x) * 4;
            // A transparent pixel leaves a visible target as it is; with a hidden target it falls
            // through to the clearing below.
            if (s[3] == 0 && !hidden) continue;
            if (!cell.pixels) {
              cell.pixels = newTile(t.tilePool, true);
              cell.full = 0;
            }
            uint8_t* dp = cell.pixels + ((y + q[i].dy) * tileSize + x + q[i].dx) * 4;
            if (s[3] == 0) {
              dp[0] = dp[1] = dp[2] = dp[3] = 0;
              continue;
            }
            mergerule::pixel(s, dp, float(s[3]) * f, viaBlend, hidden, clip, false);
          }
      }
    }
}

}  // namespace mergetiles

void collapseLayer(_DOCUMENT& d) {
  if (!d.layers || d.quickMask.on) return;
  if (d.bundle.cnum() > 1) {
    collapseLayersBundle(d);
    return;
  }
  const int U = d.currentLayer;
  _layer* L = d.layers;
  const int below = d.findId(L[U].arrange - 1);
  if (below == kNoLayer) return;
  const int above = d.findId(L[U].arrange + 1);
  // Neither side may be a folder, and the upper layer may not carry a mask of its own.
  if (L[below].isFolder || L[U].isFolder || (above != kNoLayer && L[above].isMask)) return;
  int T = below;
  // The mask directly below belongs to the layer under it, which is the real target.
  if (L[below].isMask) {
    T = d.findId(L[U].arrange - 2);
    if (T == kNoLayer || L[T].isFolder) return;
  }
  _layer& u = L[U];
  _layer& t = L[T];

  const bool rasterized = rasterizeTexts(d, {U});
  mthr.saver.waitForFileSaving();
  noteLayerCommand(cd, {kLayerOpMergeDown});

  // The deletion is recorded first and then carried out. The merge below still reads the settings
  // and tiles of slot U, so deleteLayer() must leave them in place. currentLayer is set back to U
  // because the deletion may move it.
  d.ctrlz.deleteLayer();
  d.ctrlz.clippingAdd();
  if (d.ctrlz.bufs && d.ctrlz.pos > 0)
    d.ctrlz.bufs[d.ctrlz.pos - 1].v[4] = rasterized ? ctrlzlink::withPrevious : 0;
  d.deleteLayer();
  d.currentLayer = U;

  const bool clip = u.clipping && !t.clipping;
  const bool hidden = !t.visible && u.visible;
  int64_t x1 = 0, y1 = 0, x2 = d.canvas.width, y2 = d.canvas.height;
  // The rectangle of the step; a mask and an empty layer redraw everything.
  if (t.opacity == 1.0f && !u.isMask && !u.minmaxtile.empty()) tileBoxCanvasRect(u, x1, y1, x2, y2);
  d.ctrlz.makeBuf(int(std::clamp<int64_t>(x1, -gridPixels, gridPixels)),
                  int(std::clamp<int64_t>(y1, -gridPixels, gridPixels)),
                  int(std::clamp<int64_t>(x2, -gridPixels, gridPixels)),
                  int(std::clamp<int64_t>(y2, -gridPixels, gridPixels)), kUndoMergeDown);
  // Points at the newest record and is filled in near the end, so no further undo record may be
  // added in between.
  _ctrlzbuf* rec = d.ctrlz.bufs && d.ctrlz.pos > 0 ? &d.ctrlz.bufs[d.ctrlz.pos - 1] : nullptr;
  int baked = 0, madeVisible = 0, textCleared = 0;
  blendmode.store(u.blendmode);

  _tilerecord tiles(d, T, 0);
  // The target's opacity moves into its alpha before the merge, so that the merged layer can stand
  // at 1 without changing the look of the old pixels: alpha 200 at 0.5 becomes 100 at 1. The
  // condition has to match the one that sets the opacity to 1 below.
  if (t.opacity != 1.0f && !u.isMask && !clip) {
    baked = 1;
    bakeOpacity(t, tiles);
  }
  if (u.isMask)
    applyMaskToOwner(u, t, tiles);
  else if (u.visible || !t.visible)
    mergeDownTiles(u, t, hidden, clip, &tiles);

  d.currentLayer = T;
  // Read before the opacity is reset, as the undo record needs the old value.
  const float former = t.opacity;
  if (!u.isMask && !clip) t.opacity = 1.0f;
  tiles.after(true);
  // The result shows what the visible upper layer showed, so the target has to become visible.
  if (hidden) {
    t.visible = 1;
    madeVisible = 1;
  }
  t.calculateOpt();
  // After the merge the pixels no longer match the text, so the layer becomes an ordinary one.
  if (t.isText) {
    t.isText = 0;
    textCleared = 1;
  }
  if (rec) {
    // What the tile copies do not hold is kept here: the former opacity, the slot of the upper
    // layer, and whether the text flag, visibility or alpha were changed.
    rec->opacity = former;
    rec->v[0] = textCleared;
    rec->v[1] = U;
    rec->v[5] = madeVisible;
    rec->v[6] = baked;
  }
  t.layerpixelsRectValid = 0;
  t.makePreviewTexture();
  d.bundle.reset();
  // The stack has lost a layer, so these corrections come before the rebuild that composes from
  // it.
  d.reflayCorrect();
  d.clippingCorrect();
  d.rebuildRenderData_split0();
  d.refresh();
  markWndDirty(9);
  noteChangeOf(_changekind::commandDone, d.docIndex);
}
