// The brush presets window.
#include "panels/brush_presets/brush_presets.h"

#include <algorithm>
#include <utility>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "foundation/localisation.h"
#include "gldraw/draw_state.h"
#include "gldraw/gldraw_globals.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/resource_lists.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace brushpresets {

namespace {

// Keeps a brush's presets, which are full copies of its settings, and runs the window that lists
// them. Row 0 stands for the brush's default and row r for preset r - 1, so the code converts
// between the two throughout. Each preset has a partner copy at the same index in a second list,
// and the editing functions even out the two lists before changing them. Clicks call those
// functions on the current brush, while names arrive later in a message from the drop-down. The
// highlighted row is shared through resourceView.
_brush* partnerOf(const _brush& b) {
  return b.partner >= 0 && b.partner < int(brushf.size()) ? &brushf[size_t(b.partner)] : nullptr;
}

// The partner list always as long as the presets.
void evenLists(_brush& b) { b.partnerPresets.resize(b.presets.size()); }

}  // namespace

void newPreset(int i, const std::wstring& name) {
  if (i < 0 || i >= int(brushf.size())) return;
  _brush& b = brushf[size_t(i)];
  // Must come before the two appends, so that the new preset and its partner copy get the same
  // index.
  evenLists(b);
  b.presets.emplace_back();
  b.partnerPresets.emplace_back();
  _brushtool::copyBrush(&b, &b.presets.back());
  // Without a partner the new entry stays empty, but it still holds the place that keeps the
  // indices matched.
  if (_brush* p = partnerOf(b)) _brushtool::copyBrush(p, &b.partnerPresets.back());
  // Set after copyBrush() so that the copy cannot overwrite it.
  b.presets.back().presetName = name;
  // With two presets already there, the new one has index 2 and is shown on row 3.
  b.curPreset = int32_t(b.presets.size()) - 1;
  resourceView.presetRow = b.curPreset + 1;
  brtool.saveSingleBrushSoft(i);
}

void deletePreset(_brush& b, int& row) {
  // Row 0 gives -1 and is refused, so the default cannot be deleted.
  const int k = row - 1;
  if (k < 0 || k >= int(b.presets.size())) return;
  evenLists(b);
  b.presets.erase(b.presets.begin() + k);
  b.partnerPresets.erase(b.partnerPresets.begin() + k);
  row = 0;
  // Deleting a preset returns the brush to its default, even if a different preset was current.
  b.changePreset(-1);
  b.curPreset = -1;
  b.savePending = 1;
}

bool movePreset(_brush& b, int& row, bool up) {
  const int k = row - 1, n = int(b.presets.size());
  const int other = up ? k - 1 : k + 1;
  // The first preset cannot move up nor the last one down, and the default row does not move.
  if (k < 0 || k >= n || other < 0 || other >= n) return false;
  evenLists(b);
  std::swap(b.presets[size_t(k)], b.presets[size_t(other)]);
  std::swap(b.partnerPresets[size_t(k)], b.partnerPresets[size_t(other)]);
  // The current preset is followed to its new place. Moving row 3 up swaps indices 2 and 1: a
  // current index of 2 becomes 1, one of 1 becomes 2, and the row becomes 2.
  if (b.curPreset == k) b.curPreset = other;
  else if (b.curPreset == other) b.curPreset = k;
  row = other + 1;
  b.savePending = 1;
  return true;
}

void renamePreset(_brush& b, int row, const std::wstring& name) {
  // Row 0 has no name stored in presets, so it is refused.
  if (row < 1 || row > int(b.presets.size())) return;
  b.presets[size_t(row - 1)].presetName = name;
  b.savePending = 1;
}

void replacePreset(_brush& b, int row) {
  if (row >= 1 && row <= int(b.presets.size())) {
    evenLists(b);
    // The name is kept aside because the copy replaces the whole preset, and it is put back
    // afterwards.
    const std::wstring name = b.presets[size_t(row - 1)].presetName;
    _brushtool::copyBrush(&b, &b.presets[size_t(row - 1)]);
    b.presets[size_t(row - 1)].presetName = name;
    // If the brush has no partner now, the partner copy stored earlier is left as it is.
    if (_brush* p = partnerOf(b)) _brushtool::copyBrush(p, &b.partnerPresets[size_t(row - 1)]);
    b.curPreset = row - 1;
    b.savePending = 1;
  } else if (row == 0) {
    // Row 0 replaces the default. A row outside the list returns below without showing the
    // message.
    b.SaveDefaultBrush();
  } else {
    return;
  }
  MessageBoxW(0, L"Preset has been replaced by the current brush settings", L"Application", 0);
}

}  // namespace brushpresets

using namespace brushpresets;

namespace {

_sheet gList;
const wchar_t* text(int n) { return loc ? locText(n) : L""; }

void keepRows() {
  // One row more than there are presets, for the default. Three presets give four rows, and
  // presetRow is then held to 0..3.
  const int rows = brush ? int(brush->presets.size()) + 1 : 1;
  if (gList.itemCount != rows) {
    _item* items = new _item[size_t(rows)];
    for (int i = 0; i < rows; ++i) items[i].owner = kWndBrushpresets;
    gList.setItems(items, rows);
  }
  resourceView.presetRow = std::clamp(resourceView.presetRow, 0, rows - 1);
}

void hide(_wnd& w) {
  w.shown = 0;
  // Hands activity back to the brush window as well as ending the modal state.
  if (irf) irf->modalOpen = 0, irf->activeWnd = kWndBrush;
}

}  // namespace

void createObj_Brushpresets(_wnd& w) {
  w.popup = 1;
  w.shown = 0;
  gList.owner = w.id;
  gList.listIndex = 0;
  gList.init();
  setWndSheets(w.id, &gList, 1);
  w.buttons.assign(8, _button());
  // Buttons 0 and 1 carry text and so have no icon. The rest are, in order: new, delete, move up,
  // move down, rename and replace.
  const int icons[8] = {-1, -1, 32, 4, 102, 103, 151, 112};
  for (int i = 0; i < 8; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id, b.index = i, b.icon = icons[i];
    if (i >= 2) b.frameless = 1, b.iconInset = 2;
  }
  w.buttons[0].hasText = 1, w.buttons[0].text = text(826);
  w.buttons[1].hasText = 1, w.buttons[1].text = L"OK";
}

void drawObjects_Brushpresets(_wnd& w) {
  w.w = 280, w.h = 300;
  if (w.buttons.size() < 8) return;
  keepRows();
  gList.x = 12, gList.y = 12, gList.width = w.w - 24, gList.height = w.h - 60;
  // All buttons are parked off-screen first, so one that is not placed below is neither drawn nor
  // clickable.
  for (_button& b : w.buttons) b.x = -10000, b.y = -10000;
  const bool any = brush && !brush->presets.empty();
  auto put = [](_button& b, float x, float y, float bw, float bh) { b.x = x, b.y = y, b.w = bw, b.h = bh; };
  if (any) {
    put(w.buttons[1], 218, 266, 50, 22);
    put(w.buttons[2], 12, w.h - 12 - 22, 22, 22);
    // Delete, move and rename need a real preset, so they are missing on row 0. Their x runs 36,
    // 60, 84, 108.
    if (resourceView.presetRow > 0)
      for (int i = 3; i <= 6; ++i) put(w.buttons[size_t(i)], 12 + 24 * float(i - 2), w.h - 12 - 22, 22, 22);
    put(w.buttons[7], 218 - 6 - 22, 266, 22, 22);
  } else {
    // The width is estimated from the text length: ten characters at 6 each plus 20 give 80, which
    // puts the button at x 100.
    const float tw = float(w.buttons[0].text.size()) * (irf ? drawState.charWidth : 6) + 20;
    put(w.buttons[0], (w.w - tw) / 2, w.h - 12 - 24, tw, 24);
  }
  gList.draw();
  if (w.layoutOnly || notRealDrawFl) return;
  for (_button& b : w.buttons)
    if (b.y > -1000) b.draw();
}

void getMessage_Brushpresets(_wnd& w, unsigned msg) {
  if (w.buttons.size() < 8 || !brush || !irf) return;
  // Brings the rows and the highlighted row into range before row is used as an index.
  keepRows();
  // A reference, so deletePreset() and movePreset() move the highlight itself.
  int& row = resourceView.presetRow;
  if (msg == kMsgCancel) {
    hide(w);
    return;
  }
  if (msg == kMsgComboNamed) {
    // The tag recorded when the name was asked for decides between a new preset and a rename.
    if (irf->combobox.result != 0 || !wnd || wnd[kWndCombobox].edits.empty()) return;
    const std::wstring name = wnd[kWndCombobox].edits[0].text;
    if (irf->combobox.tag == kTagNew) newPreset(currentBrush, name);
    else if (irf->combobox.tag == kTagRename) renamePreset(*brush, row, name);
    keepRows();
    w.dirty = 1;
    return;
  }
  // Parked buttons are skipped by position and do not receive the message.
  auto clicked = [&](int b) { return w.buttons[size_t(b)].y > -1000 && w.buttons[size_t(b)].getMessage(msg); };
  if (!brush->presets.empty()) {
    if (clicked(2)) {
      irf->combobox.SetNewfolder(w.id, int(mousex), int(mousey), kTagNew);
      return;
    }
    if (row > 0) {
      if (clicked(3)) deletePreset(*brush, row);
      else if (clicked(4)) movePreset(*brush, row, true);
      else if (clicked(5)) movePreset(*brush, row, false);
      else if (clicked(6))
        irf->combobox.SetNewfolder(w.id, int(mousex), int(mousey), kTagRename,
                                   brush->presets[size_t(row - 1)].presetName);
    }
    if (clicked(1)) {
      // Row 0 passes -1, the same value deletePreset() uses to return to the default; row 2 passes
      // 1.
      brush->changePreset(row - 1);
      hide(w);
      return;
    }
    if (clicked(7)) replacePreset(*brush, row);
  } else if (clicked(0)) {
    irf->combobox.SetNewfolder(w.id, int(mousex), int(mousey), kTagNew);
    return;
  }
  gList.getMessage(msg);
  // Hover is read after the list has handled the message. A release selects the row, and the
  // preset is applied when OK is clicked.
  if (msg == kMsgLeftUp)
    for (int i = 0; i < gList.itemCount; ++i)
      if (gList.items[i].visible && gList.items[i].hover) row = i;
  w.dirty = 1;
}
