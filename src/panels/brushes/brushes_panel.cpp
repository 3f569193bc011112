// The Brushes panel's list and the rename commit.
#include "panels/brushes/brushes_panel.h"

#include <algorithm>

#include "brush/brush_globals.h"
#include "foundation/tool_ids.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/widgets/edit_field.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/wnd.h"

namespace {

_sheet gList;

void fitList(_wnd& w) {
  gList.x = 0;
  gList.y = w.captionH;
  gList.width = w.w;
  gList.height = std::max(0.0f, w.h - w.captionH);
}

// The rows follow the brush list whenever the library rebuilt it.
void keepRows() {
  if (gList.brushItemCount != numberOfBrushes) gList.initForBrushes();
}

// The typed name goes to the highlighted row: the selected folder or
// separator, else the current brush.
void commitRename(_edit& field) {
  const int i = brtool.getCbfs();
  if (i < 0 || i >= numberOfBrushes || i >= int(brushf.size()) || field.text.empty()) return;
  _brush& b = brushf[size_t(i)];
  if (b.name == field.text) return;
  b.name = field.text;
  b.savePending = 1;
  if (wnd) wnd[11].dirty = 1;
}

}  // namespace

_sheet& brushesPanelList() { return gList; }

void createObj_Brushes(_wnd& w) {
  gList.owner = w.id;
  gList.listIndex = 0;
  fitList(w);
  gList.init();
  gList.dropPos = -1;
  gList.initForBrushes();
  setWndSheets(w.id, &gList, 1);
  w.edits.resize(1);
  w.edits[0].owner = w.id;
  w.edits[0].index = 0;
  w.edits[0].y = -10000;
  setEditApply(w.id, commitRename);
}

void drawObjects_Brushes(_wnd& w) {
  if (!w.layoutOnly && w.captionH > 0) w.drawCaption();
  fitList(w);
  keepRows();
  if (!w.edits.empty() && !w.edits[0].active()) w.edits[0].y = -10000;
  gList.draw();
  w.drawWidgets();
}

void getMessage_Brushes(_wnd& w, unsigned msg) {
  w.getMessageStandart(msg);
  w.getWidgetMessages(msg);
  if (tool == kToolEditField) return;
  keepRows();
  gList.getMessage(msg);
}
