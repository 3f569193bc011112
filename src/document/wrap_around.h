// Wrap-around (seamless) painting: the canvas of the current document acts
// as a torus. The one object `seaml` (document_globals.h) holds the mode and
// wraps points and rectangles into the canvas; the stroke engine, the free
// transform and the renderer consult it.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _seamless {
 public:
  uint8_t on = 0;
  // Grown by the stroke engine with every dab rectangle.
  int32_t x1 = 20000, y1 = 20000, x2 = -20000, y2 = -20000;
  uint8_t borderLines = 1;  // draw the canvas outline while the mode is on
  int32_t pieceCount = 1;   // 1, 2 or 4, valid during putToLayerTodata
  _rectd pieces[4];

  // Toggles the mode; switching it on switches symmetry off.
  void onOff();
  // Uploads the current document's changed rectangle piece by piece, each
  // piece wrapped into the canvas.
  void putToLayerTodata();
  // Splits the current document's changed rectangle into `pieces`.
  void convertPuts();
  // Wraps a rectangle of the current canvas in place: one that crosses an
  // edge covers the whole width (height), one lying wholly outside within
  // one canvas size is moved inside.
  void convertRectd(int* x1, int* y1, int* x2, int* y2) const;
  // Wraps (x, y) into the canvas and gives its byte offset in a canvas-sized
  // RGBA buffer.
  void xyToTmp(int x, int y, int* offset) const;
  void xyToNewXySimple(int* x, int* y) const;
  // Wraps a bristle sample position; a negative coordinate also turns its
  // fraction around.
  void calculateTmpForVorsTh(float x, float y, int* offset, float* fx, float* fy) const;
  void resetRect();
  void rectputToRect(_rectd r);
  // Seam filler of the renderer's nine-copy drawing.
  void drawQuad(int dir, double half, int copy, int column, int row) const;

  // The same splitting for a given rectangle and canvas size; returns the
  // number of pieces written to out.
  static int splitRect(_rectd r, int width, int height, _rectd out[4]);
  // The same wrapping of one axis span [a, b) for a canvas side of n.
  static void wrapSpan(int* a, int* b, int n);
};
