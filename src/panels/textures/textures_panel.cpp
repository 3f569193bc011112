// The textures popup.
#include "panels/textures/textures_panel.h"

#include <algorithm>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/textures.h"
#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/localisation.h"
#include "library/library_records.h"
#include "gldraw/gldraw_globals.h"
#include "platform/platform_globals.h"
#include "selection/fills.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/ui_globals.h"
#include "library/arrangement_lists.h"
#include "library/library_globals.h"
#include "ui/widgets/edit_field.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/resource_lists.h"
#include "ui/widgets/list_items.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace texturespanel {

// Shows the texture library in a popup and hands the chosen texture to one of four receivers. open
// stores the purpose in panelParam and the starting choice in irf->chosenTexture, and confirm
// reads both to decide what to change and which window to return to. In mode 0 a second list and
// its buttons edit brush->texPack in place. Menus answer later through combobox messages, told
// apart by tag: 1 the library menu, 3 the import kind, 4 the pack's order. The three function
// pointers start null and are tested before each call.
bool (*importTexture)(bool keepColour) = nullptr;
bool (*deleteTexture)() = nullptr;
bool (*deleteTextureFolder)() = nullptr;

bool addToPack(_texselfpack& pack, const std::wstring& name) {
  if (int(pack.names.size()) >= kPackSlots) return false;
  // One past the current entry, with a stale index clamped first: in a pack of five, current 1
  // inserts at 1 + 1 = 2, while current 9 counts as 4 and appends at 5. An empty pack inserts at
  // 0.
  const int at = pack.names.empty() ? 0 : std::clamp(pack.current, 0, int(pack.names.size()) - 1) + 1;
  pack.names.insert(pack.names.begin() + at, name);
  pack.current = at;
  return true;
}

bool removeFromPack(_texselfpack& pack) {
  const int n = int(pack.names.size());
  // The last remaining name is never removed.
  if (n < 2) return false;
  const int c = std::clamp(pack.current, 0, n - 1);
  pack.names.erase(pack.names.begin() + c);
  // Removing index 3 of four makes index 2 current. Otherwise the index stays and now means the
  // entry that moved up into the gap.
  if (c >= n - 1) pack.current = n - 2;
  return true;
}

// Modes 0 and 2 clear the modal flag, while 1 and 3 make the document properties window active
// again. The escape flag is read only in mode 0.
void confirm(_wnd& w, bool escape) {
  const int chosen = irf ? irf->chosenTexture : 0;
  const bool valid = chosen >= 0 && chosen < numberOfTextures && chosen < int(texturef.size());
  switch (w.panelParam) {
    case 0:
      // The first argument picks the kind: true for the single texture, false for the pack, as the
      // pack button passes. Escape passes the kind already in use, so a brush with its pack on
      // gets false.
      if (brush) brush->texPack.doOK(escape ? !brush->texPack.on : true, chosen);
      if (irf) irf->modalOpen = 0;
      break;
    case 1:
      if (valid && doc && cd >= 0 && cd < kDocumentCount && doc[cd].isOpen()) {
        _doctex& t = doc[cd].paperTexture;
        t.textureIndex = chosen;
        // The paper's data depends on the texture index, so it is made again at the unchanged
        // size.
        t.makeData(t.size);
      }
      if (irf) irf->activeWnd = kWndDocprop;
      if (wnd) wnd[kWndDocprop].dirty = 1;
      break;
    case 2:
      if (valid) filltex.texture = chosen;
      if (wnd) wnd[kWndUp].dirty = 1;
      if (irf) irf->modalOpen = 0;
      break;
    case 3:
      if (valid && quickTargets.newDocument) {
        _doctex& t = quickTargets.newDocument->tex;
        t.textureIndex = chosen;
        t.makeData(t.size);
      }
      if (irf) irf->activeWnd = kWndDocprop;
      if (wnd) wnd[kWndDocprop].dirty = 1;
      break;
    default: break;
  }
  w.shown = 0;
  if (irf) irf->pointerCaptured = 0;
}

void open(int mode, int current, int x, int y) {
  if (!wnd || !irf) return;
  wnd[kWndTextures].panelParam = mode;
  // Set before the popup is shown, so that it opens on this entry.
  irf->chosenTexture = current;
  showMenuWnd(kWndTextures, x, y);
  centreListOn(kWndTextures, current);
}

}  // namespace texturespanel

using namespace texturespanel;

namespace {

_sheet gLists[2];

// The name field's confirmed text becomes the texture's file name; a name
// that cannot be a file name, or one the folder holds, changes nothing.
void applyRename(_edit& e) {
  const int i = resourceView.renaming;
  // Cleared before the rename is tried, so the row leaves renaming whether or not the name is
  // accepted.
  resourceView.renaming = -1;
  if (!texarr.renameTexture(i, e.text)) e.text = e.savedText;
  e.y = -10000;
  if (wnd) wnd[kWndTextures].dirty = 1;
}
const wchar_t* text(int n) { return loc ? locText(n) : L""; }
bool packMode(const _wnd& w) { return w.panelParam == 0; }

}  // namespace

void createObj_Textures(_wnd& w) {
  w.popup = 1;
  w.shown = 0;
  for (int i = 0; i < 2; ++i) {
    gLists[i].owner = w.id;
    gLists[i].listIndex = i;
    gLists[i].init();
  }
  gLists[0].initForTextures();
  // All 50 slots are made once; adding or removing names later changes only the pack and not these
  // items.
  _item* slots = new _item[kPackSlots];
  for (int i = 0; i < kPackSlots; ++i) slots[i].owner = w.id;
  gLists[1].setItems(slots, kPackSlots);
  setWndSheets(w.id, gLists, 2);
  w.buttons.assign(6, _button());
  // In order: 0 opens the library menu, 1 confirms the texture, 3 takes the pack, 4 adds to the
  // pack and 5 removes from it. The handlers use these indices, so the order must stay.
  const int icons[6] = {14, -1, 61, -1, 40, 4};
  for (int i = 0; i < 6; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id, b.index = i, b.icon = icons[i];
  }
  w.buttons[0].frameless = w.buttons[2].frameless = w.buttons[5].frameless = 1;
  w.buttons[1].hasText = w.buttons[3].hasText = 1;
  w.buttons[3].text = text(262);
  w.edits.assign(1, _edit());
  w.edits[0].owner = w.id, w.edits[0].index = 0;
  setEditApply(w.id, applyRename);
  w.items.assign(1, _cheack());
  w.items[0].owner = w.id;
  w.items[0].icon = 33;
  // Clicking it opens the menu for the pack's order instead of toggling a mark.
  w.items[0].checkable = 0;
}

void drawObjects_Textures(_wnd& w) {
  if (w.layoutOnly || w.buttons.size() < 6 || w.items.empty()) return;
  const float W = w.w, H = w.h;
  const bool pack = packMode(w);
  // Mode 0 keeps 150 free for the pack: at width 500 the library ends at 360, the add and remove
  // buttons start at 368 and the pack list at 400.
  gLists[0].x = 10, gLists[0].y = 16, gLists[0].height = H - 53, gLists[0].width = pack ? W - 150 : W - 11;
  // Everything is parked first, so pack controls placed by an earlier mode 0 opening are neither
  // drawn nor clickable in other modes.
  for (_button& b : w.buttons) b.x = -10000, b.y = -10000;
  w.items[0].x = -10000, w.items[0].y = -10000;
  auto put = [](_button& b, float x, float y, float bw, float bh) { b.x = x, b.y = y, b.w = bw, b.h = bh; };
  if (pack) {
    _sheet& l = gLists[1];
    l.x = W - 100, l.y = 16, l.width = 90, l.height = H - 82;
    const float mid = l.y + l.height / 2;
    put(w.buttons[4], l.x - 32, mid - 11, 25, 25);
    put(w.buttons[5], l.x - 32, mid - 11 + 30, 25, 25);
    put(w.buttons[3], l.x + (l.width - 60) / 2, H - 28, 60, 18);
    w.items[0].x = l.x, w.items[0].y = l.y + l.height + 10, w.items[0].w = 90, w.items[0].h = 20;
    w.items[0].text = brush && brush->texPack.sequential == 1 ? text(526) : text(128);
  }
  w.buttons[1].text = pack ? text(261) : L"OK";
  put(w.buttons[0], 10, H - 26, 16, 16);
  put(w.buttons[2], 38, H - 26, 16, 16);
  put(w.buttons[1], gLists[0].x + (gLists[0].width - 90) / 2, H - 28, 90, 18);
  gLists[0].draw();
  if (pack) gLists[1].draw();
  if (notRealDrawFl) return;
  if (!w.edits.empty() && w.edits[0].active()) w.edits[0].draw();
  for (_button& b : w.buttons)
    if (b.y > -1000) b.draw();
  if (pack) w.items[0].draw();
}

void getMessage_Textures(_wnd& w, unsigned msg) {
  if (w.buttons.size() < 6 || w.items.empty() || !irf) return;
  const bool pack = packMode(w);
  if (!w.edits.empty() && w.edits[0].active()) {
    w.edits[0].getMessage(msg);
    w.dirty = 1;
    // While a name is being edited the field takes the messages. Only a left press that ends the
    // editing goes on, so the same press also acts on what it hit.
    if (w.edits[0].active() || msg != kMsgLeftDown) return;
  }
  auto clicked = [&](int b) { return w.buttons[size_t(b)].y > -1000 && w.buttons[size_t(b)].getMessage(msg); };
  if (clicked(1) || msg == kMsgCancel) {
    confirm(w, msg == kMsgCancel);
    return;
  }
  if (msg == kMsgComboChosen && irf->combobox.tag == 4 && irf->combobox.result >= 0 && brush) {
    brush->texPack.sequential = irf->combobox.result;
    w.dirty = 1;
    return;
  }
  _combobox& box = irf->combobox;
  const bool overList = irf->mouseInRect(gLists[0].x, gLists[0].y, gLists[0].width, gLists[0].height, w.id);
  if ((msg == kMsgRightDown && overList) || clicked(0)) {
    irf->pointerCaptured = 0;
    // The divider takes no number: answers 0 and 1 are the items above it, 2 and 3 those below.
    box.Set(w.id, 200, 1, int(mousex), int(mousey));
    for (int t : {412, 407}) box.addItem(text(t));
    box.addRazdelitel();
    for (int t : {415, 409}) box.addItem(text(t));
    return;
  }
  if (msg == kMsgComboChosen && box.result >= 0 && (box.tag == 1 || box.tag == 3)) {
    // The popup is still open once the menu has closed, so it must stay modal.
    irf->modalOpen = 1;
    if (box.tag == 1 && box.result == 0) {
      // A second menu with its own tag, 3; its answer arrives in a later message, and result 1
      // imports with the colour kept.
      box.Set(w.id, 150, 3, int(mousex), int(mousey));
      box.addItem(text(575));
      box.addItem(text(83));
    } else if (box.tag == 1 && box.result == 1) {
      box.SetNewfolder(w.id, int(mousex), int(mousey), 1);
    } else if (box.tag == 1 && box.result == 2 && deleteTexture) {
      deleteTexture();
    } else if (box.tag == 1 && box.result == 3 && deleteTextureFolder) {
      deleteTextureFolder();
    } else if (box.tag == 3 && importTexture) {
      if (importTexture(box.result == 1)) gLists[0].initForTextures();
    }
    return;
  }
  if (msg == kMsgComboNamed && box.tag == 1) {
    irf->modalOpen = 1;
    if (box.result == 0 && wnd && !wnd[kWndCombobox].edits.empty() &&
        createLibraryFolder(true, wnd[kWndCombobox].edits[0].text) >= 0)
      gLists[0].initForTextures();
    return;
  }
  gLists[0].getMessage(msg);
  if (!pack || !brush) return;
  gLists[1].getMessage(msg);
  _texselfpack& tp = brush->texPack;
  // Read after the lists have had the message, so the add button uses the latest choice.
  const int chosen = irf->chosenTexture;
  if (clicked(4) && chosen >= 0 && chosen < int(texturef.size())) addToPack(tp, texturef[size_t(chosen)].relPath);
  else if (clicked(5)) removeFromPack(tp);
  else if (clicked(3)) {
    // False takes the pack rather than the single texture; this path closes the popup itself
    // without going through confirm.
    tp.doOK(false, chosen);
    brush->makeBrushPreview();
    irf->modalOpen = 0;
    w.shown = 0;
    return;
  } else if (w.items[0].getMessage(msg)) {
    irf->combobox.Set(w.id, 200, 4, int(mousex), int(mousey));
    irf->combobox.addItem(text(128));
    irf->combobox.addItem(text(526));
  }
  w.dirty = 1;
}
