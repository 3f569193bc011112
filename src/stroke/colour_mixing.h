// Colour pick-up of mixing brushes: the `_layer` members blendSaiCircle,
// blendSai, their blur-grid forms and afterBlend (document/layer.h) sample
// the canvas under a dab and run the brush's paint reservoir.
#pragma once

#include <cstdint>

// Whether the double brush of the selected list entry is in mask mode: its
// double brush is on and its partner does not paint.
bool doubleBrushMaskMode();

// Whether a stroke of the current brush on the current layer mixes with the
// layer's own pixels (direct mode, `dilurfl`): the brush's mix-with-layer
// option, unless the brush picks up under the dab, erases or clones, the
// document's mirror is on, or the stroke paints a mask (a mask layer or
// quick mask). Pen-down, the brush settings and the GPU area pick ask here.
uint8_t directMixing();

// When the stroke mixes with the layer (`dilurfl`) and the GPU paints it,
// its stroke textures start as the layer's own pixels: at pen-down, when a
// queued run becomes current, when a stroke is drawn again for its
// after-correction, and before a replayed stroke.
void seedDirectMixing();
