// Colour conversions between bytes, floats and hue-saturation-brightness,
// interface-colour shading, grey values, and laying one RGBA buffer over
// another. Conversions to bytes truncate unless they say they round.
#pragma once
#include <cstdint>
#include "foundation/types.h"

// ---- Hue, saturation, brightness ------------------------------------------

// Writes r, g, b of out (alpha untouched). A negative or undefined hue
// leaves r, g and b as they were.
void HSV2RGB(_rgba& out, _hsb col);
void RGB2HSV(_hsb& out, _rgba col);

// ---- Packing ---------------------------------------------------------------

_rgbaf convert255toRGBAF(uint8_t r, uint8_t g, uint8_t b, uint8_t a);  // 0..255
_rgba convert255toRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
_rgbaf setColorRGBAFnoGl(uint8_t r, uint8_t g, uint8_t b, uint8_t a);  // 0..1
// As setColorRGBAFnoGl, and makes it the current OpenGL drawing colour.
_rgbaf setColorRGBAF(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
_rgbaf rgba2rgbaf(_rgba col);   // bytes to 0..1
_rgbaf rgba2rgbaf(_rgbaf col);  // 0..255 floats to 0..1
// 0..255 floats to bytes: each truncated to int, its low byte kept.
_rgba rgbaf2rgba(_rgbaf col);

// ---- Shading of interface colours (0..1) ------------------------------------

_rgbaf brighten(_rgbaf col, float k);     // x k + (1 - k): toward white as k falls
_rgbaf brightenDec(_rgbaf col, float d);  // x + d, at most 1
_rgbaf darken(_rgbaf col, float k);       // x k
_rgbaf darkenDec(_rgbaf col, float d);    // x - d, at least 0

// ---- Grey values (Rec. 601 luma weights) ------------------------------------

_rgbaf getGammacor(_rgbaf col);           // r = g = b = luma, not rounded
_rgba getGammacor(_rgba col);             // r = g = b = luma, rounded
int getGammacor(const uint8_t* pixel);    // luma of r, g, b bytes, rounded
int getBufGammacor(const uint8_t* pixel); // the same
