// The brush settings panel (window 0): the current brush's sliders, check
// buttons and items in six sections (3, 0, 1, 2, 4, 5 from the top) that show
// what fits the brush. One pass lays the controls out and draws them; with
// drawing switched off it measures the panel and sets its height.
#pragma once
#include <cstdint>

#include "stroke/colour_mixing.h"

class _wnd;

void createObj_Brush(_wnd& w);
void drawObjects_Brush(_wnd& w);
void getMessage_Brush(_wnd& w, unsigned msg);

namespace brushpanel {

constexpr int kSliders = 32, kCheckButtons = 24, kItems = 11, kButtons = 13, kSections = 6;
constexpr float kHiddenY = -1000;
// Groups of a relayed press: 1 button, 2 check item, 3 check button.
enum : int { kRelayButton = 1, kRelayItem = 2, kRelayCheck = 3 };

// Lays the panel out for the current brush (and draws it unless drawing is
// switched off); returns the height laid out, which the window takes.
float layout(_wnd& w);
// A click on control (group, index), as from the panel or relayed from a
// custom panel; false when the control does nothing in the brush's state.
bool press(_wnd& w, int group, int index);
// The answer of the panel's drop-downs: tag 5 the presets (item 0 the
// brush's own settings), tag 6 the texture offset mode; index -1 cancelled.
void dropDownAnswer(_wnd& w, int tag, int index);
// The direct-mixing flag the brush's state gives: the stroke engine's rule,
// the one pen-down follows.
using ::directMixing;

}  // namespace brushpanel
