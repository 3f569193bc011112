#include "brush/brush_globals.h"

#include "brush/form_outline.h"
#include "brush/form_packs.h"

std::vector<_brush> brushf;
int32_t numberOfBrushes = 0;
int32_t currentBrush = 0;
_brush* brush = nullptr;
int32_t cm = 0;

std::vector<_brform> brformf;
int32_t numberOfBrforms = 0;
_brform* brform = nullptr;

std::vector<_texture> texturef;
int32_t numberOfTextures = 0;
int32_t brushTexSize[2] = {};
uint8_t* brushTexGrey[2] = {};
uint8_t* brushTexColour[2] = {};
uint8_t brushAntialiasing = 1;

_brformspacks bfp;
_showform showform;
int32_t aftcor = 0;
uint8_t makePreviewBlackNOWfl = 0;

std::vector<_gradientmini> grmini;
int32_t packFolder = 0;
