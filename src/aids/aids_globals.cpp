/*
 * Holds the drawing aids' shared objects, links highlight switches to option slots at static
 * initialisation, and forwards tool and cursor requests to optional hooks.
 */
#include "aids/aids_globals.h"

#include "aids/aids_settings.h"
#include "aids/layer_highlight.h"
#include "aids/layer_snapping.h"
#include "aids/shift_line.h"
#include "foundation/options.h"
#include "platform/platform_globals.h"

_lsnap lsnap;
_shinelayers shinel;
_shiftdraw shiftd;
_aidsettings aidsopt;

// Passes field addresses, so shinel must be defined above the initialiser that calls this.
void linkHighlightOptions() {
  setOptionSlot(kOptHighlightOnSelect, &shinel.onSelect);
  setOptionSlot(kOptHighlightOnPick, &shinel.onPick);
  setOptionSlot(kOptHighlightOnPicker, &shinel.onPicker);
  setOptionSlot(kOptHighlightOnSnap, &shinel.onSnap);
}

namespace {
// The preferences file carries when the layer highlight shows.
const bool highlightOptionsLinked = (linkHighlightOptions(), true);
}  // namespace

void aidsDisableTool() {
  // With no hook set, maintool becomes the current tool directly.
  if (aidsopt.disableTool) aidsopt.disableTool();
  else tool = maintool;
}

void aidsSetCursor(int slot) {
  // Without a hook the request is dropped.
  if (aidsopt.showCursor) aidsopt.showCursor(slot);
}
