// The colour library list: layout in list and grid view, drawing and the
// entries' input.
#include "panels/colour_library_list.h"

#include <algorithm>
#include <cmath>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_ids.h"
#include "foundation/lab_tables.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/x11_window.h"
#include "panels/colour_library.h"
#include "panels/panels_globals.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/redraw.h"
#include "ui/theme_editing.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/wnd.h"
#include "ui/window_ids.h"

namespace {

// The y of a row that is not laid out because a folder around it is closed. Hit tests and the drop
// search skip rows at or below this value.
constexpr float kHidden = -10000;

_rgbaf theme(int slot) { return irf ? irf->themeColors[slot] : _rgbaf{}; }

// The entry a drag carries, -1 none.
int gGrabbed = -1;

// Neither this nor the helpers built on it check the index, so callers test `collib.valid` first.
const _colorlib_color& entryOf(int i) { return collib.items[size_t(i)]; }
int parentOf(int i) { return entryOf(i).parent; }
bool isEmptyFolder(int i) { return entryOf(i).isFolder && collib.numLayersInFolder(i) == 0; }
// True when the place directly below the entry is out of sight, so a drop there can't be offered
// as joining its folder.
bool closedOrInClosed(int i) { return (entryOf(i).isFolder && !entryOf(i).isOpen) || collib.inClosedFolder(i); }
// A folder, or its own parent when it is closed.
int openParent(int p) { return collib.valid(p) && !entryOf(p).isOpen ? parentOf(p) : p; }
// The entry is the lowest one of the folder that holds it.
bool lastInItsFolder(int i) {
  // Looks one position down: the entry is the last one when that neighbour lies outside its folder
  // or does not exist. A top-level entry gives false.
  const int p = parentOf(i), below = collib.findId(entryOf(i).position - 1);
  return collib.valid(p) && !(collib.valid(below) && collib.layerInFolder(below, p));
}

bool dragging(const _sheet& l) {
  // The grabbed index is tested against both the library and the row array, because
  // `draggedRowTop` reads the row without a check of its own.
  return tool == kToolColourLibraryDrag && irf && irf->pointerCaptured && listState.captureOwner == l.owner &&
         collib.valid(gGrabbed) && l.collibItems && gGrabbed < l.collibCount;
}

// The dragged row's top under the pointer now, list units.
float draggedRowTop(const _sheet& l) {
  // Pointer travel is in screen pixels and rows are in list units, so at a scale of 2 a travel of
  // 30 pixels moves the ghost by 15.
  return l.collibItems[gGrabbed].y + (mousey - l.pressY) / Scale(l.owner);
}

void startDrag(_sheet& l, int entry) {
  tool = kToolColourLibraryDrag;
  irf->pointerCaptured = 1;
  listState.captureOwner = l.owner, listState.captureList = l.listIndex;
  listSetCursor(2);
  gGrabbed = entry;
  // The ghost keeps to the pointer from the press on.
  l.pressX = listPressX(), l.pressY = listPressY();
  // No target is known yet; a release before one is found leaves the position at -1 and
  // `applyCollibDrop` moves nothing.
  l.dropPos = -1, l.dragItem = -2;
  markWndDirty(l.owner);
}

void drawDragFeedback(_sheet& l, float W) {
  if (!dragging(l)) return;
  const float S = float(std::max(1, collib.itemSize));
  const float yTop = draggedRowTop(l);
  l.calcSdvigOnSwap(yTop, float(int(S) / 2), S);
  if (!notRealDrawFl) {
    drawRectSimple(0, yTop, W, S, _rgbaf{1, 1, 1, 50 / 255.0f});
    l.drawSwapPreviewOpacity_forCollib(0, yTop, gGrabbed);
  }
  // Runs even in a pass that draws nothing, because it also stores the target in the sheet, where
  // the release can fall back on it.
  const _collibdrop drop = findCollibDrop(l, gGrabbed, yTop);
  if (notRealDrawFl || drop.position < 0 || !irf) return;
  drawRect(drop.markerX, drop.markerY, W - drop.markerX, 3, irf->themeColors[kThemeRED]);
}

}  // namespace

// ---- Drag and drop -------------------------------------------------------------------

_collibdrop findCollibDrop(_sheet& l, int g, float yTop) {
  _collibdrop out;
  l.dropPos = -1;
  // Rows and entries can differ in number until `reinitSheet` has run, so only indices present in
  // both are used.
  const int n = std::min(l.collibCount, collib.getSize());
  const _itemcollib* rows = l.collibItems;
  if (!rows || !collib.valid(g) || g >= n || collib.gridView) return out;
  const int S = std::max(1, collib.itemSize);
  // Whole-number half: rows of 25 give 12. The ghost's top must be less than that from a row's
  // top, so halfway between two rows, 12.5 from each, no row matches.
  const float half = float(S / 2);
  const int posG = entryOf(g).position;
  const bool gFolder = entryOf(g).isFolder != 0;
  auto x0 = [&](int i) { return float(rows[i].indent) + 2; };
  // Records the target twice, in the result for the marker and in the sheet for `applyCollibDrop`,
  // so the drop goes where the marker was shown.
  auto target = [&](float markerY, float markerX, int parent, int position) {
    out.markerY = markerY, out.markerX = markerX;
    l.dragItem = out.parent = parent;
    l.dropPos = out.position = position;
    return out;
  };
  for (int a = n - 1; a >= 0; a--) {
    const int t = collib.findId(a);
    if (!collib.valid(t) || t >= n) continue;
    const _itemcollib& rt = rows[t];
    if (rt.y <= kHidden || !(std::fabs(rt.y - yTop) < half)) continue;
    // A folder can't be dropped among its own contents.
    if (gFolder && collib.layerInFolder(t, g)) continue;
    if (a >= posG) {
      // Moving up: into the folder above, or above t.
      const bool own = t == g;
      const int s = collib.findId(a + 1);
      // Offers the folder that ends just above t: s is an empty open folder, or the last member of
      // a folder that t is outside of. The ghost must be above t's top. On its own row it must be
      // at least 10 units up, so a slight shake changes nothing.
      if (!(own && rt.y - yTop < 10) && a < n - 1 && collib.valid(s) && !closedOrInClosed(s) && yTop < rt.y &&
          (isEmptyFolder(s) || (collib.valid(parentOf(s)) && !collib.layerInFolder(t, parentOf(s))))) {
        const bool empty = isEmptyFolder(s);
        const float mx = empty ? x0(s) + float(S / 4) : collib.valid(parentOf(s)) ? x0(s) : 0;
        // The target position is t's own, right below s. For a colour on its own row this is no
        // move at all, and only the parent set by `applyCollibDrop` changes.
        return target(rt.y - 4, mx, empty ? s : openParent(parentOf(s)), a);
      }
      if (own) continue;
      // The entry takes t's position and folder, pushing t and those below it down, as the marker
      // on t's top edge shows.
      return target(rt.y, collib.valid(parentOf(t)) ? x0(t) : 0, parentOf(t), a);
    }
    // Moving down: below t, inside t's folder, or below t.
    if (t == g) continue;
    const int p = collib.findId(a - 1);
    const bool tFolder = entryOf(t).isFolder != 0;
    if (a > 0 && collib.valid(p) && yTop < rt.y) {
      // While the ghost is still above t's top, the drop stays within t's folder: t is its last
      // colour, an empty open folder to be filled, or a folder at the end of its own folder. The
      // last case applies only within a quarter row, 6.25 units for rows of 25.
      const bool lastMember = !tFolder && collib.valid(parentOf(t)) && !collib.layerInFolder(p, parentOf(t));
      const bool emptyOpen = tFolder && entryOf(t).isOpen && isEmptyFolder(t);
      const bool lastFolder = tFolder && !emptyOpen && lastInItsFolder(t) && rt.y - yTop < float(S) / 4;
      if (lastMember || emptyOpen || lastFolder)
        return target(rt.y + float(S) - 4, emptyOpen ? x0(t) + float(S / 4) : x0(t),
                      emptyOpen ? t : openParent(parentOf(t)), a);
    }
    float mx = 0;
    if (collib.valid(p) && collib.valid(parentOf(p)) && entryOf(parentOf(p)).isOpen) mx = x0(p);
    else if (tFolder && !entryOf(t).isOpen && collib.valid(parentOf(t)) && !lastInItsFolder(t)) mx = x0(t);
    // The entry lands between t and p and joins p. Below an open folder with contents, p is its
    // first child, so this leads into that folder.
    int parent = collib.valid(p) ? parentOf(p) : -1;
    if (tFolder && !entryOf(t).isOpen) {
      // The hidden contents are skipped to find the real neighbour: a closed folder at 7 with 3
      // members is followed by position 3. `moveBlock` steps over the same entries when the move
      // is made.
      const int below = collib.findId(a - collib.numLayersInFolder(t) - 1);
      parent = collib.valid(below) ? parentOf(below) : -1;
    }
    return target(rt.y + float(S), mx, parent, a);
  }
  return out;
}

bool applyCollibDrop(_sheet& l, int g) {
  if (irf) irf->pointerCaptured = 0;
  tool = kToolInterface;
  listSetCursor(0);
  markWndDirty(l.owner);
  // Target and parent are read before the fields are cleared. The clearing comes ahead of the
  // checks, so a refused drop also ends the drag.
  const int position = l.dropPos, parent = l.dragItem;
  l.dropPos = -1, l.dragItem = -2;
  gGrabbed = -1;
  const int n = collib.getSize();
  if (!collib.valid(g) || position < 0 || position >= n) return false;
  _colorlib_color& e = collib.items[size_t(g)];
  const int at = collib.findId(position);
  if (e.isFolder && (at == g || collib.layerInFolder(at, g))) return false;
  // The new parent must be a folder outside the moved entry, or the links would form a loop. -1
  // and -2 are not valid indices and pass through.
  if (collib.valid(parent) && (parent == g || collib.layerInFolder(parent, g) || !entryOf(parent).isFolder))
    return false;
  if (e.isFolder) collib.swapFoldersArrange(e.position, position);
  else collib.swapLayersArrange(e.position, position);
  // Comes after the move, because `moveBlock` picks a parent of its own. -2 keeps that pick; any
  // other value, including -1 for the top level, replaces it. `e` still refers to the same entry,
  // as moves change positions and not array places.
  if (parent != -2) e.parent = parent;
  collib.selected = g;
  return true;
}

int collibGrabbed() { return gGrabbed; }

_rgba collibShownColour(int i) {
  const _colorlib_color& e = collib.items[size_t(i)];
  // The stored 0..1 values are clamped and truncated to bytes, 0.5 giving 127. Lab entries are
  // then converted in place so the screen gets RGB.
  uint8_t px[4] = {uint8_t(std::clamp(e.color[0], 0.0f, 1.0f) * 255),
                   uint8_t(std::clamp(e.color[1], 0.0f, 1.0f) * 255),
                   uint8_t(std::clamp(e.color[2], 0.0f, 1.0f) * 255), 255};
  if (e.colorMode == 1 || e.colorMode == 2) _mlab::LAB2RGB_table(px);
  return _rgba{px[0], px[1], px[2], 255};
}

// Fits as many whole cells of at least s as the width allows and widens them to fill the line: 260
// with s = 25 gives 10 cells of 26. A list narrower than s gets one cell of its full width.
int collibGridCell(float w, int s) { return int(w / float(std::max(1, int(w / float(std::max(1, s)))))); }

void _collib::reinitSheet() {
  _sheet* l = sheetOf(62, 0);
  if (!l) return;
  const int n = collib.getSize();
  _itemcollib* a = n > 0 ? new _itemcollib[size_t(n)] : nullptr;
  // Row i belongs to array entry i, not to position i; the drop search and the layout index rows
  // that way. An empty library gets a null array.
  for (int i = 0; i < n; i++) a[i].entry = i, a[i].owner = 62, a[i].listIndex = l->listIndex;
  l->setCollibItems(a, n);
}

// ---- Layout --------------------------------------------------------------------------

float _sheet::drawItemsForCollib(float bw) {
  const int n = std::min(collibCount, collib.getSize());
  if (!collibItems || n <= 0) return 0;
  const float W = width - bw;
  const int S = std::max(1, collib.itemSize);
  // Every row starts hidden, and only those laid out below get a real place, so rows of a folder
  // closed since the last pass drop out of hit tests.
  for (int i = 0; i < n; i++) collibItems[i].y = kHidden;
  // Entries from the highest position down.
  std::vector<int> order;
  order.reserve(size_t(n));
  for (int i = 0; i < n; i++) order.push_back(i);
  // The highest position is shown at the top, so the order runs downwards.
  std::sort(order.begin(), order.end(),
            [](int a, int b) { return collib.items[size_t(a)].position > collib.items[size_t(b)].position; });
  std::vector<int> shown;
  for (int i : order)
    if (!collib.inClosedFolder(i)) shown.push_back(i);
  float content = 0;
  if (!collib.gridView) {
    int k = 0;
    for (int i : shown) {
      _itemcollib& it = collibItems[i];
      // Each level indents by a third of a row in whole units: with rows of 25 that is 8, so an
      // entry two folders deep starts at 16.
      it.indent = collib.layerInNumFolder(i) * (S / 3);
      it.x = 0, it.width = W, it.height = float(S);
      it.y = float(S * k) + scroll + 1;
      it.draw();
      content += float(S + 5);
      k++;
    }
    // Drawn after all rows, so the ghost and marker lie over them and the search uses the places
    // of this pass.
    drawDragFeedback(*this, W);
    return content;
  }
  const float u = float(collibGridCell(W, S));
  float px = 0;
  int line = 0;
  for (size_t k = 0; k < shown.size(); k++) {
    const int i = shown[k];
    const _colorlib_color& e = collib.items[size_t(i)];
    _itemcollib& it = collibItems[i];
    it.indent = collib.layerInNumFolder(i) * int(u);
    it.height = u;
    if (e.isFolder) {
      it.x = 0, it.width = W;
    } else {
      // A px of 0 means a fresh line, which starts at the entry's indent.
      if (px == 0) px = float(it.indent);
      // Wraps when the cell would pass the right edge, with a little slack for float error. With W
      // = 100, u = 25 and an indent of 25, cells go at 25, 50 and 75, and the fourth starts a new
      // line. The second test keeps one cell on a line however narrow it is.
      if (px + u > W + 0.001f && px > float(it.indent)) {
        content += u + 5;
        line++;
        px = float(it.indent);
      }
      it.x = px, it.width = u;
      px += u;
    }
    it.y = u * float(line) + scroll + 1;
    it.draw();
    const bool last = k + 1 == shown.size();
    if (!last) {
      const _colorlib_color& next = collib.items[size_t(shown[k + 1])];
      // A folder has a line to itself, and colours of different parents never share one, so each
      // group starts at its own indent.
      if (next.isFolder || e.isFolder || next.parent != e.parent) {
        content += it.height + 5;
        line++;
        px = 0;
      }
    }
  }
  return content;
}

// ---- Drawing -------------------------------------------------------------------------

void _itemcollib::draw() {
  if (notRealDrawFl || !irf || entry < 0 || entry >= collib.getSize()) return;
  _sheet* l = sheetOf(owner, listIndex);
  // Rows wholly above or below the list are skipped; a partly visible one is still drawn.
  if (y < -height || (l && y > l->height)) return;
  const _colorlib_color& e = collib.items[size_t(entry)];
  const _rgbaf c = rgba2rgbaf(collibShownColour(entry));
  const bool current = collib.selected == entry;
  const _rgbaf black = theme(kThemeBLACK);
  if (collib.gridView && !e.isFolder) {
    drawRectSimple(x, y, width, height, c);
    if (current) drawRectSimple(x, y, width, height, theme(kThemeGRAY), 1);
  } else {
    const _rgbaf bg = current ? theme(kThemeLIGHTBLACK) : theme(kThemeLIGHTGRAY);
    drawRectSimple(x, y, width, height, bg);
    drawRectSimple(x - 1, y, width + 2, height, darken(bg, 0.8f), 1);
    if (e.isFolder) drawRectTextured(x + float(indent) + 2, y + 2, height - 4, height - 4, black, e.isOpen ? 13 : 12);
    else drawRectSimple(x + float(indent) + 2, y + 2, height - 4, height - 4, c);
    const float base = y + height / 2 + drawState.fontSize / 3;
    drawText(x + float(indent) + height + 10, base, 1, black, e.name);
    if (e.colorMode != 0) drawText(x + width - 42, base - 1, 0.7f, black, L"*");
    if (!e.isFolder) {
      _rgbaf sep = theme(kThemeDARKGRAY);
      sep.a = 0.5f;
      // The separated strip at the right edge marks where a click stores the main colour in the
      // entry; `getMessage` tests for it there.
      drawRazdelitelVert(x + width - 23, y + 4, x + width - 23, y + height - 4, sep, 1);
      const float P = float(int(height / 2 - 2));
      drawRectTextured(x + width - 11 - P / 2, y + height / 2 - P / 2, P, P, black, 66);
    }
  }
  if (tool == kToolDefineColourKey && current)
    drawRectSimple(x, y, width, height, _rgbaf{1, 25 / 255.0f, 25 / 255.0f, 50 / 255.0f});
}

void _sheet::drawSwapPreviewOpacity_forCollib(float px, float py, int entry) {
  if (notRealDrawFl || !collibItems || entry < 0 || entry >= collibCount) return;
  // The row drawn again at the ghost's place, dimmed by the band under it.
  _itemcollib copy = collibItems[entry];
  // Working on a copy leaves the real row's place alone, which the next drag position and the hit
  // tests read.
  copy.x += px;
  copy.y = py;
  copy.draw();
  drawRectSimple(px, py, copy.width, copy.height, _rgbaf{1, 1, 1, 0.4f});
}

// ---- Input ---------------------------------------------------------------------------

bool _itemcollib::getMessage(unsigned msg) {
  if (!irf || entry < 0 || entry >= collib.getSize()) return false;
  // Hover is dropped before the hit test, so a row the pointer has just left is repainted too.
  if (hovered) hovered = 0, markWndDirty(owner);
  if (!irf->mouseInRect(x, y, width, height, owner)) return false;
  _colorlib_color& e = collib.items[size_t(entry)];
  const int S = std::max(1, collib.itemSize);
  if (msg == kMsgMove) {
    hovered = 1, markWndDirty(owner);
    return false;
  }
  const bool rebuild = doc && cd >= 0 && cd < kDocumentCount && doc[cd].rebuildUnder;
  // A row counts as clicked only when the press also began on it and the document is not
  // rebuilding. A true answer makes `sheetGetMessage` select the entry.
  auto pressRule = [&] {
    if (rebuild || !irf->startMouseInRect(x, y, width, height, owner)) return false;
    hovered = 1, markWndDirty(owner);
    return true;
  };
  if (msg == kMsgLeftUp) {
    const bool modifier = listKeyHeld(kKeyCmd) || listKeyHeld(kKeyShift);
    // A click with Cmd or Shift, or on the right strip in list view, overwrites the entry with the
    // main colour. It answers false, so the selection stays as it was.
    if (!e.isFolder && (modifier || (!collib.gridView && irf->mouseInRect(x + width - 25, y, 25, height, owner)))) {
      e.color[0] = maincolor.r / 255, e.color[1] = maincolor.g / 255, e.color[2] = maincolor.b / 255;
      e.colorMode = doc && cd >= 0 && cd < kDocumentCount ? doc[cd].colorMode : 0;
      markWndDirty(owner);
      return false;
    }
    // The icon's square opens or closes the folder. The second click of a double click is left
    // out, so it does not undo the first.
    if (!mouseFlags.doubleClick && e.isFolder && irf->mouseInRect(x + float(indent), y + 2, float(S), float(S), owner)) {
      e.isOpen = !e.isOpen;
      markWndDirty(owner);
      return true;
    }
    return pressRule();
  }
  if (msg == kMsgLongPress) return pressRule();
  // Renaming needs the entry selected already and the pointer right of its icon or swatch. The
  // rectangle reaches past the row, but the test at the top has already limited the pointer to it.
  if (msg == kMsgDoubleClick && !collib.gridView && collib.selected == entry &&
      irf->mouseInRect(x + float(indent) + height, y, width, height, owner)) {
    collibStartRename(entry);
    return false;
  }
  return false;
}

bool collibStartRename(int entry) {
  _sheet* l = sheetOf(62, 0);
  if (!irf || !wnd || !l || wnd[kWndColorlib].edits.empty() || !collib.valid(entry) || !l->collibItems ||
      entry >= l->collibCount)
    return false;
  const _itemcollib& it = l->collibItems[entry];
  _edit& f = wnd[kWndColorlib].edits[0];
  // The field lies over the name: the row's place is relative to the list, so the list's own
  // offset is added, then the indent and the square swatch.
  f.x = l->x + it.x + it.height + 5 + float(it.indent);
  f.y = l->y + it.y + it.height / 2 - 10;
  f.w = it.width - 2 * it.height - 5;
  f.h = drawState.fontSize * 1.6f;
  f.savedText = f.text = collib.items[size_t(entry)].name;
  f.startInput();
  tool = kToolEditField;
  irf->pointerCaptured = 1;
  markWndDirty(62);
  // With the pen taken as lifted, the press that opened the field can't start a row drag, which
  // requires `penDown`.
  if (wacom) wacom->penDown = 0;
  return true;
}

// ---- List input ----------------------------------------------------------------------

bool _collib::sheetGetMessage(unsigned msg) {
  _sheet* l = sheetOf(62, 0);
  if (!irf || !l || !l->collibItems) return false;
  if (tool == kToolColourLibraryDrag) {
    if (msg == kMsgLeftUp) {
      // The drop where the pointer is let go, or the last frame's when the
      // pointer lies past every row.
      if (dragging(*l)) {
        const int framePos = l->dropPos, frameParent = l->dragItem;
        // Searches again at the release point, since the pointer may have moved after the last
        // drawn frame.
        findCollibDrop(*l, gGrabbed, draggedRowTop(*l));
        if (l->dropPos < 0) l->dropPos = framePos, l->dragItem = frameParent;
      }
      applyCollibDrop(*l, gGrabbed);
      return true;
    }
    // A move only asks for a redraw; the drawing pass then finds and shows the new target.
    if (msg == kMsgMove) markWndDirty(62);
    return dragging(*l);
  }
  const int n = std::min(l->collibCount, getSize());
  const int mode = listState.barMode;
  const bool modifier =
      listKeyHeld(kKeyCmd) || listKeyHeld(kKeyShift) || listKeyHeld(kKeyAlt) || listKeyHeld(kKeySpace);
  const bool pen = wacom && wacom->penDown;
  const bool inList = irf->mouseInRect(0, 0, l->width, l->height, 62);
  for (int i = 0; i < n; i++) {
    _itemcollib& it = l->collibItems[i];
    if (it.y <= kHidden) continue;
    const int e = it.entry;
    if (msg == kMsgRightDown && irf->mouseInRect(it.x, it.y, it.width, it.height, 62)) {
      // A right press on a folder is used up without effect, as a folder has no colour to edit.
      if (items[size_t(e)].isFolder) return true;
      // The quick picker edits the entry's colour, starting from it; the
      // main colour comes back when the picker closes.
      listSetCursor(0);
      irf->pointerCaptured = 0;
      showFastColorPicker(mousex + 70, mousey - 50, 62, true);
      uint8_t bytes[3];
      collibPickBytes(items[size_t(e)], doc && cd >= 0 && cd < kDocumentCount ? doc[cd].colorMode : 0, bytes);
      colorDop(bytes);
      themeEdit.quickPickerItem = e;
      markWndDirty(62);
      return true;
    }
    // A press in a row's grab zone may become a drag (list view only). The
    // press point counts: a quick move can leave the row before the pointer
    // has gone the few pixels that start the drag.
    bool moved = false;
    // The zone leaves out 35 units at the left for the icon and 25 at the right for the store
    // strip. Mode 2 lets any row be dragged, mode 1 only the selected one. A capture under
    // `kToolRowHover` is this code's own from an earlier message, so the test continues through
    // it.
    if (mode >= 1 && !gridView && !modifier && inList && pen && (!irf->pointerCaptured || tool == kToolRowHover) &&
        (mode == 2 || selected == e) &&
        irf->startMouseInRect(it.x + 35, it.y, it.width - 35 - 25, it.height, 62)) {
      tool = kToolRowHover;
      irf->pointerCaptured = 1;
      listState.captureOwner = 62, listState.captureList = l->listIndex;
      // Only vertical travel counts, and the threshold grows with the interface: 12 pixels at a
      // factor of 2.
      if (pen && std::fabs(mousey - listPressY()) > 6 * ScaleFactor()) moved = true;
    }
    if (moved) {
      startDrag(*l, e);
      return true;
    }
    // Without scroll buttons a drag starts by holding the press still on the
    // selected row: the long-press detector watches it and answers with
    // `kMsgLongPress`.
    if (mode == 0 && msg == kMsgLeftDown && !gridView && !modifier && inList && selected == e &&
        !irf->pointerCaptured &&
        irf->mouseInRect(it.x + 35, it.y, it.width - 35 - 25, it.height, 62))
      irf->waitpress.set(l->x + it.x, l->y + it.y, it.width, it.height, 62);
    if (mode == 0 && msg == kMsgLongPress && !gridView && !modifier && pen && selected == e && inList &&
        irf->mouseInRect(it.x + 35, it.y, it.width - 35 - 25, it.height, 62)) {
      startDrag(*l, e);
      return true;
    }
    if (!it.getMessage(msg)) continue;
    // A long press is used up here without changing the selection.
    if (msg == kMsgLongPress) return true;
    const bool already = selected == e;
    selected = e;
    // The colour is picked only when the selection changes, so clicking the selected entry again
    // keeps a main colour the user has adjusted since.
    if (!already) pickColorFromCol(e);
    markWndDirty(62);
    return true;
  }
  return false;
}
