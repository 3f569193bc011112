// Free-transform and selection-tool state embedded in every document.
// Minimal until the free transform lands: the flags the document reads.
#pragma once
#include <cstdint>
#include <vector>

class _cut {
 public:
  uint8_t polygonalContinue = 0;  // first byte: a polygonal lasso goes on
  uint8_t active = 0;             // the compositor shows the transform preview
  uint8_t transformOpen = 0;      // a free transform is open
  uint8_t lassoOpen = 0;          // a lasso path is being drawn
  uint8_t rectDrag = 0;           // a rectangle or ellipse selection is being dragged
  uint8_t outlineHidden = 0;      // the selection outline is hidden
  uint8_t quickMove = 0;          // the move tool drags the selected pixels
  // The rectangle and ellipse tools: the press point and the current point.
  float rectStart[2] = {0, 0}, rectEnd[2] = {0, 0};
  // The lasso's path in canvas pixels, x and y; it grows as needed.
  std::vector<double> lassoPts;
  uint8_t lassoPolygonal = 0;     // this path takes clicks
  uint8_t lassoCmdSeen = 0;       // the key named "Cmd" went down while the path was open
  int lassoCount() const { return int(lassoPts.size() / 2); }
};
