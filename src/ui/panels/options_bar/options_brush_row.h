// The brush's row of the tool options bar: the switches of the drawing aids
// (symmetry, perspective guides, ruler) with their options and saved
// states, the clone options of a cloning brush, the kaleidoscope switch and
// the brush's antialias switch.
#pragma once

class _wnd;

namespace optionsbar::brushrow {

// The row's buttons in the bar's stock.
enum : int {
  kBtnSymmetry = 6, kBtnGuides = 7, kBtnLock = 8, kBtnReset = 20, kBtnRuler = 29,
  kBtnStatePrevious = 37, kBtnStateNext = 38, kBtnStateSave = 39, kBtnStateDelete = 40,
  kBtnStatesMenu = 41, kBtnKaleidoscope = 52, kBtnAidSnap = 59,
};
// Its drop-down items and their lists' tags, its sliders and check buttons.
enum : int { kItemRulerType = 1, kItemCloneSource = 2 };
enum : int { kTagRulerType = 0, kTagCloneSource = 1 };
enum : int { kSliderLineOpacity = 4, kSliderCopies = 5, kSliderRings = 6, kSliderGuidesDepth = 7 };
enum : int {
  kCheckMirrorMode = 4, kCheckScaleRings = 5, kCheckDistance = 6, kCheckCloneReference = 7,
  kCheckCloneAll = 8, kCheckGuidesSnap = 10,
};

// The row's icons and slider bindings; run once by the bar's creation.
void create(_wnd& w);
// Places the row from running x (the bar's button positions are hidden
// beforehand); returns the new running x and adds the height of a second
// line to *extra.
float layout(_wnd& w, bool docked, float x, float* extra);
// Draws what the row shows besides its widgets.
void draw(_wnd& w);
// A message for the row; true when it was taken.
bool message(_wnd& w, unsigned msg);
// A list of the row answered (tag, chosen index or -1); false when the tag
// is none of the row's.
bool answer(int tag, int pick);

}  // namespace optionsbar::brushrow
