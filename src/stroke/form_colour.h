// The colour of a colour form combined with the dab colour: the form colour
// mode, the hue, saturation and brightness shift and the form colour blend
// mode. One record per form dab, prepared once by precalc().
#pragma once
#include <cstdint>

struct _brformaddcolor {
  uint8_t dst[3] = {};     // the dab colour as bytes, the target of the blend
  uint8_t src[3] = {};     // the form colour after the shift
  uint8_t rgb[4] = {};     // the form colour before the shift
  float hsb[3] = {};       // that colour as hue (degrees), saturation, brightness
  float amount = 0;        // the form colour amount of this pixel
  uint8_t somehsb = 0;     // some shift is active
  uint8_t second[3] = {};  // the colour mixed in by modes 1 and 2
  uint8_t dohue = 0, dosat = 0, dobri = 0;
  uint8_t normmode = 0;    // plain mix in floats: mode 0, blend 0, no shift, RGB document

  // Reads the painting brush's form colour settings; once per dab.
  void precalc();
  // Applies the form colour of one colour-form pixel (R, G, B, A) to r, g, b.
  void addColor(const uint8_t formPixel[4], float& r, float& g, float& b);
};
