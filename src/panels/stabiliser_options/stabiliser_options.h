// The stabiliser options window (64): the stroke-stabiliser settings of the
// current brush (mode 0) or, opened for the preferences, of the global
// stabiliser (mode 1), edited there in the brush's block as a scratch copy.
#pragma once

class _wnd;

void createObj_StabOptions(_wnd& w);
void drawObjects_StabOptions(_wnd& w);
void getMessage_StabOptions(_wnd& w, unsigned msg);

namespace stabopts {

enum : int { kModeBrush = 0, kModeGlobal = 1 };
constexpr int kSliders = 5, kChecks = 9, kButtons = 5;
// Opens the window centred on (x, y). Mode 1 first keeps the brush's own
// block in the scratch record and puts the global block in its place.
void open(int mode, int x, int y);
// The answer of the brush mode's drop-down at the top: 0 the brush follows the
// global stabiliser and takes its settings now, 1 it keeps its own.
void chooseFollow(_wnd& w, int index);
// Mode 1: OK makes the edited block global; Cancel (and Escape) gives the
// brush its own block back unchanged.
void confirmGlobal(_wnd& w);
void cancelGlobal(_wnd& w);

}  // namespace stabopts
