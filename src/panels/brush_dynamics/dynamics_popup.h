// The dynamics popup (window 2): what drives one brush parameter. Ten source
// items (a working copy, stored when the popup closes), the modifiers of the
// random, fade and after-correction sources, and a curve button beside each
// curved source that takes that source's curve into the working curve slot.
#pragma once
#include <cstdint>

class _wnd;
class _control;

void createObj_Menu_Controls(_wnd& w);
void drawObjects_Menu_Controls(_wnd& w);
void getMessage_Menu_Controls(_wnd& w, unsigned msg);

namespace dynamics {

constexpr int kSources = 10, kItems = 12, kButtons = 8, kChecks = 9;
// The interface icon of each source item, in item order: the icons the
// brush model gives its sources (speed 21, tilt 18, as the pictures are).
constexpr int kSourceIcon[kSources] = {17, 20, 21, 19, 18, 22, 23, 24, 28, 42};
constexpr int kIconNone = 1, kIconSeveral = 27, kIconPackInOrder = 40, kIconStartDirection = 192;

// The icon a control shows for the ticked sources: the last ticked one's,
// 27 for several, 1 for none; for parameter 9 the start-direction flag
// counts as a source of icon 192, for parameter 10 it gives 192 (27 with a
// source); parameter 12 with its forms in order and no source gives 40.
int controlIcon(const uint8_t ticked[kSources], int index, bool startDirection, bool packInOrder);
// The popup's height for the control of parameter index.
float popupHeight(int index);

// The control being edited: brush and control indices, so a growing brush
// list never leaves the popup pointing at a moved brush. Null when they
// name nothing.
_control* editedControl();
int editedIndex();
// Opens the popup on control `index` of the current brush at (x, y).
void open(int index, int x, int y);
// OK or Escape: stores the items into the control and closes.
void close(_wnd& w);
// A curve button: copies the source's curve into working slot 0 and sets
// the curve target; false for a button with no curve.
bool takeCurve(int button);
// The curve target the last curve button set.
int curveTarget();

}  // namespace dynamics
