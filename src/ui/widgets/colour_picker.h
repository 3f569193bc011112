// The colour wheel: a hue ring around a saturation / brightness field, a
// square or a triangle, that edits the main colour. The field can be
// narrowed to limit windows of saturation and of brightness that then fill
// it, set by four handles at its edges.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _colorpicker {
 public:
  uint8_t enabled = 1;
  _lim satLim;
  _lim valLim;  // measured as 1 - brightness: 0 the top, the brightest
  uint8_t limitsOn = 0;
  uint8_t limitsShown = 0;
  uint8_t triangle = 0;
  uint8_t showHsvSliders = 0, showRgbSliders = 0, showLabSliders = 0;
  float swatchX = 10, swatchY = 10;
  float centerX = 110, centerY = 110;
  float outerRadius = 90, innerRadius = 78;
  float fieldHalf = 0;
  float bottomReserve = 0;  // window units under the wheel left to other controls
  int32_t owner = 4;
  float hue = 20, sat = 1, val = 1;

  _colorpicker();
  void draw();
  void getMessage(unsigned msg);
  // Recentres both limit windows on the colour, keeping their widths.
  void sdvigLims();

  // Lays the wheel out in its window.
  void layout();
  // The triangle's white, pure-hue and black corners.
  void triangleCorners(_vec2d& w, _vec2d& h, _vec2d& k) const;
  // Saturation and brightness at point (x, y) of the triangle, in window units.
  void triangleSatVal(float x, float y, float& s, float& v) const;
  // Sets a limit handle (1..4) to fraction f of its axis; a window stays at
  // least 0.1 wide.
  void setLimit(int handle, float f);
  // Makes the picker's colour the main colour and spreads it.
  void applyColour() const;
};

// The hue at a pointer angle (degrees, 0 along +x, growing clockwise on the
// screen): the ring puts hue h at angle h + 210.
float hueAtAngle(float degrees);
// Limits read from a file, clamped into 0..1 and at least 0.1 wide.
_lim checkedLimits(float lower, float upper);
