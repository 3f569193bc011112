// The kaleidoscope's handles on the canvas: the centre moves in whole
// pixels keeping the axis handle's offset, the axis handle turns (in 2.5
// degree steps with the snap) and sets the cell radius.
#include <cmath>

#include "aids/aids_settings.h"
#include "aids/kaleidoscope_pattern.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/messages.h"

void kaleiMouse(_DOCUMENT& d, unsigned msg) {
  _trail trail("getMessage");
  _kalei& k = d.kalei;
  _vec2d& center = k.center;
  _vec2d& handle = k.handle;
  static _vec2d grab;
  // Input is ignored while a stroke runs, and for document 0.
  if (!k.on || k.handlesFixed || d.canvas.strokeActive.load() || d.docIndex == 0) return;
  const _point P = calPoint(mousex, mousey);
  const bool held = wacom && wacom->penDown;
  if (held && tool != kToolKaleidoscopeDrag && tool != kToolKaleidoscopeHover && msg != kMsgLeftDown) return;
  if (tool == kToolKaleidoscopeDrag) {
    // The first message after the pen lifts ends the drag, before the handles can move again.
    if (!held) {
      aidsDisableTool();
      return;
    }
    const float fcx = float(center.x), fcy = float(center.y);
    if (aidsopt.handleIndex == 0) {
      // The offset must be read before the centre is overwritten. With the centre at (500, 500),
      // the handle at (500, 200) and the pointer at (620.7, 540.2), the centre becomes (620, 540)
      // and the handle (620, 240).
      const float a = getAlfa(fcx, fcy, float(handle.x), float(handle.y));
      const float r = getgipf(fcx, fcy, float(handle.x), float(handle.y));
      center = {double(int(P.x)), double(int(P.y))};
      handle = {center.x + double(r * std::cos(a)), center.y + double(r * std::sin(a))};
    } else {
      grab = {P.x, P.y};
      // The radius follows the pointer freely; the snap below acts on the angle alone.
      const float r = getgipf(fcx, fcy, float(P.x), float(P.y));
      const float a2 = getAlfa(fcx, fcy, float(P.x), float(P.y));
      float a = a2;
      if (k.angleSnap) {
        const float a1 = getAlfa(fcx, fcy, float(handle.x), float(handle.y));
        const auto [diff, side] = raznicaUglov(a1, a2);
        // Past half a step, 1.25 degrees, the handle turns one step of 2.5 degrees from its
        // present angle: from 45, a pointer at 46 leaves it and one at 47 moves it to 47.5. The
        // steps are relative, so the handle stays on the grid only if it began there, as
        // kaleiSnapHandle arranges.
        a = diff > pi / 144 ? a1 + pi * side / 72 : a1;
      }
      handle = {center.x + double(r * std::cos(a)), center.y + double(r * std::sin(a))};
    }
    return;
  }
  const int r = aidsHandleRadius(aidsopt.uiScale, d.canvas.scale);
  auto hit = [&](double hx, double hy) {
    return getgipf(float(P.x), float(P.y), float(int(hx)), float(int(hy))) <= float(r);
  };
  if (tool == kToolKaleidoscopeHover && !aidsopt.handleDrag && !hit(center.x, center.y)) aidsDisableTool();
  int h = -1;
  // The axis handle is tested first, so it can still be pulled away when it lies over the centre.
  if (hit(handle.x, handle.y)) h = 1;
  else if (hit(center.x, center.y)) h = 0;
  if (h < 0) return;
  if ((msg == kMsgMove || msg == kMsgLeftUp) && !aidsopt.handleDrag) {
    tool = kToolKaleidoscopeHover;
    aidsSetCursor(aidsopt.moveCursor);
  } else if (msg == kMsgLeftDown) {
    // Sets up the drag branch above: handleIndex 0 moves the centre and 1 the axis handle.
    tool = kToolKaleidoscopeDrag;
    aidsopt.handleDrag = 1;
    aidsopt.handleIndex = h;
    aidsSetCursor(aidsopt.moveCursor);
  }
}
