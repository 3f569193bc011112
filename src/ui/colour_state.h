// The painting colours' bookkeeping: whenever the main, second or previous
// colour changes, every view of it follows: the colour pickers of the
// colour panel (4), the quick colour picker (60) and the custom panels (23,
// 27, 28), the brush, the gradient stops bound to the colours, the recent
// colours and the windows that show them.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _colorpicker;

struct _colourstate {
  // 1: picks from outside the pickers set the second colour.
  uint8_t pickSecond = 0;
  // The colour panel's options: show the recent colours; recentre a zoomed
  // picker on the colour (when zoom is switched on and at every pick).
  uint8_t showRecentColors = 1;
  uint8_t recentreOnZoom = 1;
  // The slider values that must be recomputed from the main colour at the
  // next draw of the colour panel: R, G, B through the LAB conversion (LAB
  // documents), L, A, B (RGB documents), H, S, V from LAB (LAB documents).
  uint8_t resyncRgb = 1, resyncLab = 1, resyncHsv = 1;
  // The pickers rebuild their cached fields at their next draw.
  uint8_t rebuildPickers = 0;
  // The gradient whose selected stop the quick picker edits (opener 13).
  int32_t editedGradient = 0;
};
extern _colourstate colourState;

// The picker of window 4, 60, 23, 27 or 28; null where none is in use.
_colorpicker* pickerOfWindow(int window);
// A custom panel (23, 27, 28) shows a picker of its own, or none (null).
void setCustomPanelPicker(int window, _colorpicker* picker);
// Whether the current document is in a LAB mode.
bool currentDocLab();
// The current document's colour mode (0 RGB, 1 and 2 LAB).
int currentDocColourMode();
// Puts picker p at the colour c (0..255): LAB coordinates in a LAB
// document, hue, saturation and brightness otherwise.
void placePickerAt(_colorpicker& p, _rgbaf c);

// Takes a colour from outside the pickers (eyedropper, library, recent
// colours, hot keys, dialogs).
void colorDop(const uint8_t* rgb);
void colorDop(uint8_t r, uint8_t g, uint8_t b);
// The main colour follows the picker of window (when fromPicker) and is
// spread everywhere.
// from: the picker that moved, when it is not the window's registered one.
void setColorForColorPicker(int window, bool fromPicker, const _colorpicker* from = nullptr);
void swapMainSecondColor(int window);
void toggleBlackwhiteColor();
// The colours and the colour panel after a document's colour mode changed.
void colourModeChanged(int newMode, bool retexture);
// The quick colour picker's open state: shown and restoring the main colour
// when it closes.
bool quickPickerRestores();
// The live targets of the quick picker that other subsystems own (the
// brush labels of opener 11, the colour-correction gradient of opener 58):
// called with the opener while the popup's colour changes.
extern void (*quickPickerLiveTarget)(int opener);
// A text layer being edited takes the main colour; true when one did.
extern bool (*textColourFollows)();

// ---- The small drawings of the painting colours ----

// The colour (0..1) of a colour slider's track at fraction f of its length:
// R, G, B (166..168) vary that component of the main colour's screen colour,
// H, S, V (169..171) one coordinate of the colour panel's picker, L, A, B
// (226..228) one LAB component of the main colour. False for other ids.
bool colourTrackColour(int slider, float f, _rgbaf* out);
// Fills the slider's track rectangle (units of the window being drawn) with
// those colours, one column per pixel; other slider ids draw nothing.
void drawForColorPickerPolzuns(float x, float y, float width, float height, int slider);

// When the swatch of the colour being picked shows beside the pointer.
struct _pickbarstate {
  bool eyedropper = false;    // the eyedropper is the current tool
  bool mixerModal = false;    // the mixing palette is the modal window...
  bool mixerPicks = false;    // ...and picks (its pick mode, or the pick key held)
  bool pressed = false;       // the button or the pen tip is down
  bool option = true;         // the eyedropper's swatch option
  bool brushSuppresses = false;  // the brush is the main tool and hides the swatch
};
bool pickBarShown(const _pickbarstate& s);
// The colour of the swatch (0..1): the second colour while it is the pick
// target, else the main colour, as the screen shows it (the mixing palette
// holds RGB colours).
_rgbaf pickBarColour(bool mixerModal);
// Draws the swatch: 25 x the interface scale pixels, its lower left corner
// 25 pixels right of and 20 above the pointer, alpha not written.
void drawPickBar(const _pickbarstate& s);

