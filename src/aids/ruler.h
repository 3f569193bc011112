// Ruler of a document. Minimal until the ruler lands: its active flag.
#pragma once
#include <cstdint>

class _ruler {
 public:
  uint8_t active = 0;
};
