#include "ui/window_requests.h"

#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

float wndScaledHeight(int id) {
  if (!wnd) return 0;
  return wnd[id].h * wnd[id].zoom * (irf ? irf->uiScale : 1.0f);
}

void openPopupWnd(int id) {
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
}

bool wndShown(int id) { return wnd && id >= 0 && id < kWindowCount && wnd[id].shown; }
