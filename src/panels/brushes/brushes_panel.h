// The Brushes panel (window 11): until its category column and buttons
// land, one list filling the window with the rows of the shown category,
// and the rename field over a row's name.
#pragma once

class _wnd;
class _sheet;

void createObj_Brushes(_wnd& w);
void drawObjects_Brushes(_wnd& w);
void getMessage_Brushes(_wnd& w, unsigned msg);
// The panel's list.
_sheet& brushesPanelList();
