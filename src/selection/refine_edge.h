// Refine edge: grows or shrinks the selection's edge, smooths, feathers and
// sharpens it, shows the refined mask live over the current layer in one of
// four view modes, and finally replaces the selection with it as one
// selection undo step.
#pragma once
#include <cstdint>
#include <vector>

#include "filters/tile_copies.h"
#include "foundation/types.h"

class _refineedge {
 public:
  std::vector<uint8_t> mask, mask2;  // width x height
  _tilecopies savedTiles;            // the layer's tiles meeting the canvas, as at Start
  int width = 0, height = 0;
  _rectd shiftRect{0, 0, 0, 0};
  _rectd previewRect{0, 0, 0, 0};
  bool active = false;
  bool preview = true;
  int viewMode = 0;  // 0 black, 1 white, 2 the mask, 3 red tint
  float smooth = 0, expand = 0.5f, contract = 0.5f, feather = 0, contrast = 0;
  // Threads of the edge shift; 0 uses the pool's size.
  int threads = 0;

  static constexpr int kMaxBlurRadius = 254;

  // Opens over the current document's selection; false with "Empty area"
  // when there is none.
  bool Start();
  void set();
  void confirmSetToLayer(_rectd r);
  void disablePreview();
  void confirm();
  void cancel();
  // The reset button.
  void resetSliders();
  // A recorded step: expand, contract, smooth, feather, contrast; computed
  // once without a preview and committed.
  void replay(const float values[5]);

  // Grey dilation (grow) or erosion with a disk of radius r, in two waves
  // of row bands on `threads` threads.
  void shiftEdge(float r, bool grow);
  // The contrast curve of strength k over the mask.
  void contrastCurve(float k);
  // Bounds of the non-zero bytes of a width x height buffer, x2 and y2
  // exclusive; (0, 0, 0, 0) when all are zero.
  _rectd getSelectRectBuf(const uint8_t* buf) const;

 private:
  void restoreLayer();
  void shiftBody(float r, bool grow, bool firstWave, int n, int b, _rectd region);
};

extern _refineedge refedge;
