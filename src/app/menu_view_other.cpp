// The View menu (panels, workspaces, keyboard presets) and the Other menu
// (help, about, drawing aids, layouts and the resets).
#include <iterator>

#include "aids/mirror.h"
#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/commands.h"
#include "app/menu_bar.h"
#include "app/menu_common.h"
#include "app/workspace_files.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/hotkey_ids.h"
#include "foundation/options.h"
#include "foundation/foundation_globals.h"
#include "foundation/tool_ids.h"
#include "library/gradient_packages.h"
#include "library/library_folders.h"
#include "platform/launchers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "platform/version_check.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "panels/curve_popup/curve_popup.h"
#include "ui/panels/window_list/window_list.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/widgets/slider.h"
#include "ui/wnd.h"
#include "ui/window_ids.h"

namespace {

// Builds, draws and answers the two drop-down menus. Each menu is driven by one table, and a row's
// position in it is the index that the state refresh, the click handler and the item constants
// share, so inserting a row means renumbering all of them. Drawing refreshes check marks first and
// then lays the rows out; a click either acts at once or opens a drop-down list. The list's answer
// arrives later as a kMsgComboChosen message to the same handler, with the tag saying which list
// it was.
_DOCUMENT* current() { return doc && doc[cd].isOpen() ? &doc[cd] : nullptr; }

// ---- View ------------------------------------------------------------------------

constexpr _menuitemdef kView[] = {
    {166, kHkFitCanvas, 90, false},       {167, kHkMirrorView, 29, false},
    {168, kHkShowWindowList, 142, true},  {169, kHkShowTools, 90, false},
    {170, kHkShowToolOptions, 57, false}, {171, kHkShowBrushSettings, 55, false},
    {172, kHkShowLayers, 90, false},      {173, kHkShowColourPicker, 47, false},
    {174, kHkShowNavigator, 53, false},   {175, kHkShowCurveEditor, 2, false},
    {176, kHkShowMixingPad, 80, false},   {177, kHkShowBrushes, 48, false},
    {179, kHkShowReference, 88, false},   {439, kHkShowScript, 113, false},
    {556, kHkShowColourLibrary, 181, false}, {178, kHkShowSwatches, 87, false},
    {180, kHkShowCustomPanel1, 83, false}, {181, kHkShowCustomPanel2, 84, false},
    {182, kHkShowCustomPanel3, 85, false},
    {183, -1, 107, true},
    {189, -1, 107, true},
    {192, kHkHidePanels, 59, true},
};
// The panel each of items 2 to 18 shows and hides.
constexpr int kViewPanels[17] = {16, 15, 18, 0, 9, 4, 8, 1, 22, 11, 37, 53, 62, 36, 23, 27, 28};
// Rows of kView by position, counted from 0. They must follow the table: 19 is text 183, 20 is
// text 189 and 21 is text 192.
constexpr int kWorkspaceItem = 19, kPresetItem = 20, kHidePanelsItem = 21;

// Gives the menu text, a space and the number, so numbered(183, 2) ends in " 2". Workspaces and
// presets are stored from 0 and shown from 1, hence the + 1 at the callers in viewStates.
std::wstring numbered(int text, int n) { return menuText(text) + L" " + std::to_wstring(n); }

// Runs before each draw and each click test, so marks follow changes made elsewhere, such as by a
// shortcut. It does nothing until the items and the globals exist, and with no open document the
// mirror mark is simply off.
void viewStates(_wnd& w) {
  if (w.items.size() < std::size(kView) || !wnd || !irf) return;
  const _DOCUMENT* d = current();
  w.items[1].checked = d && d->mirrorView;
  for (int i = 0; i < 17; i++) w.items[size_t(2 + i)].checked = wnd[kViewPanels[i]].shown;
  w.items[kWorkspaceItem].text = numbered(183, irf->workspace + 1);
  w.items[kPresetItem].text = numbered(189, irf->keybPreset + 1);
  // Inverted on purpose: the row hides the panels, so it is ticked while they are not shown.
  w.items[kHidePanelsItem].checked = !irf->panelsShown;
}

// ---- Other -----------------------------------------------------------------------

constexpr _menuitemdef kOther[] = {
    {155, -1, 178, false}, {156, -1, 179, false}, {159, -1, 180, false},
    {703, -1, 194, true},
    {787, -1, 199, true},
    {157, kHkPerspectiveGuides, 105, true}, {158, kHkSnapToGuides, 86, false},
    {377, -1, 107, true},
    {378, -1, 12, true}, {379, -1, 112, false},
};
// Position in kOther of the row that opens the list of resets; text 377 is row 7.
constexpr int kResetItem = 7;

void otherStates(_wnd& w) {
  if (w.items.size() < std::size(kOther)) return;
  const _DOCUMENT* d = current();
  w.items[5].checked = d && d->guidesMode == 1;
  w.items[6].checked = d && d->guides.magnet;
}

// appPath leaves the full path in the shared strPath, so it must be used before another path call
// replaces it. When appPath fails nothing is deleted, since strPath would not be this file.
void deleteDataFile(const wchar_t* rel) {
  if (appPath(rel)) myDeleteFile(strPath);
}

// The preferences go back to their defaults in memory as well as on disk,
// so the next change of a preference cannot write the old ones back.
void resetPreferences() {
  deleteDataFile(L"Data/opt.dat");
  opt = _options();
}

// Saving straight after init stores the defaults in the preset, so the load that follows in
// runReset reads them back and not the old keys.
void defaultHotkeys() {
  keyb.init();
  keyb.saveKeybPreset();
}

void clearSliderKeys() {
  if (!irf) return;
  for (int i = 0; i < irf->windowCount; i++) resetPolzunsHotkeys(i);
  savePolzunsKeys();
}

// Only an answer of 1 goes ahead. The preferences and data files go after the interface import,
// and graph.dat is replaced by the shipped copy before reloadSlots, so that the slots in memory
// match the new file.
void resetEverything() {
  if (MessageBoxMy(33,
                   L"Interface, settings, graphs presets, gradients - will be reset to default. "
                   L"Are you sure?",
                   L"Corvendale", 1) != 1)
    return;
  const int w = irf ? irf->workspace : 0;
  importCustomUI(1, w);
  defaultHotkeys();
  clearSliderKeys();
  for (const wchar_t* f : {L"Data/wplace.dat", L"Data/tablet.dat", L"Data/cur.dat"}) deleteDataFile(f);
  resetPreferences();
  if (appPath(L"Data/graph.dat")) myCopyFile(getExePath(L"/Defaults/graph.dat"), strPath);
  curvepopup::reloadSlots();
  // The default gradients without saving the interface state first (as
  // entry 6 does): that would write back the files just reset.
  importGradients(3);
}

// The index is the chosen entry of the list built in getMessage_Menu_Other, and the cases must
// keep its order. The single resets act without asking; only entry 0 has a confirmation.
void runReset(int index) {
  const int w = irf ? irf->workspace : 0;
  switch (index) {
    case 0: resetEverything(); break;
    case 1:  // window placement, then the interface settings
      importCustomUI(2, w);
      importCustomUI(7, w);
      break;
    case 2: importCustomUI(3, w); break;  // window colours
    case 3: importCustomUI(4, w); break;  // interface colours
    case 4: importCustomUI(5, w); break;  // custom panels
    case 5: importCustomUI(6, w); break;  // swatches
    case 6: importGradients(2); break;
    case 7:
      resetPreferences();
      MessageBoxW(0, L"Please restart Corvendale to take effect", L"Corvendale", 0);
      break;
    case 8:
      defaultHotkeys();
      keyb.loadKeybPreset();
      break;
    case 9: clearSliderKeys(); break;
    default: break;
  }
}

}  // namespace

// ---- View ------------------------------------------------------------------------

void createObj_Menu_View(_wnd& w) { createMenuItems(w, kView, int(std::size(kView))); }

void drawObjects_Menu_View(_wnd& w) {
  viewStates(w);
  layoutAndDrawMenu(w, kView, int(std::size(kView)), 514, 5);
}

// Handles two kinds of call: the answer of a list opened earlier, which returns early, and an
// ordinary message tested for a clicked row.
void getMessage_Menu_View(_wnd& w, unsigned msg) {
  if (!irf) return;
  if (msg == kMsgComboChosen) {
    irf->modalOpen = 0;
    const int r = irf->combobox.result;
    // A negative result means no choice. Tag 0 is the preset list and tag 1 the workspace list;
    // picking the current entry changes nothing.
    if (r >= 0 && irf->combobox.tag == 0 && r < 3 && r != irf->keybPreset) {
      // The outgoing preset is saved while keybPreset still names it, and the number changes
      // before the load. Swapping these steps would write the old keys into the new preset.
      keyb.saveKeybPreset();
      irf->keybPreset = uint8_t(r);
      keyb.loadKeybPreset();
    } else if (r >= 0 && irf->combobox.tag == 1 && r < 6 && r != irf->workspace) {
      // Same order as for presets: save, change the number, load.
      cmd::saveIrf();
      irf->workspace = r;
      cmd::loadIrf();
    }
    if (!pointerOverWindow(w.id)) {
      hideMenu(w);
    } else {
      // With the pointer still over the menu it stays open, so it takes back the active window and
      // the modal state cleared above.
      irf->activeWnd = w.id;
      irf->modalOpen = 1;
    }
    return;
  }
  viewStates(w);
  const int i = clickedMenuItem(w, msg);
  if (i < 0) return;
  // Both list rows return before hideMenu, because the menu stays up beneath its list.
  if (i == kWorkspaceItem) {
    openMenuList(w, i, 1);
    for (int k = 1; k <= 6; k++) irf->combobox.addItem(numbered(183, k));
    return;
  }
  if (i == kPresetItem) {
    openMenuList(w, i, 0);
    for (int k = 1; k <= 3; k++) irf->combobox.addItem(numbered(189, k));
    return;
  }
  hideMenu(w);
  // Row 2 is the first panel, so row 14 toggles kViewPanels[12], which is window 62.
  if (i >= 2 && i <= 18) {
    wndEnableDisable(kViewPanels[i - 2]);
  } else if (i == 1) {
    cmd::reverseCanvas();
  } else {
    // Only rows 0 and 21 get here; they run the command of their shortcut, as the key would.
    keyb.runCommand(kView[i].shortcut, true, false);
  }
}

// ---- Other -----------------------------------------------------------------------

void createObj_Menu_Other(_wnd& w) { createMenuItems(w, kOther, int(std::size(kOther))); }

void drawObjects_Menu_Other(_wnd& w) {
  otherStates(w);
  layoutAndDrawMenu(w, kOther, int(std::size(kOther)), 255, 7);
}

// Mirrors the View handler, but after a reset it puts the menu's own state back before deciding
// whether to hide it.
void getMessage_Menu_Other(_wnd& w, unsigned msg) {
  if (!irf) return;
  if (msg == kMsgComboChosen) {
    irf->modalOpen = 0;
    const int r = irf->combobox.result;
    if (r >= 0 && irf->combobox.tag == 0) {
      // The lock is released before the reset runs, as a reset may open a message box.
      irf->uiLocked = 0;
      runReset(r);
    }
    // A layout reset may have moved the menu: it hangs under its title again.
    w.getWidthHeight();
    w.shown = 1;
    irf->activeWnd = w.id;
    irf->modalOpen = 1;
    tool = kToolInterface;
    if (!pointerOverWindow(w.id)) hideMenu(w);
    return;
  }
  otherStates(w);
  const int i = clickedMenuItem(w, msg);
  if (i < 0) return;
  if (i == kResetItem) {
    openMenuList(w, i, 0);
    _combobox& c = irf->combobox;
    c.addItem(menuText(380));
    c.addRazdelitel();
    // These texts are results 1 to 7 of runReset, 380 above is 0, and 386 and 356 below are 8 and
    // 9; the addRazdelitel calls take no number.
    for (int t : {381, 382, 383, 384, 385, 391, 622}) c.addItem(menuText(t));
    c.addRazdelitel();
    c.addItem(menuText(386));
    c.addItem(menuText(356));
    return;
  }
  hideMenu(w);
  _DOCUMENT* d = current();
  switch (i) {
    case 0: ShellExecute(0, L"open", nullptr, nullptr, nullptr, 0); break;
    case 1:
      if (wnd) showWindowIfItExists(40, int(wnd[kWndAbout].x), int(wnd[kWndAbout].y));
      break;
    case 2: CheackVersion(true); break;
    case 3: showWindowIfItExists(73, int(wnd[kWndStatistic].x), int(wnd[kWndStatistic].y)); break;
    case 4:
      if (windowKindExists(77)) {
        // Called before x and y are read, so that the window opens at its refreshed place.
        wnd[kWndAnimopt].getWidthHeight();
        showMenuWnd(77, int(wnd[kWndAnimopt].x), int(wnd[kWndAnimopt].y));
      }
      break;
    case 5:
      markWndDirty(18);
      if (!d) break;
      // Mode 1 turns to -1 and any other value to 1. Turning the guides on switches the mirror
      // off, but turning them off does not bring it back.
      if (d->guidesMode == 1) {
        d->guidesMode = -1;
      } else {
        d->guidesMode = 1;
        if (d->mirror) d->mirror->on = 0;
      }
      break;
    case 6:
      if (d) d->guides.magnet ^= 1;
      markWndDirty(18);
      break;
    // Mode 0 is the import of a layout, while the resets above use modes 1 to 7 of the same call.
    case 8: importCustomUI(0, irf->workspace); break;
    case 9: exportCustomUI(); break;
    default: break;
  }
}
