// The Script panel (window 53): record, stop, play, step, step back and
// rewind, open and save script files, the actions on both sides of the
// position, the playback options and the speed. It keeps no state of its
// own: every control shows the fields of `script` when it is drawn.
#pragma once

class _wnd;

void createObj_Script(_wnd& w);
void drawObjects_Script(_wnd& w);
void getMessage_Script(_wnd& w, unsigned msg);

namespace scriptpanel {

enum : int { kRecord = 3, kStop, kPlay, kBack, kStep, kOpen, kSave, kRewind, kButtons };
constexpr int kChecks = 5;
constexpr int kPositionParam = 175, kSpeedParam = 176;

// The buttons' work, as the panel runs it on activation.
void record();
void stop();
void play();
void step();
void rewind();
// Open a script file: refused while recording; an unsaved script is offered
// for saving first, and a cancelled question or save keeps it.
void open();
// Whether check i is shown and answers: all need a script, check 1 also
// needs fitting to the canvas.
bool checkShown(int i);
// Toggles the flag bound to check i when it answers; false otherwise.
bool toggleCheck(int i);
// The position slider answers only while the script is idle.
bool positionEnabled();

}  // namespace scriptpanel
