// The recent colours strip.
#include "ui/panels/colour_windows/recent_colours.h"

#include <algorithm>
#include <cmath>

#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "gldraw/primitives.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"

// Keeps, draws and hit-tests the strip of recent main colours held in reccol. The changed flag
// gates addColor, which puts the main colour at the front with its document's colour mode. Drawing
// and clicking both take their squares from shownCount and the same spacing, so callers must pass
// both the same x, y and width. A hit is converted by pickBytes to the current document's mode and
// handed to colorDop.
_recentcolors reccol;

namespace {

// Feeds the conversion tables, while roundByte serves colours that need no conversion: 0.5 gives
// 127 here and 128 there.
uint8_t truncByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255); }
uint8_t roundByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); }

// While the colour panel is shown as the quick window its squares get an
// underlay; quick windows are not shown yet.
bool squareShownAsQuick() { return false; }

}  // namespace

void _recentcolors::addColor() {
  // The flag is cleared at once, so one change yields one entry however many releases follow.
  if (!changed) return;
  changed = 0;
  const _recentcolor e{{maincolor.r / 255, maincolor.g / 255, maincolor.b / 255, 1},
                       currentDocColourMode()};
  colors.insert(colors.begin(), e);
  // The newest entry is at the front, so cutting the tail drops the oldest.
  if (colors.size() > size_t(kMaxColours)) colors.resize(size_t(kMaxColours));
  markWndDirty(62);
  if (!quickPickerRestores()) markWndDirty(4);
}

// Rounds instead of truncating: width 200 with x 5 and size 13 gives 190 / 14 = 13.57, so 14
// squares, the last running slightly past the margin. A width too small gives 0.
int _recentcolors::shownCount(float x, float width) const {
  const float n = std::round((width - 2 * x) / (size + 1));
  return n > 0 ? std::min(getSize(), int(n)) : 0;
}

void _recentcolors::pickBytes(const _recentcolor& e, bool docLab, uint8_t out[3]) {
  const bool entryLab = e.colorMode != 0;
  if (entryLab == docLab) {
    out[0] = roundByte(e.colour.r), out[1] = roundByte(e.colour.g), out[2] = roundByte(e.colour.b);
    return;
  }
  uint8_t p[3] = {truncByte(e.colour.r), truncByte(e.colour.g), truncByte(e.colour.b)};
  if (docLab)
    _mlab::RGB2LAB_table(p);
  else
    _mlab::LAB2RGB_table(p);
  out[0] = p[0], out[1] = p[1], out[2] = p[2];
}

void _recentcolors::draw(float x, float y, float width) {
  const int n = shownCount(x, width);
  for (int i = 0; i < n; ++i) {
    const _recentcolor& e = colors[size_t(i)];
    _rgbaf c = e.colour;
    if (e.colorMode != 0) {
      // Shown through the LAB-to-RGB table, whatever the document's mode.
      uint8_t p[3] = {truncByte(c.r), truncByte(c.g), truncByte(c.b)};
      _mlab::LAB2RGB_table(p);
      c = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, c.a};
    }
    const float sx = x + float(i) * (size + 1);
    if (squareShownAsQuick() && irf) drawRect(sx - 1, y - 1, size + 2, size + 2, irf->themeColors[4]);
    drawRectSimple(sx, y, size, size, c);
  }
}

bool _recentcolors::getMessage(float x, float y, float width, int window, unsigned message) {
  if (message != kMsgLeftDown || !irf) return false;
  const int n = shownCount(x, width);
  for (int i = 0; i < n; ++i) {
    if (!irf->mouseInRect(x + float(i) * (size + 1), y, size, size, window)) continue;
    uint8_t b[3];
    pickBytes(colors[size_t(i)], currentDocLab(), b);
    colorDop(b);
    // Cleared after colorDop, so reusing a kept colour does not add it again at the next release.
    changed = 0;
    return true;
  }
  return false;
}
