// Input of the tip-form and texture grids (list 0 of windows 12 and 14):
// choosing, opening folders, dragging resources and folders into a new
// order, and the feedback a drag draws while the list is laid out.
#include <algorithm>
#include <cmath>

#include "brush/brush_globals.h"
#include "foundation/colours.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "library/arrangement_lists.h"
#include "library/library_globals.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/x11_window.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/widgets/edit_field.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/resource_lists.h"
#include "ui/wnd.h"

namespace {

bool penHeld() { return wacom && wacom->penDown; }
// What differs between the two grids.
struct _gridkind {
  // arr is a reference to the global arrangement list, so a move made through a _gridkind changes
  // the shared order directly. The struct is cheap to build and is made afresh for each input
  // message or layout pass.
  bool textures;
  int itemTool, folderTool;
  _arrlist& arr;
};

// Window 14 is the texture grid; a list with any other owner is treated as the tip-form grid.
_gridkind kindOf(const _sheet& l) {
  if (l.owner == 14) return {true, kToolTextureDrag, kToolTextureFolderDrag, texarr};
  return {false, kToolFormDrag, kToolFormFolderDrag, brformsarr};
}

// Returns a reference to the live choice, so a caller holding it sees a choice that changes later
// in the same call. Without an interface the texture choice falls back to a static -1, which
// matches no item.
int& chosenOf(const _gridkind& k) {
  static int none = -1;
  if (!k.textures) return resourceView.currentBrform;
  return irf ? irf->currentTexture : none;
}

// A folder index outside the list counts as open, so resources that belong to no listed folder
// stay reachable instead of vanishing with a closed one.
bool inOpenFolder(const _sheet& l, const _item& it) {
  return it.folder < 0 || it.folder >= l.folderCount || l.folders[it.folder].open;
}

// Reads the folder from the resource itself, not from its list item. Only the upper bound is
// tested, so i must not be negative; drop checks that before calling.
int folderOfResource(const _gridkind& k, int i) {
  if (k.textures) return i < int(texturef.size()) ? texturef[size_t(i)].folderIndex : -1;
  return i < int(brformf.size()) ? brformf[size_t(i)].folderIndex : -1;
}

// Gives up the capture and forgets the drag. It also runs when drop moved nothing, so a release
// off any target still leaves the list ready for the next press.
void endDrag(_sheet& l) {
  tool = kToolInterface;
  if (irf) irf->pointerCaptured = 0;
  l.dropPos = -1;
  l.dragItem = -1;
  l.pressed = 0;
  markWndDirty(l.owner);
}

// The release of a drag: the move itself.
void drop(_sheet& l, const _gridkind& k) {
  const int mode = listState.barMode;
  // gridDragFeedback sets dropPos during layout and leaves it at -1 when the pointer is over no
  // target. A release there moves nothing.
  if (l.dropPos < 0) return;
  if (tool == k.itemTool) {
    // In mode 2 a drag can start on an item that is not the chosen one, so the item is first
    // handed to takeResult as if it had been clicked. src is read from the chosen index only after
    // that, which is why these two lines must keep their order.
    if (mode == 2 && l.dragItem >= 0 && l.dragItem < l.itemCount) l.takeResult(l.dragItem, kMsgLeftUp);
    const int src = chosenOf(k);
    if (!k.arr.swapTextures(src, l.dropPos, resourceView.dropIntoFolder, resourceView.dropAfter)) return;
    if (src >= 0 && src < l.itemCount) {
      // After a successful move the resource's own folder index is read again and copied into the
      // list item, because layOutFolders skips an item whose folder differs from the one being
      // laid out. For tip forms the current folder follows the resource into its new folder.
      const int f = folderOfResource(k, src);
      if (l.items[src].folder != f && !k.textures) listState.currentFolder = f;
      l.items[src].folder = f;
    }
  } else {
    // In mode 2 any row can be dragged without being current first, so the dragged row becomes the
    // current folder before the move uses that index. In the other modes a folder drag starts only
    // on the current row.
    if (mode == 2 && l.dragItem >= 0 && l.dragItem < l.folderCount) listState.currentFolder = l.dragItem;
    k.arr.swapTexturesFolder(listState.currentFolder, l.dropPos);
  }
}

}  // namespace

void startRenameTexture(_sheet& l, int i) {
  if (!irf || !wnd || l.owner != 14 || i < 0 || i >= l.itemCount || i >= int(texturef.size())) return;
  _wnd& w = wnd[14];
  if (w.edits.empty()) return;
  const _item& it = l.items[i];
  const int view = resourceView.textureView;
  _edit& e = w.edits[0];
  // In rows view the name lies right of the square preview, so the sensitive strip starts one item
  // height in and is 20 high, centred on the row. For an item 400 wide and 98 high the field
  // starts 113 from the item's left edge and is 400 - 196 + 20 = 224 wide.
  if (view == 2 && irf->mouseInRect(it.x + it.height, it.y + it.height / 2 - 10, 200, 20, l.owner)) {
    e.x = l.x + it.x + it.height + 15, e.y = l.y + it.y + it.height / 2 - 9;
    e.w = it.width - 2 * it.height + 20;
  } else if (view == 1 && irf->mouseInRect(it.x, it.y + it.height - 20, it.width, 20, l.owner)) {
    // Follows the label geometry of texturePreview. With an item 127 wide and 126 high, q is 12,
    // so the field starts 9 in from the left, 126 - 8 - 14 = 104 down, and is 127 - 24 = 103 wide.
    // A change to the label's layout has to be repeated here.
    const float q = std::floor(it.height / 10);
    e.x = l.x + it.x + q - 3, e.y = l.y + it.y + it.height - q / 1.5f - 14;
    e.w = it.width - 2 * q;
  } else {
    return;
  }
  e.h = 1.6f * drawState.fontSize;
  e.text = texturef[size_t(i)].name;
  resourceView.renaming = i;
  // The field's position already includes l.x and l.y, while the list's own hit tests are relative
  // to the list. The hit origin is therefore zero while the field starts and finds the character
  // under the pointer, and is put back for the list afterwards.
  const int hx = irf->hitOriginX, hy = irf->hitOriginY;
  irf->hitOriginX = irf->hitOriginY = 0;
  e.startInput();
  // All four positions get the same index, so the field opens with the caret at the pointer and
  // nothing selected.
  e.selStart = e.selEnd = e.anchor = e.caret = e.getPosByCoords();
  irf->hitOriginX = hx, irf->hitOriginY = hy;
  w.dirty = 1;
}

void gridInput(_sheet& l, unsigned msg) {
  if (!irf || !wnd || !l.items || l.listIndex != 0) return;
  const _gridkind k = kindOf(l);
  if (tool == kToolHandScroll) return;
  // While a drag runs, other messages only mark the window dirty: the next layout pass works out
  // the ghost and the drop position. The release calls drop before endDrag, because endDrag clears
  // the tool, dropPos and dragItem that drop depends on.
  if ((tool == k.itemTool || tool == k.folderTool) && irf->pointerCaptured) {
    markWndDirty(l.owner);
    if (msg != kMsgLeftUp) return;
    drop(l, k);
    endDrag(l);
    return;
  }
  const int mode = listState.barMode;
  int& chosen = chosenOf(k);
  const bool inList = irf->mouseInRect(0, 0, l.width, l.height, l.owner);
  // Starts a drag of item or folder `what`. The capture flag is what routes later messages to the
  // drag branch above and switches gridDragFeedback on. dropPos stays -1 until a layout pass finds
  // a target, so a release before that has no effect.
  auto startDrag = [&](int what, bool folder) {
    tool = folder ? k.folderTool : k.itemTool;
    irf->pointerCaptured = 1;
    l.pressX = mousex, l.pressY = mousey;
    l.dragItem = what;
    l.dropPos = -1;
    markWndDirty(l.owner);
  };
  // Leaves out the strip 30 wide at the right edge, the same inset that the row test of this mode
  // uses below.
  if (mode == 2 && !irf->pointerCaptured && irf->mouseInRect(0, 0, l.width - 30, l.height, l.owner)) {
    tool = kToolRowHover;
    irf->pointerCaptured = 1;
    listSetCursor(2);
  }
  // Items.
  int hovered = -1;
  for (int i = 0; i < l.itemCount; i++) {
    _item& it = l.items[i];
    if (!it.visible) continue;
    if (!inOpenFolder(l, it)) {
      // Items in a closed folder get no messages, so their hover flag has to be cleared here or
      // the highlight would still be set when the folder opens again.
      if (it.hover) it.hover = 0, markWndDirty(l.owner);
      continue;
    }
    // kToolRowHover is a capture this list takes for itself, so items keep reacting under it. Any
    // other capture belongs to someone else and silences them.
    if (irf->pointerCaptured && tool != kToolRowHover) continue;
    it.getMessage(msg);
    if (!it.hover) continue;
    hovered = i;
    // Choosing happens on release or on a right press, not on a left press, which leaves the left
    // press free to begin a drag. The folder is made current before takeResult runs.
    if (msg == kMsgLeftUp || msg == kMsgRightDown) {
      listState.currentFolder = it.folder;
      l.takeResult(i, msg);
      break;
    }
  }
  // Folder rows.
  for (int f = 0; f < l.folderCount; f++) {
    if (irf->pointerCaptured && tool != kToolRowHover) break;
    if (l.folders[f].getMessage(msg)) listState.currentFolder = f;
  }
  // Read after the item and folder loops, so a folder made current by this very message already
  // counts below.
  const int cf = listState.currentFolder;
  const bool onChosen = hovered >= 0 && hovered == chosen;
  // A double click on the chosen texture's name renames it.
  if (k.textures && msg == kMsgDoubleClick && chosen >= 0 && chosen < l.itemCount && l.items[chosen].visible &&
      inOpenFolder(l, l.items[chosen]) &&
      irf->mouseInRect(l.items[chosen].x, l.items[chosen].y, l.items[chosen].width, l.items[chosen].height, l.owner))
    return startRenameTexture(l, chosen);
  // Tests a folder row without its left end, height + 3 wide, and without `inset` at the right. A
  // row 300 wide and 20 high with an inset of 30 reacts from 23 to 270.
  auto overRow = [&](int f, float inset) {
    if (f < 0 || f >= l.folderCount || !l.folders[f].visible) return false;
    const _folder& r = l.folders[f];
    return irf->mouseInRect(r.x + r.height + 3, r.y, r.width - r.height - 3 - inset, r.height, l.owner);
  };
  auto rowUnder = [&]() {
    for (int f = 0; f < l.folderCount; f++)
      if (l.folders[f].visible && irf->mouseInRect(l.folders[f].x, l.folders[f].y, l.folders[f].width,
                                                   l.folders[f].height, l.owner))
        return f;
    return -1;
  };
  // Read after the press flag is set, so the first movement can start a drag.
  auto moving = [&] { return msg == kMsgMove && penHeld() && inList && l.pressed; };
  // Mode 0 drags only after a long press. The press arms waitpress with the item's or row's
  // rectangle in window coordinates, the long press sets the pressed flag, and the next movement
  // with the pen down starts the drag. Only the chosen item or the current folder can be dragged.
  if (mode == 0) {
    if (msg == kMsgLeftDown && hovered >= 0) {
      if (onChosen) {
        const _item& it = l.items[hovered];
        irf->waitpress.set(l.x + it.x, l.y + it.y, it.width, it.height, l.owner);
        irf->waitpress.startY = mousey;
      }
      l.pressY = -1000;
      return;
    }
    if (msg == kMsgLongPress && onChosen) l.pressX = mousex, l.pressY = mousey, l.pressed = 1;
    if (moving() && !irf->pointerCaptured && onChosen) return startDrag(chosen, false);
    const int row = rowUnder();
    // The pressed row becomes current at once, so when the long press arrives in a later call the
    // test row == cf already holds for it.
    if (msg == kMsgLeftDown && row >= 0 && overRow(row, 0)) {
      const _folder& r = l.folders[row];
      irf->waitpress.set(l.x + r.x, l.y + r.y, r.width, r.height, l.owner);
      irf->waitpress.startY = mousey;
      listState.currentFolder = row;
      listState.dragScrollStartY = mousey;
      l.pressY = -1000;
      return;
    }
    if (msg == kMsgLongPress && row >= 0 && row == cf) l.pressX = mousex, l.pressY = mousey, l.pressed = 1;
    if (moving() && !irf->pointerCaptured && row >= 0 && row == cf) return startDrag(cf, true);
  } else if (mode == 1) {
    if (!irf->pointerCaptured && onChosen) {
      tool = kToolRowHover;
      irf->pointerCaptured = 1;
      listSetCursor(2);
    }
    // In mode 1 the smallest movement arms a drag of the chosen item, while a folder row needs
    // more than 6 scaled units of vertical movement. At a scale factor of 1.5 that is more than 9.
    if (penHeld() && onChosen && (mousex != mousestartx || mousey != mousestarty)) l.pressed = 1;
    if (moving() && onChosen) return startDrag(chosen, false);
    const int row = rowUnder();
    if (penHeld() && row >= 0 && row == cf && overRow(row, 0)) {
      if (std::fabs(mousey - mousestarty) > 6 * ScaleFactor()) l.pressed = 1;
      l.pressY = -1000;
    }
    if (moving() && row >= 0 && row == cf && hovered < 0) return startDrag(cf, true);
  } else {
    // Mode 2 drags any hovered item once the pointer is more than 10 scaled units from the press
    // in any direction. At factor 1, a movement of 6 across and 9 down is about 10.8 and is
    // enough.
    if (hovered >= 0 && penHeld() && tool == kToolRowHover &&
        std::hypot(mousex - mousestartx, mousey - mousestarty) > 10 * ScaleFactor())
      l.pressed = 1;
    if (moving() && hovered >= 0) return startDrag(hovered, false);
    const int row = rowUnder();
    if (tool == kToolRowHover && penHeld() && row >= 0 && overRow(row, 30)) {
      if (std::fabs(mousey - mousestarty) > 6 * ScaleFactor()) l.pressed = 1;
      l.pressY = -1000;
    }
    // Requires that no item is hovered, so a movement over an item is not taken for a folder drag.
    // The row need not be current; dragItem carries its index to drop.
    if (moving() && row >= 0 && hovered < 0) return startDrag(row, true);
  }
  // Lifting the pen disarms the drag, so a later movement needs a new press or long press first.
  if (!penHeld()) l.pressed = 0;
}

void _sheet::getMessage_forBrforms(unsigned msg) { gridInput(*this, msg); }
void _sheet::getMessage_forTextures(unsigned msg) { gridInput(*this, msg); }

// ---- Drag feedback, run by the layout pass --------------------------------------------

namespace {

void bar(float x, float y, float w, float h) {
  if (!notRealDrawFl) drawRectSimple(x, y, w, h, irf ? irf->themeColors[kThemeRED] : defc_RED);
}

// Finds resource i's place in the user's order of one folder, or -1 if the folder index is out of
// range or the resource is not in that folder.
int arrangeOf(const _arrlist& arr, int folder, int i) {
  if (folder < 0 || folder >= int(arr.folders.size())) return -1;
  for (const auto& e : arr.folders[size_t(folder)].files)
    if (e.index == i) return e.arrange;
  return -1;
}

}  // namespace

// Must run after the items have been placed in the same pass, since it compares the pointer with
// their rectangles. In the measure pass it draws nothing but still works out the drop position.
void gridDragFeedback(_sheet& l, bool rows, void (*ghost)(int i, const _item&, float x, float y)) {
  if (!irf || !wnd || !irf->pointerCaptured) return;
  const _gridkind k = kindOf(l);
  const float S = Scale(l.owner), v = 10 * S;
  const _wnd& w = wnd[l.owner];
  if (tool == k.itemTool) {
    const int d = l.dragItem;
    if (d < 0 || d >= l.itemCount) return;
    const _item& D = l.items[d];
    // Turns the pointer into list coordinates and takes off half the item's height, so the ghost
    // is centred on the pointer. With scale 2, window top 100, list top 20, height 40 and the
    // pointer at 300, o is (300 - 100 - 80) / 2 = 60.
    const float o = (mousey - w.y - S * (l.y + D.height / 2)) / S;
    const float left = rows ? 0 : (mousex - w.x - S * (l.x + D.width / 2)) / S;
    l.calcSdvigOnSwap(o, v, D.height);
    if (!notRealDrawFl && ghost) ghost(d, D, left, o);
    resourceView.dropAfter = 0;
    l.dropPos = -1;
    bool found = false;
    // Tip forms stop at the first target found, whereas textures look at all items, so the last
    // match wins.
    for (int i = 0; i < l.itemCount && !(found && !k.textures); i++) {
      const _item& it = l.items[i];
      if (i == d || !it.visible || !inOpenFolder(l, it)) continue;
      if (rows) {
        if (std::fabs(it.y - o) >= v) continue;
        // The bar shows the side on which the resource will land: above a target that lies higher,
        // below a lower one in the same folder, and above a target in another folder.
        const float at = it.y < D.y ? it.y : (it.folder == D.folder ? it.y + it.height : it.y);
        bar(0, at, l.width, 3);
        l.dropPos = i, resourceView.dropIntoFolder = 0, found = true;
        continue;
      }
      // Within one folder, places the resource already holds are left out. With D at place 2, the
      // left half of the item at 5 targets place 4, because that is the place before it once D has
      // left; the left half of 3 gives no target. On right halves, place 0 targets 1, and 1 gives
      // none.
      const int ad = arrangeOf(k.arr, D.folder, d), ak = arrangeOf(k.arr, it.folder, i);
      const bool same = it.folder == D.folder;
      if (irf->mouseInRect(it.x, it.y, it.width / 2, it.height, l.owner)) {
        // The bar sits in the gap left of the cell, except in the first column, where it would
        // fall outside the list.
        const float e = it.x <= 0 ? it.x : it.x - 4;
        int target = -1;
        if (!same) target = i, resourceView.dropAfter = 0;
        else if (ak < ad) target = i;
        else if (ak > ad + 1) target = k.arr.findFiles_id_ByArrange(it.folder, ak - 1);
        if (target < 0) continue;
        bar(e, it.y, 3, it.height);
        l.dropPos = target, resourceView.dropIntoFolder = 0, found = true;
      } else if (irf->mouseInRect(it.x + it.width / 2 + 1, it.y, it.width / 2, it.height, l.owner)) {
        int target = -1;
        // Between folders the two places cannot be compared, so dropAfter records which half of
        // the target the pointer is on.
        if (!same) target = i, resourceView.dropAfter = 1;
        else if (ak < ad - 1) target = k.arr.findFiles_id_ByArrange(it.folder, ak + 1);
        else if (ak > ad) target = i;
        if (target < 0) continue;
        bar(it.x + it.width - 3, it.y, 3, it.height);
        l.dropPos = target, resourceView.dropIntoFolder = 0, found = true;
      }
    }
    // Empty open folders take a drop too.
    if (found && !k.textures) return;
    for (int f = 0; f < l.folderCount && f < int(k.arr.folders.size()); f++) {
      const _folder& r = l.folders[f];
      if (!r.open || !k.arr.folders[size_t(f)].files.empty() || std::fabs(r.y - o) >= v) continue;
      bar(0, r.y + r.height - 3, l.width, 3);
      // Here dropPos holds a folder index and not a resource index; dropIntoFolder tells
      // swapTextures which of the two it is given.
      l.dropPos = f, resourceView.dropIntoFolder = 1;
      if (!k.textures) return;
    }
    return;
  }
  if (tool != k.folderTool || l.folderCount <= 0) return;
  // The test for an empty folder list above must come first, since std::clamp needs a lower bound
  // no greater than the upper one.
  listState.currentFolder = std::clamp(listState.currentFolder, 0, l.folderCount - 1);
  const int d = l.dragItem >= 0 && l.dragItem < l.folderCount ? l.dragItem : listState.currentFolder;
  const _folder& D = l.folders[d];
  const float o = (mousey - w.y - S * (l.y + D.height / 2)) / S;
  l.calcSdvigOnSwap(o, v, D.height);
  if (!notRealDrawFl) drawRectSimple(0, o, l.width, D.height, _rgbaf{1, 1, 1, 70 / 255.0f});
  l.dropPos = -1;
  for (int f = 0; f < l.folderCount; f++) {
    const _folder& r = l.folders[f];
    if (f == d || !r.visible || std::fabs(r.y - o) >= v) continue;
    // A folder below the dragged one gets the bar along its bottom edge and one above along its
    // top edge. Rows match when their top is within v of the ghost's top.
    bar(0, r.y > D.y ? r.y + r.height - 3 : r.y, l.width, 3);
    l.dropPos = f;
    if (!k.textures) return;
  }
}
