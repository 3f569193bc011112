// The second and the previous painting colour, beside the main colour
// (`maincolor`, foundation_globals.h): components 0..255, alpha 255
// whenever the colour operations set them; L, a, b in a LAB document. They
// change only through the colour operations (ui/colour_state.h).
#pragma once
#include "foundation/types.h"

extern _rgbaf secondcolor;
// The main colour before the last swap.
extern _rgbaf prevcolor;
