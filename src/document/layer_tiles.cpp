// The layer slot's tile grid: allocation, the tile box, full and empty tiles,
// and the list of opaque tiles that lets the compositor skip covered work.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/layer_internal.h"
#include "document/tile_pool.h"

#include <GL/glew.h>

using namespace tilegrid;

// ---- Tile scans ------------------------------------------------------------

bool tileAlphaAll(const uint8_t* tile, uint8_t value) {
  // Accumulate a row before testing, so the inner loop has no exit.
  for (int row = 0; row < tileSize; ++row) {
    const uint8_t* p = tile + row * tileSize * 4 + 3;
    uint8_t orBits = 0, andBits = 255;
    for (int i = 0; i < tileSize * 4; i += 4) {
      orBits |= p[i];
      andBits &= p[i];
    }
    if (value == 0 ? orBits != 0 : andBits != value) return false;
  }
  return true;
}

_DOCUMENT* ownerDocument(const _layer* layer) {
  if (!doc) return nullptr;
  const auto at = reinterpret_cast<uintptr_t>(layer);
  for (int i = 0; i < kDocumentCount; ++i) {
    if (!doc[i].layers) continue;
    const auto first = reinterpret_cast<uintptr_t>(doc[i].layers);
    if (at >= first && at < first + sizeof(_layer) * kLayerSlots) return &doc[i];
  }
  return nullptr;
}

const uint8_t* layerGridPixel(const _layer& l, int64_t gx, int64_t gy) {
  if (!l.tiles || gx < 0 || gy < 0 || gx >= gridPixels || gy >= gridPixels) return nullptr;
  const uint8_t* t = l.tiles[(gx >> tileShift) + ((gy >> tileShift) << gridShift)].pixels;
  if (!t) return nullptr;
  return t + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4;
}

// ---- Lifecycle -------------------------------------------------------------

namespace {

// The grid is mostly empty slots: zeroed pages straight from the system
// cost no memory until a tile lands in them, where a cleared array would
// hold all of it from the start.
static_assert(std::is_trivially_copyable_v<_layertile> && std::is_trivially_destructible_v<_layertile>,
              "the grid's cells are plain bytes, zero for an empty slot");
_layertile* newTileGrid() {
  void* p = std::calloc(size_t(gridSlots), sizeof(_layertile));
  if (!p) throw std::bad_alloc();
  return static_cast<_layertile*>(p);
}

}  // namespace

_layer::~_layer() {
  if (previewTexture != 0 && glIsTexture(previewTexture)) glDeleteTextures(1, &previewTexture);
  freeTiles();
  std::free(tiles);
  delete[] optRects;
  delete[] liftedPixels;
}

void _layer::init(int width, int height, int newId) {
  if (newId != 999) initPreviewTexture();
  if (!tiles) tiles = newTileGrid();
  name = L"Layer " + std::to_wstring(newId);
  id = newId;
  text.layerIndex = newId;
  text.init();
  maskBlack = 0;
  isText = 0;
  layerpixelsRect = _rectd{-33333, -1, -1, -1};
  layerpixelsRectValid = 0;
  maskLinked = 1;
  locked = 0;
  optCount = 0;
  canvasWidth = uint32_t(width);
  canvasHeight = uint32_t(height);
  offsetX = gridMargin;
  offsetY = gridMargin;
  opacity = 1.0f;
  minmaxtile = _tilebox();
  isMask = 0;
  preserveopacity = 0;
  state = 0;
  visible = 1;
  isFolder = 0;
  parent = -1;
  open = 1;
  blendmode = 0;
  labelColor = _rgba{180, 180, 180, 255};
  clipping = 0;
}

void _layer::freeTiles() {
  if (!tiles) return;
  for (int s = 0; s < gridSlots; ++s) {
    if (tiles[s].pixels) {
      freeTile(tilePool, tiles[s].pixels);
      tiles[s] = _layertile();
    } else if (tiles[s].full) {
      // Only where set: a slot never written stays an untouched page.
      tiles[s].full = 0;
    }
  }
  minmaxtile = _tilebox();
  layerpixelsRectValid = 0;
}

// ---- Tile box --------------------------------------------------------------

void _layer::calculateMinmaxtile(int column, int row) {
  if (column < minmaxtile.minX) minmaxtile.minX = column;
  if (row < minmaxtile.minY) minmaxtile.minY = row;
  if (column > minmaxtile.maxX) minmaxtile.maxX = column;
  if (row > minmaxtile.maxY) minmaxtile.maxY = row;
  layerpixelsRectValid = 0;
}

void _layer::calculateMinmaxtileAll() {
  _tilebox box;
  if (tiles) {
    for (int row = 0; row < gridTiles; ++row) {
      const _layertile* line = tiles + (row << gridShift);
      for (int column = 0; column < gridTiles; ++column) {
        if (!line[column].pixels) continue;
        if (column < box.minX) box.minX = column;
        if (column > box.maxX) box.maxX = column;
        if (row < box.minY) box.minY = row;
        if (row > box.maxY) box.maxY = row;
      }
    }
  }
  minmaxtile = box;
  // A content scan recomputes the box itself and owns the cached rectangle.
  if (lsnap.contentScanDone) layerpixelsRectValid = 0;
}

// ---- Single tiles ----------------------------------------------------------

void _layer::deleteTileIfEmpty(int slot) {
  _layertile& t = tiles[slot];
  if (!t.pixels || !tileAlphaAll(t.pixels, 0)) return;
  freeTile(tilePool, t.pixels);
  t = _layertile();
}

void _layer::optSetFull(int slot) {
  _layertile& t = tiles[slot];
  t.full = (t.pixels && tileAlphaAll(t.pixels, 255)) ? 1 : 0;
}

void _layer::fillEmptyNULLMaskTile(int slot) {
  uint8_t* p = tiles[slot].pixels;
  if (!maskBlack) {
    std::memset(p, 255, tileBytes);
    return;
  }
  static constexpr uint8_t black[4] = {0, 0, 0, 255};
  for (int i = 0; i < tileBytes; i += 4) std::memcpy(p + i, black, 4);
}

uint8_t* _layer::tileForWrite(int column, int row) {
  const int slot = column + (row << gridShift);
  _layertile& t = tiles[slot];
  if (!t.pixels) {
    t.pixels = newTile(tilePool, !isMask);
    if (isMask) fillEmptyNULLMaskTile(slot);
    calculateMinmaxtile(column, row);
  }
  return t.pixels;
}

void _layer::optSetFullBox() {
  if (minmaxtile.empty()) return;
  for (int row = minmaxtile.minY; row <= minmaxtile.maxY; ++row)
    for (int column = minmaxtile.minX; column <= minmaxtile.maxX; ++column)
      optSetFull(column + (row << gridShift));
}

// ---- Opaque-tile list ------------------------------------------------------

void _layer::calculateOpt() {
  optCount = 0;
  if (!visible || clipping || opacity != 1.0f || blendmode != 0) return;
  if (const _DOCUMENT* d = ownerDocument(this)) {
    for (int a = d->layersCount - 1; a > arrange; --a) {
      const int s = d->findId(a);
      if (s < 0) continue;
      const _layer& f = d->layers[s];
      if (f.isFolder && !f.visible && d->layerInFolder(id, s)) return;
    }
  }
  const _tilebox b = minmaxtile;
  if (b.empty() || b.minX < 0 || b.minY < 0 || b.maxX >= gridTiles || b.maxY >= gridTiles) return;
  delete[] optRects;
  optRects = new _rectd[(b.maxX - b.minX + 1) * (b.maxY - b.minY + 1) + 2];
  // A rectangle needs its tile and the right, lower and lower-right
  // neighbours full, so any 128-pixel square whose corner lies inside it is
  // opaque whatever its grid alignment; the box's last column and row
  // therefore never start one.
  for (int row = b.minY; row < b.maxY; ++row) {
    const _layertile* up = tiles + (row << gridShift);
    const _layertile* down = up + gridTiles;
    for (int column = b.minX; column < b.maxX; ++column) {
      if (!(up[column].full && up[column + 1].full && down[column].full && down[column + 1].full))
        continue;
      const int32_t x1 = int32_t(int64_t(column) * tileSize - offsetX);
      const int32_t y1 = int32_t(int64_t(row) * tileSize - offsetY);
      optRects[optCount++] = _rectd{x1, y1, x1 + tileSize, y1 + tileSize};
    }
  }
}
