// The selection and fill tools' side of the program: commands, the
// pointer events they take on the canvas, their idle work and overlays.
#pragma once

class _DOCUMENT;

// Joins the free transform to the program. Start-up calls it.
void connectSelectionCommands();
// The left press and release on the canvas with the current tool.
void selectionToolsLeftDown();
void selectionToolsLeftUp();
// Once per idle turn: the ants' clock and the freehand lasso's stabiliser,
// which moves an open freehand path after the pointer while the button is
// down.
void selectionToolsIdle(double frameTime);
// The freehand lasso is open with the pen down and the pointer drives it.
bool lassoFollowing(const _DOCUMENT& d);
// A pointer move: without smoothing the freehand lasso follows it at once
// (with smoothing the idle turn moves the path).
void lassoPointerMoved();
// The marching ants, the drag previews and the gradient direction.
void drawSelectionOverlays();
// The marching ants of the current document's selection are shown: they
// move, so the program draws frames while they are.
bool selectionOutlineShown();

// The free transform and the clipboard (transform_command_slots.cpp):
// their commands (connectSelectionCommands calls it), the press and
// release while a frame or a quick move is on (true when they took the
// event), each pointer move, and the frame drawn over the canvas.
void connectTransformCommands();
bool transformLeftDown();
bool transformLeftUp();
void selectionToolsMove();
void drawTransformFrame();
// The pivot marker's picture ("/Icons/pivot.png"), loaded on first use;
// 0 when the file cannot be read. Main thread, with the GL context current.
unsigned pivotIconTexture();
