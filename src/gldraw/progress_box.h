// The progress box that long operations draw while they keep the main
// thread busy: drawn straight into the main window's back buffer and
// presented at once, since the main loop does not turn meanwhile.
#pragma once
#include <string>

// Draws the box with done of total (clamped; a total of 0 or less shows a
// full bar) and the caption, width and height in interface units, centred in
// the main window at the menu bar's scale, and presents the frame. Nothing
// while the scratch record's quiet flag is set, or while the swap thread has
// not yet presented the previous frame.
void drawProgressBar(double done, double total, int width, int height,
                     const std::wstring& caption);

// What drawProgressBar runs: set by the drawing layer where its state is
// defined; while it is unset no box is drawn.
extern void (*drawProgressBarHook)(double done, double total, int width, int height,
                                   const std::wstring& caption);
