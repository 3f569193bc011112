// The kaleidoscope's pattern: the wedges from the settings, the alpha-aware
// sample, the three layouts on the CPU, writing the pattern into the current
// layer, the preview's tile test and the handles on the canvas. The settings
// themselves are the document's `_kalei` (aids/kaleidoscope.h).
#pragma once
#include <cstdint>

#include "aids/kaleidoscope.h"
#include "foundation/types.h"

class _DOCUMENT;

// What the ray drawing derives from the settings.
struct _kaleiframe {
  int32_t segments = 6;  // 2 x the whole pairs (1 to 64), or 6 in six-point mode
  float angle = 0;       // the source wedge's bisector in radians
};

// The pair count as it may be used: 1 to 64 whole pairs (3 for a bad value).
int kaleiPairCount(const _kalei& k);
_kaleiframe kaleiPrepare(const _kalei& k);
// Switching the angle snap on: the handle's direction goes down to the
// 2.5 degree grid at the same distance; the grab point moves with it.
void kaleiSnapHandle(_kalei& k, _vec2d& grab);

// The alpha-aware bilinear sample of the four neighbours (x, y),
// (x + 1, y), (x + 1, y + 1), (x, y + 1) at fractions fx, fy: transparent
// neighbours take the visible ones' colour, so soft edges keep no dark
// fringe. Also the warp's resampling.
void bilinearAlpha(unsigned char* out, float fx, float fy, _rgba p00, _rgba p10, _rgba p11, _rgba p01);

// The pattern of the w x h RGBA image S into D (cleared first) for the
// layout the settings choose; false (D untouched) when the axis handle is
// too near the centre for a cell.
bool kaleiMakeImage(const _kalei& k, const uint8_t* S, int w, int h, uint8_t* D);
// Computes the pattern from the document and writes it into its current
// layer as one undo step; false when nothing was changed.
bool kaleiConfirm(_DOCUMENT& d);
// Writes a canvas-sized RGBA image into the current layer (inside the
// selection when there is one) as one undo step.
bool kaleiApplyToLayer(_DOCUMENT& d, const uint8_t* image);
// The preview's tile test: may the tile (tx, ty) of step g show any of the
// wedge from dir - half to dir + half about (x, y) (zoomed canvas
// coordinates)? Never false for a tile that does.
bool texquadInAngle(const _kalei& k, int segments, int tx, int ty, float x, float y, float dir, float half,
                    float g, float zoom, int width, int height);
// Pointer messages `kMsgMove`, `kMsgLeftDown`, `kMsgLeftUp` for the handles.
void kaleiMouse(_DOCUMENT& d, unsigned msg);
