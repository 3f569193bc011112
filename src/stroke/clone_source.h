// The clone source: the point a cloning brush copies from, the offset from
// the pen to it, and the live preview of what the next dab would copy.
// One program-wide instance, `myclone` (stroke_globals.h).
#pragma once
#include <cstdint>

// Set by the interface: the clone mode of the options bar (0 the offset
// kept, 1 the offset taken again at each pen-down, 2 the source fixed), and
// whether a menu, dialog or popup is open, which holds the live preview.
inline int (*cloneModeHook)() = nullptr;
inline bool (*cloneMenuOpenHook)() = nullptr;

class _clone {
 public:
  int32_t sourceX = 0, sourceY = 0;  // canvas pixels
  int32_t offsetX = 0, offsetY = 0;  // added to a stroke pixel to find its source
  uint8_t offsetFixed = 0;           // the offset has been taken for the current source
  int32_t spare = 0;
  uint8_t drawingPreview = 0;
  int32_t previewRect[4] = {};       // x1, y1, x2, y2 of the changed rectangle of the preview
  uint8_t previewShown = 0;          // a preview is in the composite and must be removed
  int32_t sourceKind = 0;            // 0 current layer, 1 composite, 2 the clone-source layer
  float dabX = 0, dabY = 0;          // canvas position of the current dab
  float previewTimer = 0;            // throttles the preview
  // While set the canvas only uploads the composite instead of rebuilding it
  // (the document switch holds it around its upload).
  uint8_t uploadOnly = 0;

  // Source at the canvas centre, offset 0, every flag cleared.
  void reset();
  // Takes (x, y) as the new source while the brush tool paints with a
  // cloning brush; returns the clone flag (0 when nothing was done).
  uint8_t pick(float x, float y);
  // At pen-down: takes the offset from the pen to the source when it is not fixed.
  void makeClick();
  // The source pixel of the stroke-buffer byte index (4 x pixel index): r, g,
  // b its colour bytes, a its alpha 0..1. A source outside the canvas (not
  // wrapping) or in a missing tile gives a = 0 and leaves r, g, b.
  void calculate(int index, float& r, float& g, float& b, float& a);
  // Where the cross-hair marks the source with the pen at canvas (penX,
  // penY): the source, or the pen plus the offset while it is fixed and the
  // source moves with the pen.
  void markedPoint(float penX, float penY, float& x, float& y) const;
  // The live preview, every idle turn; clearPut removes it.
  void renderPreview();
  void clearPut();
  void putCloneCircle(float x, float y);
  void putCloneBrform(float x, float y);
  void putCloneVors(float x, float y);
};
