// The pointer behaviour every widget shares: hit test, hover flag and
// highlight, dirty marking, press, release and click.
#include "ui/redraw.h"
#include "ui/widgets/widget_behaviour.h"

#include "foundation/maths.h"
#include "gldraw/primitives.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/hover_glow.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

bool widgetOwnerGate(int owner) {
  if (owner == 0 || owner == 18) return irf->activeWnd == owner;
  return true;
}

bool pressInside(const _widgetrect& r, int owner) {
  return irf->startMouseInRect(r.x, r.y, r.w, r.h, owner);
}

// The slip is measured from the press point, not from r: a press 4 pixels outside the widget and a
// release 6 pixels away, inside it, is a click. A press inside r counts however far the pointer
// then travels.
bool releaseCompletesClick(const _widgetrect& r, int owner) {
  // A small slip of the pointer between press and release still counts.
  return pressInside(r, owner) || getgipf(mousex, mousey, mousestartx, mousestarty) <= 10;
}

void widgetGlow(const _widgetrect& r, int type, int owner) {
  if (owner < 0 || owner >= kWindowCount) return;
  // A widget's rectangle is unscaled and relative to its window, while the window's x and y are
  // screen pixels, so only the offset is scaled: window x 100, origin 0, r.x 20 and scale 1.5 give
  // 130.
  const float s = Scale(owner);
  const _wnd& wn = wnd[owner];
  glow.setRect(wn.x + (irf->hitOriginX + r.x) * s, wn.y + (irf->hitOriginY + r.y) * s, r.w * s,
               r.h * s, type, owner);
}

_widgetstate widgetBehaviour(const _widgetrect& r, int owner, unsigned msg, uint8_t& hover,
                             int glowType, float glowGrowY) {
  _widgetstate s;
  s.hovered = irf->mouseInRect(r.x, r.y, r.w, r.h, owner);
  s.held = wacom && wacom->penDown;
  if (s.hovered) widgetGlow({r.x, r.y - glowGrowY, r.w, r.h + 2 * glowGrowY}, glowType, owner);
  // The flag still tells of an earlier message here. Clearing it before the early return makes
  // `left` true for one message only, until a move over the widget sets it again.
  if (hover) {
    hover = 0;
    s.left = !s.hovered;
    markWndDirty(owner);
  }
  if (!s.hovered) return s;
  if (msg == kMsgMove) {
    hover = 1;
    markWndDirty(owner);
  } else if (msg == kMsgLeftDown) {
    s.pressed = true;
    markWndDirty(owner);
  } else if (msg == kMsgLeftUp) {
    s.released = true;
    s.clicked = releaseCompletesClick(r, owner);
    markWndDirty(owner);
  }
  return s;
}
