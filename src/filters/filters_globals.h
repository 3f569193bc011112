// Program-wide objects of the filters.
#pragma once
#include "filters/ctrlu.h"
#include "filters/fblur.h"

extern _fblur fblur;
extern _ctrlu ctrlu;
