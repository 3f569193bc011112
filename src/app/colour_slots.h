// The colour operations the hot keys, the lists and the lower layers call.
#pragma once

void connectColourSlots();
// The swatch of the colour being picked beside the pointer (the overlay
// pass draws it every frame).
void drawPickBarOverlay();
