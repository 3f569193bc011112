// The category icon and brush icon choosers.
#include "panels/brush_icons/icon_windows.h"

#include <algorithm>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "library/brush_categories.h"
#include "library/brush_icons.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "library/library_records.h"
#include "panels/brushes/brushes_panel.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/resource_lists.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace iconwindows {

// Runs two popup choosers, one giving an icon to the edited brush category and one giving an icon
// to brushes. Both share the same setup, layout and hover helpers, and each has its own list kept
// at file level. A press on an icon highlights it through resourceView, and the release applies it
// and closes the window. The menu button or a right click opens a drop-down, whose answer comes
// back later as a separate message and is told apart by its tag. Lists are rebuilt when their
// counts no longer match the library's.
_iconactions actions;

namespace {

// Also marks the brushes window for redrawing, since the icons it shows may have changed.
void closeChooser(int id) {
  if (wnd) wnd[id].shown = 0, wnd[kWndBrushes].dirty = 1;
  if (irf) irf->modalOpen = 0;
}

}  // namespace

// Both the icon and the category are checked. If either is out of range nothing is stored, but the
// window still closes.
void applyCategoryIcon(int i) {
  const int g = brushespanel::panel.editedCategory;
  if (i >= 0 && i < numberOfGroupicons && g >= 0 && g < int(brgroups.groups.size())) {
    brgroups.groups[size_t(g)].icon = i;
    brgroups.saveIconForBrushgroup(g);
  }
  closeChooser(kWndBrushgroupicons);
}

void applyBrushIcon(int i) {
  auto give = [i](int b) {
    // Checked against the count and the vector, since a bundle may hold an index that names no
    // brush.
    if (b < 0 || b >= numberOfBrushes || b >= int(brushf.size())) return;
    brushf[size_t(b)].iconIndex = i;
    brushf[size_t(b)].savePending = 1;
  };
  if (i >= 0 && i < brprev.count) {
    give(currentBrush);
    // The current brush may also be in the bundle; giving it the same icon twice changes nothing.
    if (brtool.brbundle_num() > 1)
      for (int32_t m : brtool.brbundle) give(m);
  }
  closeChooser(kWndBrprev);
}

bool deleteCategoryIcon(int i) {
  // Icon 0 is refused because it is the one categories fall back to below.
  if (i <= 0 || i >= numberOfGroupicons || i >= int(groupiconf.size())) return false;
  if (MessageBoxMy(0, L"Are you sure?", L"Corvendale", 1) != 1) return false;
  // The path is built from the record's file name, so this has to happen before the record is
  // erased.
  if (appPath(L"Brush/Groupicons/" + groupiconf[size_t(i)].fileName)) myDeleteFile(strPath);
  groupiconf[size_t(i)].destructor();
  groupiconf.erase(groupiconf.begin() + i);
  numberOfGroupicons = int32_t(groupiconf.size());
  for (int g = 0; g < int(brgroups.groups.size()); ++g) {
    _brushgroup& c = brgroups.groups[size_t(g)];
    // Keeps category indices in step with the shortened list. After deleting icon 3, a category
    // with 3 gets 0, one with 5 gets 4 and one with 2 is unchanged.
    if (c.icon == i) c.icon = 0;
    else if (c.icon > i) --c.icon;
  }
  brgroups.saveIconsForBrushgroups();
  // Deleting the last icon while it is highlighted leaves the index equal to the new count, so it
  // returns to 0.
  if (resourceView.currentGroupicon >= numberOfGroupicons) resourceView.currentGroupicon = 0;
  return true;
}

}  // namespace iconwindows

using namespace iconwindows;

namespace {

_sheet gGroupList, gPrevList;

}  // namespace

bool iconwindows::createIconFolder(const std::wstring& name) {
  if (!isGoodLibraryName(name)) return false;
  // The count and the vector may differ in length, so the smaller one bounds the search.
  const int fc = std::min(brprev.folderCount, int(brprev.folders.size()));
  for (int i = 0; i < fc; ++i)
    if (brprev.folders[size_t(i)] == name) return false;
  // The folder is made on disk before the list is touched, so a failure here leaves the list as it
  // was.
  if (!appPath(L"Brush/Brprevs/" + name) || !myCreateFolder(strPath)) return false;
  // Drops entries beyond the count, so the new name lands at index fc. With a count of 3 and 5
  // entries, the vector is cut to 3 and the name becomes entry 3.
  brprev.folders.resize(size_t(fc));
  brprev.folders.push_back(name);
  brprev.folderCount = fc + 1;
  gPrevList.initForBrprevs();
  if (wnd) wnd[kWndBrprev].dirty = 1;
  return true;
}

namespace {

const wchar_t* text(int n) { return loc ? locText(n) : L""; }

void makeGroupItems() {
  const int n = numberOfGroupicons;
  _item* items = n > 0 ? new _item[size_t(n)] : nullptr;
  for (int i = 0; i < n; ++i) items[i].owner = kWndBrushgroupicons;
  gGroupList.setItems(items, n);
}

// In the 200 by 300 window the list is 189 by 267 and ends at y 273, leaving room for the button
// at 278.
void layout(_wnd& w, _sheet& list) {
  list.x = 6, list.y = 6, list.width = w.w - 11, list.height = w.h - 33;
  if (!w.buttons.empty()) {
    _button& b = w.buttons[0];
    b.x = 8, b.y = w.h - 22, b.w = b.h = 16;
  }
}

// Gives the first visible item under the pointer, or -1. The hover marks must be current, so
// callers pass the message to the list first.
int hovered(const _sheet& list) {
  for (int i = 0; i < list.itemCount; ++i)
    if (list.items[i].visible && list.items[i].hover) return i;
  return -1;
}

void createChooser(_wnd& w, _sheet& list) {
  w.popup = 1;
  w.shown = 0;
  w.w = 200, w.h = 300;
  list.owner = w.id;
  list.listIndex = 0;
  list.init();
  // The window is given the list's address, which stays valid because both lists live at file
  // level.
  setWndSheets(w.id, &list, 1);
  w.buttons.assign(1, _button());
  w.buttons[0].owner = w.id;
  w.buttons[0].icon = 14;
  w.buttons[0].frameless = 1;
}

}  // namespace

void createObj_Brushgroupicons(_wnd& w) {
  createChooser(w, gGroupList);
  makeGroupItems();
}

void drawObjects_Brushgroupicons(_wnd& w) {
  if (w.layoutOnly) return;
  // Catches icons added or deleted since the last draw by comparing counts.
  if (gGroupList.itemCount != numberOfGroupicons) makeGroupItems();
  layout(w, gGroupList);
  gGroupList.draw();
  if (!notRealDrawFl && !w.buttons.empty()) w.buttons[0].draw();
}

void getMessage_Brushgroupicons(_wnd& w, unsigned msg) {
  if (!irf || w.buttons.empty()) return;
  if (msg == kMsgCancel) {
    // Cancel applies the highlighted icon here, whereas the brush icon window closes without
    // applying one.
    applyCategoryIcon(resourceView.currentGroupicon);
    return;
  }
  if (msg == kMsgComboChosen && irf->combobox.tag == kTagCategoryMenu) {
    // Results 0 and 1 follow the order in which the two menu entries are added below. An import
    // that fails leaves the rows alone.
    if (irf->combobox.result == 0 && actions.importCategoryIcon && actions.importCategoryIcon()) makeGroupItems();
    if (irf->combobox.result == 1) deleteCategoryIcon(resourceView.currentGroupicon);
    // The chooser is still open after its menu closes, so the modal flag is set again.
    irf->modalOpen = 1;
    w.dirty = 1;
    return;
  }
  if (msg == kMsgRightDown || w.buttons[0].getMessage(msg)) {
    irf->combobox.Set(w.id, 200, kTagCategoryMenu, int(mousex) - 100, int(mousey));
    irf->combobox.addItem(text(414));
    irf->combobox.addItem(text(416));
    return;
  }
  gGroupList.getMessage(msg);
  const int h = hovered(gGroupList);
  if (h >= 0 && (msg == kMsgLeftDown || msg == kMsgLeftUp)) resourceView.currentGroupicon = h;
  if (h >= 0 && msg == kMsgLeftUp) applyCategoryIcon(h);
  w.dirty = 1;
}

void createObj_Brprev(_wnd& w) {
  createChooser(w, gPrevList);
  gPrevList.initForBrprevs();
}

void drawObjects_Brprev(_wnd& w) {
  if (w.layoutOnly) return;
  // The icons are read after the windows are made, and again at a reload.
  if (gPrevList.itemCount != std::min(brprev.count, int(brprev.icons.size())) ||
      gPrevList.folderCount != std::min(brprev.folderCount, int(brprev.folders.size())))
    gPrevList.initForBrprevs();
  layout(w, gPrevList);
  gPrevList.draw();
  if (!notRealDrawFl && !w.buttons.empty()) w.buttons[0].draw();
}

void getMessage_Brprev(_wnd& w, unsigned msg) {
  if (!irf || w.buttons.empty()) return;
  if (msg == kMsgCancel) {
    closeChooser(w.id);
    return;
  }
  _combobox& box = irf->combobox;
  if (msg == kMsgComboChosen && box.owner == w.id && box.tag == kTagBrushIconMenu) {
    irf->modalOpen = 1;
    // The cases follow the order of the menu entries added below, with the separator not counted.
    switch (box.result) {
      case 0: if (actions.importBrushIcon) actions.importBrushIcon(); break;
      // This only asks for the name; the folder is made when kMsgComboNamed arrives.
      case 1: box.SetNewfolder(w.id, int(mousex), int(mousey), kTagBrushIconMenu); break;
      case 2: if (actions.deleteBrushIcon) actions.deleteBrushIcon(); break;
      case 3: if (actions.deleteIconFolder) actions.deleteIconFolder(); break;
      default: break;
    }
    gPrevList.initForBrprevs();
    w.dirty = 1;
    return;
  }
  if (msg == kMsgComboNamed && box.owner == w.id) {
    irf->modalOpen = 1;
    if (box.result == 0 && wnd && !wnd[kWndCombobox].edits.empty())
      createIconFolder(wnd[kWndCombobox].edits[0].text);
    w.dirty = 1;
    return;
  }
  // A right click opens the menu only over the list here, while the category window accepts it
  // anywhere.
  const bool overList = irf->mouseInRect(gPrevList.x, gPrevList.y, gPrevList.width, gPrevList.height, w.id);
  if ((msg == kMsgRightDown && overList) || w.buttons[0].getMessage(msg)) {
    box.Set(w.id, 200, kTagBrushIconMenu, int(mousex) - 100, int(mousey));
    for (int t : {414, 407}) box.addItem(text(t));
    box.addRazdelitel();
    for (int t : {416, 409}) box.addItem(text(t));
    return;
  }
  gPrevList.getMessage(msg);
  const int h = hovered(gPrevList);
  if (h >= 0 && (msg == kMsgLeftDown || msg == kMsgLeftUp)) resourceView.currentBrprev = h;
  if (h >= 0 && msg == kMsgLeftUp) applyBrushIcon(h);
  w.dirty = 1;
}
