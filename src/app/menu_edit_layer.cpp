// The Edit, Image, Layer, Selection and Filters menus: their items, when an
// item is dimmed or ticked, and what it runs.
#include <iterator>

#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/commands.h"
#include "app/menu_bar.h"
#include "app/menu_common.h"
#include "dialogs/selection_filters/selection_filter_dialogs.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer_actions.h"
#include "document/wrap_around.h"
#include "foundation/hotkey_ids.h"
#include "history/undo_records.h"
#include "platform/platform_globals.h"
#include "panels/kaleidoscope/kaleidoscope_panel.h"
#include "platform/scratch_record.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

// Runs five menus on one pattern: a table describes the rows, the states are refreshed from the
// current document before both drawing and messages, and a switch on the clicked row runs its
// action. Rows without a case of their own go to keyb.runCommand with the table's shortcut. Row
// numbers in the state functions and switches are positions in the tables, so inserting or moving
// a row means renumbering them. With no open document current() gives null, and the helpers built
// on it then answer null or false.
_DOCUMENT* current() { return doc && doc[cd].isOpen() ? &doc[cd] : nullptr; }
bool hasSelection() {
  const _DOCUMENT* d = current();
  return d && d->selectionActive;
}
_layer* currentLayer() {
  _DOCUMENT* d = current();
  return d ? &d->layers[d->currentLayer] : nullptr;
}
// Decides between the two duplicate commands: a folder counts only when the bundle holds exactly
// one, otherwise the ordinary layer command runs.
bool singleFolder() {
  _DOCUMENT* d = current();
  _layer* l = currentLayer();
  return d && l && l->isFolder && d->bundle.cnum() == 1;
}
// Takes a hot-key number from a table. Each row whose shortcut is -1 has its own case in its
// menu's switch, so -1 does not get here; a new row without a shortcut needs a case as well.
void run(int entry) { keyb.runCommand(entry, true, false); }
template <size_t N>
int count(const _menuitemdef (&)[N]) {
  return int(N);
}

// ---- Edit ------------------------------------------------------------------------

constexpr _menuitemdef kEdit[] = {
    {132, kHkUndo, 77, false},         {133, kHkRedo, 78, false},
    {134, kHkCopy, 167, true},         {623, kHkCopyMerged, 168, false},
    {135, kHkPaste, 169, false},       {136, kHkCut, 170, false},
    {148, kHkFreeTransform, 101, true},
    {468, -1, 29, true},               {469, -1, 98, false},
    {484, kHkSeamless, 171, true},     {658, -1, 140, false},
};

void editStates(_wnd& w) {
  // The rows below are addressed by fixed numbers, so nothing is touched until createMenuItems has
  // filled the whole list.
  if (w.items.size() < std::size(kEdit)) return;
  const _DOCUMENT* d = current();
  // With pos equal to oldest there is no step left to take back.
  const bool undo = d && d->ctrlz.pos > d->ctrlz.oldest;
  // Redo needs a filled record at pos itself. The range tests come first because the last one
  // indexes bufs with pos.
  const bool redo = d && d->ctrlz.bufs && d->ctrlz.pos >= 0 && d->ctrlz.pos <= d->ctrlz.top &&
                    d->ctrlz.pos < _ctrlz::recordCount && d->ctrlz.bufs[d->ctrlz.pos].kind != kUndoEmpty;
  setItemAvailable(w.items[0], undo);
  setItemAvailable(w.items[1], redo);
  // Copy, Copy merged and Cut need a selection; Paste, row 4, is left available without one.
  for (int i : {2, 3, 5}) setItemAvailable(w.items[size_t(i)], hasSelection());
  // The seamless tick follows a program-wide switch, the kaleidoscope tick the current document,
  // so only the latter can change with the tab.
  w.items[9].checked = seaml.on;
  w.items[10].checked = d && d->kalei.on;
}

// ---- Image -----------------------------------------------------------------------

constexpr _menuitemdef kImage[] = {
    {144, kHkColourBalance, 123, false}, {145, kHkHueSaturation, 172, false},
    {700, kHkGreyView, 195, false},      {146, kHkCanvasSize, 174, true},
    {147, kHkImageSize, 173, false},     {713, -1, 197, false},
    {633, -1, 57, true},
};

// ---- Layer -----------------------------------------------------------------------

constexpr _menuitemdef kLayer[] = {
    {149, kHkNewLayer, 32, false},  {150, -1, 12, false},
    {151, -1, 31, false},           {152, kHkDeleteLayer, 4, false},
    {153, kHkDuplicateLayer, 44, true}, {154, kHkMergeDown, 43, false},
    {426, kHkMergeVisibleToNewLayer, 44, false}, {434, kHkMergeDown, 154, false},
    {295, kHkFill, 49, true},       {25, kHkInvert, 152, false},
    {530, kHkClearLayer, 127, false},
};

void layerStates(_wnd& w) {
  if (w.items.size() < std::size(kLayer)) return;
  // Apply mask runs the merge: on a plain layer that would merge it down.
  const _layer* l = currentLayer();
  // With no open document l is null and the row is dimmed as well.
  setItemAvailable(w.items[7], l && l->isMask);
}

// ---- Selection -------------------------------------------------------------------

constexpr _menuitemdef kSelection[] = {
    {160, kHkDeselect, 100, false},        {810, kHkReselect, 203, false},
    {161, kHkInvertSelection, 153, false}, {162, kHkSelectAll, 155, false},
    {163, kHkHideSelectionOutline, 156, true}, {165, -1, 157, false},
    {581, kHkRefineEdge, 160, false},      {807, kHkQuickMask, 31, true},
    {420, kHkTipFormFromSelection, 158, true}, {697, kHkTextureFromSelection, 193, false},
    {465, kHkColourRange, 159, true},
};

void selectionStates(_wnd& w) {
  if (w.items.size() < std::size(kSelection)) return;
  const _DOCUMENT* d = current();
  for (int i : {0, 2, 4, 6, 8, 9}) setItemAvailable(w.items[size_t(i)], hasSelection());
  // A true hasSelection() means d is not null. Without a selection setItemAvailable has already
  // cleared this tick.
  if (hasSelection()) w.items[4].checked = d->cut.outlineHidden;
  // This setting belongs to the interface, so its tick stays the same whichever document is
  // current.
  w.items[5].checked = irf && irf->selectionAutoHide;
  w.items[7].checked = d && d->quickMask.on;
}

// ---- Filters ---------------------------------------------------------------------

constexpr _menuitemdef kFilters[] = {
    {457, -1, 175, false}, {460, -1, 176, false}, {644, -1, 177, false},
    {470, kHkLiquify, 119, true}, {493, kHkColourCorrection, 122, true},
};

void filtersStates(_wnd& w) {
  if (w.items.size() < std::size(kFilters)) return;
  const _DOCUMENT* d = current();
  // The last argument picks the Filters look, the text colour at 80 %, in place of the usual
  // dimmed colour.
  setItemAvailable(w.items[4], d && d->colorMode == 0, true);
}

}  // namespace

// ---- Edit ------------------------------------------------------------------------

void createObj_Menu_Edit(_wnd& w) { createMenuItems(w, kEdit, count(kEdit)); }

void drawObjects_Menu_Edit(_wnd& w) {
  editStates(w);
  // 270 is the base height and 1 the title's display position. The height is not worked out from
  // the rows, so a row added to kEdit needs a larger number here; the other menus pass theirs the
  // same way.
  layoutAndDrawMenu(w, kEdit, count(kEdit), 270, 1);
}

void getMessage_Menu_Edit(_wnd& w, unsigned msg) {
  editStates(w);
  const int i = clickedMenuItem(w, msg);
  if (i < 0) return;
  // Hidden before the action runs: hideMenu clears irf->modalOpen, and doing that afterwards could
  // undo the flag for a window the action has just opened.
  hideMenu(w);
  _DOCUMENT* d = current();
  switch (i) {
    case 7: cmd::flip(true, true); break;
    case 8: cmd::flip(false, true); break;
    case 10:  // the kaleidoscope and its panel go on and off together
      if (d) {
        d->kalei.on ^= 1;
        // Passes on the state after the toggle, so the panel follows the new value.
        kaleipanel::showForBar(d->kalei.on != 0);
      }
      markWndDirty(18);
      break;
    default: run(kEdit[i].shortcut); break;
  }
}

// ---- Image -----------------------------------------------------------------------

void createObj_Menu_Image(_wnd& w) { createMenuItems(w, kImage, count(kImage)); }

void drawObjects_Menu_Image(_wnd& w) {
  if (w.items.size() >= std::size(kImage)) w.items[2].checked = gtemp.greyViewFl;
  layoutAndDrawMenu(w, kImage, count(kImage), 167, 2);
}

void getMessage_Menu_Image(_wnd& w, unsigned msg) {
  // The rotate list was opened with this menu's window as owner, so its choice comes back here as
  // a message and is dealt with before the items see anything.
  if (msg == kMsgComboChosen) {
    // The rotate list: 180, 90 CW, 90 CCW, then the two flips.
    static constexpr int kKinds[5] = {2, 0, 1, 3, 4};
    const int r = irf->combobox.result;
    // Tag 0 is the one given to openMenuList below. The table turns list positions into rotation
    // kinds: result 0, "180", becomes kind 2 and result 1, "90 CW", becomes kind 0.
    if (irf->combobox.tag == 0 && r >= 0 && r < 5) cmd::imageRotate(kKinds[r]);
    hideMenu(w);
    return;
  }
  if (w.items.size() >= std::size(kImage)) w.items[2].checked = gtemp.greyViewFl;
  const int i = clickedMenuItem(w, msg);
  if (i < 0) return;
  switch (i) {
    case 2:
      gtemp.greyViewFl ^= 1;
      // The menu stays open after this row, so the tick is brought up to date at once.
      w.items[2].checked = gtemp.greyViewFl;
      break;
    case 5: {
      // The menu stays open behind the list and is hidden once a choice arrives. The order of the
      // items added here must match kKinds; the separator has no entry there.
      openMenuList(w, 5, 0);
      _combobox& c = irf->combobox;
      c.addItem(L"180");
      c.addItem(L"90 CW");
      c.addItem(L"90 CCW");
      c.addRazdelitel();
      c.addItem(menuText(468));
      c.addItem(menuText(469));
      break;
    }
    case 6:
      hideMenu(w);
      // In a window of 1920 by 1080 this asks for the place 860, 240.
      showWindowIfItExists(67, WindowWidth / 2 - 100, WindowHeight / 2 - 300);
      break;
    default:
      hideMenu(w);
      run(kImage[i].shortcut);
      break;
  }
}

// ---- Layer -----------------------------------------------------------------------

void createObj_Menu_Layer(_wnd& w) { createMenuItems(w, kLayer, count(kLayer)); }

void drawObjects_Menu_Layer(_wnd& w) {
  layerStates(w);
  layoutAndDrawMenu(w, kLayer, count(kLayer), 258, 3);
}

void getMessage_Menu_Layer(_wnd& w, unsigned msg) {
  layerStates(w);
  const int i = clickedMenuItem(w, msg);
  if (i < 0) return;
  hideMenu(w);
  switch (i) {
    case 1:
      // Without an open document the row closes the menu and does nothing more.
      if (current()) newFolder();
      break;
    case 2: cmd::newMaskLayer(); break;
    case 3: cmd::deleteLayer(); break;
    case 4:
      // Duplicate has a hot-key entry, yet is called directly so that a single folder can take the
      // folder command.
      if (singleFolder()) cmd::duplicateFolder();
      else cmd::duplicateLayer();
      break;
    default: run(kLayer[i].shortcut); break;
  }
}

// ---- Selection -------------------------------------------------------------------

void createObj_Menu_Selection(_wnd& w) { createMenuItems(w, kSelection, count(kSelection)); }

void drawObjects_Menu_Selection(_wnd& w) {
  selectionStates(w);
  layoutAndDrawMenu(w, kSelection, count(kSelection), 271, 4);
}

void getMessage_Menu_Selection(_wnd& w, unsigned msg) {
  selectionStates(w);
  const int i = clickedMenuItem(w, msg);
  if (i < 0) return;
  hideMenu(w);
  switch (i) {
    case 5:
      if (irf) irf->selectionAutoHide ^= 1;
      break;
    default: run(kSelection[i].shortcut); break;
  }
}

// ---- Filters ---------------------------------------------------------------------

void createObj_Menu_Filters(_wnd& w) { createMenuItems(w, kFilters, count(kFilters)); }

void drawObjects_Menu_Filters(_wnd& w) {
  filtersStates(w);
  layoutAndDrawMenu(w, kFilters, count(kFilters), 125, 6);
}

void getMessage_Menu_Filters(_wnd& w, unsigned msg) {
  filtersStates(w);
  const int i = clickedMenuItem(w, msg);
  if (i < 0) return;
  // Blur, sharpen and colour to alpha work on pixels: text layers must be
  // rasterised first, and a refusal leaves the menu open.
  if (i <= 2 && mttool.deny()) return;
  hideMenu(w);
  _DOCUMENT* d = current();
  const _layer* l = currentLayer();
  switch (i) {
    case 0:
    case 1:
      // The row number doubles as the dialog's choice, 0 or 1. Together with the i <= 2 test
      // above, this ties the first three rows to their places in kFilters.
      selectiondialogs::openBlur(i);
      break;
    case 2:
      // The menu is already hidden by now, so with no document, on a mask layer or in quick mask
      // the click simply ends.
      if (!d || (l && l->isMask) || d->quickMask.on) break;
      selectiondialogs::openColourToAlpha();
      break;
    case 4:
      // Skips a mask that is alone in the bundle; with more in it the command runs. A non-null l
      // comes from an open document, so d can be used without its own test.
      if (l && l->isMask && d->bundle.cnum() == 1) break;
      run(kHkColourCorrection);
      break;
    default: run(kFilters[i].shortcut); break;
  }
}
