// Steps that change the layer stack rather than pixels: the current layer,
// a layer's place on the canvas and in the stacking order, created and
// deleted layers and folders, opacity, blend mode, folder state, clipping,
// the state of all slots for commands on the selected layers, their
// parameters, the document settings, and entering and leaving quick mask.
//
// A deleted layer keeps its slot (arrange -1, state 1) so that undo puts it
// back by renumbering; it is freed when its step leaves the history.
//
// Contents: helpers | recorders | quick mask | document settings |
//           restorers inside undo | slot-state restorers
#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/change.h"
#include "foundation/lab_tables.h"
#include "history/ctrlz.h"
#include "history/undo_internal.h"
#include "history/undo_records.h"
#include "selection/quick_mask.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

using namespace tilegrid;
using namespace undoint;

// ---- Helpers ---------------------------------------------------------------

namespace {

// Values per slot of a `kUndoBundleStructure` record: arrange, parent, open,
// folder, mask, mask disabled, clipping, state.
constexpr int kSlotValues = 8;
// Values per slot of a `kUndoBundleParams` record: blend mode, lock, opacity,
// preserve opacity, grid offset x, grid offset y.
constexpr int kSlotParams = 6;
// Integers and floats that a `kUndoDocSettings` record keeps per settings.
constexpr int kSetInts = 14;
// Also the distance between the two sides in `floats`: the values before the change start at 0,
// those after it at 7.
constexpr int kSetFloats = 7;

// A layer action of the drawing script, with its operation and one value.
void noteLayerStep(int operation, int value, float number = 0) {
  noteLayerCommand(cd, {operation, value}, number);
}

// Puts `slot` into the stack at `position`, moving the layers there and
// above up by one.
void insertAt(_DOCUMENT& d, int slot, int position) {
  // Inserting at 2 into a stack of 0 to 3 moves the layers at 2 and 3 to 3 and 4. Slots outside
  // the stack have arrange -1 and stay untouched for a position of 0 or more.
  for (int s = 0; s < kLayerSlots; ++s)
    if (s != slot && d.layers[s].arrange >= position) ++d.layers[s].arrange;
  d.layers[slot].arrange = position;
  d.layers[slot].state = 0;
  ++d.layersCount;
}

// Takes `slot` out of the stack (kept for undo), moving the layers above it
// down by one.
void removeFromStack(_DOCUMENT& d, int slot) {
  const int at = d.layers[slot].arrange;
  // A slot that is already out of the stack is left alone. Otherwise `layersCount` would drop a
  // second time for the same layer.
  if (at < 0) return;
  for (int s = 0; s < kLayerSlots; ++s)
    if (d.layers[s].arrange > at) --d.layers[s].arrange;
  d.layers[slot].arrange = -1;
  d.layers[slot].state = 1;
  --d.layersCount;
}

void restoreClippingFlags(_DOCUMENT& d, const uint8_t* bytes) {
  // Steps for which clippingAdd() was not called have no bytes, and the flags then stay as they
  // are.
  if (!bytes) return;
  for (int s = 0; s < kLayerSlots; ++s) d.layers[s].clipping = bytes[s];
}

void uploadCurrent(_DOCUMENT& d) {
  if (openLayer(d, d.currentLayer)) shad.copyLayerToTextures(&d.layers[d.currentLayer], -1, 0, 0, 0);
}

// Shifts a layer's grid offsets; its opaque tiles and thumbnail follow.
void shiftLayer(_layer& l, int64_t dx, int64_t dy) {
  l.offsetX += dx;
  l.offsetY += dy;
  // The cached pixel rectangle no longer counts once the offsets have changed.
  l.layerpixelsRectValid = 0;
  l.calculateOpt();
}

// The layers directly below a folder that lie inside it, top down.
template <typename F>
void forEachMemberBelow(_DOCUMENT& d, int folder, F f) {
  // The walk stops at the first layer that is not in the folder, so it relies on members lying
  // without gaps under their folder. With the folder at 5 and members at 4 and 3, `f` gets those
  // two and the layer at 2 ends the loop.
  for (int a = d.layers[folder].arrange - 1; a >= 0; --a) {
    const int s = d.findId(a);
    if (s == kNoLayer || !d.layerInFolder(s, folder)) break;
    f(s);
  }
}

// The after half of a bundle step ends with the bundle: its size, then its slots.
void appendBundleSlots(std::vector<int32_t>& ints, const _DOCUMENT& d) {
  // The size comes first so that the restorers can tell how many slots follow and check that
  // number against what is stored.
  ints.push_back(int32_t(d.bundle.slots.size()));
  ints.insert(ints.end(), d.bundle.slots.begin(), d.bundle.slots.end());
}

}  // namespace

// ---- Recorders -------------------------------------------------------------

void _ctrlz::changeLayer(int slot) {
  if (!standart()) return;
  _DOCUMENT* d = document();
  _ctrlzbuf& b = bufs[pos];
  // Going from slot 3 to slot 5 stores 3 in v[0] for undo and 5 in v[2] for redo. The document's
  // current layer is read here, so the call has to come before the switch.
  b.v[2] = slot;
  b.v[0] = d ? d->currentLayer : 0;
  b.kind = kUndoCurrentLayer;
  ++pos;
  if (d && openLayer(*d, slot)) {
    noteLayerStep(kLayerOpSelect, d->layers[slot].arrange);
    noteChangeOf(_changekind::commandDone, d->docIndex);
  }
  markWndDirty(9);
}

void _ctrlz::moveLayerBefore(int x, int y) {
  if (!standart()) return;
  _DOCUMENT* d = document();
  _ctrlzbuf& b = bufs[pos];
  b.v[0] = x;
  b.v[1] = y;
  // The marker stands where the new x will go until moveLayerAfter() fills it in. While it is
  // there, restoreStructure() does nothing on redo, as the end position is not known.
  b.v[2] = ctrlzlink::unfinishedMove;
  b.kind = kUndoLayerMove;
  ++pos;
  markWndDirty(9);
  if (d && openLayer(*d, d->currentLayer)) refreshThumbnail(d->layers[d->currentLayer]);
}

void _ctrlz::moveLayerAfter(int x, int y) {
  _DOCUMENT* d = document();
  if (!bufs || pos < 1 || !d || !openLayer(*d, d->currentLayer)) return;
  _ctrlzbuf& b = bufs[pos - 1];
  // The end position belongs to the move opened by moveLayerBefore(). If another kind of step is
  // on top, writing here would overwrite that step's own values.
  if (b.kind != kUndoLayerMove) return;
  b.v[2] = x;
  b.v[3] = y;
  const int current = d->currentLayer;
  const int mask = d->layerHaveMask(current);
  // Remembers whether the mask moved along, because the link may be switched later while undo and
  // redo must still treat the mask as it was at this step.
  b.v[4] = (mask != kNoLayer && d->layers[mask].maskLinked) ? 1 : 0;
  noteLayerStep(kLayerOpMove, 0);
  refreshThumbnail(d->layers[current]);
  if (b.v[4] == 1) refreshThumbnail(d->layers[mask]);
  if (d->layers[current].isFolder)
    forEachMemberBelow(*d, current, [d](int s) { refreshThumbnail(d->layers[s]); });
}

void _ctrlz::swapLayers(int from, int to, int slot) {
  _DOCUMENT* d = document();
  // standart() is tested last, so a call refused because of the document has not touched the
  // history.
  if (!d || !openLayer(*d, d->currentLayer) || !standart()) return;
  _ctrlzbuf& b = bufs[pos];
  const _layer* L = d->layers;
  const _layer& cur = L[d->currentLayer];
  b.kind = kUndoLayerOrder;
  if (from == to) {
    // Only the folder changes. The parent after comes from the caller, so
    // that redo does not put the layer at the top level of slot 0.
    b.v[2] = b.v[0] = to;
    b.v[4] = b.v[6] = cur.parent;
    b.v[7] = slot;
    // Nonzero values in v[3] and v[1] make restoreStructure() take the folder path. A folder at
    // position 0 has nothing under it and is handled like a single layer.
    if (cur.isFolder && to > 0) b.v[3] = b.v[1] = to;
    ++pos;
    return;
  }
  // Dropping from above onto a closed folder aims below its hidden members: from 8 to a closed
  // folder at 5 with 3 layers inside, the target becomes 2. When that folder is itself the given
  // `slot`, the target stays as it is.
  int t = to;
  const int atTo = d->findId(to);
  if (atTo != kNoLayer && L[atTo].isFolder && !L[atTo].open && to < from && atTo != slot)
    t -= d->numLayersInFolder(atTo);
  const int moved = d->findId(from);
  b.v[2] = from;
  b.v[0] = t;
  b.v[4] = moved != kNoLayer ? L[moved].parent : kNoParent;
  // A folder moves as a block with its members, so two pairs of positions are kept: v[3] and v[1]
  // for redo, v[2] and v[0] for undo. Take a folder at 6 with 2 members. Moved up to 9, undo gets
  // 9 and 4, the block's old bottom. Moved down to 1, the folder itself ends at 3, and undo gets 3
  // and 6.
  if (moved != kNoLayer && L[moved].isFolder && from > 0) {
    int count = 0;
    for (int a = from - 1; a >= 0; --a) {
      const int s = d->findId(a);
      if (s == kNoLayer || !d->layerInFolder(s, moved)) break;
      ++count;
    }
    b.v[3] = from;
    b.v[1] = t;
    if (from < t)
      b.v[2] = from - count;
    else
      b.v[0] = t + count;
  }
  // The old parent is read from the current layer, and restoreStructure() writes it back to the
  // current layer on undo.
  b.v[6] = cur.parent;
  // The parent the moved layer will have, from the layers around the target.
  int parent = kNoParent;
  if (t > 0) {
    const int at = d->findId(t);
    // A plain layer takes the parent of the layer at the target. On a move down, the neighbour
    // underneath decides if its parent differs. A folder skips this and can get a parent just from
    // the open folder looked up next.
    if (at != kNoLayer && !cur.isFolder) {
      parent = L[at].parent;
      if (t < from) {
        const int below = d->findId(t - 1);
        if (below != kNoLayer && L[below].parent != parent) parent = L[below].parent;
      }
    }
    // An open folder directly above the landing place takes the layer in. On a move up from 2 to 5
    // the layer at 5 slides down to 4, so the one above is at 6. On a move down, the layer now at
    // the target ends up above.
    const int header = t > from ? d->findId(t + 1) : at;
    if (header != kNoLayer && L[header].isFolder && L[header].open) parent = header;
  }
  b.v[7] = parent;
  ++pos;
}

void _ctrlz::clippingAdd() {
  _DOCUMENT* d = document();
  if (!bufs || pos < 1 || !d || !d->layers) return;
  _ctrlzbuf& b = bufs[pos - 1];
  // A buffer that the step already has is reused, so a second call replaces the flags rather than
  // leaking the first array.
  if (!b.bytes) b.bytes = new uint8_t[kLayerSlots];
  for (int s = 0; s < kLayerSlots; ++s) b.bytes[s] = d->layers[s].clipping;
}

void _ctrlz::deleteLayer() {
  _DOCUMENT* d = document();
  if (!d || !openLayer(*d, d->currentLayer) || !standart()) return;
  _ctrlzbuf& b = bufs[pos];
  const int current = d->currentLayer;
  b.v[2] = current;
  // Positions and parent are taken while the layer is still in the stack. After the deletion its
  // arrange would be -1 and undo could not place it.
  b.v[0] = d->layers[current].arrange;
  b.v[6] = d->layers[current].parent;
  const int mask = d->layerHaveMask(current);
  if (mask != kNoLayer) {
    // This value in v[4] tells undo that v[3] and v[1] describe a mask to be put back as well.
    b.v[4] = ctrlzlink::afterNewLayer;
    b.v[3] = mask;
    b.v[1] = d->layers[mask].arrange;
  }
  b.kind = kUndoLayerDelete;
  ++pos;
  markWndDirty(9);
}

void _ctrlz::newLayer_before() {
  _DOCUMENT* d = document();
  // The record is begun here but `pos` does not move, so newLayer_after() fills the same entry.
  // Recording another step between the two calls would take that entry.
  newLayerOpen = d && standart();
  // Once the layer exists it becomes the current one, so the layer to return to on undo has to be
  // noted beforehand.
  if (newLayerOpen) bufs[pos].v[7] = d->currentLayer;
}

// `aboveMask` tells that the new layer went above the current layer's mask;
// undo returns to the layer that was current before either way.
void _ctrlz::newLayer_after(bool /*aboveMask*/) {
  _DOCUMENT* d = document();
  if (!newLayerOpen || !d || !openLayer(*d, d->currentLayer)) return;
  newLayerOpen = false;
  _ctrlzbuf& b = bufs[pos];
  const _layer& l = d->layers[d->currentLayer];
  b.v[2] = d->currentLayer;
  b.v[0] = l.arrange;
  b.v[3] = l.isFolder;
  b.v[1] = l.parent;
  b.v[5] = l.isMask;
  b.v[6] = 0;
  b.kind = kUndoLayerNew;
  ++pos;
  // It must follow the advance of `pos`, since clippingAdd() writes to the step before `pos`. It
  // must also precede clippingCorrect(), so that undo gets the flags from before the correction.
  clippingAdd();
  d->clippingCorrect();
  markWndDirty(9);
}

void _ctrlz::deleteFolder() {
  _DOCUMENT* d = document();
  if (!d || !openLayer(*d, d->currentLayer) || !standart()) return;
  _ctrlzbuf& b = bufs[pos];
  const int folder = d->currentLayer;
  std::vector<int32_t> slots;
  // Members are gathered from the bottom up, then come the folder and its mask. Undo relies on
  // this order to hand out consecutive positions and to find the folder near the end of the list.
  for (int a = 0; a < d->layers[folder].arrange; ++a) {
    const int s = d->findId(a);
    if (s != kNoLayer && d->layerInFolder(s, folder)) slots.push_back(s);
  }
  slots.push_back(folder);
  const int mask = d->layerHaveMask(folder);
  if (mask != kNoLayer) {
    slots.push_back(mask);
    b.v[4] = ctrlzlink::afterNewLayer;
  }
  b.v[0] = int32_t(slots.size());
  // The first slot is the lowest of the block, or the folder itself when it is empty. With members
  // at 3 and 4, the folder at 5 and a mask at 6, v[2] is 3 and v[0] is 4.
  b.v[2] = d->layers[slots.front()].arrange;
  b.data = new uint8_t[slots.size() * sizeof(int32_t)];
  std::memcpy(b.data, slots.data(), slots.size() * sizeof(int32_t));
  b.kind = kUndoFolderDelete;
  ++pos;
  markWndDirty(9);
}

void _ctrlz::changeLayerOpacity(float opacity) {
  _DOCUMENT* d = document();
  if (!d || !openLayer(*d, d->currentLayer) || !standart()) return;
  _ctrlzbuf& b = bufs[pos];
  // Whole thousandths, rounded: 0.7 must come back as 0.7, not 0.699.
  b.v[0] = int32_t(std::lround(opacity * 1000.0f));
  // The old value is read from the layer, so the step has to be recorded before the new opacity is
  // set.
  b.v[2] = int32_t(std::lround(d->layers[d->currentLayer].opacity * 1000.0f));
  b.kind = kUndoOpacity;
  ++pos;
  noteLayerStep(kLayerOpOpacity, 0, opacity);
}

void _ctrlz::foldClose() {
  _DOCUMENT* d = document();
  if (!d || !openLayer(*d, d->currentLayer) || !standart()) return;
  _ctrlzbuf& b = bufs[pos];
  // The state before the change is enough: undo writes it back and redo writes its opposite.
  b.v[2] = d->layers[d->currentLayer].open;
  b.kind = kUndoFolderOpen;
  ++pos;
  noteLayerStep(kLayerOpFolderOpen, 0);
}

void _ctrlz::changeBlmode(int mode) {
  _DOCUMENT* d = document();
  if (!d || !openLayer(*d, d->currentLayer) || !standart()) return;
  _ctrlzbuf& b = bufs[pos];
  b.v[0] = mode;
  // Read from the layer as the value for undo, so the new mode must not have been set yet.
  b.v[2] = d->layers[d->currentLayer].blendmode;
  b.kind = kUndoBlendMode;
  ++pos;
  noteLayerStep(kLayerOpBlendMode, mode);
}

void _ctrlz::clippingOnOff() {
  _DOCUMENT* d = document();
  if (!d || !openLayer(*d, d->currentLayer) || !standart()) return;
  _ctrlzbuf& b = bufs[pos];
  // restoreStructure() takes this as the state after the change: redo sets it and undo sets its
  // opposite, the other way round from foldClose().
  b.v[2] = d->layers[d->currentLayer].clipping;
  b.kind = kUndoClipping;
  ++pos;
}

void _ctrlz::moveLayerBundleBefore() {
  _DOCUMENT* d = document();
  if (!d || !openLayer(*d, d->currentLayer) || !standart()) return;
  _ctrlzbuf& b = bufs[pos];
  std::vector<int32_t> slots = d->bundle.slots;
  // With an empty bundle the move concerns the current layer alone, and the record still gets a
  // list of one slot.
  if (slots.empty()) slots.push_back(d->currentLayer);
  b.list = new int32_t[slots.size()];
  std::copy(slots.begin(), slots.end(), b.list);
  b.count = int32_t(slots.size());
  // One pair of offsets stands for the whole bundle: that of the current layer, which
  // undoLayersMove() is given on undo and redo.
  b.v[2] = int32_t(d->layers[d->currentLayer].offsetX);
  b.v[0] = int32_t(d->layers[d->currentLayer].offsetY);
  b.kind = kUndoBundleMove;
  ++pos;
}

void _ctrlz::moveLayerBundleAfter() {
  _DOCUMENT* d = document();
  if (!bufs || pos < 1 || !d || !openLayer(*d, d->currentLayer)) return;
  _ctrlzbuf& b = bufs[pos - 1];
  if (b.kind != kUndoBundleMove) return;
  b.v[3] = int32_t(d->layers[d->currentLayer].offsetX);
  b.v[1] = int32_t(d->layers[d->currentLayer].offsetY);
  noteLayerStep(kLayerOpMoveSelected, 0);
  // The slots come from the record and not from the document's bundle, so these are the layers
  // listed when the move began.
  for (int i = 0; i < b.count; ++i)
    if (openLayer(*d, b.list[i])) refreshThumbnail(d->layers[b.list[i]]);
}

// Bundle steps are written twice: a new record before the change and the
// record just made after it. Null when there is none to write.
_ctrlzbuf* _ctrlz::bundleStepRecord(bool before) {
  if (before) {
    standart();
    if (!bufs) return nullptr;
  } else if (!bufs || pos < 1) {
    return nullptr;
  }
  // If `pos` is 5, the first half goes into record 5 and closeBundleHalf() advances `pos` to 6.
  // The second half then finds record 5 again as `pos - 1`, provided no step was recorded in
  // between.
  return &bufs[before ? pos : pos - 1];
}

void _ctrlz::makelayersBundleBuf(int kind, bool before) {
  _DOCUMENT* d = document();
  if (!d || !d->layers) return;
  _ctrlzbuf* rec = bundleStepRecord(before);
  if (!rec) return;
  _ctrlzbuf& b = *rec;
  // Slots outside the stack are stored too, so layers created or deleted by the command are
  // covered. The halves lie one after the other, each kLayerSlots * kSlotValues long, followed by
  // the bundle.
  for (int s = 0; s < kLayerSlots; ++s) {
    const _layer& l = d->layers[s];
    // removeLayersBundleBuf() reads the values back by this order, so both must change together.
    // The sixth value is set for hidden masks; for other layers it is 0 and their visibility is
    // not restored from it.
    const int32_t values[kSlotValues] = {l.arrange, l.parent, l.open, l.isFolder, l.isMask,
                                         (l.isMask && !l.visible) ? 1 : 0, l.clipping, l.state};
    b.ints.insert(b.ints.end(), values, values + kSlotValues);
  }
  // The half before the change ends here. The bundle is written once, after the second half, which
  // puts it at a fixed place in the record.
  if (closeBundleHalf(b, *d, kind, before)) return;
  appendBundleSlots(b.ints, *d);
  uploadCurrent(*d);
}

void _ctrlz::makelayersBundleParams(int kind, bool before) {
  _DOCUMENT* d = document();
  if (!d || !d->layers) return;
  _ctrlzbuf* rec = bundleStepRecord(before);
  if (!rec) return;
  _ctrlzbuf& b = *rec;
  for (int s = 0; s < kLayerSlots; ++s) {
    const _layer& l = d->layers[s];
    // Whole numbers travel as floats here, which hold them exactly up to 16,777,216. The order has
    // to match removeLayersBundleParams().
    const float values[kSlotParams] = {float(l.blendmode), float(l.locked),        l.opacity,
                                       float(l.preserveopacity), float(l.offsetX), float(l.offsetY)};
    b.floats.insert(b.floats.end(), values, values + kSlotParams);
  }
  if (closeBundleHalf(b, *d, kind, before)) return;
  // The slot values of this kind are in `floats`. Clearing the integers puts the bundle's size at
  // index 0, where the restorer looks for it.
  b.ints.clear();
  appendBundleSlots(b.ints, *d);
}

// Stores the current layer and layer count in v[2] and v[3] before the change, in v[0] and v[1]
// after it. Returns true for the first half, which completes the step as far as `pos` is concerned
// and tells the caller to stop.
bool _ctrlz::closeBundleHalf(_ctrlzbuf& b, const _DOCUMENT& d, int kind, bool before) {
  if (before) {
    b.v[2] = d.currentLayer;
    b.v[3] = d.layersCount;
    b.kind = kind;
    ++pos;
    return true;
  }
  b.v[0] = d.currentLayer;
  b.v[1] = d.layersCount;
  return false;
}

// ---- Quick mask ------------------------------------------------------------

namespace {

// Copies every tile of a layer into a grid array, listing the copied ones.
void copyAllTiles(const _layer& l, _ctrlzbuf& b, _tile*& into) {
  // The array starts zeroed, so cells without pixels stay null. putAllTiles() takes a null cell as
  // an order to free the layer's tile.
  into = new _tile[gridSlots]();
  if (!b.list) b.list = new int32_t[gridSlots];
  b.count = 0;
  for (int i = 0; i < gridSlots; ++i) {
    if (!l.tiles[i].pixels) continue;
    copyTile(l.tiles[i], into[i], l.tilePool);
    // The list holds the grid indices of the copied tiles in ascending order, while the copies
    // themselves sit at their own index in the array.
    b.list[b.count++] = i;
  }
}

// Every tile of the layer from a grid array; an absent copy frees the tile.
void putAllTiles(_layer& l, const _tile* from) {
  // No array means that no tiles were recorded, which differs from an array of empty cells: the
  // layer keeps its pixels instead of being emptied.
  if (!from) return;
  for (int i = 0; i < gridSlots; ++i)
    if (from[i].pixels || l.tiles[i].pixels) restoreTile(l, i, from[i]);
  // Done once after the loop, since the bounds and the opaque-tile list depend on the finished set
  // of tiles.
  recalcLayer(l);
}

}  // namespace

void _ctrlz::enterToQmask() { quickMaskStep(true); }

void _ctrlz::exitFromQmask() { quickMaskStep(false); }

// Entering keeps the mask layer's tiles in the step's first tile set, leaving
// in its second.
void _ctrlz::quickMaskStep(bool entering) {
  _DOCUMENT* d = document();
  if (!d || !openLayer(*d, d->currentLayer) || !standart()) return;
  _ctrlzbuf& b = bufs[pos];
  const _layer& l = d->layers[d->currentLayer];
  // The choice yields a reference to the record's own pointer, so the array allocated by
  // copyAllTiles() ends up in the record.
  copyAllTiles(l, b, entering ? b.tiles : b.tiles2);
  b.v[2] = d->currentLayer;
  // The layer that becomes current again when leaving quick mask is redone.
  b.v[0] = d->quickMask.savedLayer;
  b.v[3] = l.maskBlack;
  b.kind = entering ? kUndoQuickMaskEnter : kUndoQuickMaskLeave;
  ++pos;
}

void _ctrlz::enterToQmask_und(int step, bool back) {
  _DOCUMENT* d = document();
  if (!d) return;
  const _ctrlzbuf& b = bufs[step];
  if (back) {
    // Undoing the entry switches the mode and colours back. The tiles and the layer stack are not
    // changed here.
    d->quickMask.on = 0;
    d->quickMask.returnColors();
  } else if (openLayer(*d, d->currentLayer)) {
    _layer& l = d->layers[d->currentLayer];
    // The stored tiles go into whichever layer is current, so the mask layer has to be current
    // already when the entry is redone. The upload comes last to pick up the restored pixels.
    putAllTiles(l, b.tiles);
    l.maskBlack = uint8_t(b.v[3]);
    d->quickMask.on = 1;
    d->quickMask.changeColorsToBW();
    uploadCurrent(*d);
  }
  resetBundle(*d);
}

void _ctrlz::exitFromQmask_und(int step, bool back) {
  _DOCUMENT* d = document();
  if (!d) return;
  const _ctrlzbuf& b = bufs[step];
  if (back) {
    d->quickMask.on = 1;
    d->quickMask.changeColorsToBW();
    if (openLayer(*d, b.v[2])) {
      _layer& l = d->layers[b.v[2]];
      d->currentLayer = b.v[2];
      // The mask layer returns to the top. Positions run from 0, so with 4 layers it gets position
      // 4 and the count becomes 5.
      l.arrange = d->layersCount;
      l.state = 0;
      ++d->layersCount;
      l.maskBlack = uint8_t(b.v[3]);
      putAllTiles(l, b.tiles2);
    }
  } else {
    d->quickMask.on = 0;
    d->quickMask.returnColors();
    // The mask layer is found through `currentLayer`, so it has to leave the stack before the
    // saved layer becomes current. Its slot and tiles remain for undo.
    if (openLayer(*d, d->currentLayer)) removeFromStack(*d, d->currentLayer);
    d->currentLayer = b.v[0];
  }
  // Runs for both directions, after the stack and the current layer are final.
  d->rebuildRenderData_split0();
  d->refresh();
  uploadCurrent(*d);
  resetBundle(*d);
  markWndDirty(9);
}

// ---- Document settings -----------------------------------------------------

namespace {

// One side of a settings change as the record keeps it: colour mode,
// background mode and colour, then the paper texture.
struct _setvalues {
  int32_t colorMode = 0, bgMode = 0;
  _rgba bgColor{255, 255, 255, 255};
  int32_t overBlend = 12, overOn = 0, underOn = 1, textureIndex = 0, invert = 0, mirrored = 0;
  int32_t size = 512, underBlend = 3, enabled = 0;
  float sizeValue = 512, underOpacity = 1, brightness = 100, contrast = 100, overOpacity = 1;
  float offsetX = 0, offsetY = 0;
};

void texToInts(const _doctex& t, std::vector<int32_t>& out) {
  // readSettings() picks these up by index, so a new or moved value has to be changed in both
  // places, along with the count of 9.
  const int32_t values[9] = {t.overBlend, t.overOn,  t.underOn,    t.textureIndex, t.invert,
                             t.mirrored,  t.size,    t.underBlend, t.enabled};
  out.insert(out.end(), values, values + 9);
}

void texToFloats(const _doctex& t, std::vector<float>& out) {
  const float values[kSetFloats] = {t.sizeValue.val, t.underOpacity.val, t.brightness.val, t.contrast.val,
                                    t.overOpacity.val, t.offsetX.val, t.offsetY.val};
  out.insert(out.end(), values, values + kSetFloats);
}

// Reads side `which` (0 before, 1 after) of the settings stored from `at`.
bool readSettings(const _ctrlzbuf& b, int which, _setvalues& s) {
  const size_t at = size_t(std::max(b.v[2], 0));
  // The record holds both colour and background groups of 5, then both texture groups of 9, so 28
  // integers are needed from `at` and 14 floats. With `at` 0, the side after the change reads
  // integers 5 to 9 and 19 to 27, and floats 7 to 13.
  if (b.ints.size() < at + 2 * 5 + 2 * 9 || b.floats.size() < 2 * kSetFloats) return false;
  const int32_t* m = b.ints.data() + at + 5 * which;
  s.colorMode = m[0];
  s.bgMode = m[1];
  // Alpha is not part of the record, so the background comes back opaque.
  s.bgColor = _rgba{uint8_t(m[2]), uint8_t(m[3]), uint8_t(m[4]), 255};
  const int32_t* t = b.ints.data() + at + 10 + 9 * which;
  s.overBlend = t[0];
  s.overOn = t[1];
  s.underOn = t[2];
  s.textureIndex = t[3];
  s.invert = t[4];
  s.mirrored = t[5];
  s.size = t[6];
  s.underBlend = t[7];
  s.enabled = t[8];
  const float* f = b.floats.data() + kSetFloats * which;
  s.sizeValue = f[0];
  s.underOpacity = f[1];
  s.brightness = f[2];
  s.contrast = f[3];
  s.overOpacity = f[4];
  s.offsetX = f[5];
  s.offsetY = f[6];
  return true;
}

void applyTexture(_doctex& t, const _setvalues& s) {
  t.overBlend = s.overBlend;
  t.overOn = uint8_t(s.overOn);
  t.underOn = uint8_t(s.underOn);
  t.textureIndex = s.textureIndex;
  t.invert = uint8_t(s.invert);
  t.mirrored = uint8_t(s.mirrored);
  t.size = s.size;
  t.underBlend = s.underBlend;
  t.enabled = uint8_t(s.enabled);
  t.sizeValue.val = s.sizeValue;
  t.underOpacity.val = s.underOpacity;
  t.brightness.val = s.brightness;
  t.contrast.val = s.contrast;
  t.overOpacity.val = s.overOpacity;
  t.offsetX.val = s.offsetX;
  t.offsetY.val = s.offsetY;
}

}  // namespace

static_assert(kSetInts == 5 + 9, "colour mode, background and paper texture per side");

// The arguments are the settings before the change and the document supplies those after it. The
// call therefore comes after the document was changed and after the step was recorded, as it adds
// to the step before `pos`.
void _ctrlz::addDocSet(int colorMode, int bgMode, _rgba bgColor, const _doctex& texture) {
  _DOCUMENT* d = document();
  if (!bufs || pos < 1 || !d) return;
  _ctrlzbuf& b = bufs[pos - 1];
  // The integers may already hold other data, so the place where the settings begin is kept. With
  // 10 integers present it is 10.
  b.v[2] = int32_t(b.ints.size());
  const int32_t sides[10] = {colorMode, bgMode, bgColor.r, bgColor.g, bgColor.b,
                             d->colorMode, d->bgMode, d->bgColor.r, d->bgColor.g, d->bgColor.b};
  b.ints.insert(b.ints.end(), sides, sides + 10);
  texToInts(texture, b.ints);
  texToInts(d->paperTexture, b.ints);
  // The floats have no such start index: readSettings() counts from 0, so earlier contents have to
  // go.
  b.floats.clear();
  texToFloats(texture, b.floats);
  texToFloats(d->paperTexture, b.floats);
}

void _ctrlz::change_DocSet(int step, bool back) {
  _DOCUMENT* d = document();
  if (!d || !d->layers) return;
  const _ctrlzbuf& b = bufs[step];
  _setvalues target;
  // An incomplete record is turned down before the document is touched, so the settings are not
  // half restored.
  if (!readSettings(b, back ? 0 : 1, target)) return;
  const int from = d->colorMode, to = target.colorMode;
  // Pixels differ only between RGB and a LAB mode: those come back from the
  // copies; no pixel is converted here.
  if ((from == 0) != (to == 0)) restoreTilesOfBundle(step, back);
  d->colorMode = to;
  // The LAB mode and the main colour are not held in the document, so they follow only when the
  // restored document is the one at `cd`.
  if (to != from && d == &doc[cd]) {
    _mlab::useMode(to);
    _mlab::changeMaincolor(from, to);
  }
  d->bgMode = target.bgMode;
  d->bgColor = target.bgColor;
  applyTexture(d->paperTexture, target);

  // Thumbnails are remade after the tiles and the colour mode are back, and just for layers that
  // are in the stack.
  for (int s = 0; s < kLayerSlots; ++s)
    if (openLayer(*d, s) && d->layers[s].arrange >= 0) d->layers[s].makePreviewTexture(false);
  d->releaseClipBuffers();
  d->calculateClips();
  d->remakeUnderlayerInstant();
  d->refresh();
  // The painting engine's copy of the current layer takes the restored bytes.
  if ((from == 0) != (to == 0)) uploadCurrent(*d);
  for (int id : {4, 8, 9}) markWndDirty(id);
}

// ---- Restorers inside undo -------------------------------------------------

void _ctrlz::restoreStructure(int step, bool back) {
  _DOCUMENT* d = document();
  if (!d || !openLayer(*d, d->currentLayer)) return;
  const _ctrlzbuf& b = bufs[step];
  _layer* L = d->layers;
  // Several kinds hold no slot and act on the current layer. They rely on steps being undone and
  // redone in sequence, so that the layer current at recording is current again.
  switch (b.kind) {
    case kUndoCurrentLayer: {
      const int slot = back ? b.v[0] : b.v[2];
      if (openLayer(*d, slot)) d->changeLayer(slot);
      break;
    }
    case kUndoLayerMove: {
      if (!back && b.v[2] == ctrlzlink::unfinishedMove) break;
      _layer& l = L[d->currentLayer];
      // The record holds absolute offsets. The difference from the present one is applied alike to
      // the layer, its mask and a folder's members: from 40 back to 10 shifts them by -30.
      const int64_t dx = int64_t(back ? b.v[0] : b.v[2]) - l.offsetX;
      const int64_t dy = int64_t(back ? b.v[1] : b.v[3]) - l.offsetY;
      if (l.isFolder) {
        forEachMemberBelow(*d, d->currentLayer, [&](int s) {
          shiftLayer(L[s], dx, dy);
          refreshThumbnail(L[s]);
        });
        d->rebuildRenderData_split0();
      }
      if (b.v[4] == 1) {
        // The linked mask is taken to be the layer directly above.
        const int mask = d->findId(l.arrange + 1);
        if (mask != kNoLayer) shiftLayer(L[mask], dx, dy);
      }
      shiftLayer(l, dx, dy);
      d->refresh();
      break;
    }
    case kUndoLayerOrder: {
      // swapLayers() leaves v[3] and v[1] at zero for a single layer and fills them for a folder
      // with layers under it.
      const bool single = b.v[3] == 0 && b.v[1] == 0;
      const int mask = d->layerHaveMask(d->currentLayer);
      if (back) {
        int from = b.v[2], to = b.v[0];
        // The record's positions are those of the layer; with its mask above
        // it, the block it moves with sits one place off.
        if (mask != kNoLayer) {
          if (to > from)
            --to;
          else
            ++from;
        }
        if (single)
          d->swapLayersArrange(to, from, b.v[4], true);
        else
          d->swapFoldersArrange(to, from, b.v[6]);
      } else if (single) {
        d->swapLayersArrange(b.v[2], b.v[0], b.v[7], true);
      } else {
        // Redo starts from the folder's own position, whereas undo uses the pair that swapLayers()
        // adjusted by the number of members.
        d->swapFoldersArrange(b.v[3], b.v[1], b.v[7]);
      }
      const int parent = back ? b.v[6] : b.v[7];
      L[d->currentLayer].parent = parent;
      // The mask is looked up again because the swap may have changed positions. It gets the
      // layer's parent so that both stay in the same folder.
      const int maskNow = d->layerHaveMask(d->currentLayer);
      if (maskNow != kNoLayer) L[maskNow].parent = parent;
      if (back) restoreClippingFlags(*d, b.bytes);
      d->clippingCorrect();
      break;
    }
    case kUndoLayerDelete:
      if (back) {
        resetBundle(*d);
        if (!openLayer(*d, b.v[2])) break;
        // The layer goes in before its mask, because the recorded positions are those of the full
        // stack. With the layer at 4 and the mask at 5, inserting at 4 first makes 5 the right
        // place for the mask.
        insertAt(*d, b.v[2], b.v[0]);
        L[b.v[2]].parent = b.v[6];
        if (b.v[4] == ctrlzlink::afterNewLayer && openLayer(*d, b.v[3])) {
          insertAt(*d, b.v[3], b.v[1]);
          L[b.v[3]].parent = b.v[6];
        }
        d->currentLayer = b.v[2];
        restoreClippingFlags(*d, b.bytes);
        d->clippingCorrect();
        d->rebuildRenderData_split0();
        d->refresh();
        resetBundle(*d);
      } else {
        d->deleteLayer();
        d->clippingCorrect();
      }
      break;
    case kUndoLayerNew:
      if (!openLayer(*d, b.v[2])) break;
      if (back) {
        // The slot leaves the stack but keeps its contents, which lets redo bring the layer back
        // by position and flags alone.
        removeFromStack(*d, b.v[2]);
        if (openLayer(*d, b.v[7])) d->currentLayer = b.v[7];
        restoreClippingFlags(*d, b.bytes);
        d->reflayCorrect();
      } else {
        insertAt(*d, b.v[2], b.v[0]);
        _layer& l = L[b.v[2]];
        l.isFolder = uint8_t(b.v[3]);
        l.parent = b.v[1];
        l.isMask = uint8_t(b.v[5]);
        d->currentLayer = b.v[2];
      }
      resetBundle(*d);
      d->clippingCorrect();
      d->rebuildRenderData_split0();
      d->refresh();
      break;
    case kUndoFolderDelete:
      if (back) {
        const int n = b.v[0];
        if (!b.data || n <= 0) break;
        const int32_t* slots = reinterpret_cast<const int32_t*>(b.data);
        // Opens a gap of `n` places and fills it in recorded order. With v[2] at 3 and 4 slots,
        // the layers from 3 up move to 7 and above, and the restored ones take 3 to 6.
        for (int s = 0; s < kLayerSlots; ++s)
          if (L[s].arrange >= b.v[2]) L[s].arrange += n;
        for (int i = 0; i < n; ++i) {
          if (!validSlot(slots[i])) continue;
          L[slots[i]].arrange = b.v[2] + i;
          L[slots[i]].state = 0;
        }
        d->layersCount += n;
        // The folder is last in the list, or last but one when its mask follows: of 4 slots with a
        // mask it is slots[2].
        const int folder = slots[b.v[4] == ctrlzlink::afterNewLayer && n >= 2 ? n - 2 : n - 1];
        if (validSlot(folder)) d->currentLayer = folder;
        restoreClippingFlags(*d, b.bytes);
        d->rebuildRenderData_split0();
        d->refresh();
      } else {
        d->deleteFolder();
        d->clippingCorrect();
      }
      resetBundle(*d);
      break;
    case kUndoOpacity: {
      _layer& l = L[d->currentLayer];
      l.opacity = float(back ? b.v[2] : b.v[0]) / 1000.0f;
      l.calculateOpt();
      d->refresh();
      if (l.isFolder) d->rebuildRenderData_split0();
      break;
    }
    case kUndoFolderOpen:
      L[d->currentLayer].open = uint8_t(back ? b.v[2] : !b.v[2]);
      break;
    case kUndoBlendMode:
      L[d->currentLayer].blendmode = back ? b.v[2] : b.v[0];
      L[d->currentLayer].calculateOpt();
      d->refreshMinMaxTiles(d->currentLayer);
      break;
    case kUndoClipping:
      L[d->currentLayer].clipping = uint8_t(back ? !b.v[2] : b.v[2]);
      d->releaseClipBuffers();
      d->rebuildRenderData_split0();
      break;
    case kUndoBundleMove:
      // The selection may have changed since the move, so the recorded slots are selected again
      // before they are shifted.
      if (b.list && b.count > 0) d->bundle.slots.assign(b.list, b.list + b.count);
      if (back)
        d->bundle.undoLayersMove(b.v[2], b.v[0]);
      else
        d->bundle.undoLayersMove(b.v[3], b.v[1]);
      break;
    default:
      break;
  }
  if (stepKind(b.kind).uploadsLayer) uploadCurrent(*d);
}

// ---- Slot-state restorers --------------------------------------------------

void _ctrlz::removeLayersBundleBuf(int step, bool back) {
  _DOCUMENT* d = document();
  if (!d || !d->layers) return;
  const _ctrlzbuf& b = bufs[step];
  const size_t half = size_t(kLayerSlots) * kSlotValues;
  // Without a second half the step was not finished. It is skipped whole, even for undo, though
  // the first half would be there.
  if (b.ints.size() < half * 2) return;
  const int32_t* values = b.ints.data() + (back ? 0 : half);
  for (int s = 0; s < kLayerSlots; ++s, values += kSlotValues) {
    _layer& l = d->layers[s];
    l.arrange = values[0];
    l.parent = values[1];
    l.open = uint8_t(values[2]);
    l.isFolder = uint8_t(values[3]);
    l.isMask = uint8_t(values[4]);
    if (l.isMask) l.visible = values[5] ? 0 : 1;
    l.clipping = uint8_t(values[6]);
    l.state = values[7];
  }
  d->currentLayer = back ? b.v[2] : b.v[0];
  d->layersCount = back ? b.v[3] : b.v[1];
  // The bundle stored is the one after the change, and it is used in both directions unless v[4]
  // rules it out. Otherwise the bundle falls back to resetBundle().
  if (b.v[4] != ctrlzlink::noBundleRestore && b.v[4] != ctrlzlink::withMove && b.ints.size() > half * 2) {
    const size_t at = half * 2;
    // The stored size is limited to the entries that really follow it, and a negative one counts
    // as 0, so the copy stays inside the record.
    const size_t n = std::min<size_t>(size_t(std::max(b.ints[at], 0)), b.ints.size() - at - 1);
    d->bundle.slots.assign(b.ints.begin() + long(at + 1), b.ints.begin() + long(at + 1 + n));
  } else {
    resetBundle(*d);
  }
  d->clippingCorrect();
  d->rebuildRenderData_split0();
  markWndDirty(9);
  uploadCurrent(*d);
}

void _ctrlz::removeLayersBundleParams(int step, bool back) {
  _DOCUMENT* d = document();
  if (!d || !d->layers) return;
  const _ctrlzbuf& b = bufs[step];
  const size_t half = size_t(kLayerSlots) * kSlotParams;
  if (b.floats.size() < half * 2) return;
  const float* values = b.floats.data() + (back ? 0 : half);
  bool moved = false;
  for (int s = 0; s < kLayerSlots; ++s, values += kSlotParams) {
    _layer& l = d->layers[s];
    l.blendmode = int32_t(values[0]);
    l.locked = uint8_t(values[1]);
    l.opacity = values[2];
    l.preserveopacity = uint8_t(values[3]);
    const int64_t x = int64_t(values[4]), y = int64_t(values[5]);
    // The comparison keeps the cached rectangle of layers that did not move, and notes whether
    // anything moved for the choice of refresh below.
    if (x != l.offsetX || y != l.offsetY) {
      moved = true;
      l.offsetX = x;
      l.offsetY = y;
      l.layerpixelsRectValid = 0;
    }
    // Slots without a tile table still get their parameters back, but have no tiles to
    // recalculate.
    if (l.tiles) l.calculateOpt();
  }
  d->currentLayer = back ? b.v[2] : b.v[0];
  if (!b.ints.empty()) {
    const size_t n = std::min<size_t>(size_t(std::max(b.ints[0], 0)), b.ints.size() - 1);
    d->bundle.slots.assign(b.ints.begin() + 1, b.ints.begin() + long(1 + n));
  }
  d->clippingCorrect();
  // Moved layers call for a full refresh. If just blend mode, opacity or locks changed, refreshing
  // the tile ranges of the bundle is enough, which is why the bundle is restored first.
  if (moved)
    d->refresh();
  else
    d->refreshMinMaxTilesForBundle(d->bundle.slots);
  markWndDirty(9);
  markWndDirty(8);
  uploadCurrent(*d);
}
