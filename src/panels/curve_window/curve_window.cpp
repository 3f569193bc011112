// The curve window: the editor across the panel, the slots below it.
#include "panels/curve_window/curve_window.h"

#include <algorithm>

#include "foundation/colours.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "panels/curve_popup/curve_popup.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/widgets/curve_editor.h"
#include "ui/widgets/list_control.h"
#include "ui/wnd.h"

namespace curvewindow {

namespace {

// Holds one item per curve slot. createObj_Graph sets it up once, layout places it again before
// each draw and message, and the slot it picks is passed on to curvepopup::chooseSlot.
_sheet gList;

float margin() { return irf ? irf->panelMargin : 10; }

}  // namespace

void layout(_wnd& w) {
  _graph& e = curvepopup::windowEditor();
  const float left = margin() + w.frameWidth;
  // The resize bar stays where the list keeps some room below it.
  e.barY = std::clamp(e.barY, std::min(80.0f, w.h - 50), std::max(80.0f, w.h - 50));
  // The min and max around the clamp keep its lower bound below its upper one in a short window:
  // at w.h = 100 the bar may lie between 50 and 80, at w.h = 600 between 80 and 550.
  const float H = e.barY;
  e.owner = w.id;
  e.rectX = left;
  e.rectY = w.captionH + 5;
  e.rectW = std::max(10.0f, w.w - 2 * left);
  // The strip kept free between editor and bar is a sixth of H, held between 25 and 35: H = 120
  // gives 25, H = 180 gives 30, H = 300 gives 35.
  e.rectH = std::max(10.0f, H - e.rectY - std::max(25.0f, std::min(35.0f, H / 6)));
  gList.x = left;
  gList.y = H + 10;
  gList.width = e.rectW;
  gList.height = std::max(0.0f, w.h - gList.y - margin());
}

}  // namespace curvewindow

using namespace curvewindow;

void createObj_Graph(_wnd& w) {
  w.createStandart(3);
  w.x += 200;
  gList.owner = w.id;
  gList.listIndex = 0;
  gList.init();
  gList.initForGraph(curvepopup::kSlots);
  setWndSheets(w.id, &gList, 1);
  _graph& e = curvepopup::windowEditor();
  e.init();
  e.owner = w.id;
}

void drawObjects_Graph(_wnd& w) {
  // Comes before the collapsed test, so a collapsed window still shows its caption.
  if (!w.layoutOnly && w.captionH > 0) w.drawCaption();
  if (w.collapsed) return;
  curvepopup::ensureSlots();
  layout(w);
  if (!w.layoutOnly && !notRealDrawFl && irf)
    drawRectSimple(gList.x, gList.y, gList.width, gList.height, darken(irf->themeColors[kThemeLIGHTGRAY], 0.98f));
  if (w.layoutOnly) return;
  curvepopup::windowEditor().draw();
  gList.draw();
}

void getMessage_Graph(_wnd& w, unsigned msg) {
  w.getMessageStandart(msg);
  if (w.collapsed || !w.shown) return;
  curvepopup::ensureSlots();
  layout(w);
  curvepopup::windowEditor().getMessage(msg);
  const int before = listState.graphPreset;
  gList.getMessage(msg);
  // The list has already written the new index. The old one is put back first, because chooseSlot
  // stores the edited curve into the current slot before it loads the chosen one.
  if (listState.graphPreset != before) {
    const int chosen = listState.graphPreset;
    listState.graphPreset = before;
    curvepopup::chooseSlot(chosen, w.id);
  }
}
