// Adding slots to the stack and taking them out: new layers, folders and
// masks, pictures placed as layers, deleting the current layer, folder or
// the selected layers, and grouping the selection into a folder or
// dissolving one. They keep the stack's rules, choose the new current layer
// and start the redraw.
#include <algorithm>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "files/image_files.h"
#include "foundation/background_save.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/strings.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "ui/redraw.h"

namespace {

// Keeps the layer stack as fixed slots whose `arrange` values are positions counted from 0 at the
// bottom. A new layer takes a free slot, starts on top and is moved into place; a deleted one gets
// arrange -1 and state 1, and the layers above close the gap. Then a current layer is chosen and
// the redraw started. Grouping, ungrouping, deleting the selection and placing pictures wrap their
// change in two makelayersBundleBuf calls, true before and false after.
void resetBundle(_DOCUMENT& d) { d.bundle.reset(); }

void markLayersPanel() {
  markWndDirty(kWndLayers);
}

void afterStackChange(_DOCUMENT& d) {
  resetBundle(d);
  markWndDirty(kWndLayers);
  if (d.layers && d.layers[d.currentLayer].tiles)
    noteLayerPixels(d.docIndex, d.currentLayer);
  noteChangeOf(_changekind::commandDone, d.docIndex);
}

// The current layer after the layer at `position` went: the one now there
// (0 at the bottom); a mask gives way to its owner.
int currentAfterDelete(_DOCUMENT& d, int position) {
  int s = d.findId(position < 0 ? 0 : position);
  if (s == kNoLayer) s = d.findId(0);
  if (s != kNoLayer && d.layers[s].isMask) {
    const int owner = d.findId(d.layers[s].arrange - 1);
    if (owner != kNoLayer) s = owner;
  }
  return s == kNoLayer ? 0 : s;
}

// Deletes the slots, which must hold the positions from..from + n - 1.
void deleteBlock(_DOCUMENT& d, const std::vector<int>& slots, int from) {
  const int n = int(slots.size());
  for (int s : slots) {
    d.layers[s].arrange = -1;
    d.layers[s].state = 1;
  }
  // Deleting positions 2 and 3 gives from = 2 and n = 2, so the layer at 4 moves to 2.
  for (int s = 0; s < kLayerSlots; ++s)
    if (d.layers[s].arrange >= from + n) d.layers[s].arrange -= n;
  d.layersCount -= n;
}

}  // namespace

// A mask sits directly above its owner, so the two form one block starting at a. Deleting the
// layer at 3 asks for position 2 as the new current layer, and deleting the lowest one asks for
// -1, which becomes 0.
void _DOCUMENT::deleteLayer() {
  if (!layers) return;
  const int a = layers[currentLayer].arrange;
  std::vector<int> slots{currentLayer};
  const int mask = layerHaveMask(currentLayer);
  if (mask != kNoLayer) slots.push_back(mask);
  deleteBlock(*this, slots, a);
  currentLayer = currentAfterDelete(*this, a - 1);
  rebuildRenderData_split0();
  afterStackChange(*this);
}

void _DOCUMENT::deleteFolder() {
  if (!layers) return;
  const int folder = currentLayer;
  const int a = layers[folder].arrange;
  std::vector<int> slots;
  // Members lie below their folder, and scanning upwards puts the lowest first. With members at 2
  // and 3, the folder at 4 and its mask at 5, the block starts at 2, a layer at 6 falls to 2, and
  // position 1 is asked for as current.
  for (int p = 0; p < a; ++p) {
    const int s = findId(p);
    if (s != kNoLayer && layerInFolder(s, folder)) slots.push_back(s);
  }
  const bool members = !slots.empty();
  const int from = members ? layers[slots.front()].arrange : a;
  slots.push_back(folder);
  const int mask = layerHaveMask(folder);
  if (mask != kNoLayer) slots.push_back(mask);
  deleteBlock(*this, slots, from);
  currentLayer = currentAfterDelete(*this, members ? from - 1 : a - 1);
  rebuildRenderData_split0();
  refresh();
  reflayCorrect();
  afterStackChange(*this);
}


// ---- New layers ------------------------------------------------------------

int _DOCUMENT::freeLayerSlot() const {
  if (!layers) return kNoLayer;
  // The quick mask keeps the last slot for its temporary layer.
  for (int s = 0; s < kQuickMaskSlot; ++s)
    if (layers[s].state == 2) return s;
  // A deleted slot, at arrange -1 and state 1, passes neither this test nor the one above, so it
  // is not handed out again while in that state.
  for (int s = 0; s < kQuickMaskSlot; ++s)
    if (layers[s].state != 1 && layers[s].arrange == -2) return s;
  return kNoLayer;
}

// Type 1 makes a folder and type 2 a mask. The result tells whether the layer went above an
// existing mask, not whether one was made: false also comes back when no slot is free, so
// placeImage asks freeLayerSlot first.
bool _DOCUMENT::newLayer(int type, int mode) {
  const int slot = freeLayerSlot();
  if (slot == kNoLayer) return false;  // every slot is live or held by undo
  bool aboveMask = false;
  int C = currentLayer;
  const int above = findId(layers[C].arrange + 1);
  // Continuing from the mask puts the new layer above it, so the mask stays next to its owner. An
  // open folder is exempt because a new layer or folder goes inside it, below the folder itself.
  if (above != kNoLayer && layers[above].isMask && !(layers[C].isFolder && layers[C].open)) {
    C = above;
    currentLayer = above;
    aboveMask = true;
  }

  _layer& l = layers[slot];
  if (l.state == 2 && l.tiles) l.freeTiles();
  l.arrange = layersCount++;
  l.init(canvas.width, canvas.height, slot);
  if (type == 2) l.isMask = 1;

  const _layer& c = layers[C];
  const bool intoFolder = c.isFolder && c.open && type != 2;
  // Taking an open folder's own position puts the layer right under it; otherwise it goes one
  // above the current layer. With five layers and the current one at 1, the new layer starts at 5
  // and goes to 2. The target is fixed before the swap, which may change the position `c` refers
  // to.
  const int to = intoFolder ? c.arrange : c.arrange + 1;
  const int parent = intoFolder ? C : c.parent;
  // The layer at the target is never jumped over: the new layer goes
  // exactly there.
  swapLayersArrange(l.arrange, to, findId(to), false);
  l.parent = parent;
  if (type == 1) l.isFolder = 1;

  if (mode == 0 || (mode == 1 && !newLayer_dopForMakeUnder(type, C))) {
    rebuildRenderData_split0();
    refresh();
  }
  l.makePreviewTexture();
  markLayersPanel();
  return aboveMask;
}

// Tries to draw just layer S, the one the new layer was placed from, into the underlayer instead
// of rebuilding everything. False means nothing was drawn and the caller must rebuild: S is a
// folder or mask, lies in a masked folder, or a clipping layer sits above the current one.
bool _DOCUMENT::newLayer_dopForMakeUnder(int /*type*/, int S) {
  if (!layers || S < 0 || S >= kLayerSlots) return false;
  const _layer& s = layers[S];
  if (s.isFolder || s.isMask) return false;
  for (int a = 1; a < layersCount; ++a) {
    const int m = findId(a);
    if (m == kNoLayer || !layers[m].isMask) continue;
    const int f = findId(a - 1);
    if (f != kNoLayer && layers[f].isFolder && layerInFolder(S, f)) return false;
  }
  const int above = findId(layers[currentLayer].arrange + 1);
  if (above != kNoLayer && layers[above].clipping) return false;
  makeUnderLayerFl(S, underlayer, true);
  if (s.clipping) {
    canvas.putx1 = canvas.puty1 = 0;
    canvas.putx2 = canvas.width;
    canvas.puty2 = canvas.height;
  } else {
    getMinMaxTilesRect(S, &canvas.putx1, &canvas.puty1, &canvas.putx2, &canvas.puty2);
  }
  canvas.normalizePutxPuty();
  noteUnderlayer(docIndex, canvas.putx1, canvas.puty1, canvas.putx2, canvas.puty2);
  return true;
}

// ---- Deleting the selection ------------------------------------------------

void _DOCUMENT::deleteLayersBundle() {
  if (!layers || bundle.cnum() >= layersCount) return;
  noteLayerCommand(cd, {kLayerOpDeleteSelected});
  // Brings in the masks of selected owners, linked or not, unlike addMasksToBundle. The scan
  // restarts after each addition because addToBundle can change the selection further, and the
  // size is checked again since the masks may complete the whole stack.
  for (bool added = true; added;) {
    added = false;
    for (int a = 1; a < layersCount && !added; ++a) {
      const int m = findId(a), o = findId(a - 1);
      if (m != kNoLayer && layers[m].isMask && !bundle.layerInBundle(m) && bundle.layerInBundle(o)) {
        bundle.addToBundle(m);
        added = true;
      }
    }
  }
  if (bundle.cnum() >= layersCount) return;
  bundle.sortByArrange();
  const bool refDeleted = bundle.layerInBundle(refLayer);
  const int c = layers[currentLayer].arrange;
  ctrlz.makelayersBundleBuf(kUndoBundleStructure, true);
  const std::vector<int32_t> members = bundle.slots;
  // Each pass closes its gap at once. With five layers and 1 and 3 deleted, 4 first drops to 3,
  // then 2 and 3 drop to 1 and 2.
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    _layer& m = layers[*it];
    for (int s = 0; s < kLayerSlots; ++s)
      if (layers[s].arrange > m.arrange) --layers[s].arrange;
    --layersCount;
    m.arrange = -1;
    m.state = 1;
  }
  // The current layer was the lowest member, so the layer under it at c - 1 has kept its position.
  // With c = 0 the new bottom layer is taken.
  int now = findId(c < 1 ? 0 : c - 1);
  if (now == kNoLayer) now = findId(0);
  currentLayer = now == kNoLayer ? 0 : now;
  if (refDeleted) refLayer = currentLayer;
  clippingCorrect();
  // Reset first, so that a redo does not bring back a bundle of deleted slots.
  resetBundle(*this);
  ctrlz.makelayersBundleBuf(kUndoBundleStructure, false);
  rebuildRenderData_split0();
  markLayersPanel();
  noteChangeOf(_changekind::commandDone, docIndex);
}

// ---- Grouping ----------------------------------------------------------------

void _DOCUMENT::groupLayersToFolder() {
  if (!layers) return;
  mthr.saver.waitForFileSaving();
  if (quickMask.on) return;
  if (bundle.cnum() == 1 && layers[currentLayer].isMask) return;
  bundle.sortByArrange();
  if (bundle.cnum() > 1) {
    for (size_t i = 1; i < bundle.slots.size(); ++i)
      if (layers[bundle.slots[i]].arrange != layers[bundle.slots[i - 1]].arrange + 1) return;
    const int lo = bundle.slots.front(), hi = bundle.slots.back();
    const int pl = layers[lo].parent, ph = layers[hi].parent;
    if (pl != ph) {
      // Members from different folders are accepted only if the top one lies in no folder, is
      // itself a folder holding the lowest, or has a parent folder that holds the lowest one's
      // parent.
      bool allowed = ph == kNoParent || (layers[hi].isFolder && layerInFolder(lo, hi));
      if (!allowed && pl >= 0 && pl < kLayerSlots) allowed = layerInFolder(pl, ph);
      if (!allowed) return;
    }
  }
  noteLayerCommand(cd, {kLayerOpGroup});
  for (bool added = true; added;) {
    added = false;
    for (int a = 0; a < layersCount && !added; ++a) {
      const int s = findId(a);
      if (s == kNoLayer || !layers[s].isMask) continue;
      const int o = findId(a - 1);
      if (o == kNoLayer) continue;
      const bool inS = bundle.layerInBundle(s), inO = bundle.layerInBundle(o);
      if (inS != inO) {
        bundle.addToBundle(inS ? o : s);
        added = true;
      }
    }
  }
  bundle.sortByArrange();
  const std::vector<int32_t> members = bundle.slots;
  ctrlz.makelayersBundleBuf(kUndoBundleStructure, true);

  const int before = currentLayer;
  const int H = members.back();
  currentLayer = H;
  resetBundle(*this);
  const uint8_t open = layers[H].open;
  // H is the top member. If it were an open folder, newLayer would put the new folder inside it
  // instead of above it, so it is closed for the call and restored afterwards.
  layers[H].open = 0;
  newLayer(1, 0);
  const int folder = currentLayer;
  layers[H].open = open;

  currentLayer = before;
  bundle.slots = members;
  // Only members whose parent is outside the selection move into the new folder. For a selected
  // folder holding a selected layer, the folder gets the new parent and the layer stays where it
  // was.
  for (int s : members)
    if (layers[s].parent == kNoParent ||
        std::find(members.begin(), members.end(), layers[s].parent) == members.end())
      layers[s].parent = folder;
  clippingCorrect();
  ctrlz.makelayersBundleBuf(kUndoBundleStructure, false);
  rebuildRenderData_split0();
  markLayersPanel();
}

void _DOCUMENT::ungroupFolder() {
  if (!layers) return;
  mthr.saver.waitForFileSaving();
  const int F = currentLayer;
  if (bundle.cnum() != 1 || !layers[F].isFolder || layersCount == 1) return;
  if (layerHaveMask(F) != kNoLayer) return;
  resetBundle(*this);
  ctrlz.makelayersBundleBuf(kUndoBundleStructure, true);
  const int P = (layers[F].parent >= 0 && layers[F].parent < kLayerSlots) ? layers[F].parent : kNoParent;
  // Just the direct children go up one level; layers in nested folders keep their parents.
  for (int s = 0; s < kLayerSlots; ++s)
    if (layers[s].parent == F) layers[s].parent = P;
  const int a = layers[F].arrange;
  // Must be read before the count drops. With seven layers and F at 4, the layer from 5 slides to
  // 4 and becomes current; with F on top at 6, position 5 is used.
  const bool top = a == layersCount - 1;
  for (int s = 0; s < kLayerSlots; ++s)
    if (layers[s].arrange > a) --layers[s].arrange;
  --layersCount;
  layers[F].arrange = -1;
  layers[F].state = 1;
  layers[F].parent = kNoParent;
  int now = findId(top ? a - 1 : a);
  if (now == kNoLayer) now = findId(0);
  currentLayer = now == kNoLayer ? 0 : now;
  clippingCorrect();
  reflayCorrect();
  resetBundle(*this);
  ctrlz.makelayersBundleBuf(kUndoBundleStructure, false);
  noteLayerCommand(cd, {kLayerOpUngroup});
  rebuildRenderData_split0();
  markLayersPanel();
}

// ---- Pictures as layers --------------------------------------------------------

void _DOCUMENT::placeImage(const std::vector<std::wstring>& paths) {
  if (!layers || paths.empty()) return;
  if (quickMask.on) return;  // the quick mask is confirmed by its own command first
  mthr.saver.waitForFileSaving();
  gtemp.placeImageFl = 1;
  ctrlz.makelayersBundleBuf(kUndoBundleStructure, true);
  bool loaded = true;
  for (const std::wstring& path : paths) {
    // A layer whose picture failed to load is kept for the next path, so a good, a bad and a good
    // picture give two new layers. All of them belong to the one undo step opened above.
    if (loaded) {
      if (freeLayerSlot() == kNoLayer) break;
      newLayer(0, 0);
    }
    loaded = false;
    int w = 0, h = 0, n = 0;
    uint8_t* pixels = loadRastorToBuffer(path, &w, &h, &n);
    if (!pixels) continue;
    if (w > 0 && h > 0 && (n == 3 || n == 4)) {
      std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
      for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += size_t(n)) {
        rgba[i] = pixels[j];
        rgba[i + 1] = pixels[j + 1];
        rgba[i + 2] = pixels[j + 2];
        rgba[i + 3] = n == 4 ? pixels[j + 3] : 255;
      }
      _layer& l = layers[currentLayer];
      l.loadFonNotInvert(w, h, rgba.data());
      l.calculateOpt();
      l.makePreviewTexture();
      std::wstring name = path;
      otrezatPath(name);
      l.name = deleteExtensionFromPath(name);
      loaded = true;
    }
    delete[] pixels;
  }
  ctrlz.makelayersBundleBuf(kUndoBundleStructure, false);
  gtemp.placeImageFl = 0;
  refresh();
}
