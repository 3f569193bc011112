// The gradient-map page's gradients in window 58: editor, opacity row, list
// of the user's gradients and the new/delete menu.
#include "panels/gradient_list/gradient_map_list.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "brush/brush_globals.h"
#include "brush/curve_records.h"
#include "brush/gradients.h"
#include "colourcorrection/fraw.h"
#include "foundation/localisation.h"
#include "foundation/strings.h"
#include "foundation/tool_ids.h"
#include "panels/gradients/gradient_panel.h"
#include "panels/gradients/gradient_presets.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/redraw.h"
#include "ui/theme_editing.h"
#include "ui/ui_globals.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/gradient_editor.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace gradientmap {

namespace {

_sheet gList;
_gradient gEditor;
bool gListReady = false;
void (*gOtherLiveTarget)(int) = nullptr;

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

void raise() {
  if (!fraw) return;
  fraw->recalc = 1;
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

bool valid(int i) { return i >= 0 && size_t(i) < grmini.size(); }

// The quick picker colours the map's selected stop while it moves.
void liveTarget(int opener) {
  if (opener != kWndFraw) {
    if (gOtherLiveTarget) gOtherLiveTarget(opener);
    return;
  }
  _gradientmini* g = edited();
  if (!g || themeEdit.quickPickerItem != -1 || g->selected < 0 || g->selected >= g->count) return;
  _gradstop& s = g->stops[g->selected];
  const _rgbaf c = quickPickerTargetColour();
  s.r = c.r, s.g = c.g, s.b = c.b;
  raise();
  markWndDirty(kWndFraw);
}

void ready() {
  if (gListReady) return;
  gListReady = true;
  gList.owner = kWndFraw;
  gList.listIndex = 0;
  gList.init();
  gEditor.owner = kWndFraw;
  gEditor.quickPick = 1;
  gOtherLiveTarget = quickPickerLiveTarget;
  quickPickerLiveTarget = liveTarget;
}

}  // namespace

_sheet& list() { return gList; }
_gradient& editor() { return gEditor; }

_gradientmini* edited() { return fraw ? &fraw->mapGradient : nullptr; }

void rebuildItems(bool keepHidden) {
  ready();
  const int n = int(grmini.size());
  _item* a = n > 0 ? new _item[size_t(n)] : nullptr;
  for (int i = 0; i < n; ++i) {
    a[i].owner = kWndFraw, a[i].listIndex = 0;
    if (keepHidden && i < gList.itemCount) a[i].visible = gList.items[i].visible;
  }
  gList.setItems(a, n);
  for (int i = 0; i < n; ++i) gList.items[i].picture = int32_t(grmini[size_t(i)].texture);
}

float draw(_wnd& w, float m, float y) {
  ready();
  quickTargets.correctionGradient = edited();
  if (gList.itemCount != int(grmini.size())) rebuildItems(true);
  for (int i = 0; i < gList.itemCount; ++i) gList.items[i].picture = int32_t(grmini[size_t(i)].texture);
  _gradientmini* g = edited();
  gEditor.target = g;
  gEditor.x = m + 2, gEditor.y = y, gEditor.w = std::max(10.0f, w.w - 2 * m - 4), gEditor.h = 50;
  gEditor.draw();
  const float row = y + 50 + 15;
  if (w.polzuns.size() > size_t(kOpacitySlider)) {
    _polzun& p = w.polzuns[size_t(kOpacitySlider)];
    p.x = m + 25, p.y = row, p.w = std::max(20.0f, w.w - 2 * m - 60), p.h = 30;
    p.draw();
  }
  if (w.buttons.size() > size_t(kInvert)) {
    _button& inv = w.buttons[size_t(kInvert)];
    inv.x = m, inv.y = row + 8, inv.w = inv.h = 20;
    inv.draw();
    _button& del = w.buttons[size_t(kDeleteStop)];
    del.x = w.w - m - 25, del.y = row + 8, del.w = del.h = 20;
    del.draw();
  }
  gList.x = m, gList.y = row + 50, gList.width = std::max(1.0f, w.w - 2 * m), gList.height = 250;
  gList.draw();
  return gList.y + gList.height;
}

bool message(_wnd& w, unsigned msg) {
  ready();
  quickTargets.correctionGradient = edited();
  if (w.buttons.size() <= size_t(kInvert) || w.polzuns.size() <= size_t(kOpacitySlider)) return false;
  // 1. The list: a choice makes the chosen gradient the map's.
  const int before = listState.gradientPreset;
  gList.getMessage(msg);
  if (listState.gradientPreset != before) {
    const int chosen = listState.gradientPreset;
    listState.gradientPreset = before;
    choose(chosen);
  }
  // 2. The editor and the opacity slider; any change recomputes.
  _gradientmini* g = edited();
  if (g) {
    gEditor.target = g;
    _gradstop stops[_gradientmini::kMaxStops];
    std::memcpy(stops, g->stops, sizeof stops);
    const int32_t count = g->count;
    gEditor.getMessage(msg);
    if (count != g->count || std::memcmp(stops, g->stops, sizeof stops) != 0) raise(), w.dirty = 1;
  }
  w.polzuns[size_t(kOpacitySlider)].getMessage(msg);
  // 4, 5. Invert and delete the selected stop.
  if (w.buttons[size_t(kInvert)].getMessage(msg)) invert(), w.dirty = 1;
  if (w.buttons[size_t(kDeleteStop)].getMessage(msg)) deleteStop(), w.dirty = 1;
  // 7. The menu, from its button or a right press anywhere on the page.
  const bool asked = w.buttons[size_t(kMenu)].getMessage(msg) || (msg == kMsgRightDown && irf &&
                     irf->mouseInRect(0, 0, w.w, w.h, w.id));
  if (asked && tool != kToolGradientStopDrag && irf) {
    _combobox& combo = irf->combobox;
    combo.Set(w.id, 200, kTagMenu, int(mousex) - 100, int(mousey));
    combo.addItem(text(387));
    combo.addItem(text(388));
    return true;
  }
  return false;
}

void choose(int i) {
  if (!valid(i)) return;
  gradientpanel::select(i);
  if (_gradientmini* g = edited()) {
    copyGradientmini(grmini[size_t(i)], g);
    g->selected = std::clamp(g->selected, 0, g->count - 1);
  }
  raise();
  markWndDirty(kWndFraw);
}

void menu(int item) {
  if (item == 0) {
    _gradientmini* from = edited();
    _gradientmini g;
    if (from) copyGradientmini(*from, &g);
    // Stored at once, numbered after the others, as the gradients panel
    // stores its new presets: without its file the gradient would be gone
    // at the next reload. Nothing is added when it cannot be written.
    int32_t top = 0;
    for (const _gradientmini& p : grmini) top = std::max(top, p.flag);
    g.flag = top + 1;
    g.name = createRandomName(L".dat");
    if (!g.save()) return;
    g.initTexture();
    g.makeTexture();
    grmini.push_back(g);
    // The record's texture now belongs to the list's copy.
    g.texture = 0;
    rebuildItems(true);
    markWndDirty(kWndGradient);
  } else if (item == 1) {
    // Entry 0 is built in; a name that is not a bare file name (from a
    // package) is never joined to the folder.
    const int c = listState.gradientPreset;
    if (c <= 0 || !valid(c) || !isBareGradientName(grmini[size_t(c)].name)) return;
    if (c < gList.itemCount) gList.items[c].visible = 0;
    _sheet& panel = gradientpanel::list();
    if (c < panel.itemCount) panel.items[c].visible = 0;
    if (appPath(L"Gradients/" + grmini[size_t(c)].name)) myDeleteFile(strPath);
    markWndDirty(kWndGradient);
  }
  markWndDirty(kWndFraw);
}

void stopChanged() {
  raise();
  markWndDirty(kWndFraw);
}

void invert() {
  _gradientmini* g = edited();
  if (!g) return;
  g->doInvert();
  raise();
  markWndDirty(kWndFraw);
}

void deleteStop() {
  _gradientmini* g = edited();
  if (!g) return;
  gEditor.target = g;
  gEditor.deletePoint(g->selected);
  raise();
  markWndDirty(kWndFraw);
}

}  // namespace gradientmap
