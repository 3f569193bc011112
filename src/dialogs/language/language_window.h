// The language window (42): the eleven interface languages, one item each.
// A click stores the choice in "language.txt" and switches the interface
// texts, fonts and tooltips at once.
#pragma once

class _wnd;

void createObj_Language(_wnd& w);
void drawObjects_Language(_wnd& w);
// Escape closes the window; a click on an item closes it and switches to
// that language. After every message the menu bar is laid out anew.
void getMessage_Language(_wnd& w, unsigned msg);

namespace language {

constexpr int kItems = 11;
// The languages in the window's order, each as "language.txt" names it.
extern const char* const kNames[kItems];

// Writes the name, without a line end, into "language.txt" through a
// temporary file renamed over it; false when it could not, the old file
// left as it was.
bool writeChoice(const char* name);
// What a click on item i does after closing the window: stores the choice,
// reloads the texts and the fonts (or says "Can not create language.txt"
// and keeps both), and reloads the tooltips for the language stored.
void choose(int i);

}  // namespace language
