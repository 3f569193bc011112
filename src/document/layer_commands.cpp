// Making a layer current, deleting the current layer or folder, and moving a
// layer or a folder block to another stack position. Minimal until the layer
// commands land: the renumbering and parent rules that undo and redo rely
// on, with a full underlayer rebuild wherever the stack changes.
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

namespace {

void resetBundle(_DOCUMENT& d) {
  if (!d.bundle.lock) d.bundle.slots.assign(1, d.currentLayer);
}

void afterStackChange(_DOCUMENT& d) {
  resetBundle(d);
  markWndDirty(kWndLayers);
  if (d.layers && d.layers[d.currentLayer].tiles)
    shad.copyLayerToTextures(&d.layers[d.currentLayer], -1, 0, 0, 0);
  d.timelapse.needToMakeNow();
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
  for (int s = 0; s < kLayerSlots; ++s)
    if (d.layers[s].arrange >= from + n) d.layers[s].arrange -= n;
  d.layersCount -= n;
}

}  // namespace

void _DOCUMENT::changeLayer(int slot) {
  if (!layers || slot < 0 || slot >= kLayerSlots) return;
  const int a = layers[slot].arrange;
  if (a < 0 || a >= layersCount) return;
  rebuildRenderData_split0();
  currentLayer = slot;
  resetBundle(*this);
  shad.copyLayerToTextures(&layers[slot], -1, 0, 0, 0);
}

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

void _DOCUMENT::swapLayersArrange(int from, int to, int keep, bool rebuild) {
  if (!layers) return;
  const int L = findId(from);
  if (L == kNoLayer) return;
  const int oldParent = layers[L].parent;
  // A layer moved down onto a closed folder lands below its hidden members.
  bool jumped = false;
  const int atTo = findId(to);
  if (atTo != kNoLayer && layers[atTo].isFolder && !layers[atTo].open && to < from && atTo != keep) {
    to -= numLayersInFolder(atTo);
    jumped = true;
  }
  const int M = (from + 1 < layersCount) ? findId(from + 1) : kNoLayer;
  const bool withMask = M != kNoLayer && layers[M].isMask;
  const int size = withMask ? 2 : 1;
  int m = to;
  if (to > from) {
    if (!(withMask && to == from + 1)) {
      for (int s = 0; s < kLayerSlots; ++s) {
        const int p = layers[s].arrange;
        if (s != L && s != M && p >= from + size && p <= to) layers[s].arrange -= size;
      }
      m = withMask ? to - 1 : to;
      layers[L].arrange = m;
      if (withMask) layers[M].arrange = to;
    } else {
      m = from;
    }
  } else if (to < from) {
    for (int s = 0; s < kLayerSlots; ++s) {
      const int p = layers[s].arrange;
      if (s != L && !(withMask && s == M) && p >= to && p < from) layers[s].arrange += size;
    }
    layers[L].arrange = to;
    if (withMask) layers[M].arrange = to + 1;
  }
  if (rebuild) rebuildRenderData_split0();
  currentLayer = L;

  // The parent at the landing place.
  int candidate = kNoParent;
  const int Q = findId(m + size);
  if (Q != kNoLayer) candidate = layers[Q].isFolder ? Q : layers[Q].parent;
  const int R = m > 0 ? findId(m - 1) : kNoLayer;
  if (R != kNoLayer && to < from && candidate != kNoParent && layers[candidate].isFolder &&
      !layers[candidate].open && layers[R].parent != candidate)
    candidate = layers[R].parent;
  if (jumped || candidate != oldParent) layers[L].parent = R != kNoLayer ? layers[R].parent : kNoParent;
  const int above = findId(m + 1);
  if (above != kNoLayer && above != M && layers[above].isFolder && layers[above].open)
    layers[L].parent = above;
  if (m == 0) layers[L].parent = kNoParent;
  if (withMask) layers[M].parent = layers[L].parent;

  if (rebuild) refresh();
  resetBundle(*this);
  timelapse.needToMakeNow();
}

void _DOCUMENT::swapFoldersArrange(int from, int to, int keep) {
  if (!layers) return;
  if (from == to) {
    rebuildRenderData_split0();
    return;
  }
  const int F = findId(from);
  if (F == kNoLayer) return;
  const int atTo = findId(to);
  if (atTo != kNoLayer) {
    const int P = layers[atTo].parent;
    if (P == F || (P != kNoParent && layerInFolder(P, F))) return;  // into itself
    if (layers[atTo].isFolder && !layers[atTo].open && atTo != keep && to < from)
      to -= numLayersInFolder(atTo);
  }
  // The block: the members directly below the header, the header, its mask.
  std::vector<int> block;
  int bottom = from;
  for (int a = from - 1; a >= 0; --a) {
    const int s = findId(a);
    if (s == kNoLayer || !layerInFolder(s, F)) break;
    bottom = a;
  }
  for (int a = bottom; a <= from; ++a) block.push_back(findId(a));
  const int mask = findId(from + 1);
  if (mask != kNoLayer && layers[mask].isMask) block.push_back(mask);
  const int f = int(block.size());
  const int top = bottom + f - 1;
  for (int s : block) layers[s].arrange += 300;
  int first;
  if (from < to) {
    for (int s = 0; s < kLayerSlots; ++s) {
      const int p = layers[s].arrange;
      if (p > top && p <= to) layers[s].arrange -= f;
    }
    first = to - f + 1;
  } else {
    for (int s = 0; s < kLayerSlots; ++s) {
      const int p = layers[s].arrange;
      if (p >= to && p < bottom) layers[s].arrange += f;
    }
    first = to;
  }
  for (int i = 0; i < f; ++i) layers[block[i]].arrange = first + i;

  const int aboveBlock = findId(first + f);
  int parent = kNoParent;
  if (aboveBlock != kNoLayer) parent = layers[aboveBlock].isFolder ? aboveBlock : layers[aboveBlock].parent;
  if (to == 0) parent = kNoParent;
  layers[F].parent = parent;
  rebuildRenderData_split0();
  timelapse.needToMakeNow();
}
