// The main and second painting colours and applying a colour to the brush.
// Minimal until the colour state lands: the main colour (`maincolor`,
// foundation_globals.h) and its application to the current brush.
#pragma once

// Applies the colour (0..255) to the current brush and its bristles.
void setBrushColor(float r, float g, float b);
