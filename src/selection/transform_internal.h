// Pixel access and shared steps of the free transform's lift, preview and
// final resampling.
#pragma once
#include <cstdint>

#include "document/document.h"
#include "document/tile_grid.h"
#include "selection/free_transform.h"

namespace cutpx {

// The pixel of canvas point (x, y) in a layer, or null where no tile is
// allocated or the point lies off the grid.
inline uint8_t* pixel(_layer& l, int64_t x, int64_t y) {
  const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
  if (gx < 0 || gy < 0 || gx >= tilegrid::gridPixels || gy >= tilegrid::gridPixels) return nullptr;
  uint8_t* t = l.tiles[(gx >> tilegrid::tileShift) + ((gy >> tilegrid::tileShift) << tilegrid::gridShift)].pixels;
  if (!t) return nullptr;
  return t + ((gy & tilegrid::tileMask) * tilegrid::tileSize + (gx & tilegrid::tileMask)) * 4;
}

// The same, allocating the tile (zero, or the mask background) when missing;
// null off the grid.
inline uint8_t* pixelForWrite(_layer& l, int64_t x, int64_t y) {
  const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
  if (gx < 0 || gy < 0 || gx >= tilegrid::gridPixels || gy >= tilegrid::gridPixels) return nullptr;
  uint8_t* t = l.tileForWrite(int(gx >> tilegrid::tileShift), int(gy >> tilegrid::tileShift));
  return t + ((gy & tilegrid::tileMask) * tilegrid::tileSize + (gx & tilegrid::tileMask)) * 4;
}

// Treated as mask data: a layer mask, or any layer in quick-mask mode.
inline bool maskLike(const _DOCUMENT& d, const _layer& l) { return l.isMask || d.quickMask.on; }

// The value an unpainted mask pixel stands for.
inline uint8_t maskEmpty(const _layer& l) { return l.maskBlack ? 0 : 255; }

}  // namespace cutpx

// The frame as float polygons for the pixel tests: the frame itself, the
// inner frame 4 pixels in along the diagonals (never softened), and which
// edges are neither nearly horizontal nor nearly vertical.
struct _framepoly {
  float xs[4], ys[4];
  float ixs[4], iys[4];
  bool soften[4];
};
_framepoly framePolygon(const _cut& c);
// Coverage a lowered within 1.44 pixels of the frame's soft edges, at the
// pixel centre (cx, cy) inside the frame.
float softenEdges(const _framepoly& f, float a, float cx, float cy);
// The coverage byte of the gizmo lift at the pixel centre (cx, cy): 0
// outside the frame, 255 inside the inner frame, softened between.
uint8_t gizmoCoverage(const _framepoly& f, float cx, float cy);

// The hover test of the document's frame at the document's zoom: the tool
// for the handle under the pointer and its cursor slot. A text keeps its
// proportions, so with a text layer selected the edges offer no handle.
int frameHoverTool(_DOCUMENT& d, const _cutinput& in, int* cursor);

// Frees every lifted buffer of the document: each layer's lifted pixels,
// the lifted composite and the mask preview.
void freeLiftBuffers(_DOCUMENT& d);
// The end of a transform: the flags cleared and the tool before it back.
void endTransformState(_DOCUMENT& d);
// Whether a text layer is among the selected layers.
bool textInBundle(const _DOCUMENT& d);
// The preview's block size for a bounding box: up to 2 every pixel, 3 to
// 20 one pixel in F x F.
int previewBlockFactor(int minX, int minY, int maxX, int maxY);
// Whether the sampling path of a frame of `rows` destination rows runs on
// the worker pool: from 200 rows with the pool on, never in wrap-around mode
// (wrapped rows of a tall frame could meet on one canvas row).
bool cutFinalOnPool(int rows);
// The end of a confirmation after the layers were written: the undo record
// closed, the selection rebuilt from the new mask (the old one freed), the
// lifted buffers freed and the transform ended.
void finishTransformWrite(_DOCUMENT& d, uint8_t* oldMask, bool rebuild, bool clipped, int record);
