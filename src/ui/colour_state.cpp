// The painting colours' operations: a colour from outside the pickers, a
// picker's colour, swapping, black and white, and a mode change.
#include "ui/colour_state.h"

#include <cmath>

#include "brush/brush_globals.h"
#include "brush/image_scaling.h"
#include "brush/main_colour.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/painting_colours.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/interface.h"
#include "ui/panels/colour_windows/colour_windows.h"
#include "ui/panels/colour_windows/recent_colours.h"
#include "ui/redraw.h"
#include "ui/theme_editing.h"
#include "ui/ui_globals.h"
#include "ui/widgets/colour_picker.h"
#include "ui/wnd.h"

// Keeps the painting colours in step with whatever shows or uses them. A colour from outside
// enters through colorDop, which moves the enabled pickers to it; a moved picker enters through
// setColorForColorPicker, which reads the colour off the picker and copies its position to the
// others. Swapping and the black and white toggle change the globals first and then take one of
// these two paths. Both paths end with the brush colour, a script record and dirty marks.
// Components run 0 to 255 and are L, A, B instead of R, G, B while the current document is in a
// LAB mode.
_colourstate colourState;
void (*quickPickerLiveTarget)(int opener) = nullptr;
bool (*textColourFollows)() = nullptr;

namespace {

// Pointers to pickers that the panels own, indexed by customIndex. A panel has to register null
// before its picker is destroyed, since each colour change walks these slots.
_colorpicker* customPickers[3] = {};
constexpr int kGradientTool = 43;

int customIndex(int window) { return window == 23 ? 0 : window == 27 ? 1 : window == 28 ? 2 : -1; }

// Cuts the fraction and clamps: 254.9 gives 254, 300 gives 255, and negatives and NaN give 0.
uint8_t byteOf(float v) { return v > 0 ? (v < 255 ? uint8_t(int(v)) : 255) : 0; }

void recordColour() {
  if (script) script->addRecord(kActionMainColour);
}

bool quickPickerShown() { return wnd && wnd[60].shown; }

// Window 23's picker shows the same part of the field as window 4's.
void copyLimitsTo23() {
  _colorpicker* from = pickerOfWindow(4);
  _colorpicker* to = pickerOfWindow(23);
  if (!from || !to) return;
  to->satLim = from->satLim;
  to->valLim = from->valLim;
  to->limitsOn = from->limitsOn;
}

// Copies the position only; each picker keeps its own zoom limits.
void copyPosition(const _colorpicker& from, _colorpicker& to) {
  to.hue = from.hue, to.sat = from.sat, to.val = from.val;
}

// The layers of the current document's bundle take the main colour as
// their label.
void labelBundleLayers() {
  if (!doc || cd < 0 || cd >= kDocumentCount || !doc[cd].layers) return;
  _DOCUMENT& d = doc[cd];
  const _rgba c{byteOf(maincolor.r), byteOf(maincolor.g), byteOf(maincolor.b), 255};
  // Bundle slots outside the layer range are skipped.
  for (int slot : d.bundle.slots)
    if (slot >= 0 && slot < kLayerSlots) d.layers[slot].labelColor = c;
  markWndDirty(9);
}

void colourEditedGradientStop() {
  // The gradient index and its selected stop can both be stale or unset, so each is range-checked
  // before use.
  const int g = colourState.editedGradient;
  if (g < 0 || g >= int(grmini.size())) return;
  _gradientmini& gr = grmini[size_t(g)];
  if (gr.selected < 0 || gr.selected >= gr.count) return;
  _gradstop& s = gr.stops[gr.selected];
  // Stops hold 0..1, so 255 becomes 1. The texture is built from the stops and has to be remade
  // after this.
  s.r = maincolor.r / 255, s.g = maincolor.g / 255, s.b = maincolor.b / 255;
  gr.makeTexture();
  markWndDirty(13);
}

}  // namespace

_colorpicker* pickerOfWindow(int window) {
  if (window == 4 || window == 60) return colourPickerOf(window);
  const int i = customIndex(window);
  return i >= 0 ? customPickers[i] : nullptr;
}

void setCustomPanelPicker(int window, _colorpicker* picker) {
  const int i = customIndex(window);
  if (i >= 0) customPickers[i] = picker;
}

bool currentDocLab() { return doc && cd >= 0 && cd < kDocumentCount && doc[cd].isColorModeLAB(); }
// currentDocLab has checked doc and cd before doc[cd] is read here; without a document the answer
// is 0.
int currentDocColourMode() { return currentDocLab() ? doc[cd].colorMode : 0; }

// The coordinates start from the picker's present position, so one that a conversion does not
// write keeps its old value.
void placePickerAt(_colorpicker& p, _rgbaf c) {
  _hsb h{p.hue, p.sat, p.val};
  if (currentDocLab())
    _mlab::LAB255toHSBcoords(int(c.r), int(c.g), int(c.b), &h);
  else
    RGB2HSV(h, _rgba{byteOf(c.r), byteOf(c.g), byteOf(c.b), 255});
  p.hue = h.h, p.sat = h.s, p.val = h.b;
}

// An alpha of -10 in quickPickerSaved marks that no colour is held for restoring.
bool quickPickerRestores() { return quickPickerShown() && themeEdit.quickPickerSaved.a != -10; }

void colorDop(uint8_t r, uint8_t g, uint8_t b) {
  const uint8_t c[3] = {r, g, b};
  colorDop(c);
}

// rgb must point at three readable bytes, which are L, A, B in a LAB document. While pickSecond is
// set only the second colour changes, and the pickers stay where they are.
void colorDop(const uint8_t* rgb) {
  if (colourState.pickSecond) {
    secondcolor = {float(rgb[0]), float(rgb[1]), float(rgb[2]), 255};
    setBrushColor(std::trunc(maincolor.r), std::trunc(maincolor.g), std::trunc(maincolor.b));
  } else {
    maincolor = {float(rgb[0]), float(rgb[1]), float(rgb[2]), 255};
    for (int w : {4, 60, 23, 27, 28})
      if (_colorpicker* p = pickerOfWindow(w); p && p->enabled) placePickerAt(*p, maincolor);
    // Recentring needs the new position, and window 23 copies the limits that result, so this
    // order has to stay.
    if (colourState.recentreOnZoom)
      if (_colorpicker* p = pickerOfWindow(4)) p->sdvigLims();
    copyLimitsTo23();
    setBrushColor(rgb[0], rgb[1], rgb[2]);
  }
  colourState.resyncRgb = colourState.resyncLab = colourState.resyncHsv = 1;
  // While the quick picker holds a colour to restore, window 4 is not redrawn for passing changes.
  if (!quickPickerRestores()) markWndDirty(4);
  if (maintool == kGradientTool) markWndDirty(18);
  reccol.changed = 1;
  recordColour();
}

// With fromPicker the main colour is computed from the source picker. Without it maincolor must
// already be set and the source picker already placed, because only its position is spread.
void setColorForColorPicker(int window, bool fromPicker, const _colorpicker* from) {
  const _colorpicker* src = from ? from : pickerOfWindow(window);
  if (fromPicker && src) {
    if (currentDocLab()) {
      _rgba lab;
      _mlab::HSBcoords2LAB255(src->hue, src->sat, 1 - src->val, &lab);
      maincolor = {float(lab.r), float(lab.g), float(lab.b), 255};
    } else {
      _rgba c{0, 0, 0, 255};
      HSV2RGB(c, _hsb{src->hue, src->sat, src->val});
      maincolor = {float(c.r), float(c.g), float(c.b), 255};
    }
  }
  setBrushColor(maincolor.r, maincolor.g, maincolor.b);
  recordColour();
  // Positions are copied rather than worked out from the colour: at val 0 the colour is plain
  // black, from which hue and saturation could not be recovered.
  if (src)
    for (int w : {4, 60, 23, 27, 28})
      if (_colorpicker* p = pickerOfWindow(w); p && p != src) copyPosition(*src, *p);
  copyLimitsTo23();
  markWndDirty(window);
  if (window != 60 || themeEdit.quickPickerSaved.a == -10) markWndDirty(4);
  markWndDirty(13);
  markWndDirty(18);
  if (wnd && wnd[13].shown && !grmini.empty()) {
    grmini[0].makeTexture();
    if (wnd[13].shown && grmini.size() > 1) grmini[1].makeTexture();
  }
  for (int w : {23, 27, 28})
    if (pickerOfWindow(w)) markWndDirty(w);
  reccol.changed = 1;
  if (window == 60) {
    // The quick picker also writes to whatever opened it. Openers not listed go to the hook, which
    // may be null.
    switch (themeEdit.quickPickerTarget) {
      case 20: confirmMaincolorToInterfaceColors(); break;
      case 47: labelBundleLayers(); break;
      case 13: colourEditedGradientStop(); break;
      default:
        if (quickPickerLiveTarget) quickPickerLiveTarget(themeEdit.quickPickerTarget);
        break;
    }
  }
  // The hook itself hands the colour to an edited text layer, so it has to run after maincolor is
  // final.
  if (textColourFollows && textColourFollows()) markWndDirty(18);
}

void swapMainSecondColor(int window) {
  std::swap(maincolor, secondcolor);
  // The previous colour becomes the new main colour: from red over blue, the swap leaves main and
  // previous blue and second red.
  prevcolor = maincolor;
  colourState.rebuildPickers = 1;
  colourState.resyncRgb = colourState.resyncLab = colourState.resyncHsv = 1;
  // The picker is placed first because the next call spreads its position and does not look at the
  // colour.
  if (_colorpicker* p = pickerOfWindow(window)) placePickerAt(*p, maincolor);
  setColorForColorPicker(window, false);
}

// Red over blue becomes black over white, and the next call brings red over blue back. The saved
// pair is static, so it outlives document changes.
void toggleBlackwhiteColor() {
  static bool saved = false;
  static _rgbaf savedMain, savedSecond;
  if (!saved) savedMain = maincolor, savedSecond = secondcolor, saved = true;
  const bool lab = currentDocLab();
  // In LAB the neutral value of A and B is 128, so black and white differ in L alone.
  const _rgbaf black = lab ? _rgbaf{0, 128, 128, 255} : _rgbaf{0, 0, 0, 255};
  const _rgbaf white = lab ? _rgbaf{255, 128, 128, 255} : _rgbaf{255, 255, 255, 255};
  auto same = [](_rgbaf a, _rgbaf b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  if (same(maincolor, black)) {
    // Black over anything but white restores nothing; black is just applied again.
    if (same(secondcolor, white)) maincolor = savedMain, secondcolor = savedSecond;
    colorDop(byteOf(maincolor.r), byteOf(maincolor.g), byteOf(maincolor.b));
    return;
  }
  // A white main colour or a black second colour leaves the earlier saved pair in place.
  if (!same(maincolor, white) && !same(secondcolor, black)) savedMain = maincolor, savedSecond = secondcolor;
  maincolor = black;
  secondcolor = white;
  colorDop(byteOf(black.r), byteOf(black.g), byteOf(black.b));
}

// maincolor is not converted here: the caller must already have it in the units of newMode, which
// alone decides how it is read. Of the pickers only window 4's is moved.
void colourModeChanged(int newMode, bool retexture) {
  if (_colorpicker* p = pickerOfWindow(4)) {
    if (newMode != 0) {
      _hsb h{p->hue, p->sat, p->val};
      _mlab::LAB255toHSBcoords(int(maincolor.r), int(maincolor.g), int(maincolor.b), &h);
      p->hue = h.h, p->sat = h.s, p->val = h.b;
    } else {
      _hsb h;
      RGB2HSV(h, _rgba{byteOf(maincolor.r), byteOf(maincolor.g), byteOf(maincolor.b), 255});
      p->hue = h.h, p->sat = h.s, p->val = h.b;
    }
  }
  setBrushColor(maincolor.r, maincolor.g, maincolor.b);
  colourState.resyncRgb = colourState.resyncLab = colourState.resyncHsv = 1;
  markWndDirty(4);
  if (retexture && brush && brush->textureOn) scaleTexture(int(brush->textureScale.val), brush->textureIndex);
}
