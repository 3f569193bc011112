// Highlight of the hovered layer. Minimal until the highlight lands: its
// four options, which the preferences file carries.
#pragma once
#include <cstdint>

class _shinelayers {
 public:
  // The highlight is shown for the layers panel, the canvas, the layer
  // picker and layer snapping.
  uint8_t onSelect = 0, onPick = 1, onPicker = 1, onSnap = 0;
};
