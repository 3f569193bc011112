// The brush list's state. Minimal until the brush library lands: the flag
// that reading a brush file consults, the copy kept for undoing a reset to
// default, and the settings copy.
#pragma once
#include <cstdint>

#include "brush/brush_settings.h"

class _brushtool {
 public:
  // While set, reading a settings file skips its Main and Presets sections.
  uint8_t skipSections = 0;
  // The current brush as it was before a reset to its default copy.
  _brushsettings resetUndo[2];

  // Copies what a preset record stores from one brush to another.
  static void copyBrush(_brushsettings* from, _brushsettings* to);
};
