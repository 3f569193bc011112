// The list control: its frame (own viewport, background, scroll bar,
// clamping), the routing of the pointer (hand scrolling, items and folder
// rows, shortcut rows, scroll parts, wheel, thumb, drag-scrolling), the
// auto-scroll while an item is dragged and the idle step of held scroll
// parts.
#include "ui/redraw.h"
#include "ui/widgets/list_control.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/colours.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "panels/colour_library_list.h"
#include "platform/drawn_cursor.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/x11_window.h"
#include "ui/hover_glow.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/layer_list.h"
#include "ui/widgets/list_items.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

// Each list is a `_sheet` reached through a per-window table. Drawing lays out the owner's items,
// stores the height they report, clamps scroll and then places the thumb; message routing
// afterwards hit-tests the buttons and thumb where the last draw put them. Gestures that outlive
// one message are kept in listState, the global tool and irf->pointerCaptured: getMessage() starts
// them, and calcSheetsBtns() moves and ends a held bar part. Routing shifts irf->hitOriginX/Y to
// the list's corner and has to set them back to 0 on the way out.
_listinput listInput;
_liststate listState;
_collibmessagefn collibSheetMessage = nullptr;

// An unset hook reads as "not held", so lists can run before the input layer has filled listInput.
bool listKeyHeld(int key) { return listInput.keyHeld && listInput.keyHeld(key); }
bool listOnlyKeyHeld(int key) { return listInput.onlyKeyHeld && listInput.onlyKeyHeld(key); }

namespace {

struct _pointerhistory {
  float oldX = 0, oldY = 0, pressX = 0, pressY = 0;
};

// Without a hook the old and pressed positions both equal the current pointer. Movement then comes
// out as 0, so a thumb drag leaves scroll where it is.
_pointerhistory history() {
  _pointerhistory h;
  if (listInput.pointerHistory) listInput.pointerHistory(&h.oldX, &h.oldY, &h.pressX, &h.pressY);
  else h.oldX = mousex, h.oldY = mousey, h.pressX = mousex, h.pressY = mousey;
  return h;
}


// Asks the tablet state rather than a message, which lets calcSheetsBtns() notice a release that
// the list got no message for. A null wacom counts as released.
bool penHeld() { return wacom && wacom->penDown; }

struct _wndsheets {
  _sheet* sheets = nullptr;
  int count = 0;
};
// The table borrows the arrays and deletes nothing. Whoever owns an array must register it again,
// or register null, when it moves or goes away.
_wndsheets gSheets[kWindowCount];

// Windows whose lists ignore the pointer outside themselves.
bool leavesEarly(int owner, int list) {
  switch (owner) {
    case 1: case 3: case 11: case 13: case 21: case 58: return true;
    // List 0 of this window is left out, so getMessage_forBrforms() can still see the pointer
    // outside the list.
    case 12: return list == 1 || list == 2;
    default: return false;
  }
}

}  // namespace

void listSetCursor(int which) {
  if (!irf) return;
  // Maps the three cursor numbers to texture slots: 2 gives slot 8, and a number out of range,
  // such as 5, falls back to slot 0.
  static constexpr int kSlots[3] = {0, 1, 8};
  setMyCursor(int32_t(irf->cursorTex[kSlots[which < 0 || which > 2 ? 0 : which]]));
}

float listOldPointerY() { return history().oldY; }
float listPressX() { return history().pressX; }
float listPressY() { return history().pressY; }

// Null covers a bad window, a bad index and a window with no lists registered. calcSheetsBtns()
// relies on this when captureOwner is -1 or its list is gone.
_sheet* sheetOf(int window, int list) {
  if (window < 0 || window >= kWindowCount) return nullptr;
  const _wndsheets& s = gSheets[window];
  if (list < 0 || list >= s.count) return nullptr;
  return &s.sheets[list];
}

void centreListOn(int window, int entry) {
  _sheet* list = sheetOf(window, 0);
  const _wndrow& row = wndRow(window);
  if (!list || !row.draw || entry < 0 || entry >= list->itemCount) return;
  // A pass that only places the entries gives this one its place.
  const bool saved = notRealDrawFl;
  // With the flag on, draw() skips its own GL work but still lays out the items, so the entry's y
  // matches the current scroll. The old value is put back, not false, so that a caller already in
  // a placing pass stays in it.
  notRealDrawFl = true;
  row.draw(wnd[window]);
  notRealDrawFl = saved;
  const _item& it = list->items[entry];
  if (!it.visible || it.y < -1000) return;
  // Moves the entry's middle to the list's middle. With height 200 and an entry at y 300 of height
  // 20, scroll changes by 100 - 310 = -210; clampScroll() then cuts this at the list's ends.
  list->scroll += list->height / 2 - (it.y + it.height / 2);
  list->clampScroll();
}

void setWndSheets(int window, _sheet* sheets, int count) {
  if (window < 0 || window >= kWindowCount) return;
  // A null array forces the count to 0, so sheetOf() can't index into it.
  gSheets[window] = {sheets, sheets ? count : 0};
}

int wndSheetCount(int window) {
  return (window < 0 || window >= kWindowCount) ? 0 : gSheets[window].count;
}

// ---- Record ------------------------------------------------------------------------

_sheet::_sheet() {
  // Colours are copied at construction, with the defc_ constants standing in while irf is still
  // null.
  background = irf ? irf->themeColors[kThemeDARKGRAY] : defc_DARKGRAY;
  // These button colours hold until init(), which replaces all three buttons with new ones.
  for (_button* b : {&up, &thumb, &down}) {
    b->iconColor = irf ? irf->themeColors[kThemeBLACK] : defc_BLACK;
    b->onColor = irf ? irf->themeColors[kThemeRED] : defc_RED;
    b->frameColor = irf ? irf->themeColors[kThemeLIGHTBLACK] : defc_LIGHTBLACK;
  }
}

_sheet::~_sheet() { releaseArrays(); }

// The member initialisers have already set the array pointers to null, so the assignment's
// releaseArrays() has nothing to delete.
_sheet::_sheet(_sheet&& o) noexcept { *this = std::move(o); }

_sheet& _sheet::operator=(_sheet&& o) noexcept {
  // Without this test a self-move would free the very arrays it is about to take.
  if (this == &o) return *this;
  releaseArrays();
  // Members are listed by hand, so a new one must be added here or it is lost in a move. The
  // arrays go through std::exchange, which leaves the source empty and keeps its destructor from
  // deleting them. The window table is not updated and still points at the old object.
  pressed = o.pressed, x = o.x, y = o.y, width = o.width, height = o.height, owner = o.owner;
  scroll = o.scroll, contentHeight = o.contentHeight, pressX = o.pressX, pressY = o.pressY;
  dropPos = o.dropPos, dragItem = o.dragItem, grid = o.grid, background = o.background;
  listIndex = o.listIndex;
  items = std::exchange(o.items, nullptr), itemCount = std::exchange(o.itemCount, 0);
  folders = std::exchange(o.folders, nullptr), folderCount = std::exchange(o.folderCount, 0);
  layerItems = std::exchange(o.layerItems, nullptr);
  defkeyItems = std::exchange(o.defkeyItems, nullptr), defkeyCount = std::exchange(o.defkeyCount, 0);
  brushItems = std::exchange(o.brushItems, nullptr);
  brushItemCount = std::exchange(o.brushItemCount, 0);
  collibItems = std::exchange(o.collibItems, nullptr), collibCount = std::exchange(o.collibCount, 0);
  up = o.up, thumb = o.thumb, down = o.down;
  return *this;
}

void _sheet::releaseArrays() {
  delete[] items;
  delete[] folders;
  delete[] layerItems;
  delete[] defkeyItems;
  delete[] brushItems;
  delete[] collibItems;
  // Clearing pointers and counts together allows a second release and keeps loops over the counts
  // from touching freed memory.
  items = nullptr, folders = nullptr, layerItems = nullptr, defkeyItems = nullptr;
  brushItems = nullptr, collibItems = nullptr;
  itemCount = folderCount = defkeyCount = brushItemCount = collibCount = 0;
}

// Takes ownership of an array made with new[]; a null one gives count 0. Don't pass the array
// already held, since it is deleted before the pointer is stored. The same holds for the other
// setters below.
void _sheet::setItems(_item* a, int n) {
  delete[] items;
  items = a, itemCount = a ? n : 0;
}
void _sheet::setFolders(_folder* a, int n) {
  delete[] folders;
  folders = a, folderCount = a ? n : 0;
}
// No count is kept for this array, so its length has to follow from the layer slots.
void _sheet::setLayerItems(_itemlayer* a) {
  delete[] layerItems;
  layerItems = a;
}
void _sheet::setDefkeyItems(_itemdefkey* a, int n) {
  delete[] defkeyItems;
  defkeyItems = a, defkeyCount = a ? n : 0;
}
void _sheet::setBrushItems(_itembrush* a, int n) {
  delete[] brushItems;
  brushItems = a, brushItemCount = a ? n : 0;
}
void _sheet::setCollibItems(_itemcollib* a, int n) {
  delete[] collibItems;
  collibItems = a, collibCount = a ? n : 0;
}

// Set owner before calling this, because the buttons copy it here. thumb and down start as copies
// of up and then differ only in their icon.
void _sheet::init() {
  up = _button();
  up.toggle = 0;
  up.owner = owner;
  up.index = -1;
  up.icon = 9;
  up.iconOn = -1;
  up.iconColor = irf ? irf->themeColors[kThemeLIGHTBLACK] : defc_LIGHTBLACK;
  thumb = up;
  thumb.icon = -1;
  down = up;
  down.icon = 10;
}

// ---- Geometry ----------------------------------------------------------------------

float _sheet::barWidth() const { return std::clamp(width / 20, 10.0f, 16.0f); }

// The first test is written as !(height > 0) so that a NaN height also ends with scroll 0.
void _sheet::clampScroll() {
  if (!(height > 0) || !std::isfinite(scroll)) {
    scroll = 0;
    return;
  }
  // Keeps the content's end from rising above the list's end: with height 200, content 500 and
  // scroll -400, 500 < 600 gives scroll -300. Short content, say 100, gives +100 here, which the
  // next line turns into 0, so the two tests must stay in this order.
  if (contentHeight < height - scroll) scroll = height - contentHeight;
  if (scroll > 0) scroll = 0;
}

// r is the share of the content in view and L the track between the two buttons. With width 240,
// height 200, content 800 and scroll -300, m is 12, r 0.25 and L 176, so the thumb starts at 12 +
// 66 = 78 and is 44 tall. At the last scroll, -600, it starts at 144 and ends at 188, just where
// the down button begins. Empty content gives r = 1, a thumb filling the track.
void _sheet::thumbRect(float& tx, float& ty, float& tw, float& th) const {
  const float m = barWidth();
  const float r = contentHeight > 0 ? std::clamp(height / contentHeight, 0.0f, 1.0f) : 1.0f;
  const float L = height - 2 * m;
  tx = width - m;
  ty = height > 0 ? m - scroll * r * L / height : m;
  tw = m;
  th = L * r;
}

// ---- Drawing -----------------------------------------------------------------------

float _sheet::drawKindItems(float bw) {
  // The result becomes contentHeight. A window and index with no case here report 0, which makes
  // the clamp hold scroll at 0, so a new kind needs its case before it can scroll.
  switch (owner) {
    case 1: case 3: return listIndex == 0 ? drawItemsForGraph(bw) : 0;
    case 9: return listIndex == 0 ? drawItemsForLayers(bw) : 0;
    case 11: return listIndex == 0 ? drawItemsForBrushes(bw) : 0;
    case 12:
      if (listIndex == 0) return drawItemsForBrforms(bw);
      if (listIndex == 1) return drawItemsForBrformsPack(bw);
      if (listIndex == 2) return drawItemsForBrformsPack2(bw);
      return 0;
    case 13: return listIndex == 0 ? drawItemsForGradient(bw) : 0;
    case 14:
      if (listIndex == 0) return drawItemsForTextures(bw);
      if (listIndex == 1 && wnd && wnd[14].panelParam == 0) return drawItemsForTextures_pack(bw);
      return 0;
    case 19: return listIndex == 0 ? drawItemsForBrprev(bw) : 0;
    case 20: return listIndex == 0 ? drawItemsForSettings(bw) : 0;
    case 21: return listIndex == 0 ? drawItemsForDefkey(bw) : 0;
    case 36: return listIndex == 0 ? drawItemsForSwatches(bw) : 0;
    case 48: return listIndex == 0 ? drawItemsForBrushgroupicons(bw) : 0;
    case 58:
      if (listIndex == 0) return drawItemsForGradient(bw);
      if (listIndex == 1) return drawItemsForFrawPresets(bw);
      return 0;
    case 62: return listIndex == 0 ? drawItemsForCollib(bw) : 0;
    case 65: return listIndex == 0 ? drawItemsForStabPresets(bw) : 0;
    case 71: return listIndex == 0 ? drawItemsForFontslist(bw) : 0;
    case 79: return listIndex == 0 ? drawItemsForBrushPresets(bw) : 0;
    default: return 0;
  }
}

void _sheet::draw() {
  // Leaves before anything changes, so a collapsed list keeps its last contentHeight and scroll.
  if (!(height > 0)) return;
  _liststate& st = listState;
  if (st.barMode == 2) st.buttonsShown = 1;
  // Saved after the barMode test, so buttons forced on by mode 2 stay on after the draw, while the
  // hiding for window 20 lasts only until the restore at the end.
  const uint8_t savedShown = st.buttonsShown;
  if (owner == 20) st.buttonsShown = 0;

  // currentFolder is shared by all lists, so it is limited to this list's folders only where the
  // window has no other list. Choosing an item outside a folder can leave it negative, which the
  // next test raises to 0.
  if (folderCount > 0 && wndSheetCount(owner) == 1)
    st.currentFolder = std::clamp(st.currentFolder, 0, folderCount - 1);
  if (st.currentFolder < 0) st.currentFolder = 0;

  const float s = Scale(owner);
  // A placing pass skips the GL calls here but still updates button positions, contentHeight and
  // scroll.
  const bool real = !notRealDrawFl;
  const float T = (wnd && owner >= 0 && owner < kWindowCount) ? wnd[owner].texH : 0;
  if (real) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2Dmy(0, width * s, height * s, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // GL counts viewport rows from the bottom while y counts from the top. With texH 600, scale 2,
    // y 50 and height 100, the viewport's lower edge is 600 - 300 = 300.
    glViewport(int(x * s), int(T - (y + height) * s), int(width * s), int(height * s));
    shirf.prepareOrtho(0, 0, width * s, height * s);

    _rgbaf bg = background;
    // Window 14 keeps the list's own background only while panelParam is 2 and this is not list 1.
    if (irf && owner == 14 && !(wnd && wnd[14].panelParam == 2 && listIndex != 1))
      bg = irf->themeColors[kThemeRWHITE];
    if (irf && owner == 12) bg = darken(irf->themeColors[kThemeRWHITE], 0.9f);
    drawRectSimple(0, 0, width, height, bg);
  }

  const float m = barWidth();
  // A bar width of 0 tells the kind's routine that no room is needed for the bar. It runs with the
  // scroll as it stood on entry, since the clamp needs the height it returns.
  const float d = drawKindItems(st.buttonsShown ? m : 0);

  const _rgbaf black = irf ? irf->themeColors[kThemeBLACK] : defc_BLACK;
  if (st.buttonsShown) {
    up.x = width - m, up.y = 0, up.w = m, up.h = m;
    down.x = width - m, down.y = height - m, down.w = m, down.h = m;
    if (real) {
      const _rgbaf track = darkenDec(irf ? irf->themeColors[kThemeLIGHTGRAY] : defc_LIGHTGRAY, 0.07f);
      drawRectSimple(width - m, 0, m + 1, height, track);
      drawRectSimple(width - m, 0, m + 1, height, track, 1);
      up.iconColor = down.iconColor = black;
      up.draw();
      down.draw();
      for (_button* b : {&up, &down})
        if (b->hover) drawRectSimple(b->x, b->y, b->w, b->h, _rgbaf{1, 1, 1, 30 / 255.0f});
    }
  } else {
    // Parked out of the pointer's reach. For window 20 buttonsShown may be on again by the time
    // getMessage() runs, so this position is what keeps the undrawn buttons from being hit.
    up.y = down.y = -10000;
  }

  // The clamp comes before the thumb, so the thumb never shows a scroll
  // that this frame's content no longer has.
  contentHeight = d;
  clampScroll();
  if (st.buttonsShown) {
    thumbRect(thumb.x, thumb.y, thumb.w, thumb.h);
    if (real) {
      drawRectSimple(thumb.x, thumb.y, thumb.w, thumb.h,
                     irf ? irf->themeColors[kThemeLIGHTBLACK] : defc_LIGHTBLACK);
      if (thumb.hover) drawRectSimple(thumb.x, thumb.y, thumb.w, thumb.h, _rgbaf{1, 1, 1, 30 / 255.0f});
    }
  } else {
    thumb.y = -10000;
    if (real && irf && irf->smartmove.active && irf->smartmove.window == owner &&
        irf->smartmove.kind == listIndex) {
      // With no buttons the track is the full height, so the margin and L of thumbRect() drop out.
      // Height 200, content 800 and scroll -300 put the marker at 75, 50 tall.
      const float r = d > 0 ? std::clamp(height / d, 0.0f, 1.0f) : 1.0f;
      drawRectSimple(width - m / 1.5f + 0.5f, -scroll * r, m / 1.5f, height * r,
                     irf->themeColors[kThemeLIGHTBLACK]);
    }
  }

  // Goes back to the whole window's viewport and projection, or whatever is drawn next in this
  // window would land inside the list's area.
  if (real && wnd && owner >= 0 && owner < kWindowCount) {
    const float tw = wnd[owner].texW, th = wnd[owner].texH;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, int(tw), int(th));
    gluOrtho2Dmy(0, tw, th, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    shirf.prepareOrtho(0, 0, tw, th);
  }
  st.buttonsShown = savedShown;
}

// ---- Routing -----------------------------------------------------------------------

void _sheet::routeItemsAndFolders(unsigned msg) {
  _liststate& st = listState;
  // These two lists have handlers of their own, which getMessage() calls just before this routine.
  if (owner == 12 && listIndex == 0) return;
  if (owner == 14 && listIndex == 0) return;
  int limit = itemCount;
  for (int i = 0; i < limit; i++) {
    _item& it = items[i];
    if (!it.visible) continue;
    if (irf->pointerCaptured) continue;
    // An item whose folder number is outside the folder array counts as lying in an open folder.
    // List 1 of window 12 gets its messages even when the folder is closed.
    const bool inOpen = it.folder < 0 || it.folder >= folderCount || folders[it.folder].open;
    if (!inOpen && !(owner == 12 && listIndex == 1)) {
      if (it.hover) it.hover = 0, markWndDirty(owner);
      continue;
    }
    it.getMessage(msg);
    if (it.hover && (msg == kMsgLeftUp || msg == kMsgRightDown)) {
      st.currentFolder = it.folder;
      // One message chooses at most one item. Leaving the loop straight after the call also means
      // `it` is not used again should the choice replace the item array.
      takeResult(i, msg);
      break;
    }
  }
  for (int f = 0; f < folderCount; f++) {
    _folder& row = folders[f];
    if (row.hover) row.hover = 0, markWndDirty(owner);
    if (!row.visible || !irf->mouseInRect(row.x, row.y, row.width, row.height, owner)) continue;
    if (msg == kMsgMove && !irf->pointerCaptured) {
      row.hover = 1, markWndDirty(owner);
    } else if (msg == kMsgLeftUp && irf->startMouseInRect(row.x, row.y, row.width, row.height, owner)) {
      row.hover = 1, markWndDirty(owner);
      // A release flagged as a double click only selects the row, which keeps the second click
      // from undoing the first.
      if (!mouseFlags.doubleClick) row.open = !row.open;
      st.currentFolder = f;
    } else if (msg == kMsgRightDown) {
      row.hover = 1, markWndDirty(owner);
      st.currentFolder = f;
    }
  }
}

void _sheet::routeDefkeys(unsigned msg) {
  // While a hot key is being defined the rows are left alone, so the row that was double-clicked
  // stays lit and captureOwner keeps its entry.
  if (!defkeyItems || tool == kToolDefineHotkey) return;
  for (int i = 0; i < defkeyCount; i++) {
    _itemdefkey& r = defkeyItems[i];
    if (r.hovered) r.hovered = 0, markWndDirty(owner);
    if (!irf->mouseInRect(r.x, r.y, r.width, r.height, owner)) continue;
    if (msg == kMsgMove) {
      r.hovered = 1, markWndDirty(owner);
    } else if (msg == kMsgDoubleClick) {
      r.hovered = 1;
      tool = kToolDefineHotkey;
      markWndDirty(owner);
      listState.captureOwner = r.entry;
      irf->pointerCaptured = 1;
    }
  }
}

// The order of the steps matters, since several of them end the message. Once step 8 has moved the
// hit origin, a return must first set it back to 0, or later hit tests would be shifted by this
// list's corner.
void _sheet::getMessage(unsigned msg) {
  if (!irf || !wnd) return;
  _liststate& st = listState;
  const float s = Scale(owner);

  // 1. Hand scrolling while Space alone is held.
  if (listOnlyKeyHeld(kKeySpace) &&
      (!irf->pointerCaptured || tool == kToolHandScroll || (tool == kToolRowHover && !penHeld()))) {
    irf->pointerCaptured = 1;
    tool = kToolHandScroll;
    listSetCursor(1);
    // Marks the press as belonging to the hand tool. Step 17 looks for -1000 before it lets
    // windows 9 and 11 drag-scroll; other windows do so without it.
    pressY = -1000;
  } else if (!listOnlyKeyHeld(kKeySpace) && tool == kToolHandScroll) {
    irf->pointerCaptured = 0;
    tool = kToolInterface;
    irf->activeWnd = owner;
    listSetCursor(0);
  }
  // 2. The row hover capture ends here; the kind handler takes it again.
  if (tool == kToolRowHover && listIndex == 0) {
    // The test below is against the whole window, so the origin must be 0 first. Only list 0 does
    // this, which keeps a second list of the same window from dropping a capture that the first
    // has just taken.
    irf->hitOriginX = irf->hitOriginY = 0;
    tool = irf->mouseInRect(0, 0, wnd[owner].w, wnd[owner].h, owner) ? kToolInterface : maintool;
    irf->pointerCaptured = 0;
  }
  // 3. Lists that ignore the pointer outside themselves.
  const bool inside = irf->mouseInRect(x, y, width, height, owner);
  // A thumb drag is let through so that it goes on when the pointer slides off the list. Steps 1
  // and 2 have already run by now, so letting go of Space outside the list still ends hand
  // scrolling.
  if (!inside && tool != kToolListThumbDrag && leavesEarly(owner, listIndex)) return;
  // 4.
  if (tool == kToolListScrollHeld) return;
  // Not reached while a bar part is held; calcSheetsBtns() then does the scrolling and ends the
  // hold.
  if (!penHeld() || msg == kMsgLeftUp) pressed = 0;
  // 5. The drag scroller moves the scroll.
  if (irf->smartmove.active) {
    clampScroll();
    irf->hitOriginX = irf->hitOriginY = 0;
    return;
  }
  // 7. A thumb drag of another list.
  if (tool == kToolListThumbDrag && (st.captureOwner != owner || st.captureList != listIndex)) return;

  // 8. Item coordinates are relative to the list from here on.
  irf->hitOriginX = int(x), irf->hitOriginY = int(y);
  if (owner == 14 && listIndex == 0) getMessage_forTextures(msg);
  if (owner == 12 && listIndex == 0) getMessage_forBrforms(msg);
  // 9, 10.
  routeItemsAndFolders(msg);
  // 11.
  routeDefkeys(msg);
  // 12. Kind handlers.
  if (owner == 11) getMessage_forBrushes(msg);
  if (owner == 9) getMessage_forLayers(msg);
  // A true result ends the message, so the scroll buttons, wheel and drag-scrolling below don't
  // get it.
  if (owner == 62 && collibSheetMessage && collibSheetMessage(msg)) {
    irf->hitOriginX = irf->hitOriginY = 0;
    return;
  }

  // 13. Scroll buttons.
  if (st.buttonsShown) {
    up.getMessage(msg);
    down.getMessage(msg);
    // Records which list and part are held, so that calcSheetsBtns() can find them on later turns,
    // and resets the hit origin so the caller can return at once.
    auto grab = [&](int part) {
      tool = kToolListScrollHeld;
      glow.disableAll();
      irf->pointerCaptured = 1;
      st.captureOwner = owner, st.captureList = listIndex, st.heldPart = part;
      irf->hitOriginX = irf->hitOriginY = 0;
    };
    // Tests the pen rather than the message, so a hold also starts when an uncaptured pen slides
    // onto the part while down. The thumb below needs a real press.
    if (!irf->pointerCaptured && penHeld()) {
      if (irf->mouseInRect(up.x, up.y, up.w, up.h, owner)) {
        grab(0);
        return;
      }
      if (irf->mouseInRect(down.x, down.y, down.w, down.h, owner)) {
        grab(2);
        return;
      }
      const bool onThumb = irf->mouseInRect(thumb.x, thumb.y, thumb.w, thumb.h, owner);
      // What remains of the bar after both buttons and the thumb is the page area.
      if (!up.hover && !down.hover && !thumb.hover && !onThumb &&
          irf->mouseInRect(width - up.w, 0, up.w, height, owner)) {
        grab(1);
        // Starts above the 0.15 limit in calcSheetsBtns(), so the first page step comes on its
        // next turn instead of after a wait.
        st.pageTimer = 1.0f;
        return;
      }
    }
    // 14. The thumb.
    thumb.getMessage(msg);
    if (msg == kMsgLeftDown && !irf->pointerCaptured &&
        irf->mouseInRect(thumb.x, thumb.y, thumb.w, thumb.h, owner)) {
      tool = kToolListThumbDrag;
      irf->pointerCaptured = 1;
      st.captureOwner = owner, st.captureList = listIndex;
    }
  }
  // 15. The wheel; a list without height has no steps.
  const float step = (owner == 9 || owner == 11) ? 13.0f : 8.0f;
  if (inside && height > 0 && (msg == kMsgWheelUp || msg == kMsgWheelDown)) {
    // The step grows with the content, so a long list needs no more notches than a short one. With
    // step 8, content 800, height 200 and scale 2, one notch moves 16 units.
    const float d = step * contentHeight / height / s;
    scroll += msg == kMsgWheelUp ? d : -d;
    glow.disableAll();
    markWndDirty(owner);
  }
  // 16. The thumb drag.
  if (tool == kToolListThumbDrag && st.captureOwner == owner && st.captureList == listIndex &&
      penHeld() && height > 0) {
    // Dividing by the scale turns pixels into list units, and the content ratio makes up for the
    // thumb's shorter travel. At content 800, height 200 and scale 1, moving down 10 pixels lowers
    // scroll by 40. Step 18 clamps the result.
    scroll += (contentHeight / height) * (listOldPointerY() - mousey) / s;
    glow.disableAll();
    markWndDirty(owner);
  }
  // 17. Drag-scrolling.
  const float plainW = st.buttonsShown ? width - 12 : width;
  if (irf->mouseInRect(0, 0, plainW, height, owner) && (st.barMode != 2 || tool == kToolHandScroll)) {
    // Drag-scrolling is measured from this press: pressed at 300, the pointer starts it at 313 but
    // not at 312, so small wobbles remain clicks.
    if (msg == kMsgLeftDown) st.dragScrollStartY = mousey;
    if (msg == kMsgMove && penHeld() && irf->customEditPanel < 0 &&
        (!irf->pointerCaptured || tool == kToolHandScroll) &&
        std::fabs(mousey - st.dragScrollStartY) > 12 &&
        (pressY == -1000 || (owner != 9 && owner != 11))) {
      // The scroller gets the address of scroll and the two ends it may move between. While it is
      // active, later messages stop at step 5.
      irf->smartmove.set(&scroll, height - contentHeight, 0, owner, listIndex);
      tool = kToolDragScroll;
      irf->pointerCaptured = 1;
      clampScroll();
      irf->hitOriginX = irf->hitOriginY = 0;
      return;
    }
  }
  // 18.
  clampScroll();
  irf->hitOriginX = irf->hitOriginY = 0;
}

// ---- Auto-scroll while dragging ------------------------------------------------------

void _sheet::calcSdvigOnSwap(float itemTop, float topZone, float itemHeight) {
  // Scales the step to the refresh rate: g is 7.2 at 60 Hz and 3.6 at 120 Hz, so calls made once
  // per frame scroll at the same speed. An unknown rate counts as 60.
  const float g = 432.0f / (refreshrate > 0 ? refreshrate : 60.0f);
  const float dy = mousey - listOldPointerY();
  const float s = Scale(owner);
  if (topZone > itemTop && dy <= 0) {
    // A pointer at rest counts as moving by 1, so holding the item at the edge keeps the list
    // going. With topZone 100, itemTop 80 and dy 0 at 60 Hz, v is -20 * 7.2 / 100 = -1.44 and
    // scroll rises by 1.44; the cap is 25.2.
    float v = (std::fabs(dy) < 1 ? -1 : dy) * std::fabs(topZone - itemTop) * g / 100;
    v = std::max(v, -3.5f * g);
    const float next = scroll - v;
    // A step that would pass the top is dropped whole. pressY shifts only when scroll does, by the
    // same distance in pixels, so the drag's reference point stays with the content.
    if (next <= 0) {
      scroll = next;
      pressY += std::fabs(v) * s;
    }
  }
  // The lower zone is the last 50 units. With height 300, topZone 0, itemTop 260 and itemHeight
  // 30, the distance is |250 - 290| = 40, which at rest and 60 Hz gives a step of 2.88.
  if (itemTop - topZone > height - 50 && dy >= 0) {
    float v = (std::fabs(dy) < 1 ? 1 : dy) * std::fabs(height - 50 - (itemHeight + itemTop - topZone)) *
              g / 100;
    v = std::min(v, 3.5f * g);
    scroll -= v;
    // At the bottom scroll is set to its limit and pressY stays as it was.
    if (contentHeight < height - scroll) scroll = height - contentHeight;
    else pressY -= std::fabs(v) * s;
  }
  if (scroll > 0) scroll = 0;
}

// ---- Idle step ---------------------------------------------------------------------

void calcSheetsBtns() {
  if (!irf || !wnd) return;
  // Remembered between turns to spot a change of document, or a move between a mask and a non-mask
  // layer; either one redraws window 4. The first turn only stores the values.
  static int lastDoc = -1, lastLayer = -1;
  if (doc && cd >= 0 && cd < kDocumentCount) {
    _DOCUMENT& d = doc[cd];
    const int layer = d.currentLayer;
    if (lastDoc == -1) lastDoc = cd, lastLayer = layer;
    if (d.layers) {
      // Both indices are checked before use, since lastLayer may come from another document.
      const bool maskChange = lastLayer >= 0 && lastLayer < kLayerSlots && layer >= 0 &&
                              layer < kLayerSlots && d.layers[lastLayer].isMask != d.layers[layer].isMask;
      if (lastDoc != cd || (layer != lastLayer && maskChange)) markWndDirty(4);
    }
    lastDoc = cd, lastLayer = layer;
  }
  if (tool != kToolListScrollHeld) return;
  _liststate& st = listState;
  _sheet* l = sheetOf(st.captureOwner, st.captureList);
  // Tool and capture are released even if the list no longer exists; otherwise the pointer would
  // stay captured.
  if (!penHeld()) {
    tool = kToolInterface;
    if (l) {
      l->up.pressed = l->up.hover = 0;
      l->down.pressed = l->down.hover = 0;
      markWndDirty(l->owner);
    }
    irf->pointerCaptured = 0;
    return;
  }
  if (!l) return;
  // Half the content per second, with FPSherz taken as the seconds of one turn: content 800 at
  // 1/60 moves about 6.7 units a turn.
  const float d = 0.5f * l->contentHeight * float(FPSherz);
  if (st.heldPart == 0) l->scroll += d;
  if (st.heldPart == 2) l->scroll -= d;
  if (st.heldPart == 1) {
    // The rectangles below are in list units, so the origin moves to the list's corner for these
    // tests and goes back to 0 afterwards.
    irf->hitOriginX = int(l->x), irf->hitOriginY = int(l->y);
    st.pageTimer += float(FPSherz);
    if (st.pageTimer > 0.15f) {
      st.pageTimer = 0;
      float tx, ty, tw, th;
      l->thumbRect(tx, ty, tw, th);
      const float bx = l->width - l->up.w;
      // The thumb is worked out from the current scroll at each step. Above it the list pages up,
      // below it down, and once the thumb lies under the pointer neither test matches and paging
      // stops.
      if (irf->mouseInRect(bx, 0, l->up.w, ty, l->owner)) l->scroll += l->height;
      else if (irf->mouseInRect(bx, ty + th, l->up.w, l->height - ty - th, l->owner))
        l->scroll -= l->height;
    }
    irf->hitOriginX = irf->hitOriginY = 0;
  }
  l->clampScroll();
  markWndDirty(l->owner);
}
