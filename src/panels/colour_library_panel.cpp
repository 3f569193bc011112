// The colour library panel (window 62).
//
//   Layout ......... list and button row
//   Menu ........... the drop-downs and what their items do
//   Window kind .... create, draw, message
#include "panels/colour_library_panel.h"

#include <algorithm>

#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "panels/colour_library.h"
#include "panels/colour_library_list.h"
#include "panels/panels_globals.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/colour_windows/recent_colours.h"
#include "ui/quick_windows.h"
#include "ui/ui_globals.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/edit_field.h"
#include "ui/widgets/list_control.h"
#include "ui/wnd.h"
#include "ui/window_ids.h"

namespace collibpanel {

_panelstate state;

namespace {

_sheet gList;

float margin() { return irf ? irf->panelMargin : 10; }

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// The typed name goes to the selected entry; the field parks off the panel.
void commitRename(_edit& field) {
  if (collib.valid(collib.selected) && !field.text.empty()) collib.items[size_t(collib.selected)].name = field.text;
  field.x = kParked;
  if (wnd) wnd[kWndColorlib].dirty = 1;
}

void layout(_wnd& w) {
  const float left = margin() + w.frameWidth;
  gList.x = left;
  gList.y = listTop(w);
  gList.width = std::max(1.0f, w.w - 2 * left);
  gList.height = std::max(0.0f, w.h - gList.y - 32);
  const float row = w.h - margin() - 24;
  const int leftRow[6] = {kNewColour, kNewFolder, kDelete, kUp, kDown, kHotkey};
  for (int k = 0; k < 6; k++) {
    _button& b = w.buttons[size_t(leftRow[k])];
    b.x = left + 20.0f * float(k), b.y = row;
  }
  w.buttons[kMenu].x = w.w - left - 16, w.buttons[kMenu].y = row;
  w.buttons[kGrid].x = w.w - left - 36, w.buttons[kGrid].y = row;
  w.buttons[kGrid].pressed = !collib.gridView;
}

bool isQuickWindow(const _wnd& w) { return fastwnd.isEnableIdw(w.id); }

}  // namespace

float listTop(const _wnd& w) { return w.captionH + (state.showRecentColorsLib ? 28.0f : 8.0f); }

// ---- Menu ----------------------------------------------------------------------------

void openMenu(_wnd& w) {
  if (!irf) return;
  irf->combobox.Set(w.id, 200, 0, int(mousex - 100), int(mousey - 100));
  for (int n : {424, 554, 139, 555, 377}) irf->combobox.addItem(text(n));
  if (collib.valid(collib.selected) && collib.items[size_t(collib.selected)].isFolder)
    irf->combobox.addItem(text(537));
}

namespace {

void openAddReplace(_wnd& w, int tag) {
  if (!irf) return;
  irf->combobox.Set(w.id, 200, tag, int(mousex - 100), int(mousey - 20));
  irf->combobox.addItem(text(611));
  irf->combobox.addItem(text(612));
}

}  // namespace

void choose(_wnd& w, int tag, int item) {
  if (irf) irf->modalOpen = 0;
  if (item < 0) return;
  if (tag == 0) {
    switch (item) {
      case 0: collibStartRename(collib.selected); break;
      case 1: openAddReplace(w, 2); break;
      case 2: collib.save(true); break;
      case 3: openAddReplace(w, 1); break;
      case 4: collib.load(1); break;
      case 5: collib.ungroup(); break;
      default: break;
    }
  } else if (tag == 1 && item <= 1) {
    collib.importAse(item);
  } else if (tag == 2 && item <= 1) {
    collib.load(item == 0 ? 2 : 3);
  }
  w.dirty = 1;
}

}  // namespace collibpanel

// ---- Window kind ---------------------------------------------------------------------

using namespace collibpanel;

void createObj_Colorlib(_wnd& w) {
  w.createStandart(kButtons);
  const int icons[kButtons] = {0, 0, 0, 32, 12, 4, 102, 103, 61, 14, 67};
  for (int i = kNewColour; i < kButtons; i++) {
    _button& b = w.buttons[size_t(i)];
    b = _button();
    b.owner = w.id, b.index = i;
    b.w = b.h = 16;
    b.icon = icons[i];
    b.frameless = 1;
    b.toggle = i == kGrid;
  }
  gList.owner = w.id;
  gList.listIndex = 0;
  gList.init();
  gList.dropPos = -1;
  gList.dragItem = -2;
  setWndSheets(w.id, &gList, 1);
  collibSheetMessage = [](unsigned msg) { return collib.sheetGetMessage(msg); };
  w.edits.resize(1);
  w.edits[0].owner = w.id;
  w.edits[0].index = 0;
  w.edits[0].text = L"Untitled";
  w.edits[0].x = kParked;
  setEditApply(w.id, commitRename);
  collib.reinitSheet();
}

void drawObjects_Colorlib(_wnd& w) {
  if (w.buttons.size() < size_t(kButtons)) return;
  if (!w.layoutOnly && !w.popup && w.captionH > 0) w.drawCaption();
  if (w.collapsed) return;
  layout(w);
  if (gList.collibCount != collib.getSize()) collib.reinitSheet();
  if (!w.layoutOnly && state.showRecentColorsLib) reccol.draw(margin() + w.frameWidth, w.captionH + 8, w.w);
  gList.draw();
  if (!w.layoutOnly) {
    for (int i = kNewColour; i < kButtons; i++) {
      if (i == kHotkey && isQuickWindow(w)) continue;
      w.buttons[size_t(i)].draw();
    }
  }
  if (!w.edits.empty() && !w.edits[0].active()) w.edits[0].x = kParked;
  w.drawWidgets();
}

void getMessage_Colorlib(_wnd& w, unsigned msg) {
  if (w.buttons.size() < size_t(kButtons)) return;
  // 1. While a name is typed only the field listens.
  if (tool == kToolEditField) {
    const bool ours = !w.edits.empty() && w.edits[0].x != kParked;
    w.getWidgetMessages(msg);
    if (ours) return;
  }
  // 2. The recent colours.
  if (state.showRecentColorsLib && reccol.getMessage(margin() + w.frameWidth, w.captionH + 8, w.w, w.id, msg))
    w.dirty = 1;
  // 3. The editing buttons: the first one clicked acts.
  if (w.buttons[kNewColour].getMessage(msg)) return collib.newColor(0);
  if (w.buttons[kNewFolder].getMessage(msg)) return collib.newColor(1);
  if (w.buttons[kDelete].getMessage(msg)) return collib.deleteCLC();
  if (w.buttons[kUp].getMessage(msg)) return collib.moveLayerAbove();
  if (w.buttons[kDown].getMessage(msg)) return collib.moveLayerBelow();
  // 4.
  if (w.buttons[kGrid].getMessage(msg)) {
    collib.gridView = !collib.gridView;
    w.dirty = 1;
  }
  if (!isQuickWindow(w) && w.buttons[kHotkey].getMessage(msg) && collib.valid(collib.selected)) {
    tool = kToolDefineColourKey;
    w.dirty = 1;
  }
  if (w.buttons[kMenu].getMessage(msg)) openMenu(w);
  // 5. A drop-down choice.
  if (msg == kMsgComboChosen && irf && irf->combobox.owner == w.id) choose(w, irf->combobox.tag, irf->combobox.result);
  // 6. Caption, then the list.
  if (!w.popup) w.getMessageStandart(msg);
  layout(w);
  gList.getMessage(msg);
}
