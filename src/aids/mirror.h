// Symmetry state of a document. Minimal until symmetry lands: the flags that
// painting reads.
#pragma once
#include <cstdint>

class _mirror {
 public:
  uint8_t on = 0;
  uint8_t flipCurrent = 0;  // the copy being painted is mirrored
};
