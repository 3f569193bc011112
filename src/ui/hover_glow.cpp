// Fading hover highlights, the long-press detector and the drag scroller.
#include "ui/hover_glow.h"

#include <cmath>
#include <cstdlib>

#include "foundation/key_state.h"
#include "document/document_globals.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "gldraw/gldraw_globals.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/x11_window.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

// ---- Hover highlights ------------------------------------------------------------

void _glow::setRect(float x, float y, float w, float h, int type, int window) {
  // The coordinates are compared as whole numbers, so a repeated call for an area already lit
  // takes no second slot: x 10.2 and x 10.9 both count as 10.
  for (const _glowslot& s : slots)
    if (s.active && static_cast<int>(s.x) == static_cast<int>(x) &&
        static_cast<int>(s.w) == static_cast<int>(w) &&
        static_cast<int>(s.y) == static_cast<int>(y) &&
        static_cast<int>(s.h) == static_cast<int>(h))
      return;
  // The first free slot takes the highlight. With all 50 active the loop runs out and the request
  // is dropped.
  for (_glowslot& s : slots) {
    if (s.active) continue;
    s.x = x, s.y = y, s.w = w, s.h = h;
    s.window = window;
    s.type = type;
    s.alpha = 0;
    // draw() compares this snapshot with the window's present state to notice a stale rectangle.
    if (window >= 0 && window < kWindowCount) {
      const _wnd& wn = wnd[window];
      s.scale = Scale(window);
      s.posSum = static_cast<int>(wn.x + wn.y);
      s.sizeSum = static_cast<int>(wn.w + wn.h);
    }
    s.active = 1;
    switch (type) {
      case 0: case 1: case 6: s.peak = 0.2f; break;
      case 2: case 3: s.peak = 0.4f; break;
      case 4: s.peak = 0.3f; break;
      case 5: s.peak = 0.1f; break;
      default: break;
    }
    return;
  }
}

void _glow::disableAll() {
  for (_glowslot& s : slots) s.active = 0;
}

int _glow::activeCount() const {
  int n = 0;
  for (const _glowslot& s : slots) n += s.active;
  return n;
}

void _glow::draw() {
  if (cd == 0 || tool == kToolWndCornerZoom || tool == kToolStripResize) return;
  for (_glowslot& s : slots) {
    if (!s.active) continue;
    // setRect() stores the window number unchecked, so it has to be tested here before it indexes
    // wnd.
    if (s.window < 0 || s.window >= kWindowCount) {
      s.active = 0;
      continue;
    }
    const _wnd& wn = wnd[s.window];
    if (static_cast<int>(wn.x + wn.y) != s.posSum || static_cast<int>(wn.w + wn.h) != s.sizeSum) {
      s.active = 0;
      continue;
    }
    if (!irf->panelsShown && !wn.alwaysShown) {
      s.active = 0;
      continue;
    }
    // The stored scale is renewed at the end of each drawn pass, so an animated zoom is followed
    // step by step and still matches when the animation ends.
    if (Scale(s.window) != s.scale && !wn.animating) {
      s.active = 0;
      continue;
    }
    // There is no continue here: the slot is drawn once more in this pass and is free afterwards.
    if ((irf->activeWnd != -1 && irf->activeWnd != s.window) || !wn.shown) s.active = 0;
    if (mousex > s.x && mousex < s.x + s.w && mousey > s.y && mousey < s.y + s.h) {
      s.alpha += s.fadeIn * elapsed;
      if (s.alpha > s.peak) s.alpha = s.peak;
    } else {
      // Fading out is slower than fading in: a peak of 0.2 is reached after about 7 units of
      // elapsed and takes 20 to vanish. Only below zero does the slot become free.
      s.alpha -= s.fadeOut * elapsed;
      if (s.alpha < 0) {
        s.alpha = 0;
        s.active = 0;
      }
    }
    shirf.drawRect_colorDodge(s.x, s.y, s.w, s.h, s.alpha);
    s.scale = Scale(s.window);
  }
  elapsed = 0;
}

// ---- Long press --------------------------------------------------------------------

void _waitpress::set(float x_, float y_, float w_, float h_, int window_) {
  x = x_, y = y_, w = w_, h = h_;
  window = window_;
  held = 0;
  armed = 1;
  indicator = 0;
  startY = mousey;
}

void _waitpress::make() {
  if (window < 0 || window >= kWindowCount) {
    armed = indicator = 0;
    return;
  }
  _wnd& wn = wnd[window];
  // held has two uses: the press time while armed, then the time step of the fading frame. The
  // value falls from 1 by 3 per unit, so the frame ends after about 0.3 units.
  if (indicator) {
    const float value = indicatorValue;
    indicatorValue -= 3 * held;
    held = 0;
    const float s = Scale(window);
    const float k = wn.hoverZoom ? std::min(wn.zoom, 1.0f) : 1.0f;
    // The margin shrinks with the square of the value, from 5 at value 1 to 1.25 at 0.5, so the
    // frame closes in on the rectangle.
    const float g = 5 * value * value;
    _rgbaf c = irf->themeColors[6];
    c.a = value;
    drawRectUnscale(wn.x + s * x / k - g, wn.y + s * y / k - g, s * w / k + 2 * g,
                    s * h / k + 2 * g, c, 3);
    if (indicatorValue < 0.1f) indicator = 0;
  }
  if (!armed) return;
  // Only vertical travel cancels the press. Without a tablet, or with the pen lifted, it is
  // disarmed as well.
  if (std::abs(static_cast<int>(startY - mousey)) >= 5 * ScaleFactor() || !(wacom && wacom->penDown)) {
    armed = 0;
    return;
  }
  if (held > 0.25f) {
    indicator = 1;
    indicatorValue = 1;
    armed = 0;
    const float saved = wn.zoom;
    if (wn.hoverZoom && wn.zoom < 1) wn.zoom = 1;
    wn.getMessage(kMsgLongPress);
    wn.zoom = saved;
    // Otherwise the first fade step would subtract the press time too: 3 * 0.26 would drop the
    // value from 1 to 0.22 at once.
    held = 0;
  }
}

// ---- Drag scrolling ----------------------------------------------------------------

void _smartmove::set(float* t, float mn, float mx, int w, int k) {
  tool = kToolDragScroll;
  irf->pointerCaptured = 1;
  active = 1;
  // Only the pointer is kept, so the scrolled value must stay alive until stop().
  target = t;
  minValue = mn, maxValue = mx;
  window = w;
  kind = k;
}

void _smartmove::stop() {
  active = 0;
  coasting = 0;
  irf->pointerCaptured = 0;
  target = nullptr;
  // set() leaves this flag alone, so a horizontal drag has to set it each time.
  horizontal = 0;
}

void _smartmove::move(int k) {
  if (!active || !target) return;
  const bool validWnd = window >= 0 && window < kWindowCount;
  if (k == 4 && validWnd && !irf->mouseInRect(0, 0, wnd[window].w, wnd[window].h, window)) {
    stop();
    return;
  }
  glow.disableAll();
  auto markDirty = [&] {
    if (validWnd) wnd[window].dirty = 1;
  };
  if (k == 1 || k == 4) {
    float saved = 1;
    if (validWnd) {
      saved = wnd[window].zoom;
      if (wnd[window].hoverZoom && saved < 1) wnd[window].zoom = 1;
    }
    float d = horizontal ? mousex - mouseoldx : mousey - mouseoldy;
    // With space held, 10 pixels of travel at scale 2 move the value by 10 * 2.5 / 2 = 12.5.
    if (keystate.keys[kKeySpace]) d *= 2.5f;
    d /= validWnd ? Scale(window) : 1;
    *target += d;
    if (*target < minValue) *target = minValue;
    if (*target > maxValue) *target = maxValue;
    if (validWnd) wnd[window].zoom = saved;
    markDirty();
    coasting = 0;
    return;
  }
  if (coasting) {
    time += static_cast<float>(FPSherz);
    // At most one coasting step runs per call, and the time left over is carried to the next.
    if (time > 0.008f) {
      *target += speed;
      // Hitting a limit bounces back at a tenth of the speed: -20 becomes 2, then 1.88 after
      // friction.
      if (*target < minValue) *target = minValue, speed = -speed / 10;
      if (*target > maxValue) *target = maxValue, speed = -speed / 10;
      speed *= friction;
      markDirty();
      time -= 0.008f;
      if (std::fabs(speed) < 0.3f) stop();
    }
    return;
  }
  // On release the last pointer step becomes the coasting speed. A step of one pixel or less
  // becomes 0, which ends the movement at the first coasting step.
  if (k == 2) {
    speed = horizontal ? mousex - mouseoldx : mousey - mouseoldy;
    if (std::fabs(speed) <= 1) speed = 0;
    coasting = 1;
    time = 0;
  }
}
