// The record block, the recording protocol with its step and memory limits,
// and the freeing of records: redo steps at once, old steps a few tile
// copies per idle turn.
//
// Contents: records | protocol | estimate | linked groups | freeing
#include <algorithm>
#include <cassert>
#include <utility>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_pool.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"

using namespace tilegrid;

// ---- Records ---------------------------------------------------------------

_ctrlzbuf::~_ctrlzbuf() {
  delete[] tiles;
  delete[] tiles2;
  delete[] list;
  delete[] bytes;
  delete[] data;
}

void _ctrlzbuf::swap(_ctrlzbuf& o) noexcept {
  std::swap(tiles, o.tiles);
  std::swap(tiles2, o.tiles2);
  std::swap(list, o.list);
  std::swap(bytes, o.bytes);
  std::swap(count, o.count);
  std::swap(capacity, o.capacity);
  entries.swap(o.entries);
  std::swap(x1, o.x1);
  std::swap(y1, o.y1);
  std::swap(x2, o.x2);
  std::swap(y2, o.y2);
  std::swap(kind, o.kind);
  std::swap(v, o.v);
  std::swap(opacity, o.opacity);
  std::swap(data, o.data);
  ints.swap(o.ints);
  floats.swap(o.floats);
  texts.swap(o.texts);
  layerCopies.swap(o.layerCopies);
}

void _ctrlzrecords::allocate(int n) {
  release();
  n = std::max(n, 0);
  const int groupCount = (n + groupSize - 1) / groupSize;
  groups = new _ctrlzbuf*[size_t(std::max(groupCount, 1))]();
  count = n;
}

void _ctrlzrecords::release() {
  if (!groups) return;
  const int groupCount = (count + groupSize - 1) / groupSize;
  for (int g = 0; g < groupCount; ++g) delete[] groups[g];
  delete[] groups;
  groups = nullptr;
  count = 0;
}

_ctrlzbuf& _ctrlzrecords::operator[](int row) const {
  assert(groups && row >= 0 && row < count);
  _ctrlzbuf*& group = groups[row / groupSize];
  if (!group) group = new _ctrlzbuf[groupSize];
  return group[row % groupSize];
}

bool _ctrlzrecords::made(int row) const {
  return groups && row >= 0 && row < count && groups[row / groupSize] != nullptr;
}

_ctrlz::_ctrlz() {
  bufs.allocate(recordCount);
  resetCounters();
}

// The owner frees the records' contents first (the tile copies are not the
// records' own); the block goes with the history.
_ctrlz::~_ctrlz() = default;

void _ctrlz::resetCounters() {
  pos = top = oldest = 0;
  keep = 60;
  for (_pendingfree& p : pendingFree) p = _pendingfree();
}

_DOCUMENT* _ctrlz::document() const {
  if (!doc || docIndex < 0 || docIndex >= kDocumentCount) return nullptr;
  _DOCUMENT* d = &doc[docIndex];
  // A history that is not this document's own (a working copy) has no owner.
  return &d->ctrlz == this ? d : nullptr;
}

void _ctrlz::clearAllCtrlzMemory() {
  releaseRecords();
  bufs.allocate(recordCount);
}

void _ctrlz::releaseRecords() {
  if (bufs) {
    // Everything goes, including the deleted layers the records kept for
    // undo; the record contents first, then the block. A record never
    // made holds nothing.
    for (int r = 0; r < recordCount; ++r) {
      if (!bufs.made(r)) continue;
      deleteBufDop(r);
      deleteBufFast(r);
    }
  }
  bufs.release();
  resetCounters();
}

// ---- Protocol --------------------------------------------------------------

bool _ctrlz::standart() {
  if (!bufs) return false;
  if (_DOCUMENT* d = document()) d->modified = 2;

  // A new step discards every redo step (and a record opened at `pos` by a
  // two-call recorder that never finished).
  if (top >= pos)
    for (int r = pos; r <= top + 1 && r < recordCount; ++r) deleteBufFast(r);
  top = pos;

  // Indices only grow; rather than forgetting the history at the end of the
  // block, the steps in effect move back to its start.
  if (pos > lastPosition) compact();

  if (pos - oldest > keep) {
    int boundary = pos - keep;
    // One user action may span several linked records: never keep half of
    // one. The newest action always stays whole; an older one split by the
    // limit goes whole.
    const int first = groupStart(boundary);
    if (first < boundary) {
      const int last = groupEnd(boundary);
      boundary = last >= pos - 1 ? first : last + 1;
    }
    for (int r = boundary - 1; r >= oldest; --r) {
      deleteBufDop(r);
      deleteBuf(r);
    }
    oldest = std::max(oldest, boundary);
  }

  // The limits for the next recording, from the newest record down.
  const int steps = int(opt.undoSteps.val);
  const float memory = opt.undoMemory.val * 1024.0f * 1024.0f;
  int k = 0;
  if (pos < oldest) {
    k = 1;
  } else {
    int64_t sum = 0;
    for (int i = pos; i >= oldest; --i) {
      sum += recordBytes(i);
      if (float(sum) > memory || k > steps - 1) {
        k = pos - i;
        break;
      }
      ++k;
    }
  }
  keep = std::max(1, std::min(k, steps - 1));
  return true;
}

void _ctrlz::compact() {
  // Old records are empty or parked; finish the parked ones first.
  for (int r = 0; r < oldest; ++r) deleteBufFast(r);
  const int n = pos - oldest;
  for (int i = 0; i < n; ++i) bufs[i].swap(bufs[oldest + i]);
  pos = top = n;
  oldest = 0;
}

// ---- Estimate --------------------------------------------------------------

int64_t _ctrlz::recordBytes(int row) const {
  if (!bufs || row < 0 || row >= recordCount) return 0;
  const _ctrlzbuf& b = bufs[row];
  const _DOCUMENT* d = document();
  const int64_t w = d ? d->canvas.width : 0, h = d ? d->canvas.height : 0;
  const int64_t layers = d ? d->layersCount : 0;
  const int64_t area =
      std::max<int64_t>(0, int64_t(b.x2) - b.x1) * std::max<int64_t>(0, int64_t(b.y2) - b.y1);
  auto bundle = [&] {
    int64_t e = std::min(area * 2, w * h * 2);
    if (!b.ints.empty())
      e *= std::max<int64_t>(1, std::min<int64_t>(b.ints[0], std::max<int64_t>(1, layers)));
    return e;
  };
  // The arrays of a listed record (a grid-sized set for a grid one).
  auto entryArrays = [&]() -> int64_t {
    if (stepKind(b.kind).layout == _tilelayout::listed) return int64_t(std::max(b.capacity, 0)) * kEntryBytes;
    return b.tiles ? kGridArrayBytes : 0;
  };
  switch (stepKind(b.kind).estimate) {
    case _estimate::none:
      return 0;
    case _estimate::rect8:
      return area * 8 + entryArrays();
    case _estimate::canvas2:
      return w * h * 2;
    case _estimate::bundle:
      return bundle();
    case _estimate::bundleGrid:
      return bundle() + entryArrays();
    case _estimate::resize:
      return layers * w * h * 2 + bundle();
    case _estimate::snapshots: {
      int64_t copies = 0;
      for (const _layerbuf& s : b.layerCopies) copies += int64_t(s.tilesBefore.size() + s.tilesAfter.size());
      return copies * tileBytes;
    }
    case _estimate::maskSpan:
      return std::clamp<int64_t>(int64_t(b.v[0]) - b.v[2], w * h / 10, std::max<int64_t>(w * h / 10, w * h));
    case _estimate::gridCopies:
      return int64_t(std::max(b.count, 0)) * tileBytes + (b.tiles || b.tiles2 ? kGridArrayBytes : 0);
    case _estimate::denseCopies:
      return int64_t(std::max(b.v[6], 0)) * tileBytes * 2;
  }
  return 0;
}

// ---- Linked groups ---------------------------------------------------------

// True when records `row` and `row` + 1 belong to one user action: redoing
// the first goes on into the second, or undoing the second goes on into the
// first (the links that undo follows).
bool _ctrlz::linkedToNext(int row) const {
  using namespace ctrlzlink;
  if (row < 0 || row + 1 >= recordCount) return false;
  const _ctrlzbuf& a = bufs[row];
  const _ctrlzbuf& b = bufs[row + 1];
  switch (a.kind) {
    case kUndoPixels:
      if (b.kind == kUndoSelection && b.v[4] == cutDeselect) return true;
      break;
    case kUndoLayerDelete:
      if (b.kind == kUndoMergeDown) return true;
      break;
    case kUndoLayerNew:
      if (b.kind == kUndoText || (b.kind == kUndoLayerMove && a.v[6] == newLayerMoved) ||
          (b.kind == kUndoSelection && b.v[4] == afterNewLayer) || a.v[6] == both)
        return true;
      break;
    case kUndoSelection:
      if ((b.kind == kUndoLift && a.v[4] == transform) || a.v[4] == twoAfter || a.v[6] == both ||
          a.v[6] == nextRedo)
        return true;
      break;
    case kUndoLift:
      if (b.kind == kUndoTransform || (b.kind == kUndoText && b.v[4] == afterLift)) return true;
      break;
    case kUndoTransform:
      if (b.v[4] == transform) return true;
      break;
    case kUndoBundleStructure:
      if ((b.kind == kUndoBundleMove || b.kind == kUndoLayerMove) && a.v[4] == withMove) return true;
      break;
    case kUndoBundleMerge:
      return true;
    case kUndoDropDown:
      if (a.v[2] != 1) return true;
      break;
    case kUndoTextRasterise:
      if (a.v[4] == withNextRedo) return true;
      break;
    default:
      break;
  }
  switch (b.kind) {
    case kUndoLayerMove:
      if ((a.kind == kUndoLayerNew && a.v[6] == newLayerMoved) ||
          (a.kind == kUndoBundleStructure && a.v[4] == withMove))
        return true;
      break;
    case kUndoLayerDelete:
    case kUndoBundleMerge:
      if (b.v[4] == withPrevious) return true;
      break;
    case kUndoMergeDown:
    case kUndoTransform:
    case kUndoQuickMaskEnter:
      return true;
    case kUndoSelection:
      if (b.v[4] == transform || b.v[4] == cutDeselect || (a.kind == kUndoLayerNew && b.v[4] == afterNewLayer) ||
          b.v[6] == both || b.v[4] == twoBefore)
        return true;
      break;
    case kUndoLift:
      if (a.kind == kUndoSelection && a.v[4] == transform) return true;
      break;
    case kUndoBundleMove:
      if (a.kind == kUndoBundleStructure && a.v[4] == withMove) return true;
      break;
    case kUndoBundleStructure:
      if (b.v[4] == withPrevious19) return true;
      break;
    case kUndoDropDown:
      if (b.v[2] == 1) return true;
      break;
    case kUndoText:
      if (!b.texts.empty() && b.texts[0].newText) return true;
      break;
    case kUndoQuickMaskLeave:
      // Leaving quick mask goes on into the selection it made.
      if (a.kind == kUndoSelection) return true;
      break;
    default:
      break;
  }
  // Markers that tie a record to the two before it or after it.
  if (row + 2 < recordCount && bufs[row + 2].kind == kUndoSelection && bufs[row + 2].v[4] == twoBefore) return true;
  if (row >= 1 && bufs[row - 1].kind == kUndoSelection && bufs[row - 1].v[4] == twoAfter) return true;
  return false;
}

int _ctrlz::groupStart(int row) const {
  int r = row;
  while (r > oldest && linkedToNext(r - 1)) --r;
  return r;
}

int _ctrlz::groupEnd(int row) const {
  int r = row;
  while (r + 1 < pos && linkedToNext(r)) ++r;
  return r;
}

// ---- Freeing ---------------------------------------------------------------

namespace {

int pendingIndex(const _pendingfree* pending, int row) {
  for (int i = 0; i < _ctrlz::pendingCount; ++i)
    if (pending[i].row == row) return i;
  return -1;
}

bool validSlot(int slot) { return slot >= 0 && slot < kLayerSlots; }

// Slots a `kUndoBundleStructure` record knows: 8 values per slot before the command, then
// 8 after; value 0 is the arrange position.
constexpr int kSlotValues = 8;

// Where a record's tile copies go when it is freed: the owning document's
// free tiles, so that the next step or whole-layer operation reuses their
// pages; the system when the history has no document.
_tilepool* tilesOf(const _ctrlz& history) {
  _DOCUMENT* d = history.document();
  return d ? &d->tilePool : nullptr;
}

}  // namespace

int _ctrlz::tileEntryCount(int row) const {
  const _ctrlzbuf& b = bufs[row];
  if (!b.tiles && !b.tiles2) return 0;
  int n = 0;
  switch (stepKind(b.kind).layout) {
    case _tilelayout::dense:
      n = b.v[6];
      break;
    case _tilelayout::resize:
      n = b.v[7];
      break;
    case _tilelayout::listed:
      n = std::min(b.count, b.capacity);
      break;
    default:
      n = gridSlots;
      break;
  }
  return std::clamp(n, 0, gridSlots);
}

int64_t _ctrlz::copiesFrom(int row, int from) const {
  const _ctrlzbuf& b = bufs[row];
  const int n = tileEntryCount(row);
  int64_t copies = 0;
  for (int i = std::max(from, 0); i < n; ++i)
    copies += (b.tiles && b.tiles[i].pixels) + (b.tiles2 && b.tiles2[i].pixels);
  return copies;
}

int64_t _ctrlz::parkedCopies() const {
  int64_t copies = 0;
  for (const _pendingfree& p : pendingFree)
    if (p.row != -1) copies += p.copies;
  return copies;
}

int _ctrlz::freeTileEntries(int row, int from, bool limited, int64_t* visited) {
  _ctrlzbuf& b = bufs[row];
  const int n = tileEntryCount(row);
  if (n == 0) return -1;
  _tilepool* pool = tilesOf(*this);
  // Copies the free tiles keep cost a pointer each; only the ones given
  // back to the system count against the limit of a turn.
  int released = 0;
  int64_t seen = 0;
  auto letGo = [&](_tile& t) {
    if (!t.pixels) return;
    ++seen;
    if (!freeTile(pool, t.pixels)) ++released;
    t = _tile();
  };
  int next = -1;
  for (int i = std::max(from, 0); i < n; ++i) {
    if (b.tiles2) letGo(b.tiles2[i]);
    if (b.tiles) letGo(b.tiles[i]);
    if (limited && released > copiesPerTurn) {
      next = i + 1 < n ? i + 1 : -1;
      break;
    }
  }
  if (visited) *visited += seen;
  return next;
}

void _ctrlz::finishRecord(int row) {
  _ctrlzbuf& b = bufs[row];
  delete[] b.list;
  b.list = nullptr;
  delete[] b.bytes;
  b.bytes = nullptr;
  delete[] b.tiles2;
  b.tiles2 = nullptr;
  delete[] b.tiles;
  b.tiles = nullptr;
  delete[] b.data;
  b.data = nullptr;
  std::vector<int32_t>().swap(b.ints);
  std::vector<float>().swap(b.floats);
  std::vector<_mtextbuf>().swap(b.texts);
  std::vector<_layerbuf>().swap(b.layerCopies);
  std::unordered_map<int32_t, int32_t>().swap(b.entries);
  b.kind = kUndoEmpty;
  b.count = 0;
  b.capacity = 0;
  b.x1 = b.y1 = b.x2 = b.y2 = 0;
  b.opacity = 0;
  for (int32_t& value : b.v) value = 0;
}

void _ctrlz::clearLayer(int slot) {
  _DOCUMENT* d = document();
  if (!d || !d->layers || !validSlot(slot)) return;
  d->layers[slot].freeTiles();
  d->layers[slot].state = 2;
}

void _ctrlz::clearLayBuf(int row) {
  _ctrlzbuf& b = bufs[row];
  _tilepool* pool = tilesOf(*this);
  for (_layerbuf& s : b.layerCopies) {
    for (_tile& t : s.tilesBefore) freeTile(pool, t.pixels);
    for (_tile& t : s.tilesAfter) freeTile(pool, t.pixels);
    std::vector<_tile>().swap(s.tilesBefore);
    std::vector<_tile>().swap(s.tilesAfter);
    std::vector<int32_t>().swap(s.indicesBefore);
    std::vector<int32_t>().swap(s.indicesAfter);
  }
  std::vector<_layerbuf>().swap(b.layerCopies);
}

void _ctrlz::deleteBufDop(int row) {
  if (!bufs || row < 0 || row >= recordCount) return;
  _ctrlzbuf& b = bufs[row];
  const _DOCUMENT* d = document();
  // Only a layer that is still deleted is the record's to free: one that is
  // live again belongs to the stack.
  auto heldForUndo = [d](int slot) {
    return d && d->layers && validSlot(slot) && d->layers[slot].state == 1;
  };
  switch (b.kind) {
    case kUndoLayerDelete:
      if (heldForUndo(b.v[2])) clearLayer(b.v[2]);
      if (b.v[4] == ctrlzlink::afterNewLayer && heldForUndo(b.v[3])) clearLayer(b.v[3]);
      break;
    case kUndoFolderDelete:
      if (b.data) {
        const int32_t* slots = reinterpret_cast<const int32_t*>(b.data);
        for (int i = 0; i < b.v[0]; ++i)
          if (heldForUndo(slots[i])) clearLayer(slots[i]);
      }
      delete[] b.data;
      b.data = nullptr;
      break;
    case kUndoSelection:
      delete[] b.data;
      b.data = nullptr;
      break;
    default:
      break;
  }
  std::vector<_mtextbuf>().swap(b.texts);
}

void _ctrlz::deleteBuf(int row) {
  if (!bufs || row < 0 || row >= recordCount) return;
  if (pendingIndex(pendingFree, row) >= 0) return;
  _ctrlzbuf& b = bufs[row];
  std::vector<_mtextbuf>().swap(b.texts);
  if (b.kind == kUndoSelection) {
    delete[] b.data;
    b.data = nullptr;
  }
  // An old structure step is permanent: the slots it deleted can never come
  // back. The slots it created stay with the stack, and whichever later
  // step deleted one of them frees it when it leaves.
  if (b.kind == kUndoBundleStructure) {
    const _DOCUMENT* d = document();
    const size_t half = size_t(kLayerSlots) * kSlotValues;
    if (d && d->layers && b.ints.size() >= half * 2) {
      for (int s = 0; s < kLayerSlots; ++s) {
        const int32_t before = b.ints[size_t(s) * kSlotValues];
        const int32_t after = b.ints[half + size_t(s) * kSlotValues];
        if (before >= 0 && after < 0 && d->layers[s].arrange < 0) clearLayer(s);
      }
    }
  }
  std::vector<int32_t>().swap(b.ints);
  clearLayBuf(row);

  const int next = freeTileEntries(row, 0, true);
  if (next >= 0) {
    const int64_t rest = copiesFrom(row, next);
    if (parkedCopies() + rest <= parkedCopiesMax) {
      for (_pendingfree& p : pendingFree) {
        if (p.row == -1) {
          p.row = row;
          p.progress = next;
          p.copies = int32_t(rest);
          return;
        }
      }
    }
    freeTileEntries(row, next, false);
  }
  finishRecord(row);
}

void _ctrlz::deleteBufSlow() {
  if (!bufs) return;
  if (const _DOCUMENT* d = document(); d && d->canvas.strokeActive.load()) return;
  for (_pendingfree& p : pendingFree) {
    if (p.row == -1) continue;
    int64_t freed = 0;
    const int next = freeTileEntries(p.row, p.progress, true, &freed);
    if (next >= 0) {
      p.progress = next;
      p.copies = int32_t(std::max<int64_t>(0, p.copies - freed));
      return;
    }
    finishRecord(p.row);
    p = _pendingfree();
    return;
  }
}

void _ctrlz::releaseRedoSlots(int row) {
  _ctrlzbuf& b = bufs[row];
  const _DOCUMENT* d = document();
  if (!d || !d->layers) return;
  // A dropped redo step can no longer bring back what its undo took away:
  // a created layer that undo removed, or the slots a structure command
  // had created.
  if (b.kind == kUndoLayerNew && validSlot(b.v[2]) && d->layers[b.v[2]].state == 1) clearLayer(b.v[2]);
  if (b.kind == kUndoBundleStructure) {
    const size_t half = size_t(kLayerSlots) * kSlotValues;
    if (b.ints.size() < half * 2) return;
    for (int s = 0; s < kLayerSlots; ++s) {
      const int32_t before = b.ints[size_t(s) * kSlotValues];
      const int32_t after = b.ints[half + size_t(s) * kSlotValues];
      if (before < 0 && after >= 0 && d->layers[s].arrange < 0) clearLayer(s);
    }
  }
}

void _ctrlz::deleteBufFast(int row) {
  if (!bufs || row < 0 || row >= recordCount) return;
  const int parked = pendingIndex(pendingFree, row);
  if (parked >= 0) {
    // Its contents went when it was parked; the copies already freed are
    // cleared entries, so only the rest is freed now.
    freeTileEntries(row, pendingFree[parked].progress, false);
    pendingFree[parked] = _pendingfree();
    finishRecord(row);
    return;
  }
  releaseRedoSlots(row);
  clearLayBuf(row);
  freeTileEntries(row, 0, false);
  finishRecord(row);
}
