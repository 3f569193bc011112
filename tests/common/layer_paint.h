// Painting test pixels straight into a layer's tiles and reading them back,
// in canvas pixels through the layer's grid offset.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "document/layer.h"
#include "document/tile_grid.h"

namespace layerpaint {

// Opaque colours to fill with.
inline constexpr uint8_t kRed[4] = {255, 0, 0, 255};
inline constexpr uint8_t kBlue[4] = {0, 0, 255, 255};

// Fills [x1, x2) x [y1, y2) of the layer with one R, G, B, A value.
inline void fill(_layer& l, int x1, int y1, int x2, int y2, const uint8_t rgba[4]) {
  using namespace tilegrid;
  for (int y = y1; y < y2; ++y) {
    const int64_t gy = y + l.offsetY;
    for (int x = x1; x < x2; ++x) {
      const int64_t gx = x + l.offsetX;
      uint8_t* t = l.tileForWrite(int(gx >> tileShift), int(gy >> tileShift));
      std::memcpy(t + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4, rgba, 4);
    }
  }
  l.optSetFullBox();
}

inline void fillAlpha(_layer& l, int x1, int y1, int x2, int y2, uint8_t alpha) {
  const uint8_t px[4] = {90, 90, 90, alpha};
  fill(l, x1, y1, x2, y2, px);
}

// The pixel at a canvas point; a null tile reads as zero.
inline uint32_t pixel(const _layer& l, int x, int y) {
  using namespace tilegrid;
  const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
  if (gx < 0 || gy < 0 || gx >= gridPixels || gy >= gridPixels) return 0;
  const uint8_t* t = l.tiles[(gx >> tileShift) + ((gy >> tileShift) << gridShift)].pixels;
  if (!t) return 0;
  uint32_t v;
  std::memcpy(&v, t + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4, 4);
  return v;
}

// Every allocated tile's bytes, by tile slot.
inline std::map<int, std::vector<uint8_t>> tiles(const _layer& l) {
  std::map<int, std::vector<uint8_t>> out;
  if (!l.tiles) return out;
  for (int i = 0; i < tilegrid::gridSlots; ++i)
    if (l.tiles[i].pixels) out[i].assign(l.tiles[i].pixels, l.tiles[i].pixels + tilegrid::tileBytes);
  return out;
}

}  // namespace layerpaint
