// The dialogs of colour range (56), refine edge (63), blur and sharpen (54)
// and colour to alpha (68). They keep no values: every slider reaches its
// value in `crange`, `refedge` or `fblur` through its parameter number, the
// options are the features' own fields.
#pragma once

class _gradientmini;
class _wnd;

namespace selectiondialogs {

// Colour range: window 56 centred in the program window, the main colour the
// only sample.
void openColourRange();
// Refine edge over the current selection; false ("Empty area") without one.
bool openRefineEdge();
// Blur (mode 0) or sharpen (mode 1) of the current layer; false when there
// is nothing to filter.
bool openBlur(int mode);
// Colour to alpha of the current layer.
void openColourToAlpha();

// A press on the canvas while the colour range dialog is open: the colour
// under canvas point (x, y) becomes the sample, or is added with add (or
// while the add mode is on). False when the dialog is not open.
bool pickColourRangeSample(int x, int y, bool add);

// The colour to alpha dialog's result strip as it draws now: the grey ramp
// with each stop's alpha from the curve, the popup's live editor while it
// is open on the curve.
_gradientmini colourToAlphaResult();

// The window of the open dialog whose feature previews on the canvas
// (63 refine edge, 54 blur, 56 colour range), -1 when none is open.
int openWindow();

}  // namespace selectiondialogs

void createObj_ColorRange(_wnd& w);
void drawObjects_ColorRange(_wnd& w);
void getMessage_ColorRange(_wnd& w, unsigned msg);

void createObj_RefineEdge(_wnd& w);
void drawObjects_RefineEdge(_wnd& w);
void getMessage_RefineEdge(_wnd& w, unsigned msg);

void createObj_Blur(_wnd& w);
void drawObjects_Blur(_wnd& w);
void getMessage_Blur(_wnd& w, unsigned msg);

void createObj_ColorToAlpha(_wnd& w);
void drawObjects_ColorToAlpha(_wnd& w);
void getMessage_ColorToAlpha(_wnd& w, unsigned msg);
