// Colour correction in the program: its commands, its key handling
// while it runs, the hooks of its windows and canvas, and its frame tick.
#pragma once

// Creates `fraw` and fills the correction's hooks.
void connectColourCorrection();
// Once a frame: builds a slice of the lookup tables or recomputes the
// draft view when a setting changed.
void colourCorrectionTick();
// The keys while colour correction runs; true when it took the key (every
// key while it runs).
bool colourCorrectionKeys(bool keyDown);
