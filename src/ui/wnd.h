// One panel of the interface. Minimal until the window framework lands: the
// flags and sizes other subsystems read and set.
#pragma once
#include <cstdint>

class _wnd {
 public:
  uint8_t shown = 0;
  uint8_t redraw = 0;   // 1: draw the window again
  float zoom = 1.0f;    // the window's zoom factor
  float width = 0, height = 0;  // unscaled size
};
