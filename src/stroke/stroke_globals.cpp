#include "stroke/stroke_globals.h"

#include "stroke/mshaders.h"
#include "stroke/stabiliser_settings.h"

std::atomic<int32_t> blendmode{0};
_mshaders shad;
_stabglob stabglob;
