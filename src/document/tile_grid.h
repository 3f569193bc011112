// Geometry of a layer's sparse tile grid. The preferences record copies these
// values on every load, so they never change while the program runs; tile
// arithmetic uses shifts and masks derived from them.
#pragma once
#include <cstdint>

namespace tilegrid {

constexpr int32_t gridTiles = 512;     // tiles per grid side
constexpr int32_t gridShift = 9;       // log2(gridTiles); slot = column + (row << gridShift)
constexpr int32_t tileSize = 128;      // tile side in pixels
constexpr int32_t tileShift = 7;       // log2(tileSize)
constexpr int32_t gridMargin = 10240;  // grid pixel of canvas pixel 0 on a new layer (tile 80)

constexpr int32_t tileMask = tileSize - 1;
constexpr int32_t gridSlots = gridTiles * gridTiles;        // 262,144 tile slots
constexpr int32_t gridPixels = gridTiles * tileSize;        // 65,536 grid pixels per side
constexpr int32_t tilePixels = tileSize * tileSize;         // 16,384 pixels per tile
constexpr int32_t tileBytes = tilePixels * 4;               // 65,536 bytes per tile

static_assert(1 << gridShift == gridTiles);
static_assert(1 << tileShift == tileSize);
static_assert(gridMargin % tileSize == 0);

}  // namespace tilegrid
