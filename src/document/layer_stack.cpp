// Read-only queries over a document's layer stack: positions, folders, masks
// and clipping, and the two corrections that structural commands run.
//
// The slots' own fields are the whole state of the stack: a lookup by
// position scans the 300 slots.
#include "document/document.h"

namespace {

// Parent links come from files and commands; a link outside the slots ends
// a walk, and no walk takes more steps than there are slots, so a damaged
// chain cannot run away.
int parentOf(const _layer* layers, int slot) {
  const int p = layers[slot].parent;
  return (p >= 0 && p < kLayerSlots) ? p : kNoParent;
}

bool validSlot(int slot) { return slot >= 0 && slot < kLayerSlots; }

}  // namespace

int _DOCUMENT::findId(int arrange) const {
  if (arrange < 0 || !layers) return kNoLayer;
  for (int s = 0; s < kLayerSlots; ++s)
    if (layers[s].arrange == arrange) return s;
  return kNoLayer;
}

int _DOCUMENT::layerHaveMask(int slot) const {
  const int above = findId(layers[slot].arrange + 1);
  return (above != kNoLayer && layers[above].isMask) ? above : kNoLayer;
}

bool _DOCUMENT::layerInFolder(int slot, int folder) const {
  int p = parentOf(layers, slot);
  for (int steps = 0; p != kNoParent && steps < kLayerSlots; ++steps) {
    if (p == folder) return true;
    p = parentOf(layers, p);
  }
  return false;
}

int _DOCUMENT::layerInNumFolder(int slot, int start) const {
  int n = start;
  for (int p = parentOf(layers, slot); p != kNoParent && n < start + 100; p = parentOf(layers, p)) ++n;
  return n;
}

int _DOCUMENT::numLayersInFolder(int folder) const {
  int n = 0;
  for (int s = 0; s < kLayerSlots; ++s)
    if (layers[s].state == 0 && layerInFolder(s, folder)) ++n;
  return n;
}

bool _DOCUMENT::isLastLayInAnyFolder(int slot) const {
  const _layer& l = layers[slot];
  if (parentOf(layers, slot) == kNoParent) return false;
  // A closed folder's own hidden members end at the bottom of the folder
  // that holds it, so it stands for the lowest row then.
  const bool closedFolder = l.isFolder && !l.open;
  const int own = closedFolder ? numLayersInFolder(slot) : 0;
  for (int i = 0; i < layersCount; ++i) {
    const int j = findId(i);
    if (j == kNoLayer || j == slot || !layers[j].isFolder) continue;
    const int n = numLayersInFolder(j);
    if (l.arrange == i - (n - own)) return true;
  }
  return false;
}

int _DOCUMENT::layerInWhatFolder(int slot) const {
  for (int s = 0; s < kLayerSlots; ++s) {
    const _layer& f = layers[s];
    if (f.isFolder && f.state == 0 && f.arrange >= 0 && layerInFolder(slot, s)) return s;
  }
  return kNoLayer;
}

void _DOCUMENT::seekFolder(int slot, int out[4]) const {
  for (int i = layersCount - 1; i >= 0; --i) {
    const int j = findId(i);
    if (j == kNoLayer || !layers[j].isFolder) continue;
    const int above = findId(i + 1);
    if (above == kNoLayer || !layers[above].isMask) continue;
    if (slot != j && !layerInFolder(slot, j)) continue;
    const int n = numLayersInFolder(j);
    out[0] = j;
    out[1] = n + 1;
    out[2] = layers[j].arrange - n - 1;
    out[3] = layers[j].arrange;
    return;
  }
  out[0] = out[1] = out[2] = out[3] = kNoLayer;
}

bool _DOCUMENT::isHaveMasksInFolderWithMask(int from, int to) const {
  for (int a = from; a <= to; ++a) {
    const int j = findId(a);
    if (j != kNoLayer && layers[j].isFolder && layerHaveMask(j) != kNoLayer) return true;
  }
  return false;
}

bool _DOCUMENT::isLayerInCloseFolder(int slot) const {
  if (layers[slot].isFolder && !layers[slot].open) return true;
  int p = parentOf(layers, slot);
  for (int steps = 0; p != kNoParent && steps < 20; ++steps, p = parentOf(layers, p))
    if (!layers[p].open) return true;
  return false;
}

bool _DOCUMENT::isLayerInInvisibleFolder(int slot) const {
  int p = parentOf(layers, slot);
  for (int steps = 0; p != kNoParent && steps < 20; ++steps, p = parentOf(layers, p))
    if (!layers[p].visible) return true;
  return false;
}

int _DOCUMENT::idfOfLastClosedFoldForLayerInIt(int slot) const {
  int outermost = -1;
  int p = parentOf(layers, slot);
  for (int steps = 0; p != kNoParent && steps < 100; ++steps, p = parentOf(layers, p))
    if (!layers[p].open) outermost = p;
  return outermost;
}

int _DOCUMENT::clipFind(int slot) const {
  for (int a = layers[slot].arrange - 1; a >= 0; --a) {
    const int j = findId(a);
    if (j == kNoLayer) continue;
    if (!layers[j].isMask && !layers[j].clipping) return j;
  }
  return 0;
}

bool _DOCUMENT::setClipping(int slot) {
  const _layer& l = layers[slot];
  if (l.isMask || l.isFolder) return false;
  const int above = findId(l.arrange + 1);
  if (above != kNoLayer && layers[above].isMask) return false;
  if (l.arrange == 0) return false;
  const int below = findId(l.arrange - 1);
  if (below == kNoLayer) return false;
  const _layer& b = layers[below];
  if (b.parent != l.parent || b.isFolder || b.isMask) return false;
  // The grouping may change now: the compositor rebuilds the group buffers.
  releaseClipBuffers();
  return true;
}

void _DOCUMENT::clippingCorrect() {
  for (int a = 0; a < layersCount; ++a) {
    const int j = findId(a);
    if (j != kNoLayer && layers[j].clipping && !setClipping(j)) layers[j].clipping = 0;
  }
  releaseClipBuffers();
}

void _DOCUMENT::reflayCorrect() {
  // A reference outside the slots starts over from slot 0; a slot number is
  // not bounded by the layer count, since slots are reused in any order.
  if (!validSlot(refLayer)) refLayer = 0;
  const int a = layers[refLayer].arrange;
  if (a >= 0 && a < layersCount) return;
  refLayer = findId(0);
}

void _DOCUMENT::releaseClipBuffers() {
  for (_clipgroup& c : clips) {
    delete[] c.buffer;
    c.buffer = nullptr;
    c.bufferBytes = 0;
  }
}
