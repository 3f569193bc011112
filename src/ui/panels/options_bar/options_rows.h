// The rows of the tool options bar: where each control of the current row
// goes, how the row is drawn and which control a message reaches.
#pragma once
#include "ui/panels/options_bar/options_bar.h"

namespace optionsbar::rows {

constexpr float kDockedOrigin = 254, kFloatingOrigin = 7;
constexpr float kSeparatorOffset = 74;  // the separator after undo and redo

// Places the row's controls (unplaced ones are moved out of sight) and sets
// the bar's size.
void layout(_wnd& w, const State& s);
void draw(_wnd& w);
void message(_wnd& w, unsigned msg, const State& s);

// The picture the leading controls show for a tool without controls of its
// own, -1 none.
int toolPicture(int maintool);

}  // namespace optionsbar::rows
