// The drop-down window (44): the rows of a list or the name prompt of the
// shared drop-down (ui/widgets/drop_down.h).
#pragma once

class _wnd;

void createObj_Combobox(_wnd& w);
void drawObjects_Combobox(_wnd& w);
void getMessage_Combobox(_wnd& w, unsigned msg);
