// Program-wide objects of the brush model.
#pragma once
#include <cstdint>
#include <vector>

#include "brush/brush.h"
#include "brush/gradients.h"
#include "brush/textures.h"
#include "brush/tip_forms.h"

// The brush list: brushes, folders, separators and hidden double-brush
// partners; `numberOfBrushes` entries are valid.
extern std::vector<_brush> brushf;
extern int32_t numberOfBrushes;
// The selected entry, and the brush being painted with: normally
// &brushf[currentBrush], the partner while its stroke runs (`cm` 1).
extern int32_t currentBrush;
extern _brush* brush;
extern int32_t cm;

// The tip-form list (`numberOfBrforms` valid) and the form the current dab uses.
extern std::vector<_brform> brformf;
extern int32_t numberOfBrforms;
extern _brform* brform;

// The texture list (`numberOfTextures` valid).
extern std::vector<_texture> texturef;
extern int32_t numberOfTextures;
// The prepared brush texture of each stroke engine cm (brush/image_scaling.h):
// the longer side it was made for, tw x th grey bytes and, for 3- and
// 4-channel textures, tw x th x channels colour bytes (else null).
extern int32_t brushTexSize[2];
extern uint8_t* brushTexGrey[2];
extern uint8_t* brushTexColour[2];
// The brush tool's soft dab edges, read by the CPU dabs; recorded with each stroke.
extern uint8_t brushAntialiasing;

// The form packs (brush/form_packs.h).
class _brformspacks;
extern _brformspacks bfp;
// The form outline cursor (brush/form_outline.h).
class _showform;
extern _showform showform;
// After-correction: 0 none, 1 the current brush uses it, 2 while a finished
// stroke is redrawn.
extern int32_t aftcor;
// Set while a brush preview stroke is rendered.
extern uint8_t makePreviewBlackNOWfl;

// The pack folder selected in the forms panel.
extern int32_t packFolder;

// The gradient library read from "Gradients/".
extern std::vector<_gradientmini> grmini;
