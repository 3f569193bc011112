// Kaleidoscope state of a document. Minimal until the kaleidoscope lands.
#pragma once
#include <cstdint>

class _kalei {
 public:
  uint8_t on = 0;
  // Resets the kaleidoscope state.
  void init() { on = 0; }
  // Centres the kaleidoscope on document `docIndex`'s canvas.
  void resetPosition(int /*docIndex*/) {}
};
