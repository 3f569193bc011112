// Dropping a layer's pixels into the layer below: the pixels are merged into
// the target with the rounding multi-layer rule and leave the source, which
// stays in the stack. With a selection only the selected share moves.
#include <algorithm>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/layer_merge.h"
#include "document/layer_merge_tiles.h"
#include "document/tile_pool.h"
#include "foundation/background_save.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/worker_pool.h"
#include "history/undo_records.h"
#include "platform/message_boxes.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

using namespace tilegrid;
using namespace mergetiles;

namespace {

// Moves pixels from one layer into another tile by tile and removes the moved share from the
// source. dropToDownLayer handles a single layer and records tiles for undo as it goes; with two
// or more layers selected it hands over to dropToDownLayerBundle, which merges them all into the
// lowest one. Both fill this job once per source layer and store the source's mode in the shared
// blendmode before its tiles are walked. dropTile then does the work for one tile, announcing the
// target tiles before it writes to them. The job only refers to its layers and selection, so these
// must outlive it.
struct _dropjob {
  _DOCUMENT& d;
  _layer& source;
  _layer& target;
  bool clip = false;
  float f = 0;
  bool viaBlend = false;
  const uint8_t* selection = nullptr;  // canvas-sized, or null: everything moves
};

// Drops the source tile (c, r). `beforeTarget` is offered every target tile
// the tile overlaps before anything changes. Afterwards the tile holds what
// stayed; it is freed when nothing did.
template <class BeforeTarget>
void dropTile(_dropjob& j, int c, int r, BeforeTarget beforeTarget) {
  const int slot = c + (r << gridShift);
  uint8_t* src = j.source.tiles[slot].pixels;
  if (!src) return;
  // The two layers may have different offsets, so one source tile can straddle up to four target
  // tiles. Each quadrant is the part that falls into one of them.
  const _tilemap m = mapTile(j.source, j.target, c, r);
  _quadrant q[4];
  const int n = quadrants(m, q);
  // Counts the source pixels that have a place on the target grid. It decides further down whether
  // the whole tile can be freed without looking at it.
  int covered = 0;
  for (int i = 0; i < n; ++i) {
    beforeTarget(q[i]);
    covered += (q[i].x2 - q[i].x1) * (q[i].y2 - q[i].y1);
  }
  const int W = j.d.canvas.width, H = j.d.canvas.height;
  const int64_t cx0 = int64_t(c) * tileSize - j.source.offsetX;
  const int64_t cy0 = int64_t(r) * tileSize - j.source.offsetY;
  for (int i = 0; i < n; ++i) {
    _layertile& cell = j.target.tiles[q[i].slot];
    for (int y = q[i].y1; y < q[i].y2; ++y) {
      const int64_t cy = cy0 + y;
      // The selection has no entry outside the canvas, so pixels there count as unselected and
      // stay in the source.
      if (j.selection && (cy < 0 || cy >= H)) continue;
      for (int x = q[i].x1; x < q[i].x2; ++x) {
        uint8_t* s = src + (y * tileSize + x) * 4;
        int sel = 255;
        float a = float(s[3]);
        if (j.selection) {
          const int64_t cx = cx0 + x;
          if (cx < 0 || cx >= W) continue;
          sel = j.selection[cy * W + cx];
          // The factor is about 1/255. Alpha 200 under selection 128 moves about 100.4.
          a = float(double(s[3]) * (double(sel) * 0.0039215686));
        } else if (s[3] == 0) {
          continue;
        }
        if (a != 0.0f) {
          // The target tile is made when the first contributing pixel arrives, so a source area
          // that adds nothing leaves no new tile behind.
          if (!cell.pixels) {
            cell.pixels = newTile(j.target.tilePool, true);
            cell.full = 0;
          }
          // dx and dy carry a position in the source tile over to the target tile of this
          // quadrant.
          uint8_t* dp = cell.pixels + ((y + q[i].dy) * tileSize + x + q[i].dx) * 4;
          mergerule::pixel(s, dp, a * j.f, j.viaBlend, false, j.clip, true);
        }
        // The unselected share stays, computed exactly: selection 0 keeps
        // the pixel as it was.
        s[3] = uint8_t((255 - sel) * int(s[3]) / 255);
      }
    }
  }
  // Without a selection each pixel with a place on the target has lost its alpha. If that was the
  // full tile, it is empty and can go at once. Pixels beyond the target grid keep their alpha, and
  // then the checks below decide.
  if (!j.selection && covered == tilePixels) {
    delete[] src;
    j.source.tiles[slot] = _layertile();
    return;
  }
  j.source.deleteTileIfEmpty(slot);
  j.source.optSetFull(slot);
}

// Returns true when the caller must stop, which is when the user declines. One question covers all
// selected layers, and on consent they are rasterized and the command goes on.
bool refusesText(_DOCUMENT& d) {
  std::vector<int32_t> sel = d.bundle.slots;
  if (sel.empty()) sel.push_back(d.currentLayer);
  bool text = false;
  for (int s : sel) text = text || d.layers[s].isText;
  if (!text) return false;
  if (!MessageBoxMy(0, L"Do you want to rasterize the text?", L"", 1)) return true;
  rasterizeTexts(d, sel);
  return false;
}

// Null is how a _dropjob says that everything moves, so an inactive selection is passed as null
// even if its buffer exists.
const uint8_t* activeSelection(const _DOCUMENT& d) { return d.selectionActive ? d.selection : nullptr; }

// The callback may free the tile it is given. The upper bounds are read from the layer again on
// each step, so a callback that changed the layer's tile range would alter the walk.
void eachAllocatedTile(const _layer& l, const std::function<void(int, int)>& fn) {
  if (l.minmaxtile.empty()) return;
  for (int r = std::max(l.minmaxtile.minY, 0); r <= std::min(l.minmaxtile.maxY, gridTiles - 1); ++r)
    for (int c = std::max(l.minmaxtile.minX, 0); c <= std::min(l.minmaxtile.maxX, gridTiles - 1); ++c)
      if (l.tiles[c + (r << gridShift)].pixels) fn(c, r);
}

}  // namespace

void dropToDownLayer(_DOCUMENT& d) {
  if (!d.layers || d.quickMask.on) return;
  if (refusesText(d)) return;
  if (d.bundle.cnum() >= 2) {
    dropToDownLayerBundle(d);
    return;
  }
  _layer* L = d.layers;
  const int S = d.currentLayer;
  if (L[S].arrange == 0 || L[S].isFolder || L[S].isMask) return;
  const int below = d.findId(L[S].arrange - 1);
  if (below == kNoLayer || L[below].isFolder) return;
  int T = below;
  // A mask directly below belongs to the layer under it, so the target is one further down: a
  // source at 5 with a mask at 4 drops into 3.
  if (L[below].isMask) {
    T = d.findId(L[S].arrange - 2);
    if (T == kNoLayer || L[T].isFolder) return;
  }
  mthr.saver.waitForFileSaving();
  _layer& s = L[S];
  _layer& t = L[T];

  int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // An empty source keeps the zero rectangle.
  if (!s.minmaxtile.empty()) tileBoxCanvasRect(s, x1, y1, x2, y2);
  const int W = d.canvas.width, H = d.canvas.height;
  const int rx1 = int(std::clamp<int64_t>(x1, 0, W)), ry1 = int(std::clamp<int64_t>(y1, 0, H));
  const int rx2 = int(std::clamp<int64_t>(x2, 0, W)), ry2 = int(std::clamp<int64_t>(y2, 0, H));
  // Two records of the same kind are opened, told apart by v[2]: 0 in the first, 1 in the second.
  // Both must exist before the two tile recorders are made.
  d.ctrlz.makeBuf(rx1, ry1, rx2, ry2, kUndoDropDown);
  if (d.ctrlz.bufs && d.ctrlz.pos > 0) d.ctrlz.bufs[d.ctrlz.pos - 1].v[2] = 0;
  d.ctrlz.makeBuf(rx1, ry1, rx2, ry2, kUndoDropDown);
  if (d.ctrlz.bufs && d.ctrlz.pos > 0) d.ctrlz.bufs[d.ctrlz.pos - 1].v[2] = 1;
  _tilerecord sourceRec(d, S, 1), targetRec(d, T, 0);

  blendmode.store(s.blendmode);
  // Clipping is applied only if the source is clipped and the target is not. When both are
  // clipped, the target is not the source's base.
  _dropjob job{d, s, t, s.clipping && !t.clipping, mergerule::opacityFactor(s.opacity), s.blendmode > 0,
               activeSelection(d)};
  // The source tile is recorded before dropTile can change or free it. The callback does the same
  // for each target tile and first widens the target's range, as the tile may not exist yet.
  eachAllocatedTile(s, [&](int c, int r) {
    const int slot = c + (r << gridShift);
    sourceRec.before(slot);
    dropTile(job, c, r, [&](const _quadrant& q) {
      t.calculateMinmaxtile(q.column, q.row);
      targetRec.before(q.slot);
    });
  });
  sourceRec.after(false);
  // The recorder's list names the target tiles that were touched, so just their full flags are
  // worked out again.
  for (int tile : targetRec.tiles()) t.optSetFull(tile);
  targetRec.after(false);

  t.calculateOpt();
  t.layerpixelsRectValid = 0;
  t.makePreviewTexture();
  s.calculateOpt();
  s.layerpixelsRectValid = 0;
  s.makePreviewTexture();
  d.currentLayer = S;
  d.bundle.reset();
  // With a selection only its rectangle can have changed; otherwise the source's tile box, clamped
  // to the canvas, bounds the redraw.
  if (job.selection) {
    const _rectd r = d.getSelectRect();
    d.canvas.putx1 = r.x1;
    d.canvas.puty1 = r.y1;
    d.canvas.putx2 = r.x2;
    d.canvas.puty2 = r.y2;
  } else {
    d.canvas.putx1 = rx1;
    d.canvas.puty1 = ry1;
    d.canvas.putx2 = rx2;
    d.canvas.puty2 = ry2;
  }
  d.rebuildRenderData_split0_puts();
  markWndDirty(9);
  noteLayerCommand(cd, {kLayerOpDropDown});
}

void dropToDownLayerBundle(_DOCUMENT& d) {
  if (!d.layers) return;
  _layer* L = d.layers;
  // Sorting makes the front entry the lowest layer, which becomes the target, and lets the others
  // merge upwards in stack order.
  d.bundle.sortByArrange();
  const std::vector<int32_t> sel = d.bundle.slots;
  if (sel.size() < 2) return;
  // One folder, mask or masked layer among the selected refuses the whole command, before anything
  // is recorded or changed.
  for (int s : sel) {
    const int above = d.findId(L[s].arrange + 1);
    if (L[s].isFolder || L[s].isMask || (above != kNoLayer && L[above].isMask)) return;
  }
  mthr.saver.waitForFileSaving();
  d.refreshMinMaxTilesForBundle(sel);
  d.ctrlz.makeBufBundle(d.canvas.putx1, d.canvas.puty1, d.canvas.putx2, d.canvas.puty2, kUndoBundlePixels, sel);
  // This call and the one with false after the merge enclose all pixel changes, so they must stay
  // on either side of the loop.
  d.ctrlz.addBufBundle(true);

  const int T = sel.front();
  d.currentLayer = T;
  _layer& t = L[T];
  for (size_t i = 1; i < sel.size(); ++i) {
    _layer& s = L[sel[i]];
    blendmode.store(s.blendmode);
    _dropjob job{d, s, t, s.clipping && !t.clipping, mergerule::opacityFactor(s.opacity), s.blendmode > 0,
                 activeSelection(d)};
    // The callback is empty because undo goes through the bundle record. The target's tile range
    // is therefore not widened along the way and is worked out after the loop.
    eachAllocatedTile(s, [&](int c, int r) { dropTile(job, c, r, [](const _quadrant&) {}); });
    s.calculateMinmaxtileAll();
    s.calculateOpt();
    s.layerpixelsRectValid = 0;
    s.makePreviewTexture();
  }
  t.calculateMinmaxtileAll();
  t.optSetFullBox();
  d.ctrlz.addBufBundle(false);
  t.calculateOpt();
  t.layerpixelsRectValid = 0;
  t.makePreviewTexture();
  d.rebuildRenderData_split0();
  d.refresh();
  markWndDirty(9);
  markWndDirty(8);
  noteLayerCommand(cd, {kLayerOpDropDownSelected});
}
