// The colour panel (window 4): the colour wheel, the swap, triangle, RGB,
// HSV and zoom buttons, the R G B / H S V / L A B slider groups and the
// recent colours; and the quick colour picker popup (window 60): a wheel,
// a swap button and "OK".
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _wnd;
class _colorpicker;

void createObj_ColorPicker(_wnd& w);
void drawObjects_ColorPicker(_wnd& w);
void getMessage_ColorPicker(_wnd& w, unsigned msg);
void createObj_FastColorpicker(_wnd& w);
void drawObjects_FastColorpicker(_wnd& w);
void getMessage_FastColorpicker(_wnd& w, unsigned msg);

// The wheel of window 4 or 60; null for any other window.
_colorpicker* colourPickerOf(int window);

// The colour panel's nine slider values by parameter id: R 166, G 167,
// B 168, H 169, S 170, V 171, L 226, A 227, B 228.
constexpr int kColourSliderIds[9] = {166, 167, 168, 169, 170, 171, 226, 227, 228};
bool isColourSlider(int id);
// The value record of a colour slider; null for another id.
_property* colourSliderValue(int id);
// A colour slider's new value: the main colour follows (see the panel's
// rules per slider and document kind).
void colourSliderChanged(int id, float v);
// Brings the slider values in line with the main colour and the picker
// (every draw of the panel does).
void refreshColourSliders();
// Zoom switched on or off from button 7; window 23 shows the same part.
void setColourPickerZoom(bool on);
// The recent-colours strip of the panel: its place in window 4's units.
float recentStripX();
float recentStripY();
