#include "ui/ui_globals.h"

#include "ui/interface.h"
#include "ui/tooltips.h"
#include "ui/wnd.h"

_tooltips tooltips;
_INTERFACE* irf = nullptr;
_wnd* wnd = nullptr;
