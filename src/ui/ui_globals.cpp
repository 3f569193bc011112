#include "ui/ui_globals.h"

#include "ui/hover_glow.h"
#include "ui/interface.h"
#include "ui/splash.h"
#include "ui/tooltips.h"
#include "ui/wnd.h"

_tooltips tooltips;
_INTERFACE* irf = nullptr;
_wnd* wnd = nullptr;
_glow glow;
_loading loading;
