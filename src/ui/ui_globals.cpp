#include "ui/ui_globals.h"

#include "document/canvas_view.h"
#include "foundation/localisation.h"
#include "platform/drawn_cursor.h"
#include "platform/tablet.h"
#include "ui/hover_glow.h"
#include "ui/interface.h"
#include "ui/language_switch.h"
#include "ui/redraw.h"
#include "ui/splash.h"
#include "ui/tooltips.h"
#include "ui/window_requests.h"
#include "ui/wnd.h"

_tooltips tooltips;
_INTERFACE* irf = nullptr;
_wnd* wnd = nullptr;
_glow glow;
_loading loading;

namespace {
// A language switch re-labels the windows and reloads the tooltips wherever
// they exist.
const bool languageSwitchFollowed = (languageSwitchHook = &afterLanguageSwitch, true);
// A left press notes the active window, a popup and a widget's capture.
const bool pressSeesInterface = (pressFromInterfaceHook = [](_mouseFlags& flags) {
  // The interface keeps the active window as a 16-bit value.
  flags.activeWindow = int16_t(irf->activeWnd);
  flags.popupOpen = irf->modalOpen;
  flags.widgetCapture = irf->pointerCaptured;
}, true);
// The drawn cursor's textures, drag flag and scale are the interface's.
static_assert(kCursorSlots == kCursorTextureSlots);
const bool cursorInInterface = (cursorHostHook = [] {
  return _cursorHost{irf->cursorTex, &irf->cursorHeld, irf->uiScale};
}, true);
// The canvas view sees the dock columns, the active window, the workspace
// colour, the cursors and the eyedropper's option of the interface.
const bool canvasInInterface = (canvasslots.frame = [] {
  _canvasframe f;
  if (!irf) return f;
  for (int c = 0; c < 6; ++c) {
    f.columnUsed[c] = !irf->margs[c].isEmpty();
    f.columnWidth[c] = irf->margs[c].w;
  }
  f.panelsShown = irf->panelsShown != 0;
  f.activeWnd = irf->activeWnd;
  f.workspace = irf->themeColors[kThemeBGROUND];
  f.cursorTextures = irf->cursorTex;
  f.pickCurrentLayer = irf->pickOption != 0;
  return f;
}, true);
// What the model asks of the windows by id: redraw marks, a window's height
// and whether it is shown, and opening a popup.
const bool redrawMarksWindows = (markWndDirtyHook = [](int id) {
  if (wnd && id >= 0 && id < kWindowCount) wnd[id].dirty = 1;
}, true);
const bool requestsReachWindows = (wndRequestHooks = _wndrequesthooks{
    .scaledHeight = [](int id) -> float {
      if (!wnd) return 0;
      return wnd[id].h * wnd[id].zoom * (irf ? irf->uiScale : 1.0f);
    },
    .openPopup = [](int id) {
      if (wnd) {
        wnd[id].shown = 1;
        wnd[id].dirty = 1;
        // Drawn above every other window and the first to take input.
        if (irf) swapArrange(wnd[id].z);
      }
      if (irf) {
        irf->activeWnd = id;
        irf->modalOpen = 1;
      }
    },
    .shown = [](int id) { return wnd && id >= 0 && id < kWindowCount && wnd[id].shown != 0; },
}, true);
}  // namespace
