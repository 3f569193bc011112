// The category strip's cells, limits and placement.
#include "panels/brushes/category_strip.h"

#include <algorithm>
#include <cmath>

#include "library/brush_categories.h"

namespace brushespanel {

// Turns the strip's depth into a grid of cells, fills that grid with the categories in display
// order, and keeps the thickness and scroll in range. stripCells gives the cell sizes
// placeCategories works with, and the length that comes out is what clampScroll needs. A depth of
// 60 gives n = 2, cells 30 deep and buttons of 24.
_stripcells stripCells(float depth) {
  _stripcells c;
  const float d = std::max(depth, 1.0f);
  c.n = std::max(1, int(std::floor(d / kCellStep)));
  c.cell = d / float(c.n);
  c.button = c.cell - c.cell / 5;
  return c;
}

float clampThickness(int position, float thickness) {
  const float low = position == kStripTop ? kTopStripMin : kSideStripMin;
  return std::clamp(thickness, low, kStripMax);
}

_striplayout placeCategories(const _brgroups& groups, const _stripcells& cells) {
  _striplayout out;
  auto separatorBefore = [&](int p) {
    for (const _brgroups::_gsep& s : groups.seps)
      if (s.pos == p) return true;
    return false;
  };
  int column = 0, row = 0;
  float gap = 0;
  for (int p = 0; p < groups.count; ++p) {
    const int g = groups.findIdByArrange(p);
    if (g < 0) continue;
    if (p > 0 && separatorBefore(p)) {
      // A column that is still empty is reused, so a separator right after a full column adds just
      // the gap and no blank column.
      if (row != 0) ++column, row = 0;
      out.dividers.push_back(float(column) * cells.cell + gap + cells.button / 2);
      out.dividerPositions.push_back(p);
      gap += cells.button;
    }
    out.places.push_back({g, float(column) * cells.cell + gap, float(row) * cells.cell});
    if (++row >= cells.n) ++column, row = 0;
  }
  out.length = float(column + (row > 0 ? 1 : 0)) * cells.cell + gap;
  return out;
}

float clampScroll(float scroll, float view, float length) {
  return std::clamp(scroll, std::min(0.0f, view - length), 0.0f);
}

}  // namespace brushespanel
