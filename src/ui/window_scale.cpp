#include "ui/window_scale.h"

#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "foundation/tool_ids.h"
#include "gldraw/draw_state.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/shader_shapes.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

float Scale(int index) {
  if (index < 0 || !irf || !wnd) return 1.0f;
  // The preferences window keeps its size while its own interface-scale
  // slider moves, or it would slide away under the pointer.
  if (index == kWndSettings && irf->heldScale != -1 && irf->pointerCaptured &&
      tool == kToolSliderDrag && irf->dragIndex == 159)
    return irf->heldScale;
  return wnd[index].zoom * irf->uiScale;
}

void syncDrawState() {
  if (!irf) return;
  _drawstate& d = drawState;
  const int id = irf->currentWnd < kWindowCount ? irf->currentWnd : -1;
  d.window = id;
  d.scale = Scale(id);
  d.uiScale = irf->uiScale;
  d.barScale = Scale(kWndTopMenu);
  d.menuWindow = _INTERFACE::isMenuWnds(id);
  d.squareCaption = id == kWndTopMenu || (id >= 0 && wnd && wnd[id].dock != -1);
  d.theme = irf->themeColors;
}

void setCurrentWnd(int id) {
  if (!irf) return;
  irf->currentWnd = id;
  syncDrawState();
}

void cheackGradChanged(int windowId) {
  if (!shirf.enabled || windowId != kWndGradient || !irf) return;
  const _wnd& panel = wnd[kWndGradient];
  const int preset = irf->gradientPreset;
  if (panel.gradientOpener != -3 || !panel.shown || preset < 0) return;
  // The preset index belongs to the gradients panel's list; a list that was
  // reloaded shorter must not be read past its end.
  if (preset >= int(grmini.size())) return;
  const _gradientmini& src = grmini[preset];
  _gradientmini& dst = irf->sliderGradient;
  dst.count = src.count;
  if (dst.count >= 1)
    for (int i = 0; i < dst.count && i < _gradientmini::kMaxStops; ++i) {
      dst.stops[i].kind = src.stops[i].kind;
      dst.stops[i].r = src.stops[i].r;
      dst.stops[i].g = src.stops[i].g;
      dst.stops[i].b = src.stops[i].b;
      dst.stops[i].a = src.stops[i].a;
      dst.stops[i].pos = src.stops[i].pos;
      dst.stops[i].value = src.stops[i].value;
    }
  shirf.createSlidersGradTexture(dst);
  for (int i = 0; i < kWindowCount; ++i)
    if (i != kWndGradient) wnd[i].dirty = 1;
}
