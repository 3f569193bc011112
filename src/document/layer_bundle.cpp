// The selected layers: toggling and range clicks with the rules that keep
// masks with their owners and folders with their members, and the document
// operations over the selection (its content rectangle, whether it can be
// aligned).
#include "document/layer_bundle.h"

#include <algorithm>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "ui/redraw.h"

using namespace tilegrid;

// Keeps the set of selected layers consistent while layers are toggled in and out, and answers
// questions over that set. A toggle first changes the membership, pulling in or dropping related
// folder members, and then ends in changeToBottomLayer, which drops ownerless masks, makes the
// lowest member current and sorts. Members are slots, while the stack order is each layer's
// `arrange`, with a mask directly above its owner. The bundle finds its document by address among
// doc[], falling back to doc[cd].
_DOCUMENT& _lbundle::owner() {
  for (int i = 0; doc && i < kDocumentCount; ++i)
    if (&doc[i].bundle == this) return doc[i];
  return doc[cd];
}

void _lbundle::readable() {
  if (slots.empty()) slots.push_back(owner().currentLayer);
}

void _lbundle::reset() {
  if (!lock) slots.assign(1, owner().currentLayer);
}

int _lbundle::cnum() {
  readable();
  return int(slots.size());
}

bool _lbundle::layerInBundle(int slot) { return findNomerInArr(slot) >= 0; }

int _lbundle::findNomerInArr(int slot) {
  readable();
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] == slot) return int(i);
  return -1;
}

bool _lbundle::isBundleHaveFolder() {
  readable();
  const _DOCUMENT& d = owner();
  for (int s : slots)
    if (d.layers[s].isFolder) return true;
  return false;
}

void _lbundle::getMaxMinLayerArrangeInBundle(int& top, int& bottom) {
  readable();
  const _DOCUMENT& d = owner();
  for (int s : slots) {
    if (d.layers[s].arrange > d.layers[top].arrange) top = s;
    if (d.layers[s].arrange < d.layers[bottom].arrange) bottom = s;
  }
}

void _lbundle::sortByArrange() {
  readable();
  const _layer* L = owner().layers;
  std::stable_sort(slots.begin(), slots.end(), [L](int a, int b) { return L[a].arrange < L[b].arrange; });
}

// Takes out at most one mask and returns at once, since the erase shifts the indexes the loop is
// using; the caller repeats it until it returns false.
bool _lbundle::removeSingleMask() {
  readable();
  _DOCUMENT& d = owner();
  for (size_t i = 0; i < slots.size(); ++i) {
    const _layer& l = d.layers[slots[i]];
    if (!l.isMask) continue;
    const int ownerSlot = d.findId(l.arrange - 1);
    if (ownerSlot != kNoLayer && layerInBundle(ownerSlot)) continue;
    slots.erase(slots.begin() + long(i));
    return true;
  }
  return false;
}

void _lbundle::changeToBottomLayer() {
  while (removeSingleMask()) {
  }
  readable();
  _DOCUMENT& d = owner();
  int lowest = slots.front(), bound = 300;
  for (int s : slots)
    if (d.layers[s].arrange < bound) {
      bound = d.layers[s].arrange;
      lowest = s;
    }
  if (lowest != d.currentLayer) {
    // With lock at 1, a reset made during the switch cannot shrink the selection to the current
    // layer.
    lock = 1;
    // The history's change-of-layer step records the script action, the
    // panel redraw and the time-lapse frame.
    d.ctrlz.changeLayer(lowest);
    d.changeLayer(lowest);
    lock = 0;
  }
  sortByArrange();
}

void _lbundle::addToBundle(int slot) {
  if (slot < 0 || slot >= kLayerSlots) return;
  if (layerInBundle(slot)) {
    removeFromBundle(slot);
    return;
  }
  _DOCUMENT& d = owner();
  const _layer* L = d.layers;
  slots.push_back(slot);
  if (L[slot].isMask) {
    const int ownerSlot = d.findId(L[slot].arrange - 1);
    if (ownerSlot != kNoLayer && !layerInBundle(ownerSlot)) addToBundle(ownerSlot);
  }
  if (L[slot].isFolder)
    for (int a = 0; a < d.layersCount; ++a) {
      const int s = d.findId(a);
      if (s != kNoLayer && d.layerInFolder(s, slot) && !layerInBundle(s)) slots.push_back(s);
    }
  // A folder may be selected alone without its members, but once a second layer joins, each
  // selected folder brings in what it holds. The members are pushed directly, because addToBundle
  // would run changeToBottomLayer for each one; here it runs once, at the end.
  if (slots.size() > 1)
    for (int a = d.layersCount - 1; a >= 0; --a) {
      const int f = d.findId(a);
      if (f == kNoLayer || !L[f].isFolder || !layerInBundle(f)) continue;
      for (int b = a - 1; b >= 0; --b) {
        const int s = d.findId(b);
        if (s != kNoLayer && d.layerInFolder(s, f) && !layerInBundle(s)) slots.push_back(s);
      }
    }
  changeToBottomLayer();
}

// The last member is never removed. Taking out a folder takes its members too, and taking out a
// layer takes out each folder that holds it, since a folder may not stay selected with only part
// of its content.
void _lbundle::removeFromBundle(int slot) {
  const int at = findNomerInArr(slot);
  if (at < 0 || slots.size() == 1) return;
  _DOCUMENT& d = owner();
  slots.erase(slots.begin() + at);
  if (d.layers[slot].isFolder)
    for (int a = 0; a < d.layersCount; ++a) {
      const int s = d.findId(a);
      const int i = s == kNoLayer ? -1 : findNomerInArr(s);
      if (i >= 0 && d.layerInFolder(s, slot)) slots.erase(slots.begin() + i);
    }
  for (int a = 0; a < d.layersCount; ++a) {
    const int f = d.findId(a);
    if (f == kNoLayer || !d.layers[f].isFolder || !d.layerInFolder(slot, f)) continue;
    const int i = findNomerInArr(f);
    if (i >= 0) slots.erase(slots.begin() + i);
  }
  changeToBottomLayer();
}

void _lbundle::addToBundleShift(int slot) {
  readable();
  sortByArrange();
  _DOCUMENT& d = owner();
  const int a = d.layers[slot].arrange;
  // The bounds lie one step outside the selection. With members at 3 to 5, lo is 2 and hi is 6: a
  // click at 8 adds 6 to 8, a click at 1 adds 1 and 2, and a click at 4 resets the bundle.
  const int lo = d.layers[slots.front()].arrange - 1, hi = d.layers[slots.back()].arrange + 1;
  if (lo < a && a < hi) {
    reset();
    return;
  }
  const int from = a >= hi ? hi : a, to = a >= hi ? a : lo;
  for (int p = from; p <= to; ++p) {
    const int s = d.findId(p);
    // addToBundle toggles, so a layer already pulled in by a folder or mask must be skipped or it
    // would drop out again.
    if (s != kNoLayer && !layerInBundle(s)) addToBundle(s);
  }
  // An upward range leaves the current layer below `from`, so changeToBottomLayer may have had no
  // layer to switch to, and the render data is rebuilt here.
  if (d.layers[d.currentLayer].arrange < from) d.rebuildRenderData_split0();
}

void _lbundle::addMasksToBundle() {
  _DOCUMENT& d = owner();
  for (int a = 0; a < d.layersCount; ++a) {
    const int m = d.findId(a);
    if (m == kNoLayer || !d.layers[m].isMask || !d.layers[m].maskLinked || layerInBundle(m)) continue;
    const int ownerSlot = d.findId(a - 1);
    if (ownerSlot != kNoLayer && layerInBundle(ownerSlot)) addToBundle(m);
  }
}

void _lbundle::addMasksToBundle_chainsOnly() { addMasksToBundle(); }

// ---- Document operations over the bundle -----------------------------------

void _DOCUMENT::autoAddSingleFolderToBundle() {
  if (!layers || bundle.cnum() != 1) return;
  const _layer& cur = layers[currentLayer];
  const int above = findId(cur.arrange + 1);
  const bool linkedMask = above != kNoLayer && layers[above].isMask && layers[above].maskLinked;
  if (cur.isFolder && numLayersInFolder(currentLayer) > 0) {
    if (linkedMask) {
      bundle.addToBundle(above);
    } else {
      // Adding the layer right under the folder is enough, because addToBundle then brings in the
      // rest. For a folder at 4 holding 1 to 3, layer 3 is added, 2 and 1 follow, and 1 becomes
      // current.
      const int top = findId(cur.arrange - 1);
      if (top != kNoLayer) bundle.addToBundle(top);
    }
    if (bundle.cnum() > 1) return;
  }
  if (!layers[currentLayer].isFolder && linkedMask) {
    bundle.addToBundle(above);
    markWndDirty(kWndLayers);
  }
}

_rectd _DOCUMENT::getLbundleRect() {
  int64_t x1 = 100000, y1 = 100000, x2 = 0, y2 = 0;
  if (layers) {
    bundle.cnum();
    for (int s : bundle.slots) {
      const _layer& l = layers[s];
      if (l.isFolder || !l.tiles || l.minmaxtile.empty()) continue;
      const _tilebox& b = l.minmaxtile;
      for (int row = std::max(b.minY, 0); row <= std::min(b.maxY, gridTiles - 1); ++row)
        for (int column = std::max(b.minX, 0); column <= std::min(b.maxX, gridTiles - 1); ++column) {
          const uint8_t* t = l.tiles[column + (row << gridShift)].pixels;
          if (!t) continue;
          const int64_t gx0 = int64_t(column) * tileSize - l.offsetX;
          const int64_t gy0 = int64_t(row) * tileSize - l.offsetY;
          for (int y = 0; y < tileSize; ++y) {
            const uint8_t* p = t + size_t(y) * tileSize * 4 + 3;
            for (int x = 0; x < tileSize; ++x, p += 4) {
              if (!*p) continue;
              x1 = std::min(x1, gx0 + x);
              x2 = std::max(x2, gx0 + x);
              y1 = std::min(y1, gy0 + y);
              y2 = std::max(y2, gy0 + y);
            }
          }
        }
    }
  }
  // The right and bottom edges are exclusive: a single visible pixel at x = 5 gives 5 and 6. With
  // no visible pixel the start values remain, so left is 100000 and right is 1.
  return _rectd{int32_t(x1), int32_t(y1), int32_t(x2 + 1), int32_t(y2 + 1)};
}

// An active selection is enough by itself. Otherwise a single layer must be neither folder nor
// mask, and several must include two such layers, so a layer with just its own mask is refused.
bool _DOCUMENT::Align_can() {
  if (!layers) return false;
  if (selectionActive) return true;
  if (bundle.cnum() == 1) {
    const _layer& l = layers[currentLayer];
    return !l.isFolder && !l.isMask;
  }
  int plain = 0;
  for (int s : bundle.slots)
    if (!layers[s].isMask && !layers[s].isFolder) ++plain;
  return plain >= 2;
}
