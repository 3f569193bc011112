// Free-transform and selection-tool state embedded in every document.
// Minimal until the free transform lands: the flags the document reads.
#pragma once
#include <cstdint>

class _cut {
 public:
  uint8_t polygonalContinue = 0;  // first byte: a polygonal lasso goes on
  uint8_t active = 0;             // the compositor shows the transform preview
  uint8_t transformOpen = 0;      // a free transform is open
  uint8_t lassoOpen = 0;          // a lasso path is being drawn
  uint8_t rectDrag = 0;           // a rectangle or ellipse selection is being dragged
  uint8_t outlineHidden = 0;      // the selection outline is hidden
  uint8_t quickMove = 0;          // the move tool drags the selected pixels
};
