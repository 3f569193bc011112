// Kaleidoscope state of a document: the settings that the panel edits, the
// preview and the apply step read, and a document file keeps.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _kalei {
 public:
  uint8_t on = 0;
  _vec2d center{500, 500};       // canvas pixels
  _vec2d handle{500, 200};       // the direction from the centre sets the segments' angle
  uint8_t angleSnap = 1;         // the handle snaps to 2.5 degree steps while dragged
  int32_t listChoice = 0;        // the panel's drop-down choice
  float pairs = 3.0f;            // segment pairs; twice the integer part segments
  uint8_t duplicate = 1;
  uint8_t handlesFixed = 0;      // mouse input to the handles is ignored
  int32_t mode = 0;              // 0 segments, 1 six-point mode
  uint8_t duplicateFlag = 1;     // used with duplication by the preview and when applying
  uint8_t drawOutline = 0;       // the canvas outline over the preview
  uint8_t segmentFlag = 1;       // used by the preview and when applying in segment mode
  uint8_t recentre = 1;          // centre and handle are placed on the canvas at the first drawing
  // Resets the kaleidoscope state.
  void init() { *this = _kalei(); }
  // Centres the kaleidoscope on document `docIndex`'s canvas, its handle
  // 300 px above the centre.
  void resetPosition(int docIndex);
};
