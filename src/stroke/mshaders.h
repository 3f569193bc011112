// The GPU painting engine that mirrors the current document's tiles in
// textures. Minimal until GPU painting lands: it is never usable, so every
// mirroring call does nothing.
#pragma once
#include <cstdint>

class _layer;

class _mshaders {
 public:
  uint8_t copyEnable = 1;  // while 0, copyLayerToTextures does nothing
  uint32_t quadBuffer = 0; // the shared unit quad every interface program draws

  // Creates the shared quad, four vertices (-1, -1, 0), (1, -1, 0), (-1, 1, 0),
  // (1, 1, 0), and leaves it on vertex attribute 0 for the whole run. Minimal
  // until GPU painting lands: the engine's own programs are not loaded.
  void preinit();

  // Re-creates the engine's textures for the current document's size.
  void docInit() {}
  // Mirrors a rectangle of the layer (x1 = -1: all of it) when it is the
  // current layer.
  void copyLayerToTextures(_layer* /*layer*/, int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}
  // Copies a rectangle of the current document's underlayer (x1 = -1: all).
  void copyUnderlayerToTextures(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}

  // ---- What the brush model asks of the engine (minimal until GPU painting lands) ----
  // Whether painting goes to the GPU: 0 painting, 1 the current brush, 2 bristles too.
  bool Enable(int /*kind*/) const { return false; }
  // Uploads the shader falloff of the brush (0) or its partner (1).
  void createCircleFadeTexture(int /*k*/) {}
  // Uploads the prepared brush texture of stroke engine cm.
  void createBrushTexture(int /*cm*/) {}
  // Creates the GPU texture of tip form index.
  void createBrformTexture(int /*index*/) {}
  // Averages the GPU bristles' paint into the brush's dirt colour; true when it did.
  bool dirtyForBristleShad() { return false; }
  // Back to fixed-function drawing: no program, texture unit 0, the window
  // framebuffer and viewport, a 2-D projection with the origin at the top left.
  void useStandartRender();
};
