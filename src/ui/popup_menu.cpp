// Opening popups and raising windows in the z-order.
#include "foundation/tool_ids.h"
#include "platform/drawn_cursor.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/popup_menu.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

// Moves popups to the top of the windows' z-order, opens them at a given point and gives them
// their initial state. Raising z 2 of five windows turns 3 into 2 and 4 into 3, then hands the
// raised window 4, so no gap is left. A z that is out of range or already on top changes nothing.
void swapArrange(int z) {
  const int top = irf->windowCount - 1;
  if (z < 0 || z >= top) return;
  int raised = -1;
  for (int i = 0; i < irf->windowCount; i++) {
    if (wnd[i].z == z && raised < 0) {
      raised = i;
    } else if (wnd[i].z > z) {
      wnd[i].z--;
    }
  }
  if (raised >= 0) wnd[raised].z = top;
}

void showMenuWnd(int id, int x, int y) {
  if (id < 0 || id >= irf->windowCount) return;
  _wnd& w = wnd[id];
  w.shown = 1;
  w.setAnim(1);
  w.dirty = 1;
  w.x = static_cast<float>(x);
  w.y = static_cast<float>(y);
  swapArrange(w.z);
  tool = kToolInterface;
  irf->activeWnd = id;
  irf->modalOpen = 1;
  setMyCursor_after(0);
  setMyCursor_after_complete();
}

void setUpPopupWnd(_wnd& w) {
  w.popup = 1;
  w.shown = 0;
  // Without the interface there are no theme colours to take, so only the flags are set.
  if (!irf) return;
  w.bodyColor = w.defaultBodyColor = irf->themeColors[kThemeLIGHTGRAY];
  w.innerColor = w.defaultInnerColor = irf->themeColors[kThemeDARKWHITE];
}

void addPlainItems(_wnd& w, int count, float height) {
  w.items.assign(size_t(count), _cheack());
  for (int i = 0; i < count; ++i) {
    _cheack& c = w.items[size_t(i)];
    c.owner = w.id;
    c.index = i;
    c.checkable = 0;
    c.checked = 0;
    c.h = height;
  }
}
