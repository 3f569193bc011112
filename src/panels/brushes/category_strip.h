// The category strip of the Brushes panel: one button per brush category,
// laid out in cells across the strip's depth and scrolled along it. The
// arithmetic lives here, apart from the drawing, so it is checked without
// a window.
#pragma once
#include <vector>

class _brgroups;

namespace brushespanel {

enum : int { kStripLeft = 0, kStripTop = 1, kStripRight = 2 };

constexpr float kCellStep = 25;      // a cell is about this deep
constexpr float kTopStripMin = 53;   // thickness, caption included
constexpr float kSideStripMin = 33;
constexpr float kStripMax = 130;

// Cells across a strip of depth D: n = floor(D / 25), never 0 (a caption
// taller than the strip would give none), each D / n deep, the button in a
// cell four fifths of it.
struct _stripcells {
  int n = 1;
  float cell = kCellStep;
  float button = kCellStep * 0.8f;
};
_stripcells stripCells(float depth);

// The thickness kept within the limits of a strip at that position.
float clampThickness(int position, float thickness);

// Where each category sits: along the strip (scroll excluded) and across
// it, in display order; the divider lines of the category separators; and
// the strip's content length.
struct _stripplace {
  int category = -1;
  float along = 0, across = 0;
};
struct _striplayout {
  std::vector<_stripplace> places;
  std::vector<float> dividers;  // along positions
  std::vector<int> dividerPositions;  // the display position each divider precedes
  float length = 0;
};
// A separator before display position p starts a new column (row of a
// side strip) and widens the gap by one button.
_striplayout placeCategories(const _brgroups& groups, const _stripcells& cells);

// The scroll offset kept within [min(0, view - length), 0].
float clampScroll(float scroll, float view, float length);

}  // namespace brushespanel
