#include "library/library_globals.h"

#include "library/brush_icons.h"
#include "library/brush_list_state.h"
#include "library/old_brushes.h"

_brushtool brtool;
_brprev brprev;
_converoldbrushestonew cobton;
