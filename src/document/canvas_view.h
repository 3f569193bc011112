// The mapping between window points and points of the current document, the
// window area left for the canvas, and the changed-rectangle accessors.
#pragma once
#include "foundation/types.h"

// The view a point is converted with: the tablet thread's snapshot while a
// stroke holds one, else the current document's view (identity before
// start-up).
struct _locDocParams {
  float scale = 1, posx = 0, posy = 0, angle = 0;
  uint8_t mirror = 0;
  _locDocParams();
};

// The window point (wx, wy) in canvas pixels of the current document, with
// the pen values that go with it (the random seed is left to the caller).
_point calPoint(float wx, float wy);
// The same through a snapshot of the view instead of the document's; the
// canvas width for the mirror is still the current document's.
_point calPoint_THREAD(float wx, float wy, const _locDocParams& view);

// The window area in which the canvas is visible.
struct _viewrect {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
_viewrect getViewRect();

// The current document's changed rectangle; none of them raises the upload
// flag.
void setDocputs(int x1, int y1, int x2, int y2);
void rect2docputs(_rectd r);
void docputs2rect(_rectd* r);
