// Helpers the keyboard's source files share; not for other subsystems.
#pragma once
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace keybint {

// The pointer shows the interface's cursor n.
void showCursor(int cursor);
// Ends the current document's zoom motion through the view; without one the
// motion just stops.
void resetZoom();

}  // namespace keybint
