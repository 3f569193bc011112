// The gradient editor popup (window 13) and its binding popup (window 50).
// Window 13 edits one preset of `grmini` with the stop editor, the opacity
// slider of the selected stop and the preset list, runs the preset menu,
// and on OK or Escape hands the selected preset to whoever opened it.
// Window 50 binds the selected stop to nothing, the main or the second
// colour, wholly or by hue, saturation and brightness.
#pragma once
#include <cstdint>

class _wnd;
class _sheet;
class _gradient;

void createObj_Gradient(_wnd& w);
void drawObjects_Gradient(_wnd& w);
void getMessage_Gradient(_wnd& w, unsigned msg);

void createObj_GradMainSecond(_wnd& w);
void drawObjects_GradMainSecond(_wnd& w);
void getMessage_GradMainSecond(_wnd& w, unsigned msg);

namespace gradientpanel {

// The slider parameter of the selected stop's opacity.
constexpr int kOpacityParam = 129;

// Selects preset i for editing (out-of-range: preset 0); the preset left
// gets its texture rebuilt.
void select(int i);
// The preset being edited.
int selected();
// Shows window 13 at (x, y) for opener (kOpenerBrush, kOpenerGradientTool,
// kOpenerSliders) on preset `preset`.
void open(int opener, int preset, int x, int y);
// The brush settings panel's gradient strip: the brush's stops become the
// working preset 0, which the editor opens on.
void openForBrush(int x, int y);
// OK or Escape: hands the preset to the opener and hides the window.
void close(_wnd& w);
// The preset menu's choice (tag 0: new, delete, import, export, reset;
// tag 1: add, replace).
void choose(_wnd& w, int tag, int item);
// Inverts the edited preset and rebuilds its texture.
void invert();

// Presets changed by the editor since they were last written; the
// workspace save writes them (preset 0, the working copy, never).
bool changed(int i);
void saveChanged();

_sheet& list();
_gradient& editor();

}  // namespace gradientpanel
