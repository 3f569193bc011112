// Layer-snapping state. Minimal until layer snapping lands: the byte that
// doubles as the program-wide content-scan flag (raised at start; lowered
// while a layer's content scan recomputes its tile box).
#pragma once
#include <cstdint>

class _lsnap {
 public:
  uint8_t contentScanDone = 1;
};
