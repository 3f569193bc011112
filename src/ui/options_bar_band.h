// The band drawn behind the tool options bar (window 18): a flat strip with
// slanted joints, in the bar's texture pixels.
#pragma once
#include <array>

#include "foundation/types.h"

struct _bandquad {
  float x[4], y[4];
  _rgbaf c[4];
};

// The five quads of the band for a bar of w x h window units drawn at scale
// s on a display displayWidth pixels wide; edge is theme colour 5, middle
// theme colour 3.
std::array<_bandquad, 5> wndupBandQuads(float s, float w, float h, int displayWidth, _rgbaf edge,
                                        _rgbaf middle);
// Draws the band behind window 18's content while the bar is docked under
// the menu bar (its content pass, not the layout pass).
void drawWndupsnap();
// Once a frame while layers are moved: the bar is redrawn when the layer
// selection becomes alignable or stops being so.
void allignRefreshWndUp();
