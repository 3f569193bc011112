// Moving pixels between a layer's tile grid and plain row-major RGBA buffers:
// writing whole buffers, blending a buffer into a mask, exporting a layer's
// content and finding its exact content rectangle.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_internal.h"
#include "document/tile_pool.h"
#include "foundation/colours.h"

using namespace tilegrid;

namespace {

// The mask value a null tile stands for.
uint8_t maskBackground(const _layer& l) { return l.maskBlack ? 0 : 255; }

// A pixel is content when its alpha is not 0, or, for a mask, when its mask
// value differs from the background.
template <bool Mask>
bool isContent(const uint8_t* px, uint8_t background) {
  if constexpr (Mask)
    return getBufGammacor(px) != background;
  else
    return px[3] != 0;
}

template <bool Mask>
bool tileHasContent(const uint8_t* tile, uint8_t background) {
  if constexpr (!Mask) return !tileAlphaAll(tile, 0);
  for (int i = 0; i < tileBytes; i += 4)
    if (isContent<true>(tile + i, background)) return true;
  return false;
}

// Rows [rowFrom, rowTo) of a tile, columns [colFrom, colTo): any content?
template <bool Mask>
bool blockHasContent(const uint8_t* tile, int rowFrom, int rowTo, int colFrom, int colTo,
                     uint8_t background) {
  for (int r = rowFrom; r < rowTo; ++r) {
    const uint8_t* p = tile + (r * tileSize + colFrom) * 4;
    for (int c = colFrom; c < colTo; ++c, p += 4)
      if (isContent<Mask>(p, background)) return true;
  }
  return false;
}

// The part [from, from + count) of one axis that lies inside the grid, as
// offsets into the source: [*first, *last).
void clipToGrid(int64_t from, int count, int* first, int* last) {
  const int64_t lo = std::max<int64_t>(0, -from);
  const int64_t hi = std::min<int64_t>(count, int64_t(gridPixels) - from);
  *first = int(lo);
  *last = int(std::max(lo, hi));
}

// Writes a buffer into the tiles, one tile-wide run of a row at a time.
// Swap exchanges bytes 0 and 2 (B, G, R, A sources).
template <bool Swap>
void writeBuffer(_layer& l, int x, int y, int width, int height, const uint8_t* src) {
  const int64_t gx0 = l.offsetX + x, gy0 = l.offsetY + y;
  int j0, j1, i0, i1;
  clipToGrid(gx0, width, &j0, &j1);
  clipToGrid(gy0, height, &i0, &i1);
  if (j0 >= j1 || i0 >= i1) return;

  // The box covers the whole written rectangle, transparent pixels included.
  l.calculateMinmaxtile(int((gx0 + j0) >> tileShift), int((gy0 + i0) >> tileShift));
  l.calculateMinmaxtile(int((gx0 + j1 - 1) >> tileShift), int((gy0 + i1 - 1) >> tileShift));

  for (int i = i0; i < i1; ++i) {
    const int gy = int(gy0 + i);
    const int row = gy >> tileShift;
    const uint8_t* srow = src + size_t(i) * size_t(width) * 4;
    for (int j = j0; j < j1;) {
      const int gx = int(gx0 + j);
      const int column = gx >> tileShift;
      const int run = std::min(j1 - j, tileSize - (gx & tileMask));
      const uint8_t* s = srow + size_t(j) * 4;
      // A transparent source pixel allocates nothing and leaves the old pixel.
      _layertile& t = l.tiles[column + (row << gridShift)];
      bool any = t.pixels != nullptr;
      for (int k = 0; k < run && !any; ++k) any = s[k * 4 + 3] != 0;
      if (any) {
        uint8_t* d = l.tileForWrite(column, row) + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4;
        for (int k = 0; k < run; ++k, s += 4, d += 4) {
          if (s[3] == 0) continue;
          if constexpr (Swap) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
          } else {
            std::memcpy(d, s, 4);
          }
        }
      }
      j += run;
    }
  }
  l.optSetFullBox();
  // The next composite runs on the worker pool.
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

template <bool Mask>
_rectd contentRect(_layer& l) {
  const uint8_t bg = maskBackground(l);
  const _DOCUMENT* d = ownerDocument(&l);
  if ((d && d->currentLayer == l.id) || l.offsetX != l.layerpixelsRectOffX ||
      l.offsetY != l.layerpixelsRectOffY)
    l.layerpixelsRectValid = 0;
  if (l.layerpixelsRectValid) return l.layerpixelsRect;

  const _rectd none{-33333, -1, -1, -1};
  for (;;) {
    lsnap.contentScanDone = 0;
    l.calculateMinmaxtileAll();
    lsnap.contentScanDone = 1;
    const _tilebox b = l.minmaxtile;
    if (b.empty()) {
      l.layerpixelsRect = none;
      return none;
    }
    // Free the empty tiles of the four border lines; a box that shrank has
    // new border lines, so repeat until a pass frees nothing.
    bool freed = false;
    auto trim = [&](int column, int row) {
      _layertile& t = l.tiles[column + (row << gridShift)];
      if (t.pixels && !tileHasContent<Mask>(t.pixels, bg)) {
        freeTile(l.tilePool, t.pixels);
        t = _layertile();
        freed = true;
      }
    };
    for (int c = b.minX; c <= b.maxX; ++c) {
      trim(c, b.minY);
      trim(c, b.maxY);
    }
    for (int r = b.minY; r <= b.maxY; ++r) {
      trim(b.minX, r);
      trim(b.maxX, r);
    }
    if (!freed) break;
  }

  // Every border line now holds at least one tile, and each of its tiles
  // holds content; each scan stops at the best edge found so far.
  const _tilebox b = l.minmaxtile;
  int top = tileSize, bottom = -1, left = tileSize, right = -1;
  for (int c = b.minX; c <= b.maxX; ++c) {
    if (const uint8_t* t = l.tiles[c + (b.minY << gridShift)].pixels)
      for (int r = 0; r < top; ++r)
        if (blockHasContent<Mask>(t, r, r + 1, 0, tileSize, bg)) top = r;
    if (const uint8_t* t = l.tiles[c + (b.maxY << gridShift)].pixels)
      for (int r = tileSize - 1; r > bottom; --r)
        if (blockHasContent<Mask>(t, r, r + 1, 0, tileSize, bg)) bottom = r;
  }
  for (int r = b.minY; r <= b.maxY; ++r) {
    if (const uint8_t* t = l.tiles[b.minX + (r << gridShift)].pixels)
      for (int c = 0; c < left; ++c)
        if (blockHasContent<Mask>(t, 0, tileSize, c, c + 1, bg)) left = c;
    if (const uint8_t* t = l.tiles[b.maxX + (r << gridShift)].pixels)
      for (int c = tileSize - 1; c > right; --c)
        if (blockHasContent<Mask>(t, 0, tileSize, c, c + 1, bg)) right = c;
  }
  l.layerpixelsRect = _rectd{int32_t(int64_t(b.minX) * tileSize + left - l.offsetX),
                             int32_t(int64_t(b.minY) * tileSize + top - l.offsetY),
                             int32_t(int64_t(b.maxX) * tileSize + right - l.offsetX + 1),
                             int32_t(int64_t(b.maxY) * tileSize + bottom - l.offsetY + 1)};
  l.layerpixelsRectOffX = int32_t(l.offsetX);
  l.layerpixelsRectOffY = int32_t(l.offsetY);
  l.layerpixelsRectValid = 1;
  return l.layerpixelsRect;
}

// Smallest and largest content pixel over the allocated tiles of the box,
// in grid pixels; false when there is none.
template <bool Mask>
bool contentBounds(const _layer& l, int64_t* x1, int64_t* y1, int64_t* x2, int64_t* y2) {
  const uint8_t bg = maskBackground(l);
  const _tilebox b = l.minmaxtile;
  bool found = false;
  for (int row = b.minY; row <= b.maxY; ++row)
    for (int column = b.minX; column <= b.maxX; ++column) {
      const uint8_t* t = l.tiles[column + (row << gridShift)].pixels;
      if (!t) continue;
      for (int r = 0; r < tileSize; ++r) {
        const uint8_t* p = t + r * tileSize * 4;
        for (int c = 0; c < tileSize; ++c, p += 4) {
          if (!isContent<Mask>(p, bg)) continue;
          const int64_t gx = int64_t(column) * tileSize + c, gy = int64_t(row) * tileSize + r;
          if (!found) {
            *x1 = *x2 = gx;
            *y1 = *y2 = gy;
            found = true;
            continue;
          }
          *x1 = std::min(*x1, gx);
          *x2 = std::max(*x2, gx);
          *y1 = std::min(*y1, gy);
          *y2 = std::max(*y2, gy);
        }
      }
    }
  return found;
}

}  // namespace

// ---- Buffer writers --------------------------------------------------------

void _layer::loadFon(int width, int height, const uint8_t* src) {
  writeBuffer<true>(*this, 0, 0, width, height, src);
}

void _layer::loadFonXY(int x, int y, int width, int height, const uint8_t* src) {
  writeBuffer<true>(*this, x, y, width, height, src);
}

void _layer::loadFonNotInvert(int width, int height, const uint8_t* src) {
  writeBuffer<false>(*this, 0, 0, width, height, src);
}

// ---- Mask insertion --------------------------------------------------------

void _layer::insertBufToMaskXY(int x, int y, int width, int height, const uint8_t* src) {
  _DOCUMENT* d = ownerDocument(this);
  if (d && d->rebuildUnder) return;
  const int64_t gx0 = offsetX + x, gy0 = offsetY + y;
  int j0, j1, i0, i1;
  clipToGrid(gx0, width, &j0, &j1);
  clipToGrid(gy0, height, &i0, &i1);

  // The undo step records every tile slot the rectangle touches (the ends
  // inclusive), clipped to the grid.
  const int c0 = int(std::clamp<int64_t>(gx0 >> tileShift, 0, gridTiles - 1));
  const int c1 = int(std::clamp<int64_t>((gx0 + width) >> tileShift, 0, gridTiles - 1));
  const int r0 = int(std::clamp<int64_t>(gy0 >> tileShift, 0, gridTiles - 1));
  const int r1 = int(std::clamp<int64_t>((gy0 + height) >> tileShift, 0, gridTiles - 1));
  auto record = [&](bool before) {
    if (!d) return;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) d->ctrlz.addBuf(c + (r << gridShift), before);
  };
  if (d) d->ctrlz.makeBuf(x, y, x + width, y + height, kUndoPixels);
  record(true);

  for (int i = i0; i < i1; ++i) {
    const int gy = int(gy0 + i);
    const int row = gy >> tileShift;
    for (int j = j0; j < j1; ++j) {
      const int gx = int(gx0 + j);
      const int column = gx >> tileShift;
      const int slot = column + (row << gridShift);
      calculateMinmaxtile(column, row);
      if (!tiles[slot].pixels) {
        tiles[slot].pixels = newTile(tilePool, false);
        fillEmptyNULLMaskTile(slot);
        tiles[slot].full = 0;
      }
      const uint8_t* s = src + (size_t(i) * size_t(width) + size_t(j)) * 4;
      uint8_t* p = tiles[slot].pixels + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4;
      // The source is turned to grey and laid over the mask by its own alpha.
      const float grey = float(getBufGammacor(s) & 255);
      const float a = float(s[3]) / 255.0f;
      for (int k = 0; k < 3; ++k) p[k] = uint8_t(int(float(p[k]) * (1.0f - a) + grey * a + 0.5f));
      p[3] = 255;
    }
  }

  record(false);
  if (d) {
    d->refresh();
    d->selectDisable();
  }
}

// ---- Content export --------------------------------------------------------

void _layer::getImageFromLayer(int* width, int* height, uint8_t** buffer) {
  if (isFolder) return;
  calculateMinmaxtileAll();
  const _tilebox b = minmaxtile;
  if (b.empty() || b.minX < 0 || b.minY < 0) return;
  const _DOCUMENT* d = ownerDocument(this);
  const bool maskRule = isMask || (d && d->quickMask.on);
  int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!(maskRule ? contentBounds<true>(*this, &x1, &y1, &x2, &y2)
                 : contentBounds<false>(*this, &x1, &y1, &x2, &y2)))
    return;

  const int w = int(x2 - x1 + 1), h = int(y2 - y1 + 1);
  uint8_t* out = new uint8_t[size_t(w) * size_t(h) * 4]();
  const uint8_t bg = maskBackground(*this);
  for (int r = 0; r < h; ++r) {
    uint8_t* o = out + size_t(r) * size_t(w) * 4;
    for (int c = 0; c < w; ++c, o += 4) {
      if (const uint8_t* p = layerGridPixel(*this, x1 + c, y1 + r)) std::memcpy(o, p, 4);
      // A mask pixel of alpha 0 comes from a null tile: it shows the background.
      if (maskRule && o[3] == 0) {
        o[0] = o[1] = o[2] = bg;
        o[3] = 255;
      }
      o[3] = uint8_t(float(o[3]) * opacity);
    }
  }
  *width = w;
  *height = h;
  *buffer = out;
}

// ---- Content rectangle -----------------------------------------------------

_rectd _layer::getLayerpixelsRect() {
  if (isMask) return getLayerpixelsRect_Mask();
  return contentRect<false>(*this);
}

_rectd _layer::getLayerpixelsRect_Mask() { return contentRect<true>(*this); }
