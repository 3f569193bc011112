// The window list bar (window 16): a strip of toggles, one per main panel,
// lit while that panel is shown; a click shows or hides the panel.
#pragma once

class _wnd;

void createObj_Wndenables(_wnd& w);
void drawObjects_Wndenables(_wnd& w);
void getMessage_Wndenables(_wnd& w, unsigned msg);

// Lays the toggles out in the bar's width and sets its height.
void layoutWndenables(_wnd& w);
// Shows a hidden panel or hides a shown one.
void wndEnableDisable(int window);
