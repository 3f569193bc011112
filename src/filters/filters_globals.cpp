#include "filters/filters_globals.h"

_fblur fblur;
_ctrlu ctrlu;
_ctrlb ctrlb;
_colortoalpha colortoalpha;
