// The brush tool's side of a stroke: the press that starts it, the release
// that ends it, the hooks through which it tells the rest of the program,
// and the brush outline that follows the pointer.
#pragma once

// Starts a stroke at the window point (x, y): 0 when it started, 1 refused.
int toolBrush_onMouseLeftDown(float x, float y);
// Ends the current run at the window point (x, y): 0 when the release is
// postponed by the brush's automatic release delay, 1 otherwise.
int toolBrush_onMouseLeftUp(float x, float y);
// Fills the hooks through which a stroke tells the script, the tablet
// thread, the usage statistics, the time-lapse and the frame (part of
// `connectProgram`).
void connectStroke();
// The brush tool's pointer mark, then the outline when it is shown.
void drawBrushCircle(float x, float y);
// The outline alone, when its conditions hold.
void drawBrushOutline(float x, float y);
// Brightness of the canvas under the outline through (x, y) with radius r,
// from 36 samples: the first channel in LAB documents, else luma.
float outlineBrightness(float x, float y, float r);

// The pointer is over one of the interface's windows.
bool pointerOverPanel();
// Starts resizing the brush by dragging unless the pointer is over one of
// the interface's windows: the brush's drag-resize tool, with the arrow cursor.
void startBrushResizeDrag();
// The current tool must not act on the current layer: the brush, the fill
// and the gradient on several layers, a folder or a locked layer; these and
// the move tool on a hidden layer (or a selection of hidden layers), on a
// layer in a hidden folder, on a mask over a hidden layer, or on a layer
// clipped to a hidden base. Never while liquify paints.
bool denyAction();
// The refusal mark under the pointer while the current tool is refused and
// no window holds the pointer: white over a dark canvas, black over a light
// one.
void drawDenyCursor();
