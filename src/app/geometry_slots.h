// The whole-image operations and the crop tool in the program: their
// commands, the crop tool's pointer events and its canvas overlay.
#pragma once
#include "foundation/types.h"

// A pointer message (`kMsgMove`, `kMsgLeftDown`, `kMsgLeftUp`) for the crop tool.
void cropMouse(unsigned msg);
// The crop frame over the canvas, when the crop tool shows one.
void drawCrop();

class _DOCUMENT;
// A canvas point in window pixels, through the view's pan, turn and zoom.
_point toWindow(const _DOCUMENT& d, float x, float y);
