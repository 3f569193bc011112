// The drawing-aid states menu (window 61), opened from the brush row of the
// tool options bar: clearing, saving and loading the current document's
// saved states, and the interface-wide settings of the aids' lines.
#pragma once

class _wnd;

void createObj_StatesMenu(_wnd& w);
void drawObjects_StatesMenu(_wnd& w);
void getMessage_StatesMenu(_wnd& w, unsigned msg);

namespace rulerstates {

// Widgets by number.
enum : int { kBtnOk = 0, kBtnClear = 1, kBtnSave = 2, kBtnLoad = 3, kBtnColour = 4 };
// Items 0..3 open the lists of settings 1..4; their tags are the same.
enum : int { kItemAutoStates = 0, kItemPreview = 1, kItemGuide = 2, kItemColourMode = 3 };

// Opens the menu at (x, y).
void open(int x, int y);
// A list of the menu answered with `pick` (-1 cancelled): stores the
// setting and redraws the options bar; false when nothing changed.
bool answer(int tag, int pick);

}  // namespace rulerstates
