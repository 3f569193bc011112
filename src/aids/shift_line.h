// The straight line drawn with Shift from the last stroke point. Minimal
// until the Shift line lands: the state the keyboard starts.
#pragma once
#include <cstdint>

class _shiftdraw {
 public:
  uint8_t on = 0;        // the line is being shown
  uint8_t second = 0;    // the line's second stage
  float startX = 0, startY = 0;  // window point where Shift was pressed
  uint8_t horizontal = 0;        // the last pointer move was at least as horizontal as vertical
};
