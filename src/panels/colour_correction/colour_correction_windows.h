// The two windows of colour correction: window 58 with its pages (tone
// sliders, curves, colour balance, colour masks, gradient map, presets) and
// the side window 59 (opacity, blend mode, target, preview scale, layer
// toggles). Every value lives in `fraw`; the windows keep only widgets.
#pragma once
#include <array>

#include "ui/widgets/curve_editor.h"

class _wnd;
class _gradientmini;

void createObj_Fraw(_wnd& w);
void drawObjects_Fraw(_wnd& w);
void getMessage_Fraw(_wnd& w, unsigned msg);
void createObj_Frawc(_wnd& w);
void drawObjects_Frawc(_wnd& w);
void getMessage_Frawc(_wnd& w, unsigned msg);

namespace ccwin {

constexpr int kEditors = 13;
// The curve editors of window 58: 0..3 RGB master, red, green, blue; 4..6
// HSL; 7..9 HSB; 10..12 the selected mask's selection curves.
std::array<_graph, kEditors>& editors();
// The curve of `fraw` an editor edits, or null (mask curves without a
// selected mask).
_graphminibase* curveOf(int editor);
// Every editor takes the curve of `fraw` it edits, as after a replayed
// correction.
void loadCurveEditors();
// Stores an edited curve and marks its group used; raises the recompute.
void takeResultFromGraph(int editor);
// Resets a curve group (0 RGB, 1 HSL, 2 HSB, -1 all) in `fraw` and in the
// editors shown.
void resetGGgraphics(int group);
// Binds the slider ids 183..209 to `fraw` and the editors' hand-over.
void bindControls();
// Drop-down answers of window 58 (tag 0 the channel list, 1 the curve mode).
void chooseChannel(int index);
void chooseCurveMode(int index);
// The side window's choices: the target (tag 0) and the preview scale (tag 1).
void chooseTarget(int index);
void chooseScale(int index);
// The track of the selected mask's hue-offset slider: 20 stops of the hue
// circle at full saturation and brightness, starting at 360 - 360 x offset
// degrees and turning 360 / 19 degrees a stop.
_gradientmini calculatePolzunHuesdvigColor(float hueOffset);
// A point-kind key ('1' to '4') or Delete for the curve under the pointer
// (the active curve of page 1, an enabled mask curve of page 3); false when
// no curve is there.
bool curveKey(int code);

}  // namespace ccwin
