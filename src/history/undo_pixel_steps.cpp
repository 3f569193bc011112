// Pixel steps, recorded as copies of the whole 128 x 128 tiles a change
// touched, before and after it, of the current layer or of a list of layers, and selection steps,
// recorded as the span of the mask that holds non-zero bytes.
//
// Contents: one-layer records | multi-layer records | selection
#include <algorithm>
#include <cstring>

#include "document/document.h"
#include "document/layer.h"
#include "document/tile_pool.h"
#include "history/ctrlz.h"
#include "history/undo_internal.h"
#include "history/undo_records.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

using namespace tilegrid;
using namespace undoint;

// ---- One-layer records -----------------------------------------------------

namespace {

// Room for a step's first tiles; the arrays double as the step grows.
constexpr int32_t kFirstEntries = 16;

// Makes room for one more entry of a listed record.
void growEntries(_ctrlzbuf& b) {
  if (b.count < b.capacity) return;
  const int32_t room =
      b.capacity <= 0 ? kFirstEntries : int32_t(std::min<int64_t>(int64_t(b.capacity) * 2, gridSlots));
  if (room <= b.count) return;  // every slot of the grid has its entry
  _tile* tiles = new _tile[size_t(room)]();
  _tile* tiles2 = new _tile[size_t(room)]();
  int32_t* list = new int32_t[size_t(room)];
  uint8_t* listed = new uint8_t[size_t(room)]();
  std::copy(b.tiles, b.tiles + b.count, tiles);
  std::copy(b.tiles2, b.tiles2 + b.count, tiles2);
  std::copy(b.list, b.list + b.count, list);
  std::copy(b.bytes, b.bytes + b.count, listed);
  delete[] b.tiles;
  delete[] b.tiles2;
  delete[] b.list;
  delete[] b.bytes;
  b.tiles = tiles;
  b.tiles2 = tiles2;
  b.list = list;
  b.bytes = listed;
  b.capacity = room;
}

}  // namespace

void _ctrlz::makeBuf(int x1, int y1, int x2, int y2, int kind) {
  standart();
  if (!bufs) return;
  _ctrlzbuf& b = bufs[pos];
  b.x1 = x1;
  b.y1 = y1;
  b.x2 = x2;
  b.y2 = y2;
  b.count = 0;
  // One entry per tile the step touches, found again through `entries`.
  b.capacity = 0;
  growEntries(b);
  b.entries.clear();
  b.kind = kind;
  ++pos;
}

int _ctrlz::listedEntry(int tile) {
  _DOCUMENT* d = document();
  if (!bufs || pos < 1 || !d || tile < 0 || tile >= gridSlots) return -1;
  _ctrlzbuf& b = bufs[pos - 1];
  if (stepKind(b.kind).layout != _tilelayout::listed || b.capacity <= 0 || !b.tiles ||
      !b.tiles2 || !b.list || !b.bytes || !openLayer(*d, d->currentLayer))
    return -1;
  const auto found = b.entries.find(tile);
  if (found != b.entries.end() && found->second < b.count && b.list[found->second] == tile) return found->second;
  growEntries(b);
  if (b.count >= b.capacity) return -1;
  const int e = b.count++;
  b.list[e] = tile;
  b.bytes[e] = 0;
  b.entries[tile] = e;
  return e;
}

void _ctrlz::addBuf(int tile, bool before) {
  const int e = listedEntry(tile);
  if (e < 0) return;
  _DOCUMENT* d = document();
  _ctrlzbuf& b = bufs[pos - 1];
  // A tile offered twice keeps its first state before the change; a second
  // state after replaces the first.
  if (before && b.tiles[e].pixels) return;
  _tile& entry = before ? b.tiles[e] : b.tiles2[e];
  if (!before) {
    freeTile(&d->tilePool, entry.pixels);
    entry = _tile();
  }
  copyTile(d->layers[d->currentLayer].tiles[tile], entry, &d->tilePool);
  // Undo and redo restore the tiles whose state before was taken.
  if (before) b.bytes[e] = 1;
}

void _ctrlz::addBufBeforeTaking(int tile, uint8_t* pixels, uint8_t full) {
  const int e = listedEntry(tile);
  _DOCUMENT* d = document();
  if (e < 0 || bufs[pos - 1].tiles[e].pixels) {
    freeTile(d ? &d->tilePool : nullptr, pixels);
    return;
  }
  _ctrlzbuf& b = bufs[pos - 1];
  b.tiles[e].pixels = pixels;
  b.tiles[e].full = pixels ? full : 0;
  b.bytes[e] = 1;
}

void _ctrlz::removeBuf(int step, bool back) {
  _DOCUMENT* d = document();
  if (!bufs || !d || step < 0 || step >= recordCount || !openLayer(*d, d->currentLayer)) return;
  const _ctrlzbuf& b = bufs[step];
  if (!b.tiles || !b.tiles2 || !b.list || !b.bytes) return;
  _layer& l = d->layers[d->currentLayer];
  const _tile* copies = back ? b.tiles : b.tiles2;
  const int n = std::clamp(b.count, 0, b.capacity);
  for (int i = 0; i < n; ++i) {
    const int index = b.list[i];
    if (b.bytes[i] && index >= 0 && index < gridSlots) restoreTile(l, index, copies[i]);
  }
  recalcLayer(l);
  d->refreshRect(b.x1, b.y1, b.x2, b.y2);
  shad.copyLayerToTextures(&l, b.x1, b.y1, b.x2, b.y2);
}

// ---- Multi-layer records ---------------------------------------------------

namespace {

// The tile columns and rows [c1, c2) x [r1, r2) a multi-layer record copies
// of a layer: its own tile box, or the record's rectangle in its grid.
struct _tilerange {
  int c1 = 0, c2 = 0, r1 = 0, r2 = 0;
};

_tilerange tileRange(const _ctrlzbuf& b, const _layer& l) {
  _tilerange r;
  if (b.x1 == -333) {
    if (l.minmaxtile.empty()) return r;
    r = {l.minmaxtile.minX, l.minmaxtile.maxX + 1, l.minmaxtile.minY, l.minmaxtile.maxY + 1};
  } else {
    r.c1 = int((l.offsetX + b.x1) >> tileShift);
    r.c2 = int(((l.offsetX + b.x2) >> tileShift) + 1);
    r.r1 = int((l.offsetY + b.y1) >> tileShift);
    r.r2 = int(((l.offsetY + b.y2) >> tileShift) + 1);
  }
  // A rectangle or offset reaching outside the grid copies only what lies in it.
  r.c1 = std::clamp(r.c1, 0, gridTiles);
  r.c2 = std::clamp(r.c2, r.c1, gridTiles);
  r.r1 = std::clamp(r.r1, 0, gridTiles);
  r.r2 = std::clamp(r.r2, r.r1, gridTiles);
  return r;
}

// The colour-mode step (`kUndoDocSettings`) converts the pixels of every layer but the
// masks, text layers included.
// Layers whose pixels the record copies; folders hold none, and text layers
// are kept as their text, except by the colour-mode step, which changes
// their pixels and not their text.
bool copiesPixels(const _DOCUMENT& d, int slot, int kind) {
  if (!openLayer(d, slot) || d.layers[slot].isFolder) return false;
  return !d.layers[slot].isText || kind == kUndoDocSettings;
}

// The listed slots of a multi-layer record: `ints` starts with their count.
int listedCount(const _ctrlzbuf& b) {
  if (b.ints.empty()) return 0;
  return std::clamp(b.ints[0], 0, int(b.ints.size()) - 1);
}

}  // namespace

void _ctrlz::makeBufBundle(int x1, int y1, int x2, int y2, int kind, const std::vector<int32_t>& layers) {
  standart();
  if (!bufs) return;
  _ctrlzbuf& b = bufs[pos];
  b.x1 = x1;
  b.y1 = y1;
  b.x2 = x2;
  b.y2 = y2;
  b.kind = kind;
  b.v[2] = 0;
  b.ints.assign(1, int32_t(layers.size()));
  b.ints.insert(b.ints.end(), layers.begin(), layers.end());
  ++pos;
}

// After the listed slots, `ints` holds for every listed slot its tile count
// t and t tile indices (t is 0 for a folder, a text layer or a slot that is
// not open), so the copies can be walked whatever the layers became since.
void _ctrlz::addBufBundle(bool before) {
  _DOCUMENT* d = document();
  if (!bufs || pos < 1 || !d) return;
  _ctrlzbuf& b = bufs[pos - 1];
  const int n = listedCount(b);
  if (before) {
    if (b.tiles2 || int(b.ints.size()) > n + 1) return;  // already taken
    int64_t total = 0;
    for (int i = 0; i < n; ++i) {
      const int slot = b.ints[1 + i];
      if (!copiesPixels(*d, slot, b.kind)) {
        b.ints.push_back(0);
        continue;
      }
      const _tilerange r = tileRange(b, d->layers[slot]);
      b.ints.push_back((r.c2 - r.c1) * (r.r2 - r.r1));
      for (int row = r.r1; row < r.r2; ++row)
        for (int col = r.c1; col < r.c2; ++col) b.ints.push_back(col + (row << gridShift));
      total += int64_t(r.c2 - r.c1) * (r.r2 - r.r1);
    }
    b.v[6] = int32_t(total);
    b.tiles2 = new _tile[size_t(total)]();
  } else {
    if (b.tiles || !b.tiles2) return;
    b.tiles = new _tile[size_t(std::max(b.v[6], 0))]();
  }
  // Both calls walk the same list in the same order.
  _tile* copies = before ? b.tiles2 : b.tiles;
  size_t at = size_t(n) + 1;
  int k = 0;
  for (int i = 0; i < n && at < b.ints.size(); ++i) {
    const int slot = b.ints[1 + i];
    const int t = b.ints[at++];
    for (int j = 0; j < t && at < b.ints.size() && k < b.v[6]; ++j, ++k) {
      const int index = b.ints[at++];
      if (copiesPixels(*d, slot, b.kind)) copyTile(d->layers[slot].tiles[index], copies[k], &d->tilePool);
    }
  }
  if (before) {
    b.texts.clear();
    for (int i = 0; i < n; ++i) {
      const int slot = b.ints[1 + i];
      if (!openLayer(*d, slot) || !d->layers[slot].isText) continue;
      _mtextbuf& e = b.texts.emplace_back();
      e.slot = slot;
      e.before = d->layers[slot].text;
    }
  } else {
    for (_mtextbuf& e : b.texts)
      if (openLayer(*d, e.slot)) e.after = d->layers[e.slot].text;
  }
}

void _ctrlz::restoreTilesOfBundle(int step, bool back) {
  _DOCUMENT* d = document();
  if (!bufs || !d || !d->layers || step < 0 || step >= recordCount) return;
  const _ctrlzbuf& b = bufs[step];
  const int n = listedCount(b);
  const _tile* copies = back ? b.tiles2 : b.tiles;
  size_t at = size_t(n) + 1;
  int k = 0;
  for (int i = 0; i < n && at < b.ints.size(); ++i) {
    const int slot = b.ints[1 + i];
    const int t = b.ints[at++];
    const bool restore = copies && copiesPixels(*d, slot, b.kind);
    for (int j = 0; j < t && at < b.ints.size() && k < b.v[6]; ++j, ++k) {
      const int index = b.ints[at++];
      if (restore) restoreTile(d->layers[slot], index, copies[k]);
    }
    if (restore && t > 0) {
      recalcLayer(d->layers[slot]);
      refreshThumbnail(d->layers[slot]);
    }
  }
}

void _ctrlz::removeBufBundle(int step, bool back) {
  _DOCUMENT* d = document();
  if (!bufs || !d || !d->layers || step < 0 || step >= recordCount) return;
  const _ctrlzbuf& b = bufs[step];
  const int n = listedCount(b);

  d->bundle.slots.clear();
  for (int i = 0; i < n; ++i)
    if (validSlot(b.ints[1 + i])) d->bundle.slots.push_back(b.ints[1 + i]);

  restoreTilesOfBundle(step, back);
  for (const _mtextbuf& e : b.texts) restoreText(*d, e.slot, back ? e.before : e.after);

  d->refresh();
  markWndDirty(9);
  if (openLayer(*d, d->currentLayer)) shad.copyLayerToTextures(&d->layers[d->currentLayer], -1, 0, 0, 0);
}

// ---- Selection -------------------------------------------------------------

void _ctrlz::selection(int start1, int end1, const uint8_t* mask1, int start2, int end2,
                       const uint8_t* mask2) {
  if (!standart()) return;
  const _DOCUMENT* d = document();
  const int64_t maskBytes = d ? int64_t(d->canvas.width) * d->canvas.height : 0;
  // A span is kept only inside the mask it was taken from.
  auto spanLength = [maskBytes](int start, int end, const uint8_t* mask) -> int64_t {
    if (start < 0 || !mask) return 0;
    return std::max<int64_t>(0, std::min<int64_t>(end, maskBytes) - start);
  };
  _ctrlzbuf& b = bufs[pos];
  b.v[2] = start1;
  b.v[0] = end1;
  b.v[3] = b.v[1] = -1;
  b.v[4] = b.v[6] = 0;
  if (start1 >= 0) {
    const int64_t len1 = spanLength(start1, end1, mask1);
    const int64_t len2 = start2 >= 0 ? spanLength(start2, end2, mask2) : 0;
    b.v[0] = int32_t(start1 + len1);
    b.data = new uint8_t[size_t(std::max<int64_t>(len1 + len2, 1))];
    if (len1 > 0) std::memcpy(b.data, mask1 + start1, size_t(len1));
    if (len2 > 0) std::memcpy(b.data + len1, mask2 + start2, size_t(len2));
    if (start2 >= 0) {
      b.v[3] = start2;
      b.v[1] = int32_t(start2 + len2);
    }
  }
  b.kind = kUndoSelection;
  ++pos;
}

void _ctrlz::selection(int start1, int end1, const uint8_t* mask1) {
  selection(start1, end1, mask1, -1, -1, nullptr);
}

void _ctrlz::restoreSelection(int step, bool back) {
  _DOCUMENT* d = document();
  if (!d) return;
  const _ctrlzbuf& b = bufs[step];
  const size_t maskBytes = size_t(std::max(d->canvas.width, 0)) * size_t(std::max(d->canvas.height, 0));
  const int64_t len1 = std::max<int64_t>(0, int64_t(b.v[0]) - b.v[2]);
  const bool deselect = b.v[3] == 0 && b.v[1] == 0;

  auto freeMask = [d] {
    delete[] d->selection;
    d->selection = nullptr;
    d->selectionActive = 0;
    d->selectionOutline.clear();
    d->selectionOutlineCount = 0;
  };
  // The mask becomes all zero with one stored span copied in.
  auto putSpan = [&](int start, const uint8_t* bytes, int64_t length) {
    if (!d->selection) d->selection = new uint8_t[std::max<size_t>(maskBytes, 1)];
    std::memset(d->selection, 0, maskBytes);
    if (bytes && start >= 0 && size_t(start) < maskBytes) {
      length = std::min<int64_t>(length, int64_t(maskBytes) - start);
      if (length > 0) std::memcpy(d->selection + start, bytes, size_t(length));
    }
    d->selectionActive = 1;
    d->prepareSelect();
  };

  if (back) {
    if (b.v[3] < 0)
      freeMask();
    else if (deselect)
      putSpan(b.v[2], b.data, len1);  // a deselect keeps the mask before as its first span
    else
      putSpan(b.v[3], b.data ? b.data + len1 : nullptr, std::max<int64_t>(0, int64_t(b.v[1]) - b.v[3]));
  } else {
    if (deselect)
      freeMask();
    else
      putSpan(b.v[2], b.data, len1);
  }
}
