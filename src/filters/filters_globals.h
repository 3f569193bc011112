// Program-wide objects of the filters.
#pragma once
#include "filters/colour_to_alpha.h"
#include "filters/ctrlb.h"
#include "filters/ctrlu.h"
#include "filters/fblur.h"

extern _fblur fblur;
extern _ctrlu ctrlu;
extern _ctrlb ctrlb;
extern _colortoalpha colortoalpha;
