// The capture window (window 49): the captured image with its size, the
// destination folder, the texture's name and the options, and storing the
// capture as a new tip form or texture.
#pragma once

class _wnd;

void createObj_Captureform(_wnd& w);
void drawObjects_Captureform(_wnd& w);
void getMessage_Captureform(_wnd& w, unsigned msg);

namespace capturewindow {

enum : int { kOk = 0, kCancel = 1 };
enum : int { kWhole = 1, kUseForBrush = 0, kRgba = 2, kPaper = 3 };
enum : int { kTagFolder = 0 };

// Captures the selection (a texture or a tip form) into the window's
// state and its preview; true when the window may open.
bool capture(bool texture);
// The text under the image: "width x height".
const wchar_t* sizeText();
// OK or Enter: stores the capture; true when the window closed.
bool confirm(_wnd& w);
// Closes the window and frees the captured pixels.
void close(_wnd& w);
// Check button b toggled, as a click runs it.
void toggle(_wnd& w, int b);

}  // namespace capturewindow
