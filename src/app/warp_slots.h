// The warp mode's part of the program: its commands and the mesh
// overlay on the canvas.
#pragma once

class _DOCUMENT;

// Draws the mesh, its points and the pivot while warp mode is on; false
// when it is off and the plain frame is to be drawn.
bool drawWarpOverlay(_DOCUMENT& d);
