// The font list (window 71): a popup of the text tool's font families.
// While the selected layers hold text, the family under the pointer is
// applied to them at once as a preview; choosing a family keeps it, Escape
// (or a press outside) takes every preview back.
#pragma once

class _wnd;

void createObj_Fontslist(_wnd& w);
void drawObjects_Fontslist(_wnd& w);
void getMessage_Fontslist(_wnd& w, unsigned msg);

namespace fontlist {

constexpr float kWidth = 520;
constexpr float kHeightShare = 0.8f;  // of the program window's height

// Opens the list with its top-left corner at (x, y) on the screen. When the
// current layer is not being edited and the selected layers hold text, one
// undo step of their texts is recorded first: the previews and the choice
// complete it, Escape undoes it.
void open(int x, int y);

// The family previewed last; kept from one opening to the next, so that
// hovering it again previews nothing until another family was hovered.
int lastPreviewed();

}  // namespace fontlist
