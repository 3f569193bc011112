// Layer-snapping state. Minimal until layer snapping lands: the byte that
// doubles as the program-wide content-scan flag (raised at start; lowered
// while a layer's content scan recomputes its tile box), and what a move by
// the arrow keys hands to the layer move.
#pragma once
#include <cstdint>

class _lsnap {
 public:
  uint8_t contentScanDone = 1;
  int32_t startX = 0, startY = 0;  // the current layer's grid offset when the move began
  uint8_t enabled = 1;             // snapping is switched on
  float keybX = 0, keybY = 0;      // the step of a keyboard move, canvas pixels
  uint8_t keybMove = 0;            // the move in progress comes from the arrow keys
  double startPointX = 0, startPointY = 0;  // the pointer in canvas pixels when the move began
};
