/*
 * Raises a flag in the shared window table and draws nothing itself.
 */
#include "ui/redraw.h"

#include "ui/ui_globals.h"
#include "ui/wnd.h"

void markWndDirty(int id) {
  if (wnd && id >= 0 && id < kWindowCount) wnd[id].dirty = 1;
}
