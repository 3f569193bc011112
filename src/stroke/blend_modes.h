// The 27 blend modes that lay a source colour over a backdrop colour.
//
// Every operation reads the mode from the program-wide `blendmode`
// (stroke/stroke_globals.h) and, for the modes that have a LAB variant,
// the colour mode of the current document. Only the first three channels
// of a pixel are read and written; the caller owns the fourth (alpha).
//
// Weights: to lay a source of alpha as over an opaque backdrop, use
// blend(src, dst, as, 1 - as). Over a backdrop of alpha ad, with
// ao = as + ad - as*ad != 0, use blendf(src, dst, as/ao, (1 - as)*ad/ao, ad).
// The burn, dodge and light modes rely on a + b = 1.
#pragma once
#include <cstdint>

constexpr int blendModeCount = 27;

// English names of the modes, by number; interface captions come from the
// language files, these serve logs, tests and benchmarks.
constexpr const char* blendModeNames[blendModeCount] = {
    "normal",      "dissolve",      "darken",       "multiply",   "colour burn",
    "linear burn", "darker colour", "lighten",      "screen",     "colour dodge",
    "linear dodge", "lighter colour", "overlay",    "soft light", "hard light",
    "vivid light", "linear light",  "pin light",    "hard mix",   "difference",
    "exclusion",   "subtract",      "divide",       "hue",        "saturation",
    "colour",      "luminosity"};

// --- One pixel -----------------------------------------------------------
// Over a backdrop treated as opaque: dst = mode(src, dst) mixed by a and b.
void blend(const unsigned char* src, unsigned char* dst, float a, float b);
// Over a backdrop of alpha `alpha` (0..1): the mode's result where the
// backdrop is opaque, the plain normal mix where it is transparent.
void blendf(const unsigned char* src, unsigned char* dst, float a, float b, float alpha);
// The same with three 16-bit source channels (0..65535), as held by the
// document's stroke buffer.
void blendf(const unsigned short* src, unsigned char* dst, float a, float b, float alpha);

// --- Rows ----------------------------------------------------------------
// The same operations over `count` consecutive pixels, choosing the mode
// once for the row; results equal the one-pixel calls byte for byte.
// Pixels are 4 bytes (8-bit) or 4 unsigned shorts (16-bit stroke buffer).
void blendRow(const unsigned char* src, unsigned char* dst, int count, float a, float b);
// Per-pixel weights a[i], b[i].
void blendRow(const unsigned char* src, unsigned char* dst, int count, const float* a,
              const float* b);
void blendfRow(const unsigned char* src, unsigned char* dst, int count, const float* a,
               const float* b, const float* alpha);
void blendfRow(const unsigned short* src, unsigned char* dst, int count, const float* a,
               const float* b, const float* alpha);

// --- Rows with the mode given ---------------------------------------------
// The row operations above with the mode passed in instead of read from
// `blendmode`: a compositing worker that blends with two modes (a stroke
// merged with the brush's mode, then laid over the composite with the
// layer's) never switches a word the other workers read. `labDoc` says
// whether the pixels are those of a LAB document (the document being
// composited, which need not be the current one).
void blendRowMode(int32_t mode, bool labDoc, const unsigned char* src, unsigned char* dst,
                  int count, const float* a, const float* b);
void blendfRowMode(int32_t mode, bool labDoc, const unsigned char* src, unsigned char* dst,
                   int count, const float* a, const float* b, const float* alpha);
void blendfRowMode(int32_t mode, bool labDoc, const unsigned short* src, unsigned char* dst,
                   int count, const float* a, const float* b, const float* alpha);

// --- Colour functions of the non-separable modes -------------------------
// On three floats, channels 0, 1, 2, in the 0..1 range.
float Max(float* c);
float Min(float* c);
float Lum(float* c);
float Sat(float* c);
void ClipColor(float* c);
void SetLum(float* c, float l);
void SetSat(float* c, float s);
