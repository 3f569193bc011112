// The quick colour picker: its window and what closing it writes where.
#include "ui/panels/colour_windows/quick_picker.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "brush/brush_globals.h"
#include "brush/main_colour.h"
#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/tool_ids.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "panels/colour_library.h"
#include "panels/panels_globals.h"
#include "platform/drawn_cursor.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/colour_windows/colour_windows.h"
#include "ui/redraw.h"
#include "ui/theme_editing.h"
#include "ui/ui_globals.h"
#include "ui/widgets/colour_picker.h"
#include "ui/wnd.h"

// Turns the main colour into whatever the opener of popup window 60 asked for, then closes the
// popup. An opener with its own data fills quickTargets first; closeFastColorPicker then switches
// on themeEdit.quickPickerTarget, writes the colour there, marks the affected window dirty and
// settles the popup state in irf. The window's create, draw and message functions share the picker
// object of window 60. The message function also samples the canvas while the pointer is over no
// window, and ends in closeFastColorPicker on OK, confirm or cancel.
_quickpickertargets quickTargets;

namespace {

// For channels already in 0..255: truncates, so 127.9 gives 127. Negative values and NaN fail the
// first test and give 0.
uint8_t byteOf(float v) { return v > 0 ? (v < 255 ? uint8_t(int(v)) : 255) : 0; }
// For channels in 0..1: scales and rounds, so 0.5 gives 128.
uint8_t roundedByte(float v01) { return uint8_t(std::clamp(v01, 0.0f, 1.0f) * 255 + 0.5f); }

// A negative active leaves irf->activeWnd as it is, for openers that take no focus back.
void setPopupState(bool on, int active) {
  if (!irf) return;
  irf->modalOpen = on;
  if (active >= 0) irf->activeWnd = active;
}

// The main colour already runs 0..255, so it goes through byteOf unscaled. Null settings are
// skipped.
void paperTo(_docset* s) {
  if (!s) return;
  s->bgMode = 2;
  s->bgColor = _rgba{byteOf(maincolor.r), byteOf(maincolor.g), byteOf(maincolor.b), 255};
}

// Expects c in 0..1 and leaves the stop's alpha alone. With no valid stop selected nothing
// changes; otherwise makeTexture runs after the write so that it works from the new colour.
void stopTo(_gradientmini* g, _rgbaf c) {
  if (!g || g->selected < 0 || g->selected >= g->count) return;
  _gradstop& s = g->stops[g->selected];
  s.r = c.r, s.g = c.g, s.b = c.b;
  g->makeTexture();
}

// The brush list's labels: every brush of the multi-selection, else the
// selected folder or separator, else the current brush.
void labelBrushes() {
  // Labels hold 0..255 like the main colour; the brush is saved with it.
  const _rgbaf c{maincolor.r, maincolor.g, maincolor.b, 255};
  // Indexes outside brushf are skipped, so a currentBrush of -1 labels nothing.
  auto label = [&](int i) {
    if (i >= 0 && i < int(brushf.size())) brushf[size_t(i)].labelColor = c, brushf[size_t(i)].savePending = 1;
  };
  if (!brtool.brbundle.empty()) {
    for (int i : brtool.brbundle) label(i);
  } else if (brtool.getFs() >= 0) {
    label(brtool.getFs());
  } else {
    label(currentBrush);
  }
  markWndDirty(11);
}

// Layer labels are bytes, unlike the float labels of brushes. Slot numbers in the bundle are
// checked one by one, so a stale one is passed over and the rest still get the colour.
void labelLayers() {
  if (!doc || cd < 0 || cd >= kDocumentCount || !doc[cd].layers) return;
  _DOCUMENT& d = doc[cd];
  const _rgba c{byteOf(maincolor.r), byteOf(maincolor.g), byteOf(maincolor.b), 255};
  for (int slot : d.bundle.slots)
    if (slot >= 0 && slot < kLayerSlots) d.layers[slot].labelColor = c;
  markWndDirty(9);
}

// The popup itself is among the windows tested, so picking inside it does not count as being over
// the canvas. A collapsed window covers just its caption height.
bool pointerOverAnyWindow() {
  if (!wnd || !irf) return false;
  for (int i = 0; i < kWindowCount; ++i)
    if (wnd[i].shown && irf->mouseInRect(0, 0, wnd[i].w, wnd[i].collapsed ? wnd[i].captionH : wnd[i].h, i)) return true;
  return false;
}

// Remembers that the picking cursor was put up here, so that turning it off twice does not replace
// a cursor set by someone else.
bool pickingCursorShown = false;

}  // namespace

void showPickingCursor(bool on) {
  if (!irf) return;
  if (on) {
    setMyCursor(int32_t(irf->cursorTex[kPickingCursor]));
    irf->cursorHeld = 1;
  } else if (pickingCursorShown) {
    // Back to the arrow; over the canvas the tool's cursor returns with the
    // next move once the popup is gone.
    setMyCursor(int32_t(irf->cursorTex[0]));
  }
  pickingCursorShown = on;
}

bool pickingCursorOn() { return pickingCursorShown; }

// Outside LAB the channels are divided by 255, so a main colour of 255, 128, 0 becomes 1, 0.502,
// 0. Alpha is 1 on both paths; targets with an alpha of their own must save it first.
_rgbaf quickPickerTargetColour() {
  if (currentDocLab()) {
    _rgbaf o;
    _mlab::LAB2RGB_table(maincolor, &o);
    o.a = 1;
    return o;
  }
  return {maincolor.r / 255, maincolor.g / 255, maincolor.b / 255, 1};
}

// The colour and the opener's ids are read before the switch, because its cases call functions
// that may change the main colour. The escape flag alters the outcome for openers 20 and 11; the
// other cases write the colour either way.
void closeFastColorPicker(bool escape) {
  if (wnd) wnd[60].shown = 0;
  const _rgbaf c = quickPickerTargetColour();
  const int opener = themeEdit.quickPickerTarget;
  const int item = themeEdit.quickPickerItem;
  switch (opener) {
    case 67:
      paperTo(quickTargets.paperSettings);
      markWndDirty(67);
      // Called after paperTo, so the settings it receives already hold the new background.
      if (quickTargets.paperSettings && quickTargets.applyPaper) quickTargets.applyPaper(*quickTargets.paperSettings);
      // The opener gets the focus back with modalOpen still set; the cases that pass false clear
      // it.
      setPopupState(true, 67);
      break;
    case 5:
      paperTo(quickTargets.newDocument);
      markWndDirty(5);
      setPopupState(true, 5);
      break;
    case 20:
      if (escape)
        resetCurcolorToOld();
      else if (irf && irf->pointerCaptured == 0)
        confirmMaincolorToInterfaceColors();
      // Interface colours can show in every window, so the whole table is marked for redraw.
      if (wnd)
        for (int i = 0; i < kWindowCount; ++i) wnd[i].dirty = 1;
      setPopupState(true, 20);
      break;
    case 58:
      markWndDirty(58);
      if (item == -1) {
        stopTo(quickTargets.correctionGradient, c);
        // Raised after the stop is written: a thread that reads the flag with acquire ordering and
        // sees 1 also sees the new stop colour.
        if (quickTargets.correctionRecompute) {
          quickTargets.correctionRecompute->store(1);
          std::atomic_thread_fence(std::memory_order_seq_cst);
        }
      } else if (item == -2243 && quickTargets.correctionMaskColour) {
        // c always carries alpha 1, so the mask's own alpha is kept aside and put back.
        const float a = quickTargets.correctionMaskColour->a;
        *quickTargets.correctionMaskColour = {c.r, c.g, c.b, a};
      }
      setPopupState(false, -1);
      break;
    case 13: {
      const int g = colourState.editedGradient;
      if (g >= 0 && g < int(grmini.size())) stopTo(&grmini[size_t(g)], c);
      markWndDirty(13);
      setPopupState(true, 13);
      break;
    }
    case 11:
      if (!escape) labelBrushes();
      setPopupState(false, -1);
      break;
    case 47:
      labelLayers();
      setPopupState(false, -1);
      break;
    case 62:
      // The entry keeps the screen colour, so it is an RGB colour whatever
      // the document's mode.
      if (item >= 0 && item < collib.getSize()) {
        _colorlib_color& e = collib.items[size_t(item)];
        e.color[0] = c.r, e.color[1] = c.g, e.color[2] = c.b;
        e.colorMode = 0;
      }
      markWndDirty(62);
      setPopupState(false, 62);
      break;
    case 61:
      if (quickTargets.aidsColour) {
        const float a = quickTargets.aidsColour->a;
        *quickTargets.aidsColour = {c.r, c.g, c.b, a};
      }
      markWndDirty(61);
      setPopupState(false, 61);
      break;
    case 71:
      markWndDirty(18);
      if (quickTargets.textColour) quickTargets.textColour();
      setPopupState(false, -1);
      break;
    case 18:
      // The quick mask's colour alone: the text keeps its own.
      if (irf) {
        viewset.qmaskColor[0] = roundedByte(c.r);
        viewset.qmaskColor[1] = roundedByte(c.g);
        viewset.qmaskColor[2] = roundedByte(c.b);
      }
      markWndDirty(18);
      if (doc && cd >= 0 && cd < kDocumentCount && doc[cd].layers) doc[cd].refresh();
      setPopupState(false, -1);
      break;
    default: break;
  }
  // Stays last: paperTo, the label functions and textColour depend on the main colour still being
  // the picked one.
  fastColorPickerClosed();
}

// ---- The window -------------------------------------------------------------------

void createObj_FastColorpicker(_wnd& w) {
  _colorpicker* p = colourPickerOf(60);
  if (!p) return;
  p->owner = w.id;
  p->swatchX = p->swatchY = 10;
  p->hue = 20, p->sat = 1, p->val = 1;
  w.popup = 1;
  w.shown = 0;
  // Drawing and messages address these by position, 0 for swap and 1 for OK, and return early
  // while there are fewer than two.
  w.buttons.assign(2, _button());
  _button& swap = w.buttons[0];
  swap.owner = w.id, swap.index = 0, swap.icon = 79, swap.w = swap.h = 16, swap.frameless = 1;
  _button& ok = w.buttons[1];
  ok.owner = w.id, ok.index = 1, ok.icon = -1, ok.hasText = 1, ok.text = L"OK", ok.w = 80, ok.h = 20;
}

void drawObjects_FastColorpicker(_wnd& w) {
  _colorpicker* p = colourPickerOf(60);
  if (!p || w.buttons.size() < 2) return;
  // Taken over from the colour panel at every draw, so a change of shape there shows here too.
  if (_colorpicker* panel = colourPickerOf(4)) p->triangle = panel->triangle;
  p->bottomReserve = 40;
  p->draw();
  _button& swap = w.buttons[0];
  swap.x = std::trunc(w.w / 6), swap.y = 5;
  _button& ok = w.buttons[1];
  // Centred, with its lower edge 30 above the window's bottom: a window 200 wide and 250 high puts
  // the 80 by 20 button at 60, 200.
  ok.x = std::trunc(w.w / 2 - ok.w / 2), ok.y = w.h - 30 - ok.h;
  // A layout-only pass still needs the positions above, so just the drawing of the buttons is
  // skipped.
  if (!w.layoutOnly) swap.draw(), ok.draw();
}

void getMessage_FastColorpicker(_wnd& w, unsigned msg) {
  _colorpicker* p = colourPickerOf(60);
  if (!p || w.buttons.size() < 2 || !irf) return;
  p->getMessage(msg);
  if (w.buttons[0].getMessage(msg)) {
    swapMainSecondColor(60);
    w.dirty = 1;
  }
  // Picking from the canvas while the pointer is over no window, under the
  // colour-picking cursor.
  const bool held = wacom && wacom->penDown;
  const bool overCanvas = !pointerOverAnyWindow();
  if (msg == kMsgMove || msg == kMsgLeftDown) showPickingCursor(overCanvas);
  if (overCanvas) {
    // Sampling needs the pen down and a current document with layers; hovering changes the cursor
    // and nothing else.
    if (held && (msg == kMsgLeftDown || msg == kMsgMove) && doc && cd >= 0 && cd < kDocumentCount &&
        doc[cd].layers) {
      doc[cd].canvas.pickColor();
      markWndDirty(4);
      // Follows pickColor so that the popup's picker is set after the sample has been taken.
      setColorForColorPicker(60, true);
      w.dirty = 1;
    }
  }
  const bool ok = w.buttons[1].getMessage(msg);
  if (ok || msg == kMsgConfirm) {
    showPickingCursor(false);
    closeFastColorPicker(false);
  } else if (msg == kMsgCancel && !held) {
    // Cancel is ignored while the pen is down, so a sampling drag is not cut short.
    showPickingCursor(false);
    closeFastColorPicker(true);
  }
}
