// The stabiliser presets window: its list, its four buttons and the two
// questions.
#include "panels/stabiliser_presets/stabiliser_presets_window.h"

#include <algorithm>
#include <string>

#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "stroke/stabiliser_settings.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/list_kinds.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace stabpresetswnd {

namespace {

// Shows the stored stabiliser presets as a list and turns button clicks into store, delete and
// apply calls on stabpresets. The list reads its rows through callbacks and shares
// stabpresets.selected as its current row, so drawing and message handling both run keepRows first
// to bring the rows and the selection back in line with the store. "New" hides the window, asks
// for a name in the shared combobox and continues when the answer arrives as a message. Close,
// Apply and Cancel all hand control back to the options window.
constexpr int kOptions = 64;
constexpr float kW = 250;
constexpr wchar_t kApp[] = L"Corvendale";

_sheet gList;
bool gLoaded = false;

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// The row items are rebuilt only when the count has changed, so calling this on every draw or
// message stays cheap. A selection past the end is dropped: with 3 presets index 2 survives and
// index 3 becomes -1.
void keepRows() {
  const int rows = stabpresets.getSize();
  if (gList.itemCount != rows) {
    _item* items = rows > 0 ? new _item[size_t(rows)] : nullptr;
    for (int i = 0; i < rows; ++i) items[i].owner = kWndStabPresets;
    gList.setItems(items, rows);
  }
  if (stabpresets.selected >= rows) stabpresets.selected = -1;
}

void backToOptions(_wnd& w) {
  w.shown = 0;
  if (irf) irf->activeWnd = kOptions;
  if (wnd) wnd[kOptions].dirty = 1;
}

// Must hold before presets is indexed, since a selection of -1 cast to size_t would be a huge
// index.
bool selectedValid() { return stabpresets.selected >= 0 && stabpresets.selected < stabpresets.getSize(); }

}  // namespace

// Each row takes 19 and the margins with the button row 40. Three presets give 19 * 3 + 40 = 97,
// which is also the minimum; five give 135.
float heightFor(int n) { return std::max(97.0f, 19.0f * float(n) + 40); }

void open(int x, int y) {
  if (!gLoaded) {
    // Set before loading, so the file is read once per run even if nothing comes of it.
    gLoaded = true;
    stabpresets.load();
  }
  // With no selection Apply stays hidden and "New" adds a preset instead of replacing one.
  stabpresets.selected = -1;
  keepRows();
  if (wnd) showMenuWnd(kWndStabPresets, x, y);
}

void nameTyped(_wnd& w, const std::wstring& name) {
  if (!name.empty()) {
    // Storing over a selected preset replaces its settings and its name.
    const bool over = selectedValid();
    // The question is asked only when a preset is selected; an answer other than 1 leaves the
    // store as it was.
    if (!over || MessageBoxMy(0, (L"Replace the preset \"" + stabpresets.presets[size_t(stabpresets.selected)].name +
                                  L"\"?").c_str(), kApp, 1) == 1)
      stabpresets.addNewPreset(name);
  }
  keepRows();
  // "New" hid this window before asking, so it comes back here even when the name was empty or the
  // replacement refused.
  if (wnd) showMenuWnd(w.id, int(w.x), int(w.y));
}

void deleteSelected(_wnd& w) {
  if (!selectedValid()) return;
  const std::wstring ask = L"Delete the preset \"" + stabpresets.presets[size_t(stabpresets.selected)].name + L"\"?";
  if (MessageBoxMy(0, ask.c_str(), kApp, 1) != 1) return;
  stabpresets.deleteCurPreset();
  // Without this a second click on the bin could go on to another preset that the artist never
  // picked.
  stabpresets.selected = -1;
  keepRows();
  w.dirty = 1;
}

}  // namespace stabpresetswnd

using namespace stabpresetswnd;

void createObj_StabPresets(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  gList.owner = w.id;
  gList.listIndex = 0;
  gList.init();
  setWndSheets(w.id, &gList, 1);
  stabPresetRows.count = [] { return stabpresets.getSize(); };
  stabPresetRows.text = [](int i) {
    return i >= 0 && i < stabpresets.getSize() ? stabpresets.presets[size_t(i)].name : std::wstring();
  };
  // The list works on the store's own field, so a click in it is at once the selection that Apply,
  // the bin and "New" use.
  stabPresetRows.current = &stabpresets.selected;
  w.buttons.assign(kButtons, _button());
  for (int i = 0; i < kButtons; ++i) w.buttons[size_t(i)].owner = w.id, w.buttons[size_t(i)].index = i;
  w.buttons[kBtnNew].icon = 32, w.buttons[kBtnNew].frameless = 1;
  w.buttons[kBtnDelete].icon = 4, w.buttons[kBtnDelete].frameless = 1;
  for (int i : {kBtnClose, kBtnApply}) w.buttons[size_t(i)].icon = -1, w.buttons[size_t(i)].hasText = 1;
  w.buttons[kBtnClose].text = text(82);
  w.buttons[kBtnApply].text = text(617);
}

void drawObjects_StabPresets(_wnd& w) {
  if (w.buttons.size() < size_t(kButtons)) return;
  keepRows();
  w.w = kW, w.h = heightFor(stabpresets.getSize());
  const bool draw = !notRealDrawFl && !w.layoutOnly;
  // The list ends 30 above the window's bottom: at height 97 that leaves 57, exactly three rows of
  // 19.
  gList.x = 7, gList.y = 10, gList.width = 236, gList.height = std::max(0.0f, w.h - 30 - gList.y);
  auto put = [](_button& b, float x, float y, float bw, float bh) { b.x = x, b.y = y, b.w = bw, b.h = bh; };
  const float row = w.h - 8 - 16;
  put(w.buttons[kBtnNew], 7, row, 16, 16);
  put(w.buttons[kBtnDelete], 7 + 16 + 5, row, 16, 16);
  put(w.buttons[kBtnClose], w.w - 7 - 70, row, 70, 16);
  // Without a valid selection the button is parked far above the window; drawing and clicking both
  // skip anything at y -1000 or less.
  put(w.buttons[kBtnApply], w.w - 7 - 70 - 10 - 70, selectedValid() ? row : -10000, 70, 16);
  if (w.layoutOnly) return;
  const uint8_t saved = notRealDrawFl;
  if (!draw) notRealDrawFl = 1;
  gList.draw();
  for (_button& b : w.buttons)
    if (b.y > -1000) b.draw();
  notRealDrawFl = saved;
}

void getMessage_StabPresets(_wnd& w, unsigned msg) {
  if (w.buttons.size() < size_t(kButtons) || !irf) return;
  keepRows();
  if (msg == kMsgCancel) return backToOptions(w);
  if (msg == kMsgComboNamed) {
    // The combobox is shared by many windows, so an answer meant for another owner is ignored.
    if (irf->combobox.owner != w.id) return;
    const bool typed = irf->combobox.result == 0 && wnd && !wnd[kWndCombobox].edits.empty();
    if (typed) nameTyped(w, wnd[kWndCombobox].edits[0].text);
    else showMenuWnd(w.id, int(w.x), int(w.y));
    return;
  }
  auto clicked = [&](int b) { return w.buttons[size_t(b)].y > -1000 && w.buttons[size_t(b)].getMessage(msg); };
  if (clicked(kBtnClose)) return backToOptions(w);
  if (clicked(kBtnApply)) {
    if (!selectedValid()) return;
    stabpresets.set();
    return backToOptions(w);
  }
  if (clicked(kBtnDelete)) return deleteSelected(w);
  if (clicked(kBtnNew)) {
    // Both outcomes of the name prompt must show the window again, which the kMsgComboNamed branch
    // does.
    w.shown = 0;
    irf->combobox.SetNewfolder(w.id, int(mousex), int(mousey) - 100, 0);
    return;
  }
  const int before = stabpresets.selected;
  gList.getMessage(msg);
  if (stabpresets.selected != before) w.dirty = 1;
}
