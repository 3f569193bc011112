// The layers panel (window 9): until its full set of controls lands, one
// list filling the window with a row for each of the 300 layer slots, and
// the rename field over a row's name.
#pragma once

class _wnd;
class _sheet;

void createObj_Layers(_wnd& w);
void drawObjects_Layers(_wnd& w);
void getMessage_Layers(_wnd& w, unsigned msg);
// The panel's list.
_sheet& layersPanelList();
// The frame work of the pending current layer and visibility toggle: shown
// on the first draw after the list set them, carried out on the second.
void applyLayerRequests();
