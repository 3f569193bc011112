// Which blend modes a document offers and how the arrow keys step through
// them. A LAB document has no darken, colour burn, lighten, colour dodge
// and none of difference to luminosity; stepping skips them there.
#pragma once

constexpr int kBlendModes = 27;

// Mode 0..26 can be chosen in a document of that colour mode.
constexpr bool blendModeOffered(int mode, bool lab) {
  if (mode < 0 || mode >= kBlendModes) return false;
  if (!lab) return true;
  return !(mode == 2 || mode == 4 || mode == 7 || mode == 9 || mode >= 19);
}

// The next offered mode after `mode` (down, wrapping 26 to 0) or before it
// (up, wrapping 0 to 26).
constexpr int stepBlendMode(int mode, bool down, bool lab) {
  int m = mode;
  for (int i = 0; i < kBlendModes; ++i) {
    m = down ? (m + 1) % kBlendModes : (m + kBlendModes - 1) % kBlendModes;
    if (blendModeOffered(m, lab)) return m;
  }
  return mode;
}
