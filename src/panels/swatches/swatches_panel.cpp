// The swatches panel (window 36).
#include "panels/swatches/swatches_panel.h"

#include <algorithm>

#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/wnd.h"

namespace {

// Hosts one list control that shows the swatch grid and fills the panel below its caption. Drawing
// and message handling both run layout first, so clicks are tested against the same rectangle that
// was drawn, and a collapsed panel skips the list.
_sheet gList;

void layout(_wnd& w) {
  const float left = (irf ? irf->panelMargin : 10) + w.frameWidth;
  gList.x = left;
  gList.y = w.captionH + 10;
  // Stays at least 1 when the panel is narrower than its two margins.
  gList.width = std::max(1.0f, w.w - 2 * left);
  gList.height = std::max(0.0f, w.h - gList.y - left);
}

}  // namespace

_sheet& swatchesList() { return gList; }

void createObj_Swatches(_wnd& w) {
  w.createStandart(3);
  gList.owner = w.id;
  gList.listIndex = 0;
  gList.init();
  gList.initForSwatches();
  setWndSheets(w.id, &gList, 1);
}

void drawObjects_Swatches(_wnd& w) {
  if (!w.layoutOnly && w.captionH > 0) w.drawCaption();
  if (w.collapsed) return;
  layout(w);
  gList.draw();
}

void getMessage_Swatches(_wnd& w, unsigned msg) {
  w.getMessageStandart(msg);
  if (w.collapsed) return;
  layout(w);
  gList.getMessage(msg);
}
