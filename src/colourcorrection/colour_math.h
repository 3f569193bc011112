// Small value helpers of the colour correction's per-pixel work.
#pragma once
#include <cmath>

inline float clamp255(float v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// A channel value as a table index: truncated, limited to 0..255.
inline int index255(float v) {
  const int i = int(v);
  return i < 0 ? 0 : i > 255 ? 255 : i;
}

// A hue byte brought back by whole periods of 255: below 0 up, above 255
// down; 255 itself stays. Far-off values (a damaged curve) are folded first
// so the loops stay short.
inline float wrapHue(float h) {
  if (!(std::fabs(h) <= 1e5f)) h = std::isfinite(h) ? std::fmod(h, 255.0f) : 0.0f;
  while (h < 0) h += 255;
  while (h > 255) h -= 255;
  return h;
}
