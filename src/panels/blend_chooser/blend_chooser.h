// The blend-mode chooser (window 10): a popup list of the 27 blend modes.
// Its opener (layerpanel.blendOpener) decides what a choice changes; for
// the layers panel the chooser previews the mode under the pointer on the
// selected layers and puts their modes back on Escape.
#pragma once

class _wnd;
class _DOCUMENT;

void createObj_BlendModes(_wnd& w);
void drawObjects_BlendModes(_wnd& w);
void getMessage_BlendModes(_wnd& w, unsigned msg);

// Switches every button off and the button of `mode` on.
void blendChooserMark(int mode);

namespace blendchooser {

// The y of mode j's button (rows start 4 below the top, separators between groups).
float rowY(int mode);
// Mode j shown on the selected layers for display only (no undo step).
void preview(_DOCUMENT& d, int mode);
// The saved modes back on the selected layers, the canvas redrawn.
void restore(_DOCUMENT& d);
// The layers panel's choice of mode j: the saved modes back, then one undo
// step unless nothing changes; the arrows then step the mode.
void chooseForLayers(_DOCUMENT& d, int mode);
// One arrow-key step of the selected layers' blend mode (down: the next
// mode), skipping the modes the document does not offer; one undo step.
void stepForLayers(_DOCUMENT& d, bool down);

}  // namespace blendchooser
