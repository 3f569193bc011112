// The mouse dispatch: every pointer event goes first to the interface as a
// numbered message, then to the current tool's canvas action.
#pragma once

void onMouseMove(float x, float y);
// A drag on the canvas while the pen is down, by tool.
void onMouseActiveMove(float x, float y);
// `stamp` is the press's time by the window system's clock in seconds, or
// negative when it gives none (the frame clock then times the press).
void onMouseLeftDown(float x, float y, double stamp = -1);
// 1 when the press completed a double click that was handled, else 0.
int onMouseDoubleClick(float x, float y, double stamp = -1);
// The left-button release as if the user released the pen at (x, y).
void onMouseLeftUp(float x, float y);
void onRightMouseDown();
void onRightMouseUp();
// delta > 0 zooms in. precise scales the zoom speed by |delta| / 10.
void onMouseWheel(float delta, bool precise);

// Whether a press after `sincePress` seconds at distance `distance` from the
// previous press completes a double click (over the menu bar when overMenuBar).
bool isDoubleClick(double sincePress, float distance, bool overMenuBar);
// Whether the wheel zooms the canvas.
bool wheelZoomsCanvas();
