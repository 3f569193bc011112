// Drawing the canvas of the current document into the current framebuffer.
#pragma once

// The current document's canvas textures under its view transform.
void renderCanvas();
