// The slider properties popup (window 46), opened by a right click on a
// slider: its two step chords, the digit keys and their chord, the
// exponential digit table and the keyboard step speed.
#pragma once

class _wnd;

void createObj_Polzunprop(_wnd& w);
void drawObjects_Polzunprop(_wnd& w);
void getMessage_Polzunprop(_wnd& w, unsigned msg);
