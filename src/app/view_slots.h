// The canvas view commands that hot keys run, on the current document's view.
#pragma once

// Fills the keyboard's slots of the view commands.
void connectViewSlots();
