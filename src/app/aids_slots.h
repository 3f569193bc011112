// The drawing aids in the program: commands, pointer events and the
// canvas overlays of the guides, the ruler, the Shift line and the symmetry.
#pragma once

// Fills the aids' interface hooks.
void connectAidsSlots();
// A pointer message (`kMsgMove`, `kMsgLeftDown`, `kMsgLeftUp`) for the current
// document's guides, ruler and symmetry, after the interface had it.
void aidsMouse(unsigned msg);
// The overlays of the current document, in canvas coordinates.
void drawAids();
// Once per turn of the event loop: the clocks of the aids.
void aidsIdleTurn();
// While the current document's kaleidoscope is on: its preview in place of
// the canvas; false when the canvas is drawn as usual.
bool renderKaleidoscope();
