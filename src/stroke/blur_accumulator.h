// The blur brush's coarse grid: the layer colour under a dab gathered into
// n x n quads, averaged, mixed with what the previous dab carried, and then
// painted back as a smooth interpolation between the quad colours.
#pragma once
#include <cstdint>

#include "foundation/types.h"

struct _blurquad {
  float r = 0, g = 0, b = 0, a = 0;  // sums while gathering, averages after the after-step
  float colorWeight = 0;
  float alphaWeight = 0;
  uint8_t valid = 0;         // the quad holds colour
  uint8_t carriedValid = 0;  // `carried` holds colour
  float carried[4] = {};     // colour carried over from the previous dab (r, g, b 0..255, a 0..1)
};
static_assert(sizeof(_blurquad) == 44);

class _blur {
 public:
  static constexpr int32_t maxSide = 775;
  static constexpr int32_t maxQuads = maxSide * maxSide;

  uint8_t firstDab = 1;    // the stroke has not passed its first points
  int32_t quadCount = 0;   // n * n of the current grid
  int32_t gridSide = 0;    // n
  _blurquad* quads = nullptr;      // maxQuads entries
  _blurquad* prevQuads = nullptr;  // the previous dab's grid, laid out like quads
  int32_t prevGridSide = 1;
  int32_t curQuad = 0;
  float quadFracX = 0, quadFracY = 0;
  int32_t quadCol = 0, quadRow = 0;

  _blur();
  ~_blur();
  _blur(const _blur&) = delete;
  _blur& operator=(const _blur&) = delete;

  // Sizes and clears the grid for a dab of side `size` pixels.
  void resetQuadsToZero(float size);
  // The grid's quads per side for a blur current and a dab side; 0 when no
  // quad fits.
  static int32_t sideFor(float blur, float size);
  // Makes the quad of dab-square pixel (x, y) current for gathering.
  void calculateCurquadBlend(float x, float y, float size);
  // The column (or row) of an n x n grid over a square of side `size` that
  // gathers the pixel at distance v from the square's corner.
  static int32_t cellFor(float v, float size, int32_t n);
  // Turns the gathered sums into the dab's quad colours; `colour` is the
  // dab's own colour (0..255 channels, alpha a weight).
  void calculateAfter(_rgbaf colour);
  // Makes the quad of dab-square pixel (x, y) current for painting.
  void calculateCurquadPut(float x, float y, float size);
  // The colour at the current put position.
  void calculateColor(float& r, float& g, float& b, float& a);
  // The current quad while gathering, or null when the grid is empty (a
  // dab below 1.2 pixels); the dab operations add to it.
  _blurquad* current();
};
