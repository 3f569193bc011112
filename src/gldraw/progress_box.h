// The progress box that long operations draw while they keep the main
// thread busy.
#pragma once
#include <string>

// Draws the box with done of total and the caption, width and height in
// interface units, and presents the frame. Minimal until the drawing layer
// lands: draws nothing.
void drawProgressBar(double done, double total, int width, int height,
                     const std::wstring& caption);
