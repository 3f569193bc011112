// The LAB colour modes: in a document of mode 1 or 2 every pixel, the
// background and the painting colours hold L, a and b bytes (L 0 black to
// 255 white, a and b neutral at 128). `_mlab` converts between RGB and LAB
// through one pair of lookup tables per mode (48 MiB each), built on first
// use on the worker pool and kept in a cache file of the user data folder
// ("Data/ctables.dat" for mode 1, "Data/cvdctables.dat" for mode 2). It also
// maps LAB colours to and from colour-picker coordinates.
//
// The conversion is the one the canvas program uses on the screen, so
// tables, pickers, exports and the canvas agree.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/types.h"

constexpr int32_t kLabCacheVersion = 231;
constexpr size_t kLabTableBytes = size_t(256) * 256 * 256 * 3;
constexpr size_t kLabCacheBytes = 4 + 2 * kLabTableBytes;

class _mlab {
 public:
  ~_mlab();

  // ---- Tables ----
  // The table pair of mode 1 (resp. 2) becomes the active pair; the first
  // call loads it from its cache file or builds it and writes the file.
  static void createTables_LAB();
  static void createTables_CvdLAB();
  // The pair of a document's colour mode becomes active (0: RGB, nothing to
  // build) and the mode becomes the one the painting colours are in.
  static void useMode(int colorMode);
  // Whether the current document's mode is a LAB mode (as last given to
  // useMode).
  static bool currentIsLab();
  // Loads the pair of mode 1 (resp. 2) from its cache file; false (and no
  // table touched) when the file is missing, of another version or not of
  // the exact size.
  static bool loadLABtables();
  static bool loadCvdLABtables();
  // Makes sure an active pair exists (builds mode 1 when none was chosen);
  // false only when the tables could not be allocated.
  static bool haveTables();
  // The cache file of a mode, under the user data folder.
  static std::wstring cacheFile(int mode);
  // Frees every table (the process's end; the tests start again with it).
  static void releaseTables();

  // ---- Direct conversions, one colour ----
  // 0..255 in and out, unrounded and unclamped (the canvas program's steps
  // before it clamps).
  static void rgbToLabExact(float r, float g, float b, float out[3]);
  static void labToRgbExact(float L, float a, float b, float out[3]);
  static void R_G_B_255_2_L_A_B_255(int r, int g, int b, uint8_t* L, uint8_t* a, uint8_t* bLab);
  static void L_A_B_255_2_R_G_B_255(double L, double a, double bLab, uint8_t* r, uint8_t* g,
                                    uint8_t* b);
  // LAB 0..255 of an RGB colour 0..255; alpha copied.
  static void RGB2LAB(_rgbaf rgb255, _rgbaf* out);
  // RGB 0..1 of a LAB colour 0..255; alpha copied.
  static void LAB2RGB(_rgbaf lab255, _rgbaf* out);

  // ---- Table lookups through the active pair ----
  static void RGB2LAB_table(uint8_t r, uint8_t g, uint8_t b, uint8_t* L, uint8_t* a, uint8_t* bLab);
  static void RGB2LAB_table(_rgba col, _rgba* out);
  static void RGB2LAB_table(uint8_t* pixel);
  static void LAB2RGB_table(_rgba col, _rgba* out);
  static void LAB2RGB_table(uint8_t* pixel);
  // r, g, b / 255; alpha copied.
  static void LAB2RGB_table(_rgbaf lab255, _rgbaf* out);
  // r, g, b 0..255; alpha copied.
  static void LAB2RGB_table_bezdiv(_rgbaf lab255, _rgbaf* out);
  // A gradient stop (0..1) into LAB, in place; alpha untouched.
  static void convertGrad(_rgbaf* colour);
  // Every pixel of a w x h LAB buffer into rgb, alpha copied.
  static void convertLABbufferToRGB(int w, int h, const uint8_t* lab, uint8_t* rgb);

  // ---- The main colour as a screen colour ----
  static void paintWnds(_rgbaf* out);
  static void paintWnds(_rgba* out);

  // ---- Picker coordinates ----
  // The hue runs around the border of the (a, b) square; saturation is the
  // distance from the neutral axis, brightness L / 255. A neutral colour
  // keeps the hue out already holds.
  static void LAB255toHSBcoords(int L, int a, int b, _hsb* out);
  // u moves from the neutral axis to the hue's border colour, v from white
  // (0) to black (1).
  static void HSBcoords2LAB255(float hue, float u, float v, _rgba* out);

  // ---- The square picker field of a LAB document (GL points) ----
  // N = size whole pixels a side from (x, y); point (i, j) shows picker
  // coordinates u = i / (N - 1) across and v = j / (N - 1) down, mapped
  // into the ranges, at the given hue (the colour panel's).
  static void drawColorpickerQuad(float x, float y, float size, float hue);
  static void drawColorpickerQuad_limits(float x, float y, float size, _lim vRange, _lim uRange, float hue);

  // ---- The triangular picker field of a LAB document (GL points) ----
  // A is the white corner, B the border colour's, T the black one, in
  // window pixels; rows of one v run parallel to A-B (v 0) towards T (v 1),
  // u runs from edge A-T (0) to edge B-T (1). The points inside the
  // triangle show the LAB colour of their coordinates mapped into the
  // ranges, at the given hue; an empty range draws nothing.
  static void drawColorpickerTri(_vec2d A, _vec2d B, _vec2d T, float hue);
  static void drawColorpickerTri_limits(_vec2d A, _vec2d B, _vec2d T, _lim vRange, _lim uRange, float hue);
  // The (u, v) of point P of that triangle, each in 0..1.
  static void triangleCoords(_vec2d A, _vec2d B, _vec2d T, _vec2d P, float* u, float* v);
  // The screen colour (0..1) the hue ring of a LAB document shows at a hue:
  // the hue's border colour at half lightness.
  static _rgbaf ringColour(float hue);

  // ---- A document's colour mode changes ----
  // Converts the three painting colours, then runs `afterModeChange`.
  static void changeMaincolor(int oldMode, int newMode);
  // What the colour panels and the brush do after a mode change: the
  // picker follows the main colour, the brush takes it; set by the colour
  // state above this layer. retexture: the modes differ.
  static inline void (*afterModeChange)(int newMode, bool retexture) = nullptr;
};

extern _mlab mlab;
