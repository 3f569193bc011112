// Duplicating the current layer, the selected layers or the current folder
// with its members. Copies share nothing with their sources; each command
// is one undo step and checks first that the copies fit the stack.
#include <algorithm>
#include <cstring>
#include <string>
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
#include "ui/redraw.h"

using namespace tilegrid;

namespace {

// The stack holds at most this many layers; the last slot is the quick mask's.
constexpr int kMaxLayers = kQuickMaskSlot;

// Slots a new layer may take, by the rule of freeLayerSlot.
int freeSlotCount(const _DOCUMENT& d) {
  int n = 0;
  // State 2 is free whatever its arrange; any other state except 1 is free only with arrange -2.
  for (int s = 0; s < kQuickMaskSlot; ++s)
    if (d.layers[s].state == 2 || (d.layers[s].state != 1 && d.layers[s].arrange == -2)) ++n;
  return n;
}

bool copiesFit(const _DOCUMENT& d, int count) {
  // Both limits are needed: a slot can be out of use in the stack and still not be free to take.
  // The callers ask before they record undo or shift layers, so a refusal leaves the stack as it
  // was.
  return d.layersCount + count <= kMaxLayers && freeSlotCount(d) >= count;
}

// A fresh slot for a copy at `arrange`; kNoLayer when there is none.
int takeSlot(_DOCUMENT& d, int arrange) {
  const int slot = d.freeLayerSlot();
  if (slot == kNoLayer) return kNoLayer;
  _layer& l = d.layers[slot];
  if (l.state == 2 && l.tiles) l.freeTiles();
  // A slot whose undo step is gone may still hold tiles.
  if (l.tiles) l.freeTiles();
  l.init(d.canvas.width, d.canvas.height, slot);
  // Set after init(), so that init() cannot overwrite it.
  l.arrange = arrange;
  return slot;
}

void copyTiles(const _layer& from, _layer& to) {
  for (int i = 0; i < gridSlots; ++i) {
    const _layertile& t = from.tiles[i];
    if (!t.pixels) continue;
    // The pointer is replaced without freeing, so the receiving layer must hold no pixels yet. The
    // tile need not be cleared, as the copy fills all of it.
    to.tiles[i].pixels = newTile(to.tilePool, false);
    std::memcpy(to.tiles[i].pixels, t.pixels, tileBytes);
    to.tiles[i].full = t.full;
  }
  to.minmaxtile = from.minmaxtile;
}

// The settings every copy takes.
void copySettings(const _layer& from, _layer& to) {
  to.opacity = from.opacity;
  to.blendmode = from.blendmode;
  to.preserveopacity = from.preserveopacity;
  to.visible = from.visible;
  // copyTiles() puts tiles into the same grid slots, so the offsets must come along or the copy
  // would appear shifted.
  to.offsetX = from.offsetX;
  to.offsetY = from.offsetY;
  to.name = from.name;
  // The text flag is set but never cleared here, so the receiver has to be a freshly initialised
  // layer.
  if (from.isText) {
    to.isText = 1;
    to.text = from.text;
  }
}

// The structure flags the copies of a selection or folder keep too.
void copyFlags(const _layer& from, _layer& to) {
  // Parent and position are left out on purpose: they depend on where the copies land, and the
  // callers work them out.
  to.isFolder = from.isFolder;
  to.isMask = from.isMask;
  to.maskBlack = from.maskBlack;
  to.maskLinked = from.maskLinked;
  to.clipping = from.clipping;
  to.labelColor = from.labelColor;
  to.open = from.open;
  to.locked = from.locked;
}

void finishCopy(_layer& l) {
  // Call this once the tiles and their range are in place, since the preview and the opt count are
  // made from them.
  l.calculateOpt();
  l.layerpixelsRectValid = 0;
  l.makePreviewTexture();
}

void restartUnderlayer(_DOCUMENT& d) {
  d.rebuildRenderData_split0();
  d.refresh();
  markWndDirty(9);
  noteChangeOf(_changekind::commandDone, d.docIndex);
}

void refuseFull() {
  MessageBoxMy(0, L"There is no room for more layers in this document.", L"Duplicate", 0);
}

}  // namespace

std::wstring copyLayerName(const _DOCUMENT& d, int slot) {
  std::wstring name = d.layers[slot].name;
  if (name.find(L"copy") == std::wstring::npos) name += L" copy";
  // Cuts everything after the last y, which drops an older number: "Sky copy 2" becomes "Sky
  // copy". There is always a y to find, because the name contains "copy" by now.
  name.erase(name.rfind(L'y') + 1);
  int count = 0;
  for (int a = 0; a < d.layersCount; ++a) {
    const int s = d.findId(a);
    // Any name that contains the new one counts, not just equal names, and the copy's own slot is
    // left out. With one other "Sky copy" in the stack the result is "Sky copy 1"; with none it
    // stays "Sky copy".
    if (s != kNoLayer && s != slot && d.layers[s].name.find(name) != std::wstring::npos) ++count;
  }
  if (count) name += L" " + std::to_wstring(count);
  return name;
}

void duplicateLayer(_DOCUMENT& d) {
  if (!d.layers || d.quickMask.on) return;
  // With an active selection only the selected pixels are copied. Text layers are refused then,
  // before anything else happens.
  const bool selecting = d.selectionActive && d.selection;
  if (selecting) {
    std::vector<int32_t> sel = d.bundle.slots;
    if (sel.empty()) sel.push_back(d.currentLayer);
    for (int s : sel)
      if (d.layers[s].isText) {
        MessageBoxMy(0, L"You cannot use selection with text", L"", 0);
        return;
      }
  }
  d.bundle.reset();
  const int S = d.currentLayer;
  if (d.layers[S].isFolder || d.layers[S].isMask) return;
  if (!copiesFit(d, 1)) {
    refuseFull();
    return;
  }
  mthr.saver.waitForFileSaving();
  // The undo calls enclose newLayer(), and the second needs its result. newLayer() makes the new
  // layer current, so S has to be read before it and C after it.
  d.ctrlz.newLayer_before();
  const bool aboveMask = d.newLayer(0, 2);
  d.ctrlz.newLayer_after(aboveMask);
  const int C = d.currentLayer;
  _layer& src = d.layers[S];
  _layer& copy = d.layers[C];
  copySettings(src, copy);
  // copySettings() has just given the copy the source's name, and copyLayerName() builds on that.
  copy.name = copyLayerName(d, C);

  if (!selecting) {
    copyTiles(src, copy);
  } else {
    const int W = d.canvas.width, H = d.canvas.height;
    for (int i = 0; i < gridSlots; ++i) {
      const uint8_t* sp = src.tiles[i].pixels;
      if (!sp) continue;
      const int64_t cx0 = int64_t(i & (gridTiles - 1)) * tileSize - src.offsetX;
      const int64_t cy0 = int64_t(i >> gridShift) * tileSize - src.offsetY;
      // The selection covers only the canvas, so tiles entirely outside it have nothing to copy.
      if (cx0 + tileSize <= 0 || cy0 + tileSize <= 0 || cx0 >= W || cy0 >= H) continue;
      copy.tiles[i].pixels = newTile(copy.tilePool, true);
      copy.tiles[i].full = 0;
      uint8_t* dp = copy.tiles[i].pixels;
      // Starts where the canvas begins inside the tile: with cy0 = -10 the first row is 10. This
      // keeps the selection index within its buffer.
      for (int y = int(std::max<int64_t>(0, -cy0)); y < tileSize && cy0 + y < H; ++y)
        for (int x = int(std::max<int64_t>(0, -cx0)); x < tileSize && cx0 + x < W; ++x) {
          const float w = mergerule::unit(d.selection[(cy0 + y) * W + cx0 + x]);
          if (w == 0.0f) continue;
          const uint8_t* s = sp + (y * tileSize + x) * 4;
          uint8_t* o = dp + (y * tileSize + x) * 4;
          o[0] = s[0];
          o[1] = s[1];
          o[2] = s[2];
          // Colour is copied whole and only alpha is scaled, rounding down: w = 0.5 with alpha 201
          // gives 100.
          o[3] = uint8_t(int(w * float(s[3])));
        }
      // A tile in which nothing was selected is dropped again.
      copy.deleteTileIfEmpty(i);
      copy.optSetFull(i);
    }
    // The selection is given up only now, because the loop above reads it. If that left a
    // selection record on top of the undo list, it is marked as belonging to the new layer's step.
    d.selectDisable();
    if (d.ctrlz.bufs && d.ctrlz.pos > 0 && d.ctrlz.bufs[d.ctrlz.pos - 1].kind == kUndoSelection)
      d.ctrlz.bufs[d.ctrlz.pos - 1].v[4] = ctrlzlink::afterNewLayer;
  }
  copy.calculateMinmaxtileAll();
  finishCopy(copy);
  d.bundle.reset();
  d.rebuildRenderData_split0();
  d.refresh();
  noteLayerCommand(cd, {kLayerOpDuplicate});
  noteChangeOf(_changekind::commandDone, d.docIndex);
}

void duplicateBundle(_DOCUMENT& d) {
  if (!d.layers) return;
  _layer* L = d.layers;
  d.bundle.sortByArrange();
  std::vector<int32_t> sel = d.bundle.slots;
  if (sel.empty()) return;
  const int aboveTop = d.findId(L[sel.back()].arrange + 1);
  // A mask directly above the topmost selected layer is copied too, even when it is not selected
  // itself.
  const bool withMask = aboveTop != kNoLayer && L[aboveTop].isMask && !d.bundle.layerInBundle(aboveTop);
  const int c = int(sel.size()) + (withMask ? 1 : 0);
  if (!copiesFit(d, c)) {
    refuseFull();
    return;
  }
  mthr.saver.waitForFileSaving();
  d.ctrlz.makelayersBundleBuf(kUndoBundleStructure, true);
  if (withMask) {
    // The mask joins both lists, so the loops below treat it like the other sources.
    d.bundle.slots.push_back(aboveTop);
    sel.push_back(aboveTop);
  }
  const int g = L[sel.back()].arrange;
  const int P = L[sel.back()].parent;
  // Opens a gap of c positions above the topmost source. With sources at 2, 3 and 4, a layer at 5
  // moves to 8 and the copies take 5, 6 and 7. The sources keep their positions.
  for (int s = 0; s < kLayerSlots; ++s)
    if (L[s].arrange > g) L[s].arrange += c;
  d.layersCount += c;
  std::vector<int32_t> copies;
  for (int i = 0; i < c; ++i) {
    const int slot = takeSlot(d, g + 1 + i);
    const _layer& src = L[sel[size_t(i)]];
    _layer& to = L[slot];
    copySettings(src, to);
    copyFlags(src, to);
    copyTiles(src, to);
    copies.push_back(slot);
  }
  // Parents need a second pass: a folder lies above its members, so its copy does not exist yet
  // when theirs are made.
  for (int i = 0; i < c; ++i) {
    const _layer& src = L[sel[size_t(i)]];
    _layer& to = L[copies[size_t(i)]];
    to.parent = P;
    if (src.parent >= 0 && src.parent < kLayerSlots && d.bundle.layerInBundle(src.parent)) {
      // The parent's copy is looked up at the distance the layer itself was moved. A member copied
      // from 3 to 6 whose folder is at 4 finds the folder's copy at 7. If the parent is not among
      // the copied layers, P stays.
      const int at = d.findId(L[src.parent].arrange + to.arrange - src.arrange);
      if (at != kNoLayer) to.parent = at;
    }
  }
  // Names are given after all copies are in the stack, so the count in copyLayerName() sees the
  // other copies as well.
  for (int s : copies) {
    finishCopy(L[s]);
    d.currentLayer = s;
    L[s].name = copyLayerName(d, s);
  }
  d.bundle.slots = copies;
  d.currentLayer = copies.front();
  d.ctrlz.makelayersBundleBuf(kUndoBundleStructure, false);
  if (d.ctrlz.bufs && d.ctrlz.pos > 0) d.ctrlz.bufs[d.ctrlz.pos - 1].v[4] = ctrlzlink::noBundleRestore;
  noteLayerCommand(cd, {kLayerOpDuplicateSelected});
  restartUnderlayer(d);
}

void duplicateFolder(_DOCUMENT& d) {
  if (!d.layers || d.quickMask.on) return;
  _layer* L = d.layers;
  const int F = d.currentLayer;
  if (d.bundle.cnum() != 1 || !L[F].isFolder) return;
  // The block to copy is the folder, its members and, if present, the mask directly above the
  // folder.
  const int members = d.numLayersInFolder(F);
  int k = members + 1;
  const int mask = d.findId(L[F].arrange + 1);
  const bool withMask = mask != kNoLayer && L[mask].isMask;
  if (withMask) ++k;
  if (!copiesFit(d, k)) {
    refuseFull();
    return;
  }
  mthr.saver.waitForFileSaving();
  d.ctrlz.makelayersBundleBuf(kUndoBundleStructure, true);
  const int top = withMask ? L[mask].arrange : L[F].arrange;
  // Moves what lies above the block up by its size. Members at 3 and 4, a folder at 5 and its mask
  // at 6 give k = 4: a layer at 7 goes to 11 and the copies fill 7 to 10.
  for (int s = 0; s < kLayerSlots; ++s)
    if (L[s].arrange > top) L[s].arrange += k;
  d.layersCount += k;
  int folderCopy = kNoLayer;
  // Works from the top down so that a folder is copied before its members. The lookup of the
  // parent's copy at arrange + k depends on this order.
  for (int a = top; a >= L[F].arrange - members; --a) {
    const int src = d.findId(a);
    if (src == kNoLayer) continue;
    const int slot = takeSlot(d, a + k);
    if (slot == kNoLayer) break;
    _layer& to = L[slot];
    copySettings(L[src], to);
    copyFlags(L[src], to);
    copyTiles(L[src], to);
    // The outer folder and its mask stay beside the originals, under the same parent; members go
    // under the copy of their own folder.
    if (src == F || src == mask) {
      to.parent = L[F].parent;
    } else {
      const int p = L[src].parent;
      const int at = p >= 0 && p < kLayerSlots ? d.findId(L[p].arrange + k) : kNoLayer;
      to.parent = at != kNoLayer ? at : L[F].parent;
    }
    if (src == F) folderCopy = slot;
    finishCopy(to);
  }
  // Only the folder's copy gets a new name; the members keep theirs.
  if (folderCopy != kNoLayer) {
    d.currentLayer = folderCopy;
    L[folderCopy].name = copyLayerName(d, folderCopy);
  }
  d.bundle.reset();
  d.ctrlz.makelayersBundleBuf(kUndoBundleStructure, false);
  noteLayerCommand(cd, {kLayerOpDuplicateFolder});
  restartUnderlayer(d);
}
