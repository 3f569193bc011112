// The small information windows: the about box (window 40), the
// new-version window (41) and the tablet window (45, made hidden and never
// shown).
#pragma once
#include <string>

class _wnd;

void createObj_About(_wnd& w);
void drawObjects_About(_wnd& w);
// Closes the box on a release anywhere in it and on cancel.
void getMessage_About(_wnd& w, unsigned msg);

void createObj_NewVersion(_wnd& w);
void drawObjects_NewVersion(_wnd& w);
// Button 0 closes and opens the vendor's help page in the web browser,
// button 1 only closes; Escape does not close it.
void getMessage_NewVersion(_wnd& w, unsigned msg);

void createObj_Tablet(_wnd& w);
void drawObjects_Tablet(_wnd& w);
void getMessage_Tablet(_wnd& w, unsigned msg);

namespace about {
// The four lines about the program under its version text.
extern const wchar_t* const kLines[4];
}  // namespace about
