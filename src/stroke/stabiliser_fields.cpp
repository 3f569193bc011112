// The stabiliser settings edited by slider.
#include "stroke/stabiliser_fields.h"

#include <cmath>

#include "stroke/stabilizer.h"

// Ties slider ids 221 to 225 to the stabiliser's own properties, returned by address, and snaps
// values under the same ids.
_property* stabiliserSliderProperty(_stabilizer& s, int id) {
  switch (id) {
    case 221: return &s.curve;
    case 222: return &s.releaseDelay;
    case 223: return &s.pressureSmoothing;
    case 224: return &s.pressureCurve;
    case 225: return &s.startJumpTime;
    default: return nullptr;
  }
}

float snapStabiliserValue(int id, float v) {
  switch (id) {
    case 221:
      if (v < 1) return 1;
      // 1.96 lies 0.04 from 2 and becomes 2; 1.9 stays.
      return std::fabs(v - 2) <= 0.05f ? 2 : v;
    case 222: return v < 0.01f ? 0 : v;
    case 223: return std::fabs(v - 0.5f) <= 0.01f ? 0.5f : v;
    default: return v;
  }
}
