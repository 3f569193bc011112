// The warp mode's part of the program: its keyboard slots and the mesh
// overlay on the canvas.
#pragma once

class _DOCUMENT;

// Fills the keyboard's warp slots (hot key 129).
void connectWarpCommands();
// Draws the mesh, its points and the pivot while warp mode is on; false
// when it is off and the plain frame is to be drawn.
bool drawWarpOverlay(_DOCUMENT& d);
