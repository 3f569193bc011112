// The free transform's frame-only mode: the pixels inside the frame's
// quadrilateral lifted, dropped again while the frame stays, and applied.
#pragma once

class _DOCUMENT;

// Lifts the pixels of the layer bundle inside the current frame, with soft
// edges along the sides that are not axis-parallel, as one history step;
// the caller starts the transform state. The lifted rectangle is held to
// the canvas and the layers' content, so a frame far off the canvas or
// tens of thousands of pixels wide lifts no more than there is. False when
// nothing could be lifted: nothing is recorded then.
bool CutGizmo(_DOCUMENT& d);
// Puts the lifted pixels back (the lift's history step goes) and leaves
// the frame where it is, in frame-only mode.
void disableGizmo(_DOCUMENT& d);
// The tool options bar's frame-only switch: drops the lifted pixels, or
// lifts those inside the frame; either way the step undo starts afresh.
// Nothing while warping or with a text layer selected.
void frameOnlySwitch(_DOCUMENT& d);
// Applies pixels lifted from a quadrilateral: resampled from it into the
// frame (tall frames on the worker pool as job 5), the selection rebuilt
// when there is one. Nothing without lifted pixels.
void cutAddcutdFinalGizmo(_DOCUMENT& d);
// Worker-pool job 5: the rows of worker k (-1 all) of the layer slot in the
// pool's first integer parameter.
void cutAddcutdFinalGizmo_coreTHREAD(int worker);
