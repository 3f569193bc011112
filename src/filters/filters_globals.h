// Program-wide objects of the filters.
#pragma once
#include "filters/fblur.h"

extern _fblur fblur;
