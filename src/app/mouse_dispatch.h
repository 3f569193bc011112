// The mouse dispatch: pointer buttons and moves to the interface and the
// current tool. Minimal until the mouse dispatch lands: the release that
// ends a stroke.
#pragma once

// The left-button release as if the user released the pen at (x, y).
void onMouseLeftUp(float x, float y);
