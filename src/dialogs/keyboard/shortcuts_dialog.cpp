/*
 * Runs a window over a list of hot-key entries and moves whole preset files in and out. Drawing
 * and message handling both recompute the layout first, so what is drawn and what can be clicked
 * agree. The chords are reached through hooks that are tested for null before use. Switching
 * presets and exporting first write the current chords to the active preset file, while import
 * checks the bytes, replaces that file and then loads it. A key-up guard keeps the Escape that
 * ends a chord definition from also closing the window.
 */
#include "dialogs/keyboard/shortcuts_dialog.h"

#include <algorithm>
#include <cstdio>

#include "foundation/colours.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/text_drawing.h"
#include "platform/file_choosers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace shortcuts {

_shortcutslinks links;

namespace {

// Localised text numbers in folder order; createObj_DefineKeys reads them by folder index.
constexpr int kFolderTexts[kFolders] = {101, 102, 103, 114, 217, 104, 105, 106};
// A 4-byte count and four bytes per entry: 4 + 4 * 175 = 704.
constexpr size_t kLargestFile = 4 + 4 * size_t(kEntries);
const std::wstring kExtension = L".cvnkbd";

_sheet gList;
int32_t gKeyUpGuard = 0;   // the Escape that ended a definition does not close the dialog
std::wstring gSearchText;  // kept while the field is not being typed in

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

bool searching() { return links.searching && links.searching(); }

_edit& searchField(_wnd& w) { return w.edits[0]; }

// layout indexes these controls without checks, so both handlers test this before calling it.
bool ready(const _wnd& w) { return w.buttons.size() >= 3 && w.items.size() >= 1 && !w.edits.empty(); }

void layout(_wnd& w) {
  const float labelW = loc ? getTextLengthW(text(189)) : 60;
  _cheack& preset = w.items[0];
  preset.x = labelW + 22, preset.y = 10, preset.w = 50, preset.h = 16;
  const int p = irf ? std::clamp<int>(irf->keybPreset, 0, 2) : 0;
  preset.text = std::to_wstring(p + 1);
  // Indexed by button number, not by screen order: in a 400 wide window export is at 345, import
  // at 370 and search at 320.
  const float xs[3] = {w.w - 55, w.w - 30, w.w - 80};
  for (int i = 0; i < 3; i++) {
    _button& b = w.buttons[size_t(i)];
    b.x = xs[i], b.y = 10, b.w = b.h = 20;
  }
  // The pressed look follows the real search state, whatever the button's own toggle did.
  w.buttons[kButtonSearch].pressed = searching();
  _edit& e = searchField(w);
  if (searching()) {
    e.w = 150, e.h = 1.6f * (irf ? drawState.fontSize : 12);
    e.x = w.buttons[kButtonSearch].x - 5 - e.w, e.y = 10;
  } else {
    // Parked far outside the window so that it cannot be clicked while the search is off.
    e.x = e.y = -2000;
  }
  gList.x = 10, gList.y = 40;
  gList.width = std::max(1.0f, w.w - 20);
  gList.height = std::max(0.0f, w.h - 50);
}

void reportRefused(const std::wstring& file, const std::wstring& why) {
  const std::wstring message = L"The keyboard preset " + file + L" was not imported: " + why;
  MessageBoxMy(0, message.c_str(), L"Corvendale", 0);
}

// Reads one byte past the limit, so an oversized file comes back as limit + 1 bytes: 705 here,
// which no valid count matches. True means that the file could be opened, not that its content is
// whole.
bool readWhole(const std::wstring& path, std::vector<uint8_t>& out, size_t limit) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  out.assign(limit + 1, 0);
  const size_t n = std::fread(out.data(), 1, out.size(), f);
  std::fclose(f);
  out.resize(n);
  return true;
}

}  // namespace

void open() {
  if (!wnd) return;
  _wnd& w = wnd[kWndDefineKeys];
  // A guard left from an earlier session would keep the first Escape from closing the window.
  gKeyUpGuard = 0;
  showMenuWnd(kWndDefineKeys, WindowWidth / 2 - int(0.5f * w.w), 30);
}

void keepOpen() { gKeyUpGuard = 1; }

bool keptOpen() { return gKeyUpGuard != 0; }

// Takes the field's text when the field exists, else the last text copied. The pointer leads into
// gSearchText, so a later call may invalidate it.
const wchar_t* searchText() {
  if (wnd && !wnd[kWndDefineKeys].edits.empty()) gSearchText = wnd[kWndDefineKeys].edits[0].text;
  return gSearchText.c_str();
}

void choosePreset(int p) {
  if (!irf || p < 0 || p > 2) return;
  // Must run before the index changes; afterwards the old chords would be written over preset p.
  if (links.savePreset) links.savePreset();
  irf->keybPreset = uint8_t(p);
  if (links.loadPreset) links.loadPreset();
}

bool validPresetBytes(const std::vector<uint8_t>& b, int keyCount, std::wstring& why) {
  if (b.size() < 4) {
    why = L"the file is empty or cut short.";
    return false;
  }
  // The count is little-endian: bytes 175, 0, 0, 0 give 175. The signed cast turns a set top bit
  // into a negative number, which the range test below refuses.
  const int64_t n = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                            uint32_t(b[3]) << 24);
  if (n < 1 || n > kEntries) {
    why = L"it names " + std::to_wstring(n) + L" shortcuts, not 1 to " + std::to_wstring(kEntries) + L".";
    return false;
  }
  // The length must match exactly: a count of 2 needs 12 bytes.
  if (b.size() != size_t(4 + 4 * n)) {
    why = b.size() < size_t(4 + 4 * n) ? L"the file is cut short." : L"the file is longer than its shortcuts.";
    return false;
  }
  for (size_t i = 4; i < b.size(); i++)
    if (b[i] >= keyCount && b[i] != kNoKey) {
      why = L"it names a key this program does not have.";
      return false;
    }
  return true;
}

std::wstring exportName(const std::wstring& chosen) {
  // The match is case-sensitive and needs something before the extension: "keys" becomes
  // "keys.cvnkbd", and a bare ".cvnkbd" gets the extension added again.
  const bool has = chosen.size() > kExtension.size() &&
                   chosen.compare(chosen.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
  return has ? chosen : chosen + kExtension;
}

bool exportTo(const std::wstring& chosen) {
  if (chosen.empty() || !links.presetPath) return false;
  // Brings the preset file up to date, since the export copies that file and not the chords in
  // memory.
  if (links.savePreset) links.savePreset();
  std::vector<uint8_t> bytes;
  const std::wstring preset = links.presetPath();
  if (preset.empty() || !readWhole(preset, bytes, kLargestFile)) return false;
  return writeFileThroughTemporary(exportName(chosen), bytes);
}

bool importFrom(const std::wstring& file) {
  if (file.empty() || !links.presetPath) return false;
  std::vector<uint8_t> bytes;
  std::wstring why;
  if (!readWhole(file, bytes, kLargestFile)) {
    reportRefused(file, L"it cannot be read.");
    return false;
  }
  // Everything is checked before the active preset is written, so a refused file changes nothing.
  if (!validPresetBytes(bytes, kKeyCount, why)) {
    reportRefused(file, why);
    return false;
  }
  const std::wstring preset = links.presetPath();
  // On a failed write loadPreset is not reached, so the chords in use stay as they are.
  if (preset.empty() || !writeFileThroughTemporary(preset, bytes)) return false;
  if (links.loadPreset) links.loadPreset();
  return true;
}

}  // namespace shortcuts

using namespace shortcuts;

void createObj_DefineKeys(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  w.buttons.assign(3, _button());
  // In the order of the kButton constants, which are used to index the buttons.
  const int icons[3] = {112, 13, 64};
  for (int i = 0; i < 3; i++) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.index = i;
    b.icon = icons[i];
  }
  w.buttons[kButtonSearch].toggle = 1;
  w.items.assign(1, _cheack());
  _cheack& preset = w.items[0];
  preset.owner = w.id;
  preset.framed = 1;
  preset.checkable = 0;
  w.edits.assign(1, _edit());
  _edit& e = w.edits[0];
  e.owner = w.id;
  e.index = 0;
  e.x = e.y = -2000;

  gList.owner = w.id;
  gList.listIndex = 0;
  gList.init();
  if (irf) gList.background = irf->themeColors[kThemeWHITE];
  _folder* folders = new _folder[kFolders];
  for (int f = 0; f < kFolders; f++) {
    folders[f].owner = w.id;
    folders[f].name = text(kFolderTexts[f]);
    folders[f].open = 1;
    if (irf) folders[f].colour = brighten(irf->themeColors[5], 0.9f);
  }
  gList.setFolders(folders, kFolders);
  _itemdefkey* rows = new _itemdefkey[kEntries];
  // Each row's position is also its hot-key entry number, 0 to 174.
  for (int e2 = 0; e2 < kEntries; e2++) rows[e2].owner = w.id, rows[e2].entry = e2;
  gList.setDefkeyItems(rows, kEntries);
  setWndSheets(w.id, &gList, 1);
}

void drawObjects_DefineKeys(_wnd& w) {
  if (w.layoutOnly || !ready(w) || !irf) return;
  layout(w);
  drawText(15, 10 + drawState.fontSize, 1, irf->themeColors[kThemeBLACK], text(189));
  w.items[0].draw();
  for (_button& b : w.buttons) b.draw();
  if (searching()) searchField(w).draw();
  gList.draw();
}

void getMessage_DefineKeys(_wnd& w, unsigned msg) {
  if (!ready(w) || !irf) return;
  // Run before any control sees the message, since the search state or window size may have
  // changed since the last draw.
  layout(w);
  _edit& field = searchField(w);
  // 1-2. The search field takes the keys while it is typed in.
  if (searching()) {
    field.getMessage(msg);
    // While the field is being typed in, nothing below runs, so Escape does not close the window
    // and keys do not reach the list.
    if (tool == kToolEditField) return;
  }
  // 3. Close.
  if (gKeyUpGuard == 0 && (keystate.keys[kKeyEsc] || msg == kMsgCancel)) {
    // The guard is tested before the key-up below clears it, so releasing the Escape that ended a
    // definition cannot close the window; the next press can.
    w.shown = 0;
    irf->modalOpen = 0;
    return;
  }
  // 4.
  if (msg == kMsgKeyUp) gKeyUpGuard = 0;
  // 5. The preset choice.
  if (w.items[0].getMessage(msg)) {
    _combobox& c = irf->combobox;
    c.Set(w.id, 50, 0, int(mousex), int(mousey));
    // Added in preset order, because the result goes to choosePreset unchanged: "3" stands for
    // preset 2.
    for (const wchar_t* t : {L"1", L"2", L"3"}) c.addItem(t);
  }
  // 6.
  if (msg == kMsgComboChosen) {
    // The owner and tag tests keep out choices made in another list, and -1 means that nothing was
    // picked.
    if (irf->combobox.owner == w.id && irf->combobox.tag == 0 && irf->combobox.result != -1)
      choosePreset(irf->combobox.result);
    irf->smartmove.active = 0;
  }
  // 7. The list: a double click on a row starts a definition of its entry.
  const int before = tool;
  // The tool is noted beforehand so that the block below runs once, on the message that starts a
  // definition, and not on each message during it.
  gList.getMessage(msg);

  if (tool == kToolDefineHotkey && before != kToolDefineHotkey) {
    irf->dragIndex = listState.captureOwner;
    irf->pointerCaptured = 0;
    w.dirty = 1;
  }
  // 8.
  if (w.buttons[kButtonExport].getMessage(msg)) exportTo(mySaveDialog(L"cvnkbd", 0));
  // An empty path makes importFrom return at once, with no message and no change.
  if (w.buttons[kButtonImport].getMessage(msg)) importFrom(myOpenDialog(nullptr, 0));
  // 9. The search toggle.
  if (w.buttons[kButtonSearch].getMessage(msg)) {
    // The click flips the state held behind the links; the next layout then brings the field in or
    // parks it.
    if (searching()) {
      if (links.setSearching) links.setSearching(false);
    } else {
      field.savedText = field.text;
      field.startInput();
      if (links.setSearching) links.setSearching(true);
    }
    w.dirty = 1;
  }
}
