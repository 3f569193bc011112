// The gradients of the colour-correction window's gradient-map page
// (window 58): the stop editor over the map's gradient, the opacity row of
// its selected stop with invert and delete-stop buttons, the list of the
// user's gradients (choosing one makes it the interface's current gradient
// and the map's gradient) and the menu that adds or deletes a gradient.
#pragma once

class _wnd;
class _sheet;
class _gradient;
class _gradientmini;

namespace gradientmap {

// Buttons of window 58 the page uses: invert, delete the selected stop, the
// gradient menu; slider 21 is the selected stop's opacity.
enum : int { kInvert = 28, kDeleteStop = 12, kMenu = 11, kOpacitySlider = 21 };
// The drop-down tag of the gradient menu (new, delete).
constexpr int kTagMenu = 0;

_sheet& list();
_gradient& editor();
// The gradient the page edits: the colour correction's map gradient, or
// null while there is no colour correction.
_gradientmini* edited();

// One list item per entry of `grmini`, showing its picture; every item
// visible, or with keepHidden the items of deleted gradients kept hidden.
void rebuildItems(bool keepHidden = false);
// Lays out and draws the editor, the opacity row and the list from y (the
// top of the editor); the y just below the list.
float draw(_wnd& w, float m, float y);
// The page's part of a message, in the order list, editor, buttons, menu.
// True when the message opened the menu (nothing else should take it).
bool message(_wnd& w, unsigned msg);

// Gradient i becomes the interface's current gradient and the map's.
void choose(int i);
// The menu's answer: 0 a new gradient (a copy of the map's stops, stored in
// "Gradients/" like the gradients panel's new presets), 1 hides the current
// gradient and deletes its file (never entry 0, never a name that is not a
// bare file name).
void menu(int item);
// After the map gradient's stops changed from outside the page (the shared
// opacity slider): the preview recomputes and the window redraws.
void stopChanged();
// Inverts the map's gradient.
void invert();
// Deletes the selected stop of the map's gradient.
void deleteStop();

}  // namespace gradientmap
