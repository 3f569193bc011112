// Quick windows: the pop-up of a panel under the pointer while its key is
// held, and putting it back at the release.
#include "ui/quick_windows.h"

#include <cmath>
#include <numbers>

#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/colour_state.h"
#include "ui/ui_globals.h"
#include "ui/widgets/colour_picker.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

// Pops a panel up centred on the pointer while its hot key is held and restores its place and
// visibility at the release. onKeyPress keeps the popped-up window in quickWnd, and the underlay
// methods test that same field, so they paint only for that window. There is one set of saved
// values, so another panel can't pop up until the first has been put back.
_fastwnd fastwnd;

// The two tables are paired by index and must be reordered together: window 11, for example,
// answers to entry 164.
const int kQuickWindowIds[kQuickWindows] = {23, 27, 28, 11, 4, 9, 8, 62, 36, 22, 37, 0};
const int kQuickWindowEntries[kQuickWindows] = {111, 156, 157, 164, 165, 166,
                                                167, 168, 169, 170, 171, 172};

void _fastwnd::onKeyPress(bool (*held)(int entry)) {
  if (!irf || !wnd || !held) return;
  for (int k = 0; k < kQuickWindows; k++) {
    const int id = kQuickWindowIds[k];
    if (!wndRow(id).kind) continue;
    keyHeld[id] = held(kQuickWindowEntries[k]);
    _wnd& w = wnd[id];
    if (quickWnd < 0 && keyHeld[id] && !irf->modalOpen) {
      quickWnd = id;
      savedX = w.x, savedY = w.y, savedShown = w.shown;
      swapArrange(w.z);
      // The panel's size is scaled before halving: at scale 1.5 a panel 200 wide starts 150 left
      // of the pointer.
      const float s = Scale(id);
      w.x = mousex - s * w.w / 2;
      w.y = mousey - s * (w.collapsed ? w.captionH : w.h) / 2;
      w.shown = 1;
      w.dirty = 1;
    } else if (quickWnd == id && !keyHeld[id]) {
      w.x = savedX, w.y = savedY, w.shown = savedShown;
      // Panels later in the table can pop up in this same pass if their key is held; earlier ones
      // wait for the next call.
      quickWnd = -1;
      w.dirty = 1;
      // A stroke under way keeps the pointer.
      if (!(wacom && wacom->penDown)) irf->pointerCaptured = 0;
    }
  }
}

void _fastwnd::drawPodlojka(float x, float y, float w, float h, _rgbaf colour, int n) const {
  if (!isEnableIdw(n)) return;
  drawRect(x, y, w + 1, h + 1, colour);
}

void _fastwnd::drawPodlojkaColorpicker(int n) const {
  if (!isEnableIdw(n) || !wnd) return;
  const _colorpicker* p = pickerOfWindow(n);
  if (!p || !p->enabled) return;
  const _wnd& w = wnd[n];
  if (!shirf.enabled) {
    // Without the shape shader a square stands in for the ring, 2 units larger on each side:
    // radius 50 gives a side of 104.
    drawRect(p->centerX - p->outerRadius - 2, p->centerY - p->outerRadius - 2,
             2 * p->outerRadius + 4, 2 * p->outerRadius + 4, w.innerColor);
    return;
  }
  shirf.drawCircle(p->centerX, p->centerY, p->innerRadius - 1, w.innerColor,
                   (p->outerRadius - p->innerRadius) * Scale(n) + 2, true);
  if (!isWndCustom(n)) return;
  // A custom panel's colour swatches sit at the wheel's upper left.
  const float c45 = std::cos(std::numbers::pi_v<float> / 4);
  const float x0 = p->centerX - (p->outerRadius + 35) * c45;
  const float y0 = p->centerY - (p->outerRadius + 19) * c45;
  drawRect(x0 - 1, y0 - 1, 17, 15, w.innerColor);
  drawRect(x0 + 2.75f, y0 + 2.75f, 17, 16, w.innerColor);
}
