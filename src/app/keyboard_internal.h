// Helpers the keyboard's source files share; not for other subsystems.
#pragma once
#include "app/keyboard_slots.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace keybint {

// Runs a command slot; an empty slot does nothing.
template <class F, class... A>
inline void run(F* slot, A... args) {
  if (slot) slot(args...);
}
// Asks a query slot; an empty slot answers false.
template <class... P, class... A>
inline bool ask(bool (*slot)(P...), A... args) {
  return slot ? slot(args...) : false;
}
// Marks a window for redraw once the windows exist.
inline void markWnd(int id) {
  if (wnd && id >= 0 && id < kWindowCount) wnd[id].dirty = 1;
}
// The pointer shows the interface's cursor n.
void showCursor(int cursor);
// Ends the current document's zoom motion through the view; without one the
// motion just stops.
void resetZoom();

}  // namespace keybint
