// The GPU painting engine that mirrors the current document's tiles in
// textures. Minimal until GPU painting lands: it is never usable, so every
// mirroring call does nothing.
#pragma once
#include <cstdint>

class _layer;

class _mshaders {
 public:
  uint8_t copyEnable = 1;  // while 0, copyLayerToTextures does nothing

  // Re-creates the engine's textures for the current document's size.
  void docInit() {}
  // Mirrors a rectangle of the layer (x1 = -1: all of it) when it is the
  // current layer.
  void copyLayerToTextures(_layer* /*layer*/, int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}
  // Copies a rectangle of the current document's underlayer (x1 = -1: all).
  void copyUnderlayerToTextures(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}
};
