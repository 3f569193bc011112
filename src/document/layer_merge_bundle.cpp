// Merging several layers: a selection merged in place into its lowest layer,
// or, when it holds a folder or a clipping group of more than one layer,
// rendered through the compositor into a new layer; and a folder merged into
// a new layer that takes its place.
#include <algorithm>
#include <new>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/layer_internal.h"
#include "document/layer_merge.h"
#include "document/layer_merge_tiles.h"
#include "document/tile_pool.h"
#include "foundation/background_save.h"
#include "foundation/change.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/worker_pool.h"
#include "history/undo_records.h"
#include "platform/message_boxes.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

using namespace tilegrid;
using namespace mergetiles;

namespace {

// The largest render a multi-layer merge allocates: 16384 x 16384 pixels.
constexpr int64_t kMaxRenderPixels = int64_t(1) << 28;

// Masks whose owners are selected join the selection.
void addOwnedMasks(_DOCUMENT& d) {
  // A mask's owner is the layer one position below it, so the walk starts at 1. Going upwards, a
  // mask that has just joined counts as selected for the position above it.
  for (int a = 1; a < d.layersCount; ++a) {
    const int m = d.findId(a), o = d.findId(a - 1);
    if (m == kNoLayer || o == kNoLayer || !d.layers[m].isMask) continue;
    if (d.bundle.layerInBundle(o) && !d.bundle.layerInBundle(m)) d.bundle.slots.push_back(m);
  }
  // Restores bottom-to-top order after the appends; callers take the first slot as the lowest
  // layer and the last as the top one.
  d.bundle.sortByArrange();
}

// Takes the slots out of the stack, from the highest down; a removed
// reference layer gives way to `survivor`.
void removeSlots(_DOCUMENT& d, const std::vector<int32_t>& slots, int survivor) {
  std::vector<int32_t> order = slots;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return d.layers[a].arrange > d.layers[b].arrange; });
  for (int s : order) {
    _layer& m = d.layers[s];
    if (m.arrange < 0) continue;
    // Closes the gap: with position 3 removed from 0..5, the layers at 4 and 5 move to 3 and 4.
    for (int k = 0; k < kLayerSlots; ++k)
      if (d.layers[k].arrange > m.arrange) --d.layers[k].arrange;
    --d.layersCount;
    m.arrange = -1;
    m.state = 1;
    if (d.refLayer == s) d.refLayer = survivor;
  }
}

void fullRecomposite(_DOCUMENT& d, bool restartUnderlayer) {
  if (restartUnderlayer) d.rebuildRenderData_split0();
  d.refresh();
  markWndDirty(9);
}

// Over the layers at positions [from, to]: the union of the tile boxes of
// every layer that is not a folder, hidden and empty ones included; the
// canvas when there is none.
_rectd renderRect(const _DOCUMENT& d, int from, int to) {
  int64_t x1 = 1000000, y1 = 1000000, x2 = -1000000, y2 = -1000000;
  for (int a = from; a <= to; ++a) {
    const int s = d.findId(a);
    if (s == kNoLayer || d.layers[s].isFolder) continue;
    const _layer& l = d.layers[s];
    if (l.minmaxtile.empty()) continue;
    x1 = std::min(x1, int64_t(l.minmaxtile.minX) * tileSize - l.offsetX);
    y1 = std::min(y1, int64_t(l.minmaxtile.minY) * tileSize - l.offsetY);
    x2 = std::max(x2, int64_t(l.minmaxtile.maxX) * tileSize - l.offsetX);
    y2 = std::max(y2, int64_t(l.minmaxtile.maxY) * tileSize - l.offsetY);
  }
  // maxX and maxY name the last tile itself, so one more tile makes the edges exclusive: tile 2
  // alone at offset 0 spans 2 * tileSize to 3 * tileSize.
  x2 += tileSize;
  y2 += tileSize;
  if (x1 >= x2 || y1 >= y2) return _rectd{0, 0, d.canvas.width, d.canvas.height};
  return _rectd{int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2)};
}

// The limit is inclusive: 16384 x 16384 is exactly 1 << 28 and passes, one row more is refused. At
// four bytes a pixel the buffer stays within 1 GiB.
bool renderFits(const _rectd& r) {
  const int64_t pixels = int64_t(r.x2 - r.x1) * int64_t(r.y2 - r.y1);
  return pixels > 0 && pixels <= kMaxRenderPixels;
}

// The rendered buffer into the (empty) layer at the rectangle's place.
void writeRender(_layer& l, const _rectd& r, const uint8_t* buffer) {
  // A grid point is a canvas point plus the layer's offset. Shifting the offset by the rectangle's
  // corner puts buffer pixel (0, 0) at canvas point (x1, y1); the shift is taken back below so the
  // layer does not move.
  l.offsetX += r.x1;
  l.offsetY += r.y1;
  l.loadFonNotInvert(r.x2 - r.x1, r.y2 - r.y1, buffer);
  l.offsetX -= r.x1;
  l.offsetY -= r.y1;
  l.layerpixelsRectValid = 0;
}

void refuseForMemory() {
  MessageBoxMy(0, L"There is not enough memory to merge these layers.", L"Merge", 0);
}

// One selected layer L laid into the base, with L's mask M when it has one.
void mergeInto(_DOCUMENT& d, const _layer& l, const _layer* mask, _layer& base, bool clip, _tilerecord& rec) {
  if (l.minmaxtile.empty()) return;
  const float f = mergerule::opacityFactor(l.opacity);
  const bool viaBlend = l.blendmode > 0 || mask;
  const float v = mask ? mask->opacity : 0.0f;
  const int c1 = std::max(l.minmaxtile.minX, 0), c2 = std::min(l.minmaxtile.maxX, gridTiles - 1);
  const int r1 = std::max(l.minmaxtile.minY, 0), r2 = std::min(l.minmaxtile.maxY, gridTiles - 1);
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) {
      const uint8_t* src = l.tiles[c + (r << gridShift)].pixels;
      if (!src) continue;
      const _tilemap m = mapTile(l, base, c, r);
      _quadrant q[4];
      const int n = quadrants(m, q);
      // The target tiles are recorded before the first pixel is written, while a tile the merge is
      // about to create is still null.
      for (int i = 0; i < n; ++i) {
        base.calculateMinmaxtile(q[i].column, q[i].row);
        rec.before(q[i].slot);
      }
      // The canvas point of the tile's first pixel in the mask's grid.
      const int64_t mx = mask ? int64_t(c) * tileSize - l.offsetX + mask->offsetX : 0;
      const int64_t my = mask ? int64_t(r) * tileSize - l.offsetY + mask->offsetY : 0;
      for (int i = 0; i < n; ++i) {
        _layertile& cell = base.tiles[q[i].slot];
        for (int y = q[i].y1; y < q[i].y2; ++y)
          for (int x = q[i].x1; x < q[i].x2; ++x) {
            const uint8_t* s = src + (y * tileSize + x) * 4;
            if (s[3] == 0) continue;
            if (!cell.pixels) {
              cell.pixels = newTile(base.tilePool, true);
              cell.full = 0;
            }
            float a = float(s[3]) * f;
            if (mask) {
              const uint8_t* mp = layerGridPixel(*mask, mx + x, my + y);
              // The mask scales a by its grey, weakened by its opacity v: grey 0 at v = 0.25
              // leaves (0 + 0.75 * 255) / 255 = 0.75 of it. Where the mask has no pixel, a
              // black-background mask acts as grey 0, giving 1 - v, and a white one leaves a
              // alone.
              if (mp && mp[3] != 0) {
                const float lum = float(getBufGammacor(mp));
                a = a * ((lum * v + (1.0f - v) * 255.0f) / 255.0f);
              } else if (mask->maskBlack) {
                a = float(double(a) * (1.0 - double(v)));
              }
            }
            uint8_t* dp = cell.pixels + ((y + q[i].dy) * tileSize + x + q[i].dx) * 4;
            // hidden is false because the caller has already emptied a hidden base, so its old
            // pixels cannot count here.
            mergerule::pixel(s, dp, a, viaBlend, false, clip, true);
          }
      }
    }
  (void)d;
}

}  // namespace

void collapseLayersBundle(_DOCUMENT& d) {
  if (!d.layers) return;
  if (collapseMulti(d)) return;
  d.bundle.sortByArrange();
  const bool rasterized = rasterizeTexts(d, d.bundle.slots);
  noteLayerCommand(cd, {kLayerOpMergeDown});
  addOwnedMasks(d);
  mthr.saver.waitForFileSaving();
  const std::vector<int32_t> sel = d.bundle.slots;
  if (sel.size() < 2) return;

  d.refreshMinMaxTilesForBundle(sel);
  const int B = sel.front();
  d.currentLayer = B;
  d.ctrlz.makeBuf(d.canvas.putx1, d.canvas.puty1, d.canvas.putx2, d.canvas.puty2, kUndoBundleMerge);
  _ctrlzbuf* rec = d.ctrlz.bufs && d.ctrlz.pos > 0 ? &d.ctrlz.bufs[d.ctrlz.pos - 1] : nullptr;
  if (rec) {
    rec->v[4] = rasterized ? ctrlzlink::withPrevious : 0;
    rec->v[5] = rec->v[6] = 0;
  }
  _layer* L = d.layers;
  _layer& base = L[B];
  // The base keeps its opacity setting only if it is unclipped and the other selected layers are
  // all clipped. Otherwise the opacity is multiplied into its alpha and the setting becomes 1.
  bool keepOpacity = !base.clipping;
  for (size_t i = 1; i < sel.size(); ++i)
    if (!L[sel[i]].clipping) keepOpacity = false;

  // Depth 0 means the latest record, which is the merge's own, so tiles.after() has to run before
  // the structure record is added below.
  _tilerecord tiles(d, B, 0);
  int baked = 0;
  if (base.opacity != 1.0f && !keepOpacity) {
    baked = 1;
    for (int i = 0; i < gridSlots; ++i) {
      uint8_t* p = base.tiles[i].pixels;
      if (!p) continue;
      tiles.before(i);
      // Truncates: alpha 201 at opacity 0.5 is 100.5 and becomes 100.
      for (int k = 3; k < tileBytes; k += 4) p[k] = uint8_t(int(float(p[k]) * base.opacity));
    }
  }
  const bool baseHidden = !base.visible;
  // A hidden base adds nothing to the result: its tiles are recorded, then freed, and the upper
  // layers land on an empty grid.
  if (baseHidden)
    for (int i = 0; i < gridSlots; ++i) {
      if (!base.tiles[i].pixels) continue;
      tiles.before(i);
      freeTile(base.tilePool, base.tiles[i].pixels);
      base.tiles[i] = _layertile();
    }

  for (size_t i = 1; i < sel.size(); ++i) {
    const _layer& l = L[sel[i]];
    if (!l.visible) continue;
    if (l.clipping) {
      // A layer clipped to a hidden one is left out. The base's own visible flag is still
      // unchanged here, so layers clipped to a hidden base drop out as well.
      const int cb = d.clipFind(sel[i]);
      if (cb >= 0 && cb < kLayerSlots && !L[cb].visible) continue;
    }
    if (l.isMask) {
      // A mask in second place is burnt into the base's alpha. Masks further up are not laid in as
      // pixels; a layer merged from directly below one reads it as `mask`.
      if (i == 1) mergetiles::applyMaskToOwner(l, base, tiles);
      continue;
    }
    // mergerule::pixel mixes through this program-wide mode, so it must be set before mergeInto.
    blendmode.store(l.blendmode);
    // Clipping limits the result to the base's alpha. When the base is clipped too, no such limit
    // applies between them.
    const bool clip = l.clipping && !base.clipping;
    const int above = d.findId(l.arrange + 1);
    const _layer* mask = above != kNoLayer && L[above].isMask ? &L[above] : nullptr;
    mergeInto(d, l, mask, base, clip, tiles);
  }

  // The opacity has to be saved here, before it may be reset to 1 just below.
  if (rec) {
    rec->opacity = base.opacity;
    rec->v[6] = baked;
    rec->v[5] = baseHidden ? 1 : 0;
  }
  if (!keepOpacity) base.opacity = 1.0f;
  tiles.after(true, false);
  base.calculateOpt();
  base.layerpixelsRectValid = 0;
  base.makePreviewTexture();

  // The stack change is recorded as a state before and a state after. Removing the layers and
  // showing the base must stay between the two calls to be part of it.
  d.ctrlz.makelayersBundleBuf(kUndoBundleStructure, true);
  removeSlots(d, std::vector<int32_t>(sel.begin() + 1, sel.end()), B);
  d.currentLayer = B;
  d.clippingCorrect();
  d.releaseClipBuffers();
  base.visible = 1;
  d.ctrlz.makelayersBundleBuf(kUndoBundleStructure, false);
  // Ties the structure record to the pixel record before it, so both undo as one step.
  if (d.ctrlz.bufs && d.ctrlz.pos > 0) d.ctrlz.bufs[d.ctrlz.pos - 1].v[4] = ctrlzlink::withPrevious19;
  d.bundle.reset();
  fullRecomposite(d, true);
  noteChangeOf(_changekind::commandDone, d.docIndex);
}

bool collapseMulti(_DOCUMENT& d) {
  if (!d.layers) return false;
  _layer* L = d.layers;
  bool folder = false;
  int clipped = 0;
  for (int s : d.bundle.slots) {
    if (L[s].isFolder) folder = true;
    if (L[s].clipping) ++clipped;
  }
  if (!folder && clipped < 2) return false;
  // The new layer needs a free slot of its own, because the selected layers keep theirs until the
  // render is done.
  if (d.freeLayerSlot() == kNoLayer) return false;
  mthr.saver.waitForFileSaving();
  addOwnedMasks(d);
  const std::vector<int32_t> sel = d.bundle.slots;
  const int lowest = L[sel.front()].arrange;
  const int top = sel.back();
  // The render spans the selection; the new layer adds nothing to it.
  const _rectd r = renderRect(d, lowest, L[top].arrange);
  // Both memory refusals come before the first undo record and return true, so the caller does not
  // go on to merge in place.
  if (!renderFits(r)) {
    refuseForMemory();
    return true;
  }
  uint8_t* buffer = new (std::nothrow) uint8_t[size_t(r.x2 - r.x1) * size_t(r.y2 - r.y1) * 4];
  if (!buffer) {
    refuseForMemory();
    return true;
  }
  noteLayerCommand(cd, {kLayerOpMergeDown});

  std::vector<uint8_t> visible(kLayerSlots);
  for (int s = 0; s < kLayerSlots; ++s) visible[size_t(s)] = L[s].visible;
  d.ctrlz.makelayersBundleBuf(kUndoBundleStructure, true);
  // The renderer works on a range of positions, so unselected layers lying inside it are hidden
  // for the render. The before record is already taken, with their real visibility.
  for (int a = 0; a < d.layersCount; ++a) {
    const int s = d.findId(a);
    if (s != kNoLayer && !L[s].isFolder && !d.bundle.layerInBundle(s)) L[s].visible = 0;
  }
  const uint8_t lock = d.bundle.lock;
  const int grabbed = d.bundle.grabbed;
  const int nameGiver = d.currentLayer;
  d.currentLayer = top;
  const bool closeTop = L[top].isFolder;
  const uint8_t wasOpen = L[top].open;
  if (closeTop) L[top].open = 0;
  d.bundle.reset();
  d.newLayer(0, 2);
  const int N = d.currentLayer;
  if (closeTop) L[top].open = wasOpen;
  L[N].name = L[nameGiver].name;

  // The range ends one position under the new layer, so it is not rendered into itself.
  if (d.createBufferForPngFromTo_withMaskFolds(lowest, L[N].arrange - 1, r, buffer, 0)) writeRender(L[N], r, buffer);
  delete[] buffer;
  L[N].calculateOpt();
  L[N].makePreviewTexture();

  for (int s = 0; s < kLayerSlots; ++s) L[s].visible = visible[size_t(s)];
  removeSlots(d, sel, N);
  d.currentLayer = N;
  d.clippingCorrect();
  d.releaseClipBuffers();
  d.reflayCorrect();
  // The selection is put back just for the after record, then cleared again by reset().
  d.bundle.slots = sel;
  d.bundle.lock = lock;
  d.bundle.grabbed = grabbed;
  d.ctrlz.makelayersBundleBuf(kUndoBundleStructure, false);
  if (d.ctrlz.bufs && d.ctrlz.pos > 0) d.ctrlz.bufs[d.ctrlz.pos - 1].v[4] = 0;
  d.bundle.reset();
  fullRecomposite(d, true);
  return true;
}

void mergeGroup(_DOCUMENT& d) {
  if (!d.layers || d.quickMask.on) return;
  _layer* L = d.layers;
  const int F = d.currentLayer;
  if (d.bundle.cnum() != 1 || !L[F].isFolder) return;
  if (d.freeLayerSlot() == kNoLayer) return;
  mthr.saver.waitForFileSaving();
  // Every layer from the bottom up to the folder counts for the rectangle.
  const _rectd r = renderRect(d, 0, L[F].arrange);
  if (!renderFits(r)) {
    refuseForMemory();
    return;
  }
  uint8_t* buffer = new (std::nothrow) uint8_t[size_t(r.x2 - r.x1) * size_t(r.y2 - r.y1) * 4];
  if (!buffer) {
    refuseForMemory();
    return;
  }
  std::vector<uint8_t> visible(kLayerSlots);
  for (int s = 0; s < kLayerSlots; ++s) visible[size_t(s)] = L[s].visible;
  d.ctrlz.makelayersBundleBuf(kUndoBundleStructure, true);
  for (int a = 0; a < d.layersCount; ++a) {
    const int s = d.findId(a);
    if (s == kNoLayer || s == F || L[s].isFolder || L[s].isMask || d.layerInFolder(s, F)) continue;
    L[s].visible = 0;
  }
  const uint8_t wasOpen = L[F].open;
  L[F].open = 0;
  d.newLayer(0, 2);
  const int N = d.currentLayer;
  L[F].open = wasOpen;
  // The range starts at the bottom of the stack, but the plain layers outside the folder were
  // hidden above and do not show.
  if (d.createBufferForPngFromTo_withMaskFolds(0, L[N].arrange - 1, r, buffer, 0)) writeRender(L[N], r, buffer);
  delete[] buffer;
  L[N].calculateOpt();
  L[N].makePreviewTexture();
  for (int s = 0; s < kLayerSlots; ++s) L[s].visible = visible[size_t(s)];

  // deleteFolder works on the current layer, so F is made current for it. It must follow the
  // render, which still needs the folder's contents.
  d.currentLayer = F;
  d.deleteFolder();
  d.currentLayer = N;
  d.bundle.reset();
  d.clippingCorrect();
  d.releaseClipBuffers();
  d.reflayCorrect();
  d.ctrlz.makelayersBundleBuf(kUndoBundleStructure, false);
  if (d.ctrlz.bufs && d.ctrlz.pos > 0) d.ctrlz.bufs[d.ctrlz.pos - 1].v[4] = ctrlzlink::noBundleRestore;
  noteLayerCommand(cd, {kLayerOpMergeFolder});
  fullRecomposite(d, true);
}
