// The swatches panel (window 36): a fixed grid of colour cells kept by the
// list control. Choosing a cell is the list's work: cells 90 to 99, or any
// cell while a modifier is held, store the main colour; any other cell
// makes its colour the main colour.
#pragma once

class _wnd;
class _sheet;

void createObj_Swatches(_wnd& w);
void drawObjects_Swatches(_wnd& w);
void getMessage_Swatches(_wnd& w, unsigned msg);
// The panel's list.
_sheet& swatchesList();
