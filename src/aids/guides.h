// Perspective guides of a document. Minimal until the guides land.
#pragma once
#include <cstdint>

class _guides {
 public:
  uint8_t on = 0;
};
