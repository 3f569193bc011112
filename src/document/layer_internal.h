// Helpers shared by the layer's source files.
#pragma once
#include <cstdint>

class _DOCUMENT;
class _layer;

// True when every alpha byte of the tile equals value (0 or 255).
bool tileAlphaAll(const uint8_t* tile, uint8_t value);
// The open document whose slots hold the layer; null for a layer outside
// documents (the brush-preview layer).
_DOCUMENT* ownerDocument(const _layer* layer);
// The pixel at grid point (gx, gy); null for a null tile or a point outside
// the grid.
const uint8_t* layerGridPixel(const _layer& layer, int64_t gx, int64_t gy);
