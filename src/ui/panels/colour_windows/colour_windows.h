// The colour picker panel (window 4) and the quick colour picker popup
// (window 60), as far as they show their colour wheel.
#pragma once

class _wnd;
class _colorpicker;

void createObj_ColorPicker(_wnd& w);
void drawObjects_ColorPicker(_wnd& w);
void getMessage_ColorPicker(_wnd& w, unsigned msg);

// The wheel of window 4 or 60; null for any other window.
_colorpicker* colourPickerOf(int window);
