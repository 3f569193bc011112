// Pixel sampling for images that change size or shape, and the level-of-
// detail bias of mipmapped preview textures. Buffers are tightly packed
// RGBA (4 bytes per pixel, rows top to bottom), straight alpha.
#pragma once
#include <cstdint>

// One channel of the 2 x 2 RGBA neighbourhood whose top-left byte p points
// to; stride is the row length in bytes. Truncated.
int bilinear4(const uint8_t* p, int stride, float fx, float fy);

// Catmull-Rom cubic through four equally spaced samples, at 0 <= x <= 1
// between p[1] and p[2].
double cubicInterpolate(const double p[4], double x);
// p is indexed [column][row].
double bicubicInterpolate(const double p[4][4], double x, double y);

// The RGBA sample at (x + fx, y + fy) of a width x height buffer, written to
// out[0..3]. Edge pixels repeat outward; nearly transparent neighbours take
// the colour of the visible ones so that edges get no dark fringe.
void getInterpolatedPixel(const uint8_t* data, int x, int y, double fx, double fy,
                          int width, int height, int unused, uint8_t* out);

// Sharpens the R, G and B of an RGBA buffer into dst with a 3 x 3 cross
// kernel of strength k; dst's alpha is not written and src is not changed.
// Does nothing unless k > 0 and the image is not empty.
void sharpenRgb(const uint8_t* src, uint8_t* dst, int w, int h, float k);
// The light sharpen after strong reductions: the blur filter's sharpen at
// amount 15 of its radius 150.
inline constexpr float kReductionSharpen = 15.0f / 150.0f;

// Allocates (new[]; the caller delete[]s it) a newWidth x newHeight copy of
// src resized, and stores it in *out: bicubic when either side grows, area
// averaging when both shrink, sharpened after strong reductions. Sizes that
// are not positive give nullptr.
void imageBufResize(int width, int height, int newWidth, int newHeight,
                    const uint8_t* src, uint8_t** out);

// The bias setBias gives the bound texture for a texture-sharpness value.
float textureLodBias(float sharpness);
// Applies the texture-sharpness preference to the texture environment; call
// right after creating a mipmapped texture.
void setBias();
