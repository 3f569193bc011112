// Liquify's ties to the interface (app/liquify_slots.cpp).
#pragma once

// Fills liquify's interface services.
void connectLiquify();
// The frame of the framing phase, drawn after the canvas.
void drawLiquifyFrame();
// Hover and drag of the frame on every pointer move.
void liquifyMouseMove();
// The brush acts on the hidden liquified layer.
bool liquifyAllowsHiddenLayer();
