// The colour operations behind the hot keys, the eyedropper and the lists.
#include "app/colour_slots.h"

#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/commands.h"
#include "brush/brush_globals.h"
#include "brush/main_colour.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/canvas_view.h"
#include "foundation/lab_tables.h"
#include "foundation/tool_ids.h"
#include "panels/mixer/mixing_pad.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/panels/options_bar/options_bar.h"
#include "ui/ui_globals.h"

// Both the canvas view's picked colour and the text tool reach colour code through hooks filled
// here.
void connectColourSlots() {
  canvasslots.colourPicked = cmd::colorDop;
  _mlab::afterModeChange = colourModeChanged;
  // The text being typed takes a new main colour for its selection.
  textColourFollows = [] {
    // Tested first, so the current layer's text is touched only while text is being edited; false
    // tells the caller that no text took the colour.
    if (!cmd::textEditing()) return false;
    doc[cd].layers[doc[cd].currentLayer].text.onChangeColor();
    return true;
  };
}

// Copies the state from several globals into one value for `drawPickBar`; `irf`, `wacom` and
// `brush` may each be null, which counts as that condition being off.
void drawPickBarOverlay() {
  constexpr int kPickKey = 14, kMixingPalette = 22;
  _pickbarstate s;
  s.eyedropper = tool == kToolEyedropper;
  s.mixerModal = irf && irf->modalOpen && irf->activeWnd == kMixingPalette;
  s.mixerPicks = mixingpad::mixer.pickMode || keyb.defkeyPressed(kPickKey);
  s.pressed = wacom && wacom->penDown;
  s.option = optionsbar::pickBar != 0;
  s.brushSuppresses = maintool == 1 && brush && brush->noPickSwatch;
  drawPickBar(s);
}

// ---- Commands ----

void cmd::colorDop(uint8_t r, uint8_t g, uint8_t b) { ::colorDop(r, g, b); }

// The leading `::` selects the global function; without it the name would find this `cmd` function
// again and recurse without end.
void cmd::swapMainSecondColor(int how) { ::swapMainSecondColor(how); }

void cmd::toggleBlackwhiteColor() { ::toggleBlackwhiteColor(); }

void cmd::setGradsMiniWithMaincolor(bool flag) { ::setGradsMiniWithMaincolor(flag); }
