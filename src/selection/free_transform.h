// Free-transform and selection-tool state embedded in every document.
// Minimal until the free transform lands: the flags the document reads.
#pragma once
#include <cstdint>

class _cut {
 public:
  uint8_t polygonalContinue = 0;  // first byte: a polygonal lasso goes on
  uint8_t active = 0;             // the compositor shows the transform preview
};
