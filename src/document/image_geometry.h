// Whole-image geometry of a document: the canvas size with an anchor, colour
// inversion of a layer, image resampling, quarter turns and mirrors of the
// whole image, flips of the selected layers, and the undo of these steps.
//
// Each operation acts on the document it is given (the current one, for the
// commands), waits for a background save of it first, drops the selection
// where it must and writes one undo step for its own change.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _DOCUMENT;

// ---- Canvas size and invert (canvas_resize.cpp) ----------------------------

// Makes the canvas width x height and moves the old content by (dx, dy): an
// old canvas point (x, y) lands at (x + dx, y + dy). No layer pixel is
// touched; content outside the new canvas stays in the tiles. False (and
// nothing changed) when the new canvas buffers cannot be had.
bool canvasResize(_DOCUMENT& d, int width, int height, int dx, int dy);
// The undo step of a canvas resize (`kUndoCanvasSize`), written before canvasResize.
void recordCanvasResize(_DOCUMENT& d, int width, int height, int dx, int dy);
// The offset an anchor gives one axis: column (or row) 0 keeps the start,
// 1 centres (integer halving toward zero), 2 keeps the end.
int anchorOffset(int oldSize, int newSize, int anchor);
// Inverts the current layer's colours, weighted by the selection when there
// is one; one pixel step. An empty layer records nothing.
void invertLayer(_DOCUMENT& d);

// ---- Image resize (image_resize.cpp) ----------------------------------------

// Scales every layer by the divisors fx = old width / new width and fy =
// old height / new height, then makes the canvas newWidth x newHeight; one
// undo step (`kUndoImageSize`) whose undo and redo restore stored tiles. Nothing
// happens in quick-mask mode or while a script is recorded. False when the
// step's memory could not be had (a message says so; nothing changed).
bool imageResize(_DOCUMENT& d, float fx, float fy, int newWidth, int newHeight);
// Worker-pool job 6: the target rows of worker k (-1 all).
void imageResize_coreTHREAD(int worker);
// Replaces the whole content of layer `slot` with `data` (RGBA, r's width x
// height) reduced by f, r's top-left corner landing at (r.x1 / f, r.y1 / f).
// False, the layer unchanged, for a folder or when memory is short.
bool reduceBufferAndPutOnLayer(_DOCUMENT& d, _rectd r, float f, int slot, const uint8_t* data);

// ---- Rotation and flips (image_rotate.cpp) ----------------------------------

// kind 0 a quarter turn clockwise, 1 counter-clockwise, 2 a half turn, 3 a
// left-right mirror, 4 a top-bottom mirror of the whole image; one undo step
// (`kUndoImageRotate`). Nothing in quick-mask mode or while a script is recorded.
void imageRotate(_DOCUMENT& d, int kind);
// Mirrors the selected pixels (through the free transform) or, without a
// selection, the selected layers about the centre of their content. With
// `record`, an undo step (`kUndoBundleFlip`) and a script step are written.
void flipLayers(_DOCUMENT& d, bool horizontal, bool record);

// ---- Undo (the restorers of the whole-image kinds) ---------------------------

// Undoes (back) or redoes record `step` of the document's history.
void restoreImageStep(_DOCUMENT& d, int step, bool back);
