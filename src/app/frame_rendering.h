// One frame in three passes: `render` (the canvas of the current document
// and the overlays in document and window space), the panels
// (`_INTERFACE::drawWnds`), and `renderAfter` (what lies above the panels).
#pragma once
#include <string>

// "OpenGL:    " and the driver's version text, shown by the settings window.
extern std::wstring OpenGlversionString;

// Start-up OpenGL state. Without framebuffer objects the program reports it
// and ends.
void myGlInit();
// The canvas pass with its overlays.
void render();
// The canvas of the current document alone, under the projection the
// caller set.
void renderCanvas();
// The canvas tiles of the current document through the canvas program.
void renderCanvasNew();
// Raised by the panels that show a document in grey, for one render.
extern bool canvasGreyFl;
// The canvas border line of a rotated or scaled view.
void renderCanvas_obvodka();
// The centre mark of the rotate tool.
void drawRotateCenter();
// The small pointer mark of the brush tool.
void drawCursor();
// Gives the GPU engine's direct canvas its colours and the direct canvas
// hot key its commands.
void connectDirectCanvas();
// The pass above the panels: hints, the program's own pointer, the frame rate.
void renderAfter();

// The tile-texture uniforms of canvas tile column i of n (rows alike): the
// sampling factor and offset, and for the last tile the edge cut.
struct _tileaxis {
  float mult, plus;
  float edgeOffset;  // "txf" / "tyf"
  float texelWidth;  // "twfx" / "twfy"
  float canvasExtent;  // "widthsc" / "heightsc"
  int edge;          // "x_edge" / "y_edge"
};
_tileaxis canvasTileAxis(int i, int n, int tileSize, int canvasSize, float zoom);
