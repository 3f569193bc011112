// The symmetry on the canvas: its centring, the drag of its centre and
// axis handle, and the axes it shows.
#include <cmath>

#include "aids/aids_settings.h"
#include "aids/mirror.h"
#include "aids/ruler.h"
#include "aids/ruler_states.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/messages.h"

// Places the symmetry's centre and axis handle, moves them with the pen and produces the axis
// lines to show. getMessage sorts pointer messages into hover, drag and release, keeping the state
// between messages in the global tool and in aidsopt, and hands the canvas point to dragHandle
// while a drag runs. Editing and drawing share cx, cy, ax and ay, so axisLines follows a drag
// directly.
void _mirror::resetPosition() {
  if (!doc || cd < 0 || cd >= kDocumentCount) return;
  resetPosition(doc[cd].canvas.width, doc[cd].canvas.height);
}

void _mirror::resetPosition(int w, int h) {
  // The halves are whole pixels: 1000 x 800 gives centre (500, 400) and handle (500, 100). On a
  // canvas lower than 600 the handle starts above its top edge.
  cx = w / 2, cy = h / 2;
  size = 200;
  ax = grabx = w / 2;
  ay = graby = h / 2 - 300;
}

void _mirror::dragHandle(int index, _vec2d p) {
  const float fcx = float(cx), fcy = float(cy);
  if (index == 0) {
    // Angle and length are taken before the centre moves, so the axis travels along unturned.
    const float a = getAlfa(fcx, fcy, float(ax), float(ay));
    const float r = getgipf(fcx, fcy, float(ax), float(ay));
    cx = p.x, cy = p.y;
    ax = cx + double(r * std::cos(a));
    ay = cy + double(r * std::sin(a));
    return;
  }
  grabx = p.x, graby = p.y;
  // The length follows the pointer at once while the angle lags: an axis at 90 degrees with the
  // pointer at 100 goes to 92.5, then to 95 on the next message.
  const float r = getgipf(fcx, fcy, float(p.x), float(p.y));
  const float a1 = getAlfa(fcx, fcy, float(ax), float(ay));
  const float a2 = getAlfa(fcx, fcy, float(p.x), float(p.y));
  const auto [d, s] = raznicaUglov(a1, a2);
  // One 2.5-degree step per message, so the axis stays on its grid.
  const float a = d > pi / 144 ? a1 + pi * s / 72 : a1;
  ax = cx + double(r * std::cos(a));
  ay = cy + double(r * std::sin(a));
}

void _mirror::getMessage(unsigned msg) {
  _trail trail("getMessage");
  if (!on || !doc || cd <= 0 || cd >= kDocumentCount || aidsopt.locked) return;
  _DOCUMENT& d = doc[cd];
  if (d.canvas.strokeActive.load() || !placing()) return;
  const _point P = calPoint(mousex, mousey);
  const bool held = wacom && wacom->penDown;
  // A pen pressed elsewhere must not pick up a handle it passes over.
  if (held && tool != kToolMirrorDrag && tool != kToolMirrorHover && msg != kMsgLeftDown) return;
  if (tool == kToolMirrorDrag) {
    if (held) {
      dragHandle(aidsopt.handleIndex, {P.x, P.y});
    } else {
      if (aidsopt.autoState) d.rulerStates.addState(d, 0);
      aidsDisableTool();
    }
    return;
  }
  const int r = aidsHandleRadius(aidsopt.uiScale, d.canvas.scale);
  auto hit = [&](double hx, double hy) {
    return getgipf(float(P.x), float(P.y), float(int(hx)), float(int(hy))) <= float(r);
  };
  if (tool == kToolMirrorHover && !aidsopt.handleDrag && !hit(cx, cy)) aidsDisableTool();
  int h = -1;
  // The axis handle wins where both overlap, so it can be pulled out from the centre.
  if (hit(ax, ay)) h = 1;
  else if (hit(cx, cy)) h = 0;
  if (h < 0) return;
  if ((msg == kMsgMove || msg == kMsgLeftUp) && !aidsopt.handleDrag) {
    tool = kToolMirrorHover;
    aidsSetCursor(aidsopt.moveCursor);
  } else if (msg == kMsgLeftDown) {
    tool = kToolMirrorDrag;
    aidsopt.handleDrag = 1;
    aidsopt.handleIndex = h;
    aidsSetCursor(aidsopt.moveCursor);
  }
}

int _mirror::axisLines(float width, float height, std::vector<float>& out) {
  out.clear();
  copies = int(2 * count.val);
  rings = int(1 + ringCount.val);
  const float fcx = float(cx), fcy = float(cy);
  angle = getAlfa(fcx, fcy, float(ax), float(ay));
  const float L = std::sqrt(width * width + height * height);
  const int n = mode == 1 ? (int(count.val) < 2 ? 2 : int(count.val)) : (copies + 1) / 2;
  double phiD = angle;
  float phiF = angle;
  for (int i = 0; i < n; ++i) {
    const float phi = mode == 1 ? float(phiD) : phiF;
    out.push_back(fcx + L * std::cos(phi));
    out.push_back(fcy + L * std::sin(phi));
    if (mode == 1) {
      out.push_back(fcx), out.push_back(fcy);
      phiD += 2 * double(pi) / n;
    } else {
      out.push_back(fcx + L * std::cos(phi + pi));
      out.push_back(fcy + L * std::sin(phi + pi));
      phiF += pi / float(n);
    }
  }
  return n;
}
