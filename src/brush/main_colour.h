// Applying the painting colours to the brush: the brush colour, its
// bristles, its double-brush partner, and the gradient stops bound to the
// main or second colour.
#pragma once

// Applies the colour (0..255) to the current brush and, when it paints as a
// double brush, to its partner.
void setBrushColor(float r, float g, float b);
// Recolours the stops bound to the main or second colour: those of the
// brush gradient, and of every gradient of the list while the gradients
// panel is shown or the gradient tool is in use.
void setGradsMiniWithMaincolor(bool unused = false);

class _gradientmini;
// The stops of one gradient; true when a stop changed. mainHsb and
// secondHsb: the screen hue, saturation and brightness of the two colours;
// main and second: the colours as the stops of kinds 7 and 17 take them
// (0..255 screen colour).
struct _hsb;
struct _rgbaf;
bool recolourBoundStops(_gradientmini& g, const _hsb& mainHsb, const _hsb& secondHsb,
                        const _rgbaf& main, const _rgbaf& second);
