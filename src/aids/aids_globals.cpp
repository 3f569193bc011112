#include "aids/aids_globals.h"

#include "aids/layer_highlight.h"
#include "aids/layer_snapping.h"

_lsnap lsnap;
_shinelayers shinel;
