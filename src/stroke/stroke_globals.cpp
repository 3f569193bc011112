#include "stroke/stroke_globals.h"

#include "stroke/mshaders.h"
#include "stroke/stabiliser_settings.h"

std::atomic<int32_t> blendmode{0};
_mshaders shad;
_stabglob stabglob;
_mazok mazok[2];
_sync mysync;
_stabpresets stabpresets;
uint32_t g_frameBuffer = 0;
uint8_t dilurfl = 0;
_clone myclone;
