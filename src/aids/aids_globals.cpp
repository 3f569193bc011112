#include "aids/aids_globals.h"

#include "aids/layer_highlight.h"
#include "aids/layer_snapping.h"
#include "aids/shift_line.h"

_lsnap lsnap;
_shinelayers shinel;
_shiftdraw shiftd;
