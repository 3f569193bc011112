// The preview of a straight stroke from the end of the last stroke to the
// pointer.
#include "aids/shift_line.h"

#include <cmath>

void _shiftdraw::previewPoints(_vec2d p, std::vector<_vec2d>& out) const {
  out.clear();
  const double dx = p.x - lastx, dy = p.y - lasty;
  float d = float(std::sqrt(dx * dx + dy * dy));
  // On the last end itself the line has no length to divide.
  if (!(d > 1)) return;
  // Fewer segments on long lines: d up to 200, d / 2 up to 800, d / 20 beyond.
  if (d > 200) d /= 2;
  if (d > 400) d /= 10;
  for (int s = 0; float(s) <= d; ++s)
    out.push_back({lastx + dx * double(s) / double(d), lasty + dy * double(s) / double(d)});
}

float shiftLineGrey(_rgba under, bool lab) {
  const float light = lab ? float(under.r) : 0.299f * under.r + 0.587f * under.g + 0.114f * under.b;
  return light < 127 ? 0.7f : 0.3f;
}
