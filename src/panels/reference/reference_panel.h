// The reference panel (window 37) shows another open document, or the
// current one, with a view of its own: panned and zoomed inside the panel,
// colours picked from it. The document chooser (window 38) is the popup
// list in which the referenced document is chosen. The referenced document
// is `viewset.referenceDoc` (-1 none); its canvas textures stay in video memory
// while another document is current.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _wnd;

namespace reference {

// The options of the panel's options popup; black and white is the
// interface's `referenceOption` (its hot key toggles it too).
struct _refoptions {
  int32_t mirrorMode = 0;  // 0 never, 1 always, 2 as the current document's view
  uint8_t liveUpdate = 0;  // redrawn every frame while the reference is the current document
};
extern _refoptions options;

// The panel's picture area (window units, written by every draw) and the
// referenced document's view in it (pixels of the area).
struct _refview {
  float picX = 0, picY = 0, picW = 0, picH = 0;
  float viewX = 0, viewY = 0, scale = 1;
};
extern _refview view;

// What the panel needs of the program above it, connected at start-up.
struct _links {
  // Renders the current document's canvas into the set viewport, in grey
  // when asked.
  void (*renderCanvas)(bool grey) = nullptr;
  // Gives the current document its canvas textures and buffers.
  void (*changeDocMem)() = nullptr;
  // Whether the key of a hot-key entry is held.
  bool (*hotkeyHeld)(int entry) = nullptr;
  // Sets the main colour (bytes in the current document's colour mode).
  void (*setMainColour)(uint8_t r, uint8_t g, uint8_t b) = nullptr;
};
extern _links links;

// The custom panel (23, 27 or 28) a copied control's message came
// through, else -1: the chooser then opens where that panel is.
extern int32_t relayCustomWnd;

// Fits the referenced document into the picture area; nothing without one.
void fitCanvas();

// The wheel over the panel: while it is the active window and the pen is
// up, a zoom drag of delta / 10 pixels to the right (left when negative)
// about the pointer.
void zoomRef(float delta);

// The canvas point of the referenced document under a point of the picture
// area, in the area's pixels, through the panel's view (scale, position,
// the document's own angle, mirrored or not).
void pictureToCanvas(float px, float py, float viewX, float viewY, float scale, float angleDeg,
                     bool mirrored, int canvasWidth, float& cx, float& cy);

// The colour the panel shows at window point (wx, wy), taken from the
// referenced document's composite and turned into the current document's
// colour mode; false off the picture or off the canvas.
bool pickAt(float wx, float wy, _rgba& out);

// Window 38's choices: document i as the reference (its textures built when
// it is not current), or none.
void choose(int i);
void chooseNone();

void createObj_Ref(_wnd& w);
void drawObjects_Ref(_wnd& w);
void getMessage_Ref(_wnd& w, unsigned msg);
void createObj_Docs(_wnd& w);
void drawObjects_Docs(_wnd& w);
void getMessage_Docs(_wnd& w, unsigned msg);

}  // namespace reference
