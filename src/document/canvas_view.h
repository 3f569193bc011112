// The mapping between window points and points of the current document, the
// window area left for the canvas, and the changed-rectangle accessors.
#pragma once
#include <cstdint>

#include "foundation/theme_colours.h"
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

// The interface around the canvas, as the view needs it. Asked for afresh
// each time, so it is never out of date; the defaults are the answer when
// there is no interface.
struct _canvasframe {
  // The six dock columns, 0..2 on the left and 3..5 on the right counted
  // from the edge: whether each holds windows, and its width.
  bool columnUsed[6] = {};
  float columnWidth[6] = {};
  // The docked windows are shown (they can all be hidden at once).
  bool panelsShown = false;
  // The window that receives the pointer messages, -1 none.
  int32_t activeWnd = -1;
  // The colour drawn around the canvas.
  _rgbaf workspace = defc_BGROUND;
  // The cursor textures by cursor number; null when there are none.
  const uint32_t* cursorTextures = nullptr;
  // The eyedropper picks from the current layer instead of the composite.
  bool pickCurrentLayer = false;
};

// The path of the stroke being painted, as the upload throttle measures it:
// `n` points, of which those up to index `drawn` are already dabs.
struct _strokepath {
  const _point* points = nullptr;
  int64_t n = 0, drawn = 0;
};

// What the view and its colour picks ask of the program above them. Each
// owner fills its slot when it exists; the record is constant-initialised,
// so an owner may fill it during static set-up.
struct _canvasslots {
  // The interface around the canvas; empty: the defaults of `_canvasframe`.
  _canvasframe (*frame)() = nullptr;
  // Makes a colour picked from the canvas the main colour; empty: the main
  // colour and the brush colour are set directly.
  void (*colourPicked)(uint8_t r, uint8_t g, uint8_t b) = nullptr;
  // Offers the eyedropper's click at canvas point (x, y) to the clone source;
  // non-zero when a cloning brush took it as its source point.
  uint8_t (*clonePick)(float x, float y) = nullptr;
  // The main stroke engine's path while a stroke is painted.
  _strokepath (*strokePath)() = nullptr;
};
extern constinit _canvasslots canvasslots;

// The frame through `canvasslots.frame`, or the defaults.
_canvasframe canvasFrame();

// The current document's changed rectangle; none of them raises the upload
// flag.
void setDocputs(int x1, int y1, int x2, int y2);
void rect2docputs(_rectd r);
void docputs2rect(_rectd* r);
