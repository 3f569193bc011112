// The layer commands of the current document: their refusals, undo steps
// and script actions around the stack operations of the document.
#include "document/layer_actions.h"

#include <algorithm>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_pool.h"
#include "foundation/background_save.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/worker_pool.h"
#include "history/undo_records.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/redraw.h"

using namespace tilegrid;

namespace {

// Runs the layer commands on the current document; when none is open, current() returns null and
// the command does nothing. A command checks its refusals first, then typically settles the
// bundle, writes the undo step around the change and reports a script action. Undo calls that
// store the old state must come before the change, those for the new state after it. Stack
// positions and slots are different numbers, and findId turns a position into a slot. The two move
// commands end in finishMove, which brings parents, masks and clipping into line.
_DOCUMENT* current() {
  if (!doc) return nullptr;
  _DOCUMENT& d = doc[cd];
  return d.isOpen() ? &d : nullptr;
}

void waitForSave() { mthr.saver.waitForFileSaving(); }

bool plain(const _layer& l) { return !l.isFolder && !l.isMask; }

// Type 0 makes a plain layer, 1 a folder and 2 a mask for the current layer. The count test still
// lets a call through at 298 layers and refuses it at 299.
void makeNew(int type) {
  _DOCUMENT* d = current();
  if (!d || d->quickMask.on || d->rebuildUnder || d->layersCount > 298) return;
  if (d->freeLayerSlot() == kNoLayer) return;
  if (type == 2) {
    const _layer& c = d->layers[d->currentLayer];
    if (c.isMask || d->layerHaveMask(d->currentLayer) != kNoLayer) return;
  }
  d->bundle.reset();
  waitForSave();
  // The three calls cannot trade places: newLayer_before has to see the old stack, and
  // newLayer_after needs what newLayer returns.
  d->ctrlz.newLayer_before();
  const bool aboveMask = d->newLayer(type, type == 2 ? 0 : 1);
  d->ctrlz.newLayer_after(aboveMask);
  noteLayerCommand(cd, {kLayerOpNew, type});
  d->bundle.reset();
  if (type != 2) return;

  _layer& m = d->layers[d->currentLayer];
  m.maskBlack = 0;
  if (!d->selectionActive || !d->selection) return;
  // A mask made from the selection reveals the selected area and hides the rest.
  m.maskBlack = 1;
  const int W = d->canvas.width, H = d->canvas.height;
  for (int y = 0; y < H; ++y) {
    const int64_t gy = y + m.offsetY;
    if (gy < 0 || gy >= gridPixels) continue;
    for (int x = 0; x < W; ++x) {
      const uint8_t v = d->selection[size_t(y) * size_t(W) + size_t(x)];
      const int64_t gx = x + m.offsetX;
      // Unselected pixels write nothing, so areas without selection get no tiles and read as the
      // black background.
      if (!v || gx < 0 || gx >= gridPixels) continue;
      // maskBlack had to be set before this call, because a fresh mask tile is filled with the
      // background. At x = 130 with offset 10240, gx is 10370: column 81, pixel 2 inside the tile.
      uint8_t* t = m.tileForWrite(int(gx >> tileShift), int(gy >> tileShift));
      uint8_t* p = t + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4;
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
  m.optSetFullBox();
  m.makePreviewTexture();
  d->refresh();
}

// Every tile of the current layer freed, recorded before and after.
void clearWholeLayer(_DOCUMENT& d) {
  freeCurrentLayerTiles(d);
  _layer& l = d.layers[d.currentLayer];
  markWndDirty(9);
  l.makePreviewTexture();
  d.refresh();
  noteLayerCommand(cd, {kLayerOpClear});
  noteChangeOf(_changekind::commandDone, d.docIndex);
}

// The parent and clipping fixes and the script action that end a move.
void finishMove(_DOCUMENT& d, int oldArrange, int target) {
  _layer& l = d.layers[d.currentLayer];
  // swapLayers wrote its step before the final parent was known, so the parent is filled in here.
  // The kind is checked because, if no step was recorded, the newest one may belong to another
  // command.
  if (d.ctrlz.bufs && d.ctrlz.pos > 0 && d.ctrlz.bufs[d.ctrlz.pos - 1].kind == kUndoLayerOrder)
    d.ctrlz.bufs[d.ctrlz.pos - 1].v[7] = l.parent;
  const int mask = d.layerHaveMask(d.currentLayer);
  if (mask != kNoLayer) d.layers[mask].parent = l.parent;
  d.clippingCorrect();
  noteLayerCommand(cd, {kLayerOpReorder, oldArrange, target, l.parent, l.isFolder, -1});
  markWndDirty(9);
}

}  // namespace

void freeCurrentLayerTiles(_DOCUMENT& d) {
  _layer& l = d.layers[d.currentLayer];
  d.ctrlz.makeBuf(0, 0, d.canvas.width, d.canvas.height, kUndoPixels);
  // The saver is told of the edit here and not waited for, so this call and endLayerEdit must stay
  // around the loop that frees tiles.
  mthr.saver.beginLayerEdit(d.docIndex, d.currentLayer);
  const _tilebox b = l.minmaxtile;
  // An empty box runs from 10000 to -10000, so the loop is never entered. Other boxes are cut to
  // the grid, which keeps the slot index inside the table.
  for (int row = std::max(b.minY, 0); row <= std::min(b.maxY, gridTiles - 1); ++row)
    for (int column = std::max(b.minX, 0); column <= std::min(b.maxX, gridTiles - 1); ++column) {
      const int t = column + (row << gridShift);
      if (!l.tiles[t].pixels) continue;
      // The tile is stored before it is freed, and the emptied cell afterwards. The pointer must
      // be cleared in between, or later code would use a tile already given back.
      d.ctrlz.addBuf(t, true);
      freeTile(l.tilePool, l.tiles[t].pixels);
      l.tiles[t].pixels = nullptr;
      l.tiles[t].full = 0;
      d.ctrlz.addBuf(t, false);
    }
  mthr.saver.endLayerEdit();
  // Freeing tiles does not shrink the box. Measured again it comes out empty, which lets
  // clearCurrentLayerContent skip a second clear.
  l.calculateMinmaxtileAll();
  l.calculateOpt();
  l.layerpixelsRectValid = 0;
}

void newLayer() { makeNew(0); }
void newFolder() { makeNew(1); }
void newMaskLayer() { makeNew(2); }

void deleteLayer() {
  _DOCUMENT* d = current();
  if (!d || d->quickMask.on || d->rebuildUnder || d->layersCount <= 1) return;
  markWndDirty(9);
  waitForSave();
  if (d->bundle.cnum() > 1) {
    d->deleteLayersBundle();
    return;
  }
  const int cur = d->currentLayer;
  const _layer& c = d->layers[cur];
  bool otherPlain = false, plainOutside = false;
  for (int a = 0; a < d->layersCount; ++a) {
    const int s = d->findId(a);
    if (s == kNoLayer || s == cur || !plain(d->layers[s])) continue;
    otherPlain = true;
    if (!d->layerInFolder(s, cur)) plainOutside = true;
  }
  // At least one plain layer has to remain. The last one cannot be deleted, nor can a folder that
  // holds them all; a mask passes both tests.
  if (!otherPlain && plain(c)) return;
  if (c.isFolder && !plainOutside) return;
  // Asked before the deletion, while the folder can still tell whether the reference layer is
  // inside it.
  const bool wasReference = d->refLayer == cur || (c.isFolder && d->layerInFolder(d->refLayer, cur));
  if (c.isFolder) {
    d->ctrlz.deleteFolder();
    d->ctrlz.clippingAdd();
    d->deleteFolder();
  } else {
    d->ctrlz.deleteLayer();
    d->ctrlz.clippingAdd();
    d->deleteLayer();
  }
  d->clippingCorrect();
  if (wasReference) d->refLayer = d->currentLayer;
  noteLayerCommand(cd, {kLayerOpDelete});
}

void layersLockOnOff() {
  _DOCUMENT* d = current();
  if (!d || d->rebuildUnder) return;
  d->bundle.cnum();
  // Each layer flips its own lock, so a mixed selection stays mixed.
  for (int s : d->bundle.slots) d->layers[s].locked = !d->layers[s].locked;
  markWndDirty(9);
}

void preserveLayerOpacityOnOff() {
  _DOCUMENT* d = current();
  if (!d || d->rebuildUnder) return;
  _layer& c = d->layers[d->currentLayer];
  // A lone mask passes the command on to its owner, the layer below, and keeps its own flag at 0.
  if (d->bundle.cnum() == 1 && c.isMask) {
    const int owner = d->findId(c.arrange - 1);
    if (owner != kNoLayer) d->layers[owner].preserveopacity = !d->layers[owner].preserveopacity;
    c.preserveopacity = 0;
  } else {
    // The current layer decides for the group: if its flag is off, the other selected layers get
    // it on whatever they had, except masks, which get 0.
    const uint8_t value = !c.preserveopacity;
    for (int s : d->bundle.slots) d->layers[s].preserveopacity = d->layers[s].isMask ? 0 : value;
  }
  markWndDirty(9);
  noteLayerCommand(cd, {kLayerOpPreserveOpacity});
}

void clippingLayerOnOff() {
  _DOCUMENT* d = current();
  if (!d || d->quickMask.on || d->rebuildUnder) return;
  d->bundle.reset();
  // The flag is flipped before clippingOnOff records it. The script action below is noted even
  // when setClipping says no.
  if (d->setClipping(d->currentLayer)) {
    _layer& l = d->layers[d->currentLayer];
    l.clipping = !l.clipping;
    d->ctrlz.clippingOnOff();
    d->rebuildRenderData_split0();
  }
  noteLayerCommand(cd, {kLayerOpClipping});
}

void clearCurrentLayerContent() {
  _DOCUMENT* d = current();
  if (!d || mttool.deny()) return;
  if (d->bundle.cnum() >= 2 || d->layers[d->currentLayer].isFolder) {
    clearCurrentLayerContent_bundle();
    return;
  }
  if (d->rebuildUnder || d->layers[d->currentLayer].minmaxtile.empty()) return;
  clearWholeLayer(*d);
}

void clearCurrentLayerContent_bundle() {
  _DOCUMENT* d = current();
  if (!d || d->layers[d->currentLayer].isText) return;
  if (d->layers[d->currentLayer].isFolder && d->bundle.cnum() == 1) d->autoAddSingleFolderToBundle();
  // Measured while the content is still there, since both the undo step and the redraw need the
  // area it covered.
  const _rectd r = d->getLbundleRect();
  d->bundle.addMasksToBundle();
  d->ctrlz.makeBufBundle(r.x1, r.y1, r.x2, r.y2, kUndoBundlePixels, d->bundle.slots);
  d->ctrlz.addBufBundle(true);
  waitForSave();
  for (int s : d->bundle.slots) {
    _layer& l = d->layers[s];
    if (l.isFolder) continue;
    l.freeTiles();
    l.calculateOpt();
    l.layerpixelsRectValid = 0;
    l.makePreviewTexture();
  }
  noteLayerPixels(d->docIndex, d->currentLayer);
  d->refreshRect(std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, d->canvas.width),
                 std::min(r.y2, d->canvas.height));
  d->ctrlz.addBufBundle(false);
  for (int s : d->bundle.slots) d->layers[s].calculateMinmaxtileAll();
  markWndDirty(9);
  noteLayerCommand(cd, {kLayerOpClearSelected});
  noteChangeOf(_changekind::commandDone, d->docIndex);
}

void moveLayerBelow() {
  _DOCUMENT* d = current();
  if (!d || d->quickMask.on) return;
  waitForSave();
  d->bundle.reset();
  const int cur = d->currentLayer;
  const _layer& c = d->layers[cur];
  const int old = c.arrange;
  // A folder moves with its contents, which lie below it. At position 5 with 2 layers inside it
  // fills 3 to 5, so the first place below is 5 - 3 = 2.
  int a = c.isFolder ? old - (d->numLayersInFolder(cur) + 1) : old - 1;
  if (c.isMask || old <= 0 || a < 0) return;
  int at = d->findId(a);
  // A mask belongs to the layer under it, so the target drops to that owner and the moved layer
  // goes below the pair.
  if (at != kNoLayer && d->layers[at].isMask && a > 0) at = d->findId(--a);
  // A closed folder is passed as one block: at position 4 with 3 layers inside, the target becomes
  // 1, the lowest of them.
  if (at != kNoLayer && d->layers[at].isFolder && !d->layers[at].open)
    a = std::max(0, a - d->numLayersInFolder(at));
  d->ctrlz.swapLayers(old, a, -1);
  d->ctrlz.clippingAdd();
  if (c.isFolder) {
    d->swapFoldersArrange(old, a, -1);
    if (d->idfOfLastClosedFoldForLayerInIt(cur) >= 0) {
      const int below = d->findId(d->layers[cur].arrange - d->numLayersInFolder(cur) - 1);
      if (below != kNoLayer) {
        const _layer& b = d->layers[below];
        const int ref = b.isMask ? d->findId(b.arrange - 1) : below;
        if (ref != kNoLayer) d->layers[cur].parent = d->layers[ref].parent;
      }
    }
  } else {
    d->swapLayersArrange(old, a, -1, true);
  }
  finishMove(*d, old, a);
}

void moveLayerAbove() {
  _DOCUMENT* d = current();
  if (!d || d->quickMask.on) return;
  waitForSave();
  d->bundle.reset();
  const int cur = d->currentLayer;
  const _layer& c = d->layers[cur];
  const int old = c.arrange;
  int a = old + 1;
  const int there = d->findId(a);
  // The layer's own mask sits right above it and is no target. A layer at 2 with its mask at 3
  // aims for 4.
  if (there != kNoLayer && d->layers[there].isMask) ++a;
  // A layer passed with its mask: the moved one lands above the pair, never
  // between a layer and its mask.
  const int pair = d->findId(a + 1);
  if (pair != kNoLayer && d->layers[pair].isMask && d->findId(a) != kNoLayer && !d->layers[d->findId(a)].isFolder)
    ++a;
  // Tested after the skips, because they can push the target past the top position, layersCount -
  // 1.
  if (c.isMask || old >= d->layersCount - 1 || a >= d->layersCount) return;
  const int at = d->findId(a);
  if (at != kNoLayer) {
    const int closed = d->idfOfLastClosedFoldForLayerInIt(at);
    // A target inside a closed folder moves up to the folder itself, and over its mask if it has
    // one. A layer already in that folder can still move among its contents.
    if (closed >= 0 && !d->layerInFolder(cur, closed) && closed != cur) {
      a = d->layers[closed].arrange;
      const int next = d->findId(a + 1);
      if (next != kNoLayer && d->layers[next].isMask) ++a;
    }
  }
  d->ctrlz.swapLayers(old, a, -1);
  d->ctrlz.clippingAdd();
  if (c.isFolder) {
    d->swapFoldersArrange(old, a, -1);
    const int p = d->layers[cur].parent;
    if (p >= 0 && p < kLayerSlots && !d->layers[p].open) d->layers[cur].parent = d->layers[p].parent;
  } else {
    d->swapLayersArrange(old, a, -1, true);
  }
  _layer& l = d->layers[cur];
  // For a folder the neighbour lies under its contents: at position 6 with 2 layers inside, that
  // is 3. Taking the neighbour's parent puts a layer moved above a folder beside it, not into it.
  const int belowAt = l.isFolder ? l.arrange - d->numLayersInFolder(cur) - 1 : l.arrange - 1;
  const int below = d->findId(belowAt);
  if (below != kNoLayer) {
    const _layer& b = d->layers[below];
    l.parent = b.parent;
  } else {
    l.parent = kNoParent;
  }
  finishMove(*d, old, a);
}

float getLayerOpacity(int slot) {
  _DOCUMENT* d = current();
  if (!d || slot < 0 || slot >= kLayerSlots) return 1.0f;
  float o = d->layers[slot].opacity;
  // Opacities multiply through the containing folders: 0.5 inside a folder at 0.5 gives 0.25.
  // Slots with a negative arrange are deleted or unused and are left out.
  for (int f = 0; f < kLayerSlots; ++f)
    if (d->layers[f].isFolder && d->layers[f].arrange >= 0 && d->layerInFolder(slot, f)) o *= d->layers[f].opacity;
  return o;
}

// ---- Document commands over the stack and the selection ----------------------

void _DOCUMENT::ctrlAltShiftE() {
  if (!layers || quickMask.on) return;
  const _layer& c = layers[currentLayer];
  if (c.isFolder || c.isMask || freeLayerSlot() == kNoLayer) return;
  waitForSave();
  ctrlz.newLayer_before();  // a new-layer step naming the current layer
  newLayer(0, 0);
  ctrlz.newLayer_after(false);
  const int W = canvas.width, H = canvas.height;
  std::vector<uint8_t> buffer(size_t(W) * size_t(H) * 4, 0);
  // The new layer is current by now, so the picture is built from position 0 up to the one just
  // below it. With nothing below, the buffer stays transparent.
  const int top = layers[currentLayer].arrange - 1;
  if (top >= 0) createBufferForPngFromTo_withMaskFolds(0, top, _rectd{0, 0, W, H}, buffer.data(), 0);
  _layer& l = layers[currentLayer];
  // This loader takes R, G, B, A; loadFon would read the same bytes as B, G, R, A and swap red and
  // blue.
  l.loadFonNotInvert(W, H, buffer.data());
  l.calculateOpt();
  l.makePreviewTexture();
  noteLayerCommand(cd, {kLayerOpMergeVisible});
}

void _DOCUMENT::changeBundle_Params(int what, float value) {
  if (!layers) return;
  bundle.cnum();
  ctrlz.makelayersBundleParams(kUndoBundleParams, true);
  for (int s : bundle.slots) {
    // 0 sets the opacity and 1 the blend mode, cut to a whole number. Other values change no
    // layer, though the undo step is still written.
    if (what == 0) layers[s].opacity = value;
    if (what == 1) layers[s].blendmode = int(value);
    if (what == 0 || what == 1) layers[s].calculateOpt();
  }
  ctrlz.makelayersBundleParams(kUndoBundleParams, false);
  refreshMinMaxTilesForBundle(bundle.slots);
  noteLayerCommand(cd, {kLayerOpSelectedParams, what}, value);
  markWndDirty(9);
}

void _DOCUMENT::Align(int how) {
  if (!layers || !Align_can()) return;
  bool expanded = false;
  // A lone folder has no content of its own, so its members join the bundle and are aligned one by
  // one.
  if (bundle.cnum() == 1 && layers[currentLayer].isFolder) {
    const int before = bundle.cnum();
    autoAddSingleFolderToBundle();
    for (int a = 0; a < layersCount; ++a) {
      const int s = findId(a);
      if (s != kNoLayer && layerInFolder(s, currentLayer) && !bundle.layerInBundle(s)) bundle.slots.push_back(s);
    }
    bundle.sortByArrange();
    expanded = bundle.cnum() > before;
  }
  const int mask = layerHaveMask(currentLayer);
  if (mask != kNoLayer && layers[mask].maskLinked && !bundle.layerInBundle(mask)) {
    bundle.slots.push_back(mask);
    bundle.sortByArrange();
  }
  // The reference: the union of the layers' content, with one layer the canvas too.
  int64_t rx1 = 1 << 30, ry1 = 1 << 30, rx2 = -(1 << 30), ry2 = -(1 << 30);
  // The rectangles are measured before an offset changes, so moving one layer cannot shift the
  // reference for the next.
  std::vector<std::pair<int, _rectd>> content;
  for (int s : bundle.slots) {
    _layer& l = layers[s];
    if (l.isFolder) continue;
    const _rectd r = l.getLayerpixelsRect();
    if (r.x1 == -33333 || r.x2 <= r.x1 || r.y2 <= r.y1) continue;
    content.push_back({s, r});
    rx1 = std::min<int64_t>(rx1, r.x1), ry1 = std::min<int64_t>(ry1, r.y1);
    rx2 = std::max<int64_t>(rx2, r.x2), ry2 = std::max<int64_t>(ry2, r.y2);
  }
  if (bundle.cnum() == 1) {
    rx1 = std::min<int64_t>(rx1, 0), ry1 = std::min<int64_t>(ry1, 0);
    rx2 = std::max<int64_t>(rx2, canvas.width), ry2 = std::max<int64_t>(ry2, canvas.height);
  }
  if (content.empty() || rx2 <= rx1 || ry2 <= ry1) return;
  ctrlz.makelayersBundleParams(kUndoBundleParams, true);
  if (selectionActive && selection) {
    // The selection's bounds.
    int64_t sx1 = canvas.width, sy1 = canvas.height, sx2 = 0, sy2 = 0;
    for (int y = 0; y < canvas.height; ++y)
      for (int x = 0; x < canvas.width; ++x)
        if (selection[size_t(y) * size_t(canvas.width) + size_t(x)]) {
          sx1 = std::min<int64_t>(sx1, x), sy1 = std::min<int64_t>(sy1, y);
          sx2 = std::max<int64_t>(sx2, x + 1), sy2 = std::max<int64_t>(sy2, y + 1);
        }
    // A selection replaces the reference found so far. Its right and bottom bounds are exclusive,
    // like those of the content rectangles.
    if (sx2 > sx1 && sy2 > sy1) rx1 = sx1, ry1 = sy1, rx2 = sx2, ry2 = sy2;
  }
  // Offsets stay within the range a drag keeps them in.
  const int64_t maxX = int64_t(tileSize) * gridTiles - canvas.width;
  const int64_t maxY = int64_t(tileSize) * gridTiles - canvas.height;
  for (const auto& [s, r] : content) {
    _layer& l = layers[s];
    int64_t dx = 0, dy = 0;
    // A larger offset moves content left or up, hence the sign. For content from 300 to 500 and a
    // reference starting at 100, dx is 200 and the left edge lands on 100.
    switch (how) {
      case 0: dx = r.x1 - rx1; break;
      case 1: dx = (int64_t(r.x1) + r.x2) / 2 - (rx1 + rx2) / 2; break;
      case 2: dx = r.x2 - rx2; break;
      case 3: dy = r.y1 - ry1; break;
      case 4: dy = (int64_t(r.y1) + r.y2) / 2 - (ry1 + ry2) / 2; break;
      case 5: dy = r.y2 - ry2; break;
      default: break;
    }
    // The upper limit is never below 100, because std::clamp needs its low bound not to exceed its
    // high one.
    l.offsetX = std::clamp<int64_t>(l.offsetX + dx, 100, std::max<int64_t>(100, maxX));
    l.offsetY = std::clamp<int64_t>(l.offsetY + dy, 100, std::max<int64_t>(100, maxY));
    l.layerpixelsRectValid = 0;
    l.calculateOpt();
  }
  ctrlz.makelayersBundleParams(kUndoBundleParams, false);
  markWndDirty(8);
  markWndDirty(9);
  if (expanded) rebuildRenderData_split0();
  refresh();
}
