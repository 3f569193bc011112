/*
 * Keeps before-images of a layer's tiles in a table indexed by grid slot, beside a list of the
 * slots filled. Copies enter through save or adopt once allocate has made the table. From there
 * restoreCopies writes them back into the layer, while recordCopiesAsUndo hands them to the undo
 * step and so ends their use here. The range functions turn a canvas rectangle into slot bounds.
 */
#include "filters/tile_copies.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "document/document.h"
#include "document/layer.h"

using namespace tilegrid;

void _tilecopies::allocate() {
  freeAll();
  slots.reset(new _copy[gridSlots]());
}

bool _tilecopies::save(int slot, const uint8_t* bytes, uint8_t full) {
  if (!slots || slot < 0 || slot >= gridSlots || !bytes) return false;
  _copy& c = slots[slot];
  if (!c.pixels) {
    c.pixels = new (std::nothrow) uint8_t[tileBytes];
    if (!c.pixels) return false;
    // Only a slot without a copy is listed, so saving again overwrites its bytes and adds no
    // second entry.
    order.push_back(slot);
  }
  std::memcpy(c.pixels, bytes, tileBytes);
  c.full = full;
  return true;
}

bool _tilecopies::adopt(int slot, uint8_t* pixels, uint8_t full) {
  if (!slots || slot < 0 || slot >= gridSlots || !pixels || slots[slot].pixels) return false;
  try {
    // Growing the list first means a failed allocation leaves the slot empty and the block with
    // the caller.
    order.push_back(slot);
  } catch (const std::bad_alloc&) {
    return false;
  }
  slots[slot].pixels = pixels;
  slots[slot].full = full;
  return true;
}

uint8_t* _tilecopies::take(int slot) {
  uint8_t* p = get(slot);
  if (p) slots[slot] = _copy();
  return p;
}

void _tilecopies::freeAll() {
  // A slot given a copy again after its first was taken is listed twice.
  if (slots)
    for (int32_t s : order) {
      delete[] slots[s].pixels;
      // Clearing the pointer turns the second delete of a repeated slot into a delete of null,
      // which does nothing.
      slots[s].pixels = nullptr;
    }
  order.clear();
  slots.reset();
}

_slotrange slotsMeeting(const _layer& l, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  // Column k meets the span when k x 128 - ox <= x2 and k x 128 - ox + 128 >= x1.
  auto first = [](int64_t lo, int64_t off) {
    const int64_t g = lo + off - tileSize;  // k x 128 >= g
    // Rounds up: with offset 0, x1 = 129 gives g = 1 and column 1, while x1 = 128 gives column 0,
    // whose right edge just touches.
    return g <= 0 ? int64_t(0) : (g + tileSize - 1) / tileSize;
  };
  auto last = [](int64_t hi, int64_t off) {
    const int64_t g = hi + off;  // k x 128 <= g
    // Division truncates toward zero, so without the test a g of -1 would yield column 0.
    return g < 0 ? int64_t(-1) : g / tileSize;
  };
  _slotrange r;
  r.c1 = int(std::clamp<int64_t>(first(x1, l.offsetX), 0, gridTiles));
  r.c2 = int(std::clamp<int64_t>(last(x2, l.offsetX), -1, gridTiles - 1));
  r.r1 = int(std::clamp<int64_t>(first(y1, l.offsetY), 0, gridTiles));
  r.r2 = int(std::clamp<int64_t>(last(y2, l.offsetY), -1, gridTiles - 1));
  return r;
}

_slotrange tileSlotsMeeting(const _layer& l, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  _slotrange r = slotsMeeting(l, x1, y1, x2, y2);
  if (l.minmaxtile.empty()) return _slotrange{};
  r.c1 = std::max(r.c1, int(l.minmaxtile.minX));
  r.c2 = std::min(r.c2, int(l.minmaxtile.maxX));
  r.r1 = std::max(r.r1, int(l.minmaxtile.minY));
  r.r2 = std::min(r.r2, int(l.minmaxtile.maxY));
  return r;
}

void restoreCopies(_layer& l, const _tilecopies& copies, const _slotrange& range, bool freeOthers) {
  if (!l.tiles) return;
  for (int32_t s : copies.saved()) {
    const int c = s & (gridTiles - 1), row = s >> gridShift;
    if (c < range.c1 || c > range.c2 || row < range.r1 || row > range.r2 || !copies.get(s)) continue;
    _layertile& t = l.tiles[s];
    if (!t.pixels) {
      t.pixels = new uint8_t[tileBytes];
      l.calculateMinmaxtile(c, row);
    }
    std::memcpy(t.pixels, copies.get(s), tileBytes);
    t.full = copies.fullOf(s);
  }
  // A slot whose copy was taken counts as having none, so after recordCopiesAsUndo this pass would
  // delete its present tile.
  if (!freeOthers || range.empty()) return;
  const _slotrange box = range;
  for (int row = box.r1; row <= box.r2; ++row)
    for (int c = box.c1; c <= box.c2; ++c) {
      const int s = slotOf(c, row);
      _layertile& t = l.tiles[s];
      if (t.pixels && !copies.get(s)) {
        delete[] t.pixels;
        t = _layertile();
      }
    }
}

void recordCopiesAsUndo(_DOCUMENT& d, _tilecopies& copies, const std::vector<int32_t>& slots, _rectd rect) {
  if (!d.layers || d.currentLayer < 0) return;
  _layer& l = d.layers[d.currentLayer];
  if (!l.tiles) return;
  d.ctrlz.makeBuf(rect.x1, rect.y1, rect.x2, rect.y2, kUndoPixels);
  for (int32_t s : slots) {
    if (s < 0 || s >= gridSlots) continue;
    // The copy taken at opening is the before-image as it stands: the step
    // keeps it instead of a copy of it.
    const uint8_t full = copies.fullOf(s);
    // take clears the whole entry and the order of evaluating arguments is unspecified, so full is
    // read beforehand.
    d.ctrlz.addBufBeforeTaking(s, copies.take(s), full);
    d.ctrlz.addBuf(s, false);
  }
}
