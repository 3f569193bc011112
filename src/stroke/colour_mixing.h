// Colour pick-up of mixing brushes: the `_layer` members blendSaiCircle,
// blendSai, their blur-grid forms and afterBlend (document/layer.h) sample
// the canvas under a dab and run the brush's paint reservoir.
#pragma once

// Whether the double brush of the selected list entry is in mask mode: its
// double brush is on and its partner does not paint.
bool doubleBrushMaskMode();
