// The text tool `mttool`. Minimal until text layers land: the font cache
// state that restoring a text layer resets.
#pragma once
#include <cstdint>

class _mtexttool {
 public:
  int32_t cachedLayout = -1;  // layout index of the cached glyph fonts, -1 look up again
  // Rebuilds the glyph-cache fonts the text layers need.
  void recalcFonts() {}
};
