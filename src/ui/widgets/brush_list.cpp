// The brush list: one row or grid cell per entry of the shown category, in
// the user's order, and the drag of a row (or the multi-selection) to a new
// place, computed every frame while the row follows the pointer.
#include "ui/redraw.h"
#include "ui/widgets/brush_list.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "gldraw/text_drawing.h"
#include "library/background_loader.h"
#include "library/brush_categories.h"
#include "library/brush_icons.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/x11_window.h"
#include "ui/hover_glow.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/custom_panels/custom_transfer.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

// Lays out, paints and handles input for the brush rows. Layout turns the listed entries into row
// and column places, writes them into `brushItems` and paints from there; input hit-tests those
// stored rectangles, so it depends on an earlier layout. A handler on the row sets `hover` when
// the sheet should go on with selection or dragging. During a drag, `tool` and
// `irf->pointerCaptured` switch both passes over: layout keeps recomputing `dropPos` and
// `dragItem` from the pointer, and the release hands the last result to `swapBrush`.
_brushlistview brushView;

namespace {

_rgbaf theme(int slot, _rgbaf fallback) { return irf ? irf->themeColors[slot] : fallback; }
_rgbaf alpha(_rgbaf c, float a) { return _rgbaf{c.r, c.g, c.b, a}; }

// Checks the index against the count and the vector, since the two can differ, and rejects
// negative "no entry" values, so folder and brush links can be passed in without a test of their
// own.
bool validEntry(int i) { return i >= 0 && i < numberOfBrushes && i < int(brushf.size()); }

// Without a tablet object the pen reads as not held, so the drags below, which need a held pen, do
// not start.
bool penHeld() { return wacom && wacom->penDown; }

// A label colour (0..255) as a drawing colour; the grey default is no label.
bool hasLabel(const _brush& b) {
  // The comparison is exact on all four channels, alpha included. A label painted with grey 180
  // and alpha 255 therefore reads as no label.
  return !(b.labelColor.r == 180 && b.labelColor.g == 180 && b.labelColor.b == 180 && b.labelColor.a == 255);
}
_rgbaf labelOf(const _brush& b) {
  return _rgbaf{b.labelColor.r / 255, b.labelColor.g / 255, b.labelColor.b / 255, 1};
}

// The current brush, or the main brush of the current partner.
bool isCurrentRow(int i) {
  if (i == currentBrush) return true;
  return validEntry(currentBrush) && brushf[size_t(currentBrush)].mainBrush == i;
}

bool folderHoldsCurrent(int f) {
  return validEntry(currentBrush) && brushf[size_t(currentBrush)].folder == f;
}

bool inGridLayout(int owner) {
  const _sheet* l = sheetOf(owner, 0);
  return l && l->grid;
}

// Without a sheet the height is made huge, so that the visibility test in `_itembrush::draw` does
// not drop the row.
float listHeight(int owner, int list) {
  const _sheet* l = sheetOf(owner, list);
  return l ? l->height : 100000.0f;
}

float fontSize() { return irf ? drawState.fontSize : 12; }

// A tip form at (x, y, w, h): grey forms through the interface shader,
// colour forms as a texture, a form not decoded yet as the loading icon.
void drawForm(int formIndex, float x, float y, float w, float h, int owner) {
  if (formIndex < 0 || formIndex >= numberOfBrforms || formIndex >= int(brformf.size())) return;
  const _brform& f = brformf[size_t(formIndex)];
  if (!f.listTexture) {
    drawLoadingIcon(x, y, w, h);
    return;
  }
  if (f.channels == 1)
    shirf.drawOnebpptex(x, y, w, h, f.listTexture, theme(kThemeRWHITE, defc_RWHITE), Scale(owner));
  else
    drawRectTexturedGlint(x, y, w, h, theme(kThemeRWHITE, defc_RWHITE), f.listTexture);
}

// Takes two rectangles because the two kinds of tip are placed differently: kind 1 fills the
// `fall` square with the brush's own texture, kind 2 fills the first square with a shared form.
// Other kinds, and kind 1 without a texture, draw nothing.
void drawTip(const _brush& b, float x, float y, float side, float fallX, float fallY, float fallSide,
             int owner) {
  if (b.tipKind == 1 && b.iconTexture)
    drawRectTexturedGlint(fallX, fallY, fallSide, fallSide, theme(kThemeRWHITE, defc_RWHITE), b.iconTexture);
  else if (b.tipKind == 2)
    drawForm(b.formIndex, x, y, side, side, owner);
}

void drawIcon(const _brush& b, float x, float y, float w, float h) {
  if (b.iconIndex < 0 || b.iconIndex >= int(brprev.icons.size())) return;
  const uint32_t t = brprev.icons[size_t(b.iconIndex)].texture;
  if (t) drawRectTexturedGlint(x, y, w, h, theme(kThemeRWHITE, defc_RWHITE), t);
}

// Marks a member row with its folder's label colour, or with a darkened row colour if the folder
// has none. It is drawn from x 0, and an entry whose folder index is not valid gets no mark.
void drawFolderMark(const _brush& b, const _itembrush& it) {
  if (!validEntry(b.folder)) return;
  const _brush& f = brushf[size_t(b.folder)];
  const _rgbaf c = hasLabel(f) ? labelOf(f) : darken(it.colour, 0.3f);
  drawRectTextured(0, it.y - 0.13f * it.height, 1.4f * it.height, 1.4f * it.height, c, 205);
}

void capsule(float x, float y, float w, float h, _rgbaf c) { drawRectSimple(x, y, w, h, c); }

// The entries the list offers, in its order: the search results while a
// search is on, else the shown category by position.
std::vector<int32_t> listedOrder(int n) {
  std::vector<int32_t> order;
  if (brtool.searchOn) {
    for (int32_t i : brtool.found)
      if (i >= 0 && i < n) order.push_back(i);
    return order;
  }
  const int cat = currentGroup;
  const int count = howMuchBrushesInGroup(cat);
  for (int p = 0; p < count; p++)
    if (const int i = findBrushByArrange(p, cat); i >= 0 && i < n) order.push_back(i);
  return order;
}

// Where a listed entry stands: its row, and in a grid its column.
struct _rowplace {
  int32_t entry, row, col;
};

// The places of the entries of `order` that take one. Rows leave out the
// members of closed folders (in a search only with the filter that shows
// folders); a grid leaves out the members of closed folders and, in a
// search, the folders. In a grid a folder takes a row of its own, and a new
// row begins where the folder changes.
std::vector<_rowplace> placeRows(const std::vector<int32_t>& order, bool grid, int cols) {
  // Grid example with 3 columns: an open folder, its members a, b, c, d, then a loose brush e. The
  // folder gets row 0, a to c get row 1, d gets row 2 column 0, and e starts row 3 because its
  // folder differs.
  const bool searching = brtool.searchOn;
  std::vector<_rowplace> places;
  places.reserve(order.size());
  if (!grid) {
    for (int32_t i : order) {
      if ((!searching || brtool.searchMode == 2) && brtool.isBrushInClosedFolder(i)) continue;
      // The row number is the count of places so far, so hidden entries leave no gap and the
      // layout can take the content height from the number of places.
      places.push_back({i, int32_t(places.size()), 0});
    }
    return places;
  }
  int row = -1, col = 0, prevFolder = -2;
  bool prevWasFolder = false;
  for (int32_t i : order) {
    const _brush& b = brushf[size_t(i)];
    // In a search the members of closed folders stay in the grid while the folders themselves go;
    // outside a search it is the other way round.
    if (searching ? b.isFolder : brtool.isBrushInClosedFolder(i)) continue;
    if (row < 0 || col >= cols || b.isFolder || (!searching && (b.folder != prevFolder || prevWasFolder))) {
      ++row;
      col = 0;
    }
    places.push_back({i, row, col});
    // Setting the column to `cols` after a folder forces the next entry onto a new row, which
    // gives the folder the full width.
    col = b.isFolder ? cols : col + 1;
    prevFolder = b.folder;
    prevWasFolder = b.isFolder;
  }
  return places;
}

// The grid's columns at its last layout (the row query has no width).
int gShownColumns = 1;

}  // namespace

void drawBrushPicture(int i, float x, float y, float side, int owner) {
  if (!validEntry(i)) return;
  const _brush& b = brushf[size_t(i)];
  if (!brushShowsTip(i)) drawIcon(b, x, y, side, side);
  else if (b.tipKind == 1 && b.iconTexture)
    drawRectTexturedGlint(x, y, side, side, theme(kThemeRWHITE, defc_RWHITE), b.iconTexture);
  else
    drawForm(b.formIndex, x, y, side, side, owner);
}

void drawBrushButtonFace(int i, float x, float y, float w, float h, int owner) {
  if (notRealDrawFl || !validEntry(i)) return;
  const _brush& b = brushf[size_t(i)];
  if (brushShowsTip(i)) {
    // The tip is larger than the button and overhangs it on all sides: for w = 40 the square is 52
    // wide and starts 5.2 to the left, leaving 6.8 over on the right.
    const float side = 1.3f * w;
    drawTip(b, x - side / 10, y - side / 10, side, x, y, w, owner);
  } else {
    drawIcon(b, x + 2, y + 2, w - 4, h - 4);
  }
}

bool brushShowsTip(int i) { return i >= 0 && size_t(i) < brushView.showTip.size() && brushView.showTip[size_t(i)]; }

void toggleBrushTip(int i) {
  if (!validEntry(i)) return;
  // The flags grow on the first toggle after entries were added; until then `brushShowsTip` reads
  // an index past the end as off.
  if (brushView.showTip.size() < brushf.size()) brushView.showTip.resize(brushf.size(), 0);
  brushView.showTip[size_t(i)] = !brushView.showTip[size_t(i)];
}

int gridColumns(float w, float cell) {
  // The negated comparison also catches a NaN cell size. The result is at least 1, which the
  // layout relies on when it divides by the column count: width 215 with cell 40 gives 5, width 30
  // gives 1.
  if (!(cell > 0) || !std::isfinite(w)) return 1;
  return std::max(1, int(w / cell));
}

// Keys named "Ctrl" and "B" in the first two slots give " [Ctrl+B]". Empty slots and keys named
// "11" are skipped. With no key left the result is a single space, which `draw` compares against
// to leave the label out.
std::wstring brushHotkeyLabel(const uint8_t keys[4]) {
  std::wstring t = L" ";
  bool any = false;
  for (int s = 0; s < 4; s++) {
    if (keys[s] == kNoKey) continue;
    const wchar_t* name = nullptr;
    _keystate::intToWchart(keys[s], &name);
    if (!name || std::wstring(name) == L"11") continue;
    t += s == 0 ? L"[" : L"+";
    t += name;
    any = true;
  }
  if (any) t += L"]";
  return t;
}

// Repeats the placing of the layout pass instead of reading `brushItems`, so the row agrees with
// the list as long as the column count has not changed since the last grid layout. An entry that
// has no place, such as a member of a closed folder outside a search, gives -1.
int brushListRow(int i) {
  const int n = std::min(numberOfBrushes, int(brushf.size()));
  if (i < 0 || i >= n) return -1;
  const _sheet* l = sheetOf(kWndBrushes, 0);
  const bool grid = l && l->grid;
  for (const _rowplace& p : placeRows(listedOrder(n), grid, grid ? gShownColumns : 1))
    if (p.entry == i) return p.row;
  return -1;
}

void brushListTakeResult(int index) {
  // Guards the clamp below as well: with no entries its upper bound would be -1, under the lower
  // bound, which `std::clamp` does not allow.
  if (brushf.empty() || numberOfBrushes <= 0) return;
  if (maintool != kToolBrush) markWndDirty(15), markWndDirty(18);
  brtool.brbundle_reset();
  index = std::clamp(index, 0, std::min(numberOfBrushes, int(brushf.size())) - 1);
  const _brush& b = brushf[size_t(index)];
  // A folder and a separator are selected apart from the current brush, which stays as it was.
  // Setting one index clears the other, and choosing a brush clears both, so at most one of the
  // two is set afterwards.
  if (b.isFolder) {
    brtool.selFolder = index, brtool.selSeparator = -1;
  } else if (b.isSeparator) {
    brtool.selSeparator = index, brtool.selFolder = -1;
  } else {
    brtool.selFolder = brtool.selSeparator = -1;
    selectCurrentBrush(index);
    if (b.eraser) cureraser = index;
  }
  markWndDirty(11);
}

// ---- One row or cell ---------------------------------------------------------------

void _itembrush::draw() {
  if (notRealDrawFl || !validEntry(index)) return;
  // Skips rows wholly outside the list. A row of height 30 is still drawn at y = -30 and skipped
  // at -31, so partly scrolled rows stay visible.
  if (y < -height || y > listHeight(owner, listIndex)) return;
  const _brush& b = brushf[size_t(index)];
  if (b.isFolder) return drawFolder();
  if (b.isSeparator) return drawSeparator();
  const float h = height, w = width;
  const _rgbaf lightgray = theme(kThemeLIGHTGRAY, defc_LIGHTGRAY);
  const _rgbaf black = theme(kThemeBLACK, defc_BLACK);
  const bool noFs = brtool.getFs() == -1;
  // From here on the layers go from back to front: backgrounds, label colour, pictures, badges,
  // name, and the multi-selection wash last. Moving a step changes what covers what.
  if (b.eraser) drawRectTexturedOpacitySc(x, y, w, h, inGrid ? 10 : 25, theme(kThemeDARKGRAY, defc_DARKGRAY));
  // The wash gives way while `getFs` reports an entry, so two rows do not look selected at once;
  // the red bar further down still shows which brush is current.
  if (isCurrentRow(index) && noFs) drawRectSimple(x, y, w, h, alpha(lightgray, 0.7f));
  if (hasLabel(b)) {
    const _rgbaf c = labelOf(b);
    drawRectSimpleGradOpacity(x + w / 3, y, w - w / 3, h, alpha(c, 0.4f));
    drawRectSimple(x + w - w / 20, y, w / 20 + 1, h, c);
  }
  // Mode 0 shows icon, tip and preview, mode 1 icon and preview, mode 2 tip and preview, mode 3
  // the preview alone in the middle. Mode 0 stretches the preview over the space left of the row;
  // the others keep it four times as wide as high.
  const int mode = brushView.viewMode;
  if (!inGrid) {
    const float m = 0.32f * h + 3;
    if (mode == 0 || mode == 1) {
      const bool backing = b.iconIndex >= 0 && b.iconIndex < int(brprev.icons.size()) &&
                           brprev.icons[size_t(b.iconIndex)].backing;
      drawRectTextured(x, y, h, h, theme(kThemeRBLACK, defc_RBLACK), backing ? 126 : 125);
      drawIcon(b, x, y - 3, h + 4, h + 4);
    }
    if (mode == 0) drawTip(b, x + h + 8, y + 3, h - 6, x + h + 11, y + 6, h - 12, owner);
    if (mode == 2) drawTip(b, x + m - 3, y + 3, h - 6, x + m, y + 6, h - 12, owner);
    const _rgbaf white = theme(kThemeRWHITE, defc_RWHITE);
    if (b.previewTexture) {
      if (mode == 0) drawRectTexturedGlint(x + w / 3 + 5, y + 2, w - w / 3 - 10, h - 4, white, b.previewTexture);
      else if (mode == 3) drawRectTexturedGlint(w / 2 - 2 * (h - 4), y + 2, 4 * (h - 4), h - 4, white, b.previewTexture);
      else drawRectTexturedGlint(x + 2 * m + h - 12, y + 2, 4 * (h - 4), h - 4, white, b.previewTexture);
    }
  } else if (brushShowsTip(index) || mode == 2) {
    const float q = 1.3f * w / 10;
    // The form square is passed as zeros because kind 1 reads just the second square.
    if (b.tipKind == 1) drawTip(b, 0, 0, 0, x - 1, y - 1, h, owner);
    else drawForm(b.formIndex, x - q, y - q, 1.3f * w, 1.3f * w, owner);
  } else {
    drawIcon(b, x + 3, y + 1, h - 6, h - 6);
  }
  if (index == cureraser) {
    const _rgbaf dark = darken(theme(kThemeDARKGRAY, defc_DARKGRAY), 0.85f);
    const _rgbaf mark = brighten(black, 0.2f);
    if (!inGrid) {
      const float u = std::floor(h / 20), e = std::floor(0.7f * h);
      drawRectSimple(w - h - u, y, h + u, h, dark);
      drawRectTextured(w - (u + h) / 2 - float(int(e) / 2), y + h / 2 - float(int(e) / 2) - 1, e, e, mark, 41);
    } else {
      const float u = std::floor(0.4f * w), e = std::floor(0.9f * u);
      drawRectSimple(x + w - u, y, u, u, dark);
      drawRectTextured(x + w - float(int(u) / 2) - float(int(e) / 2), y + float(int(u) / 2) - float(int(e) / 2) - 1,
                       e, e, mark, 41);
    }
  }
  // Rows of 130 or less leave the shortcut out. The box is placed from the right edge by the
  // measured text length, so a longer shortcut reaches further left.
  if (!inGrid && w > 130) {
    const std::wstring label = brushHotkeyLabel(b.hotkey.key);
    if (label != L" ") {
      const float L = getTextLengthW(label);
      drawRectSimple(w - (L + 10), y, L + 2, fontSize() + 6, theme(kThemeGRAY, defc_GRAY));
      drawText(w - (L + 10), y + 12, 1, black, label);
    }
  }
  if (isCurrentRow(index)) capsule(x + w - 4, y, 4, h, theme(kThemeRED, defc_RED));
  drawFolderMark(b, *this);
  if (brush == &brushf[size_t(index)] && tool == kToolDefineBrushKey)
    drawRectSimple(x, y, w, h, _rgbaf{1, 25 / 255.0f, 25 / 255.0f, 50 / 255.0f});
  if (!inGrid) {
    const float F = fontSize();
    // The name starts after the pictures of the mode: for a row of height 40 at x 0 that is 86 in
    // mode 0, 60 in modes 1 and 2, and 28 in mode 3.
    float tx = 2 * h + x + 6, f = 0.9f;
    if (mode == 1 || mode == 2) tx = 1.5f * h, f = 1;
    if (mode == 3) tx = 0.7f * h, f = 1;
    const float ty = y + h - F / 3 - 3;
    drawText(tx, ty, f, lightgray, b.name);
    drawText(tx, ty + 1, f, black, b.name);
    // Kept for the double click in `getMessage`, which opens the rename field over the drawn name.
    // Grid cells do not store it, and renaming is refused in a grid.
    textX = tx, textY = ty;
  }
  if (brtool.brbundle_isBrushInBundle(index))
    drawRectSimple(x, y, w, h, alpha(theme(kThemeSHINE, defc_SHINE), 0.2f));
}

void _itembrush::drawFolder() {
  const _brush& b = brushf[size_t(index)];
  const float h = height, F = fontSize();
  const _rgbaf lightgray = theme(kThemeLIGHTGRAY, defc_LIGHTGRAY);
  // A closed folder that holds the current brush gets a weaker wash here and the red bar below,
  // standing in for the member row that is hidden.
  if (brtool.selFolder == index) drawRectSimple(x, y, width, h, alpha(lightgray, 0.4f));
  else if (!b.folderOpen && folderHoldsCurrent(index)) drawRectSimple(x, y, width, h, alpha(lightgray, 0.2f));
  // Three icons: 206 for closed, 204 for open with members, 207 for open and empty.
  const int icon = !b.folderOpen ? 206 : brtool.howMuchBrushesInFolder(index) > 0 ? 204 : 207;
  drawRectTextured(0, y, 1.4f * h, 1.4f * h, hasLabel(b) ? labelOf(b) : darken(colour, 0.3f), icon);
  drawText(0.8f * h, y + 0.5f * h + F - 4, 1, lightgray, b.name);
  drawText(0.8f * h, y + 0.5f * h + F - 3, 1, theme(kThemeBLACK, defc_BLACK), b.name);
  textX = 0.8f * h, textY = y + 0.5f * h + F - 2;
  if (brtool.brbundle_isBrushInBundle(index))
    drawRectSimple(x, y, width, h, alpha(theme(kThemeSHINE, defc_SHINE), 0.2f));
  if (!b.folderOpen && folderHoldsCurrent(index)) capsule(x + width - 4, y, 4, h, theme(kThemeRED, defc_RED));
}

void _itembrush::drawSeparator() {
  const _brush& b = brushf[size_t(index)];
  const float w = width, h = height, F = fontSize();
  const _rgbaf lightgray = theme(kThemeLIGHTGRAY, defc_LIGHTGRAY);
  if (brtool.selSeparator == index) drawRectSimple(x, y, w, h, alpha(lightgray, 0.4f));
  const _rgbaf line = hasLabel(b) ? labelOf(b) : colour;
  if (inGrid) {
    drawRazdelitelVert(x + w / 2, y + 2, x + w / 2, y + h - 4, line, 1);
  } else if (b.name != L" " && !b.name.empty() && b.name != L"Brush") {
    // Leaves a gap of w/15 on both sides of the name. For w = 240 and a name 40 wide, a is 20 and
    // s is 64: the lines run from 20 to 84 and from 156 to 220, with the name from 100 to 140.
    const float L = getTextLengthW(b.name), a = w / 12, s = w / 2 - a - L / 2 - w / 15;
    drawRazdelitel(a, y + h / 2, a + s, y + h / 2, line, 1);
    drawRazdelitel(w - a - s, y + h / 2, w - a, y + h / 2, line, 1);
    drawText(w / 2 - L / 2, y + h / 2 + F / 2 - 3, 1, lightgray, b.name);
    drawText(w / 2 - L / 2, y + h / 2 + F / 2 - 2, 1, theme(kThemeBLACK, defc_BLACK), b.name);
    textX = w / 2 - L / 2;
  } else {
    drawRazdelitel(w / 12, y + h / 2, w - w / 12, y + h / 2, line, 1);
    // No name is drawn here, so the rename field gets a start slightly left of the middle.
    textX = w / 2 - w / 20;
  }
  textY = y + h / 2 + F / 2 - 2;
  drawFolderMark(b, *this);
  if (brtool.brbundle_isBrushInBundle(index))
    drawRectSimple(x, y, w, h, alpha(theme(kThemeSHINE, defc_SHINE), 0.2f));
}

// The sheet ignores the return value and reads `hover` instead. It is cleared first, and a case
// that uses up the message returns without setting it, so the sheet finds no hovered row and
// neither selects nor drags. A new case that consumes a press must do the same.
bool _itembrush::getMessage(unsigned msg, int i) {
  if (hover) hover = 0, markWndDirty(owner);
  if (!irf || !wnd || !validEntry(i) || !irf->mouseInRect(x, y, width, height, owner)) return false;
  _brush& b = brushf[size_t(i)];
  const bool grid = inGridLayout(owner);
  const bool searching = brtool.searchOn;
  const bool cmd = listKeyHeld(kKeyCmd), shift = listKeyHeld(kKeyShift), alt = listKeyHeld(kKeyAlt);
  // Into a custom panel being edited.
  if (msg == kMsgLeftDown && irf->customEditPanel >= 0) {
    const _sheet* l = sheetOf(owner, listIndex);
    const float S = Scale(owner);
    trans.index = i;
    trans.w = trans.h = int(height);
    trans.source = owner;
    // The grab offset is the pointer's distance from the row's corner in screen pixels. With the
    // window at 100, the list at 10, the row at 0 and scale 2, a pointer at 150 gives 150 - 120 =
    // 30.
    trans.grabX = int(mousex - (wnd[owner].x + ((l ? l->x : 0) + x) * S));
    trans.grabY = int(mousey - (wnd[owner].y + ((l ? l->y : 0) + y) * S));
    irf->pointerCaptured = 1;
    tool = kToolCopyBrushButton;
    return false;
  }
  auto toggle = [i] {
    if (brtool.brbundle_isBrushInBundle(i)) brtool.brbundle_remove(i);
    else brtool.brbundle_add(i);
  };
  // Tested before the folder arrow, so a release with Cmd or Shift changes the multi-selection
  // even over the arrow. Without a key the right tenth of the row toggles too: 180 to 200 in a row
  // 200 wide.
  if (msg == kMsgLeftUp && !grid && !searching) {
    if (cmd) return toggle(), markWndDirty(owner), false;
    if (shift) return brtool.brbundle_shift(i), markWndDirty(owner), false;
    if (irf->mouseInRect(x + width - width / 10, y, width / 10, height, owner))
      return toggle(), markWndDirty(owner), false;
  }
  if (msg == kMsgLeftDown && grid && !searching && (cmd || alt || shift))
    return toggleBrushTip(i), markWndDirty(owner), false;
  if (msg == kMsgLeftDown && maintool == kToolInterfaceColour) {
    b.labelColor = _rgbaf{maincolor.r, maincolor.g, maincolor.b, 255};
    b.savePending = 1;
    markWndDirty(owner);
    return false;
  }
  // The left ninth of a folder row opens and closes it. `savePending` marks the entry as changed.
  if (msg == kMsgLeftUp && b.isFolder && irf->mouseInRect(x, y, width / 9, height, owner)) {
    b.folderOpen = !b.folderOpen;
    b.savePending = 1;
    // The current brush's row is about to disappear, so the selection moves to the folder that now
    // hides it.
    if (!b.folderOpen && folderHoldsCurrent(i)) {
      brtool.brbundle_reset();
      brtool.selFolder = i, brtool.selSeparator = -1;
    }
    markWndDirty(owner);
    return false;
  }
  if (msg == kMsgMove) {
    hover = 1, markWndDirty(owner);
    return false;
  }
  if (msg == kMsgLeftDown || msg == kMsgLeftUp || msg == kMsgLongPress) {
    hover = 1, markWndDirty(owner);
    return true;
  }
  // Renaming needs the highlighted entry, a list outside a search, and a window with an edit
  // field. It uses the text position left by the last draw.
  if (msg == kMsgDoubleClick && i == brtool.getCbfs() && !grid && !searching && brushView.fastwnd != owner &&
      !wnd[owner].edits.empty()) {
    const _sheet* l = sheetOf(owner, listIndex);
    const float lx = l ? l->x : 0, ly = l ? l->y : 0, lw = l ? l->width : width;
    const float F = fontSize();
    _edit& e = wnd[owner].edits[0];
    // The field is set in window units, hence the list offset. With the list at 0 and 240 wide and
    // the text at 62, it starts at 60 and is 240 - 60 - 30 = 150 wide.
    e.x = lx + textX - 2;
    e.y = ly + textY - F - 3;
    e.w = lx + lw - e.x - 30;
    e.h = 1.6f * F;
    e.text = b.name;
    e.startInput();
    // Done after `startInput`, so that its selection is replaced by a caret at the pointer. The
    // field's rectangle and text have to be in place before `getPosByCoords` is asked.
    e.selStart = e.selEnd = 0;
    e.caret = e.anchor = e.getPosByCoords();
    markWndDirty(owner);
    if (wacom) {
      // Makes `penHeld` false, so moves that follow the double click do not go on to drag the row
      // being renamed.
      wacom->penDown = 0;
      std::atomic_thread_fence(std::memory_order_seq_cst);
    }
  }
  return false;
}

// ---- Layout ------------------------------------------------------------------------

float _sheet::drawItemsForBrushes(float barW) {
  // Uses the smallest of the three counts, since one index is used for the items and the brushes
  // alike.
  const int n = std::min({brushItemCount, numberOfBrushes, int(brushf.size())});
  if (!brushItems || n <= 0) return grid ? std::max(1.0f, width - barW) : 2;
  const float W = width - barW;
  const int cat = currentGroup;
  // Stores the scroll position with the category, cut to a whole number.
  if (cat >= 0 && cat < int(brgroups.groups.size())) brgroups.groups[size_t(cat)].scroll = int32_t(scroll);
  const bool searching = brtool.searchOn;
  // Must come before `listedOrder`, which reads the results from `brtool.found`.
  if (searching) brtool.findBrushes();
  // Entries without a place this frame stay off the list.
  for (int i = 0; i < n; i++) brushItems[i].x = -1000;
  const int cols = grid ? gridColumns(std::floor(W), 40) : 1;
  if (grid) gShownColumns = cols;
  const std::vector<_rowplace> places = placeRows(listedOrder(n), grid != 0, cols);
  const _rgbaf band = darken(background, 0.77f);
  // A pass that does not paint still places the items and works out the drop; just the drawing is
  // skipped.
  const bool real = !notRealDrawFl;
  float content = 0;
  if (!grid) {
    const int mode = brushView.viewMode;
    // For W = 240 the rows are 40 high in mode 0, 50 in mode 3 and about 44 otherwise. Rows follow
    // each other at 1.1 times the height, so in mode 0 the third row starts at 89 when nothing is
    // scrolled.
    const float h = mode == 0 ? W / 6 : mode == 3 ? W / 4.8f : W / 5.4f;
    for (const _rowplace& p : places) {
      _itembrush& it = brushItems[p.entry];
      const _brush& b = brushf[size_t(p.entry)];
      it.x = 0, it.y = float(p.row) * h * 1.1f + scroll + 1, it.width = W, it.height = h, it.inGrid = 0;
      if (b.isFolder && !searching && real) {
        if (b.folderOpen) {
          const int members = brtool.howMuchBrushesInFolder(p.entry);
          // The band is painted when the folder's turn comes, before its members, so their rows
          // land on top of it. With h = 40 and 3 members it begins 42 below the folder's top and
          // is 130 high.
          if (members > 0) drawRectSimple(0, it.y + 1.05f * h, width, 1.1f * h * float(members) - 0.05f * h, band);
        } else {
          drawRectSimple(0, it.y + h, width, 0.05f * h, band);
        }
      }
      it.draw();
    }
    content = 1.1f * h * float(places.size()) + 2;
  } else {
    // Cells get a whole-number side and the remainder stays empty on the right: W = 218 gives 5
    // columns of 43 with 3 left over.
    const float k = float(int(W / float(cols)));
    int rows = 0;
    for (const _rowplace& p : places) {
      _itembrush& it = brushItems[p.entry];
      const _brush& b = brushf[size_t(p.entry)];
      rows = p.row + 1;
      it.inGrid = 1;
      it.y = float(p.row) * k + scroll;
      if (b.isFolder) {
        it.x = 0, it.width = W, it.height = k;
        if (b.folderOpen && real) {
          const int m = brtool.howMuchBrushesInFolder(p.entry);
          // Rounds the member rows up: 7 members in 5 columns make (7 + 4) / 5 = 2 rows.
          if (m > 0) drawRectSimple(0, it.y + k, width, float((m + cols - 1) / cols) * k, band);
        }
      } else {
        it.x = k * float(p.col), it.width = it.height = k;
      }
      it.draw();
    }
    content = rows > 0 ? float(rows) * k : k;
  }
  if (tool == kToolBrushRowDrag && irf && irf->pointerCaptured) {
    // The drag feedback.
    const int d = brtool.dragItem;
    if (d >= 0 && d < n && wnd) {
      const _itembrush& di = brushItems[d];
      const _brush& D = brushf[size_t(d)];
      const float hd = di.height, S = Scale(owner);
      // The top of the dragged row in list units, with the pointer at its middle. With the pointer
      // at 300, window at 100, list at 60, height 40 and scale 1, that is 120.
      const float t = (mousey - wnd[owner].y - S * (y + hd / 2)) / S;
      // How near a row's top must be to the dragged one to count as its target. It is half the row
      // distance of mode 0: 22 for W = 240, where rows are 44 apart.
      const float u = 0.55f * W / 6;
      calcSdvigOnSwap(t, u, hd);
      // Cleared on each pass so an old target cannot survive; -1 at the release means nothing
      // moves. `dragItem` here is the sheet's own field, the folder that receives the entry, while
      // `brtool.dragItem` is the entry being dragged.
      dropPos = -1;
      dragItem = -1;
      // The category column scrolls while the pointer waits beside the list.
      _brushlistview& v = brushView;
      if (v.columnW > 0 && irf) {
        const float before = v.columnScroll;
        if (v.columnLayout == 0 || v.columnLayout == 2) {
          if (irf->mouseInRect(v.columnX, y - 450, v.columnW - 4, 450, owner)) {
            // The speed grows with the cube of the distance: 50 units out adds 0.25 a pass, 100 or
            // more adds 2.
            const float kk = std::min(std::fabs(u - t) / 100, 1.0f);
            v.columnScroll += 2 * kk * kk * kk;
          } else if (irf->mouseInRect(v.columnX, y + height, v.columnW - 4, 450, owner)) {
            const float kk = std::min(std::fabs(height - 50 - (t + hd - u)) / 100, 1.0f);
            v.columnScroll -= 2 * kk * kk * kk;
          }
          // The inner minimum keeps the lower bound at or below 0 when the content is shorter than
          // the column. Content 900 in a height of 600 allows -300 to 0.
          v.columnScroll = std::clamp(v.columnScroll, std::min(0.0f, -(v.columnContent - height)), 0.0f);
        } else {
          const float px = (mousex - wnd[owner].x) / S - x;
          if (irf->mouseInRect(x - 450, v.captionH, 450, y - v.captionH, owner)) {
            const float kk = std::min(std::fabs(px) / 30, 1.0f);
            v.columnScroll += 2 * kk * kk;
          } else if (irf->mouseInRect(x + width, v.captionH, 450, y - v.captionH, owner)) {
            const float kk = std::min(std::fabs(px - width) / 30, 1.0f);
            v.columnScroll -= 2 * kk * kk;
          }
          v.columnScroll = std::clamp(v.columnScroll, std::min(0.0f, -(v.columnContent - width)), 0.0f);
        }
        if (v.columnScroll != before) glow.disableAll();
      }
      if (real) {
        drawRectSimple(0, t, W, hd, _rgbaf{1, 1, 1, 50 / 255.0f});
        drawSwapPreviewOpacity_forBrushes(0, t, d);
      }
      const _rgbaf red = theme(kThemeRED, defc_RED);
      const _rgbaf shine = theme(kThemeSHINE, defc_SHINE);
      // An indented line tells the user that the entry will go into a folder; a full one means it
      // stays outside.
      auto line = [&](float ly, bool indented) {
        if (real) capsule(indented ? 20 : 0, indented ? ly - 2 : ly, W, 3, red);
      };
      const int count = howMuchBrushesInGroup(cat);
      if (count == 0) {
        dropPos = 0;
        line(0, false);
      } else {
        const bool inBundle = brtool.brbundle_isBrushInBundle(d);
        // Folders do not go into folders, so one folder among the dragged entries rules out the
        // targets inside a folder for all of them.
        const bool draggingFolders = D.isFolder || (inBundle && brtool.brbundle_containFolder());
        // Goes from the last position up, and the first row in reach that passes the rules
        // decides. `continue` hands the choice to a row further up; if none accepts, `dropPos`
        // stays -1.
        for (int g = count - 1; g >= 0; g--) {
          const int f = findBrushByArrange(g, cat);
          if (f < 0 || f >= n) continue;
          const _brush& F = brushf[size_t(f)];
          const _itembrush& fi = brushItems[f];
          // Members of closed folders got no place in this pass, so their y is out of date and
          // must not be compared.
          if (brtool.isBrushInClosedFolder(f) || std::fabs(fi.y - t) >= u) continue;
          const bool fInOpen = validEntry(F.folder) && brushf[size_t(F.folder)].folderOpen;
          // For a row below the dragged one's old place the mark goes under it, otherwise above
          // it, with the row's own position used both times. Dragging from 2 onto a plain row at 5
          // gives 5 with the line below; from 8 it gives 5 with the line above.
          if (F.arrange > D.arrange && D.group == cat) {
            if (f == d || (F.isFolder && inBundle && brtool.brbundle_containFolder()) ||
                brtool.brbundle_isBrushInBundle(f) || (D.isFolder && F.folder == d))
              continue;
            if ((F.isFolder && F.folderOpen && F.folder < 0) || fInOpen) {
              const int nx = findBrushByArrange(g + 1, cat);
              const bool nInFolder = nx != kNoBrush && brushf[size_t(nx)].folder >= 0;
              if (nx != kNoBrush && draggingFolders && nInFolder) continue;
              dropPos = g;
              // After a folder's last member the same position can mean inside or outside, and the
              // pointer decides. With that row at 100, a dragged top at 95 joins the folder and
              // one at 105 lands after it.
              const bool indented = nInFolder || (t < fi.y && !draggingFolders);
              if (indented) dragItem = brtool.getFoldIdByBrushId(f);
              line(fi.y + fi.height, indented);
            } else if (F.isFolder && !F.folderOpen && !draggingFolders && t < fi.y) {
              dropPos = g, dragItem = f;
              if (real) shirf.drawRect(0, fi.y, fi.width - 1, fi.height, shine, true, false, 1);
            } else {
              // A closed folder's hidden members have positions too and must be passed: a folder
              // at 5 with 3 members gives 8.
              dropPos = g + (F.isFolder && !F.folderOpen ? brtool.howMuchBrushesInFolder(f) : 0);
              line(fi.y + fi.height, false);
            }
            break;
          }
          if (F.folder >= 0 && draggingFolders) continue;
          // An entry from another category can be appended: over the last of 10 entries, position
          // 9, the target becomes 10.
          if (D.group != cat && g == count - 1 && !F.isFolder) {
            dropPos = g + 1;
            line(fi.y + fi.height, false);
            break;
          }
          const int a = g > 0 ? findBrushByArrange(g - 1, cat) : kNoBrush;
          const bool aExists = a != kNoBrush;
          const _brush* A = aExists ? &brushf[size_t(a)] : nullptr;
          const bool aOpenFolder = A && A->isFolder && A->folderOpen;
          // True when the visible row above belongs to a folder other than the dragged entry's, or
          // is itself an open folder. The gap then borders on that folder, and a dragged top above
          // this row's top puts the entry into it.
          const bool aOpens = A && !brtool.isBrushInClosedFolder(a) &&
                              ((A->folder >= 0 && A->folder != D.folder) ||
                               (aOpenFolder && (A->folder < 0 || A->folder == D.folder)));
          if (!draggingFolders && aOpens) {
            if (brtool.brbundle_isBrushInBundle(f) && brtool.brbundle_isBrushInBundle(a)) continue;
            if (t < fi.y) {
              dropPos = g, dragItem = brtool.getFoldIdByBrushId(a);
              line(fi.y, true);
              break;
            }
          }
          if (!draggingFolders && F.isFolder && !F.folderOpen && t > fi.y) {
            dropPos = g + 1, dragItem = f;
            if (real) shirf.drawRect(0, fi.y, fi.width - 1, fi.height, shine, true, false, 1);
            break;
          }
          // Rows that are being moved are no targets themselves.
          if (f == d || brtool.brbundle_isBrushInBundle(f)) continue;
          dropPos = g;
          const bool indented = !draggingFolders && A && (A->folder >= 0 || aOpenFolder) && F.folder >= 0;
          if (indented) dragItem = brtool.getFoldIdByBrushId(a);
          line(fi.y, indented);
          break;
        }
      }
    }
  }
  return content;
}

void _sheet::drawSwapPreviewOpacity_forBrushes(float px, float py, int i) {
  if (notRealDrawFl || !brushItems || i < 0 || i >= brushItemCount) return;
  // The row drawn again at the ghost's place and dimmed, so the list is
  // not laid out a second time.
  _itembrush copy = brushItems[i];
  // Moving and drawing a copy leaves the real row's place and stored text position alone, so hit
  // tests and renaming still refer to the list.
  copy.x = px, copy.y = py;
  copy.draw();
  drawRectSimple(px, py, copy.width, copy.height, _rgbaf{1, 1, 1, 0.4f});
}

// ---- Input -------------------------------------------------------------------------

void _sheet::getMessage_forBrushes(unsigned msg) {
  if (!irf || !wnd || listIndex != 0) return;
  const int n = std::min({brushItemCount, numberOfBrushes, int(brushf.size())});
  if (!brushItems || n <= 0) return;
  const int cat = currentGroup;
  const bool searching = brtool.searchOn;
  const int mode = listState.barMode;
  if (tool == kToolBrushRowDrag) {
    // The layout pass follows the pointer with the ghost and the drop.
    markWndDirty(owner);
    if (msg != kMsgLeftUp) return;
    const int d = brtool.dragItem;
    // Released away from any target. A multi-selection whose first entry belongs to another
    // category is given up, because that category is no longer the one shown.
    if (dropPos == -1) {
      if (!brtool.brbundle.empty() && validEntry(brtool.brbundle.front()) &&
          brushf[size_t(brtool.brbundle.front())].group != cat)
        brtool.brbundle_reset();
    } else if (dropPos >= 0 && dropPos < numberOfBrushes && validEntry(d)) {
      const _brush& D = brushf[size_t(d)];
      // In this mode a drag can start on a row that is not selected, so a single brush is selected
      // when it is dropped.
      if (mode == 2 && d != currentBrush && !D.isFolder && !D.isSeparator && brtool.brbundle.empty())
        takeResult(d, kMsgLeftUp);
      swapBrush(D.arrange, dropPos, D.group, dragItem);
    }
    // Runs whether or not something moved; without it the pointer would stay captured and the next
    // message would be taken for more of the same drag.
    dropPos = -1;
    dragItem = -1;
    irf->pointerCaptured = 0;
    tool = kToolInterface;
    markWndDirty(owner);
    return;
  }
  const int highlighted = brtool.getCbfs();
  int hovered = -1;
  for (int i = 0; i < n; i++) {
    _itembrush& it = brushItems[i];
    const _brush& b = brushf[size_t(i)];
    if (b.group == -1 || (!searching && b.group != cat)) continue;
    if (mode == 0 && irf->pointerCaptured) continue;
    // `kToolRowHover` is the capture this method takes itself further down, so rows must go on
    // reacting under it. Any other capture belongs to someone else and keeps them quiet.
    if (mode != 0 && irf->pointerCaptured && tool != kToolRowHover) continue;
    if (it.hover) it.hover = 0, markWndDirty(owner);
    // Entries without a place were put at x = -1000 by the layout and so miss this test.
    if (!irf->mouseInRect(it.x, it.y, it.width, it.height, owner)) continue;
    it.getMessage(msg, i);
    if (it.hover && hovered < 0) hovered = i;
  }
  const bool inList = irf->mouseInRect(0, 0, width, height, owner);
  auto startDrag = [&](int item) {
    tool = kToolBrushRowDrag;
    irf->pointerCaptured = 1;
    pressX = mousex, pressY = mousey;
    brtool.dragItem = item;
    markWndDirty(owner);
  };
  // A release on the icon square of the current or a multi-selected row opens window 19. View
  // modes above 1 draw no icon there, so they are left out. True tells the caller that the release
  // is used up and must not select.
  auto iconTest = [&]() {
    if (msg != kMsgLeftUp || hovered < 0 || grid || brushView.viewMode > 1) return false;
    const _itembrush& it = brushItems[hovered];
    if (hovered != currentBrush && !brtool.brbundle_isBrushInBundle(hovered)) return false;
    if (!irf->mouseInRect(it.x, it.y, it.height, it.height, owner)) return false;
    if (wnd[19].shown && wnd[19].popup) return false;
    showMenuWnd(19, int(wnd[owner].x + 80), int(wnd[owner].y));
    return true;
  };
  // A modifier press on a grid cell toggled its tip; its release chooses
  // nothing.
  const bool tipToggle = grid && !searching && (listKeyHeld(kKeyCmd) || listKeyHeld(kKeyAlt) || listKeyHeld(kKeyShift));
  const bool selectable = hovered >= 0 && !tipToggle && (msg == kMsgLeftUp || msg == kMsgLongPress);
  if (mode == 0) {
    if (iconTest()) return;
    // A long press does not select while a multi-selection exists, which would otherwise be
    // replaced by the pressed row.
    if (selectable && (msg == kMsgLeftUp || brtool.brbundle.empty())) {
      takeResult(hovered, msg);
      pressX = mousex, pressY = mousey;
      if (msg == kMsgLongPress) pressed = 1;
    }
    const int fs = brtool.getFs();
    if (msg == kMsgLongPress && fs >= 0 && fs < n && brushItems[fs].hover) {
      pressX = mousex, pressY = mousey;
      pressed = 1;
    }
    if (msg == kMsgLeftDown && hovered >= 0 && !grid) {
      const _itembrush& it = brushItems[hovered];
      if (hovered == highlighted && brtool.brbundle.empty() && !searching) {
        irf->waitpress.set(x + it.x, y + it.y, it.width, it.height, owner);
        irf->waitpress.startY = mousey;
      } else if (!brtool.brbundle.empty() && brtool.brbundle_isBrushInBundle(hovered) && !searching) {
        // Both values are used as entry indices here, not as positions; the positions are read
        // from their `arrange`. Positions 3 to 5 with rows 40 high give an area of 3 * 40 * 1.1 =
        // 132.
        const int lo = brtool.brbundle_getMinArrangeId(), hi = brtool.brbundle_getMaxArrangeId();
        float top = std::floor(y + brushItems[lo].y), hh = float(brushf[size_t(hi)].arrange -
                                                                   brushf[size_t(lo)].arrange + 1) *
                                                             it.height * 1.1f;
        // Cuts off the part above the window: top -30 with height 132 becomes 0 and 102. The next
        // line does the same at the bottom.
        if (top < 0) hh += top, top = 0;
        hh = std::min(hh, wnd[owner].h - top);
        irf->waitpress.set(x, top, it.width, hh, owner);
        irf->waitpress.startY = mousey;
      }
      pressY = -1000;
      return;
    }
    if (msg == kMsgMove && penHeld() && inList) {
      // In this mode the drag needs `pressed`, which a long press sets, so a plain stroke over the
      // list does not move rows.
      if (pressed && !grid && !irf->pointerCaptured && hovered >= 0 &&
          (hovered == highlighted || brtool.brbundle_isBrushInBundle(hovered)) && !searching) {
        startDrag(hovered);
        return;
      }
    }
  } else if (mode == 1) {
    if (iconTest()) return;
    if (selectable) {
      takeResult(hovered, msg);
      pressX = mousex, pressY = mousey;
      if (msg == kMsgLongPress) pressed = 1;
    }
    const int fs = brtool.getFs();
    const bool draggable = hovered >= 0 && !searching &&
                           (hovered == currentBrush || brtool.brbundle_isBrushInBundle(hovered));
    if (fs == -1 || !brtool.brbundle.empty()) {
      if (draggable && !grid && !irf->pointerCaptured) {
        tool = kToolRowHover;
        irf->pointerCaptured = 1;
        listSetCursor(2);
      }
      if (penHeld() && draggable) {
        // Here vertical travel takes the place of the long press: more than 6 pixels times
        // `ScaleFactor()` from where the press began arms the drag, and the move test below can
        // start it in the same call.
        if (std::fabs(mousey - mousestarty) > 6 * ScaleFactor()) pressed = 1;
        pressY = -1000;
      }
    } else if (fs >= 0 && fs < n) {
      const bool on = brushItems[fs].hover && !searching;
      if (on && !grid && !irf->pointerCaptured) {
        tool = kToolRowHover;
        irf->pointerCaptured = 1;
        listSetCursor(2);
      }
      if (penHeld() && on) {
        if (std::fabs(mousey - mousestarty) > 6 * ScaleFactor()) pressed = 1;
        pressY = -1000;
      }
    }
    if (msg == kMsgMove && penHeld() && inList && pressed && !grid && !searching) {
      if (draggable) return startDrag(hovered);
      if (fs >= 0 && fs < n && brushItems[fs].hover && fs == hovered) return startDrag(highlighted);
    }
  } else {
    if (iconTest()) return;
    if (selectable) {
      const _itembrush& it = brushItems[hovered];
      if (irf->mouseInRect(it.x, it.y, grid ? it.width : it.width - 15, it.height, owner)) {
        takeResult(hovered, msg);
        pressX = mousex, pressY = mousey;
        if (msg == kMsgLongPress) pressed = 1;
        return;
      }
    }
    if (hovered >= 0 && !grid && !searching) {
      const _itembrush& it = brushItems[hovered];
      // Reaches 3 units above and below the row to cover the gap between rows, which is 4 for a
      // height of 40. The right 15 units are left out, as they are for selecting.
      if (!irf->pointerCaptured && irf->mouseInRect(it.x, it.y - 3, it.width - 15, it.height + 6, owner)) {
        tool = kToolRowHover;
        irf->pointerCaptured = 1;
        listSetCursor(2);
      }
      if (penHeld() && irf->mouseInRect(it.x, it.y, it.width - 15, it.height, owner) &&
          std::fabs(mousey - mousestarty) > (it.height / 29) * 6 * ScaleFactor() * Scale(owner))
        pressed = 1;
    }
    if (msg == kMsgMove && penHeld() && pressed && !searching && !grid &&
        irf->mouseInRect(0, 0, width, height - 10, owner)) {
      int item = hovered;
      const float S = Scale(owner);
      // By the time the travel is long enough the pointer may be over another row, so the press
      // position is converted to list units and the row found there is dragged. The hovered row is
      // used if none matches.
      const float sx = (mousestartx - wnd[owner].x) / S - x, sy = (mousestarty - wnd[owner].y) / S - y;
      for (int i = 0; i < n; i++) {
        const _itembrush& it = brushItems[i];
        if (brushf[size_t(i)].group != cat) continue;
        if (sx >= it.x && sx < it.x + it.width - 15 && sy >= it.y && sy < it.y + it.height) {
          item = i;
          break;
        }
      }
      if (item >= 0) startDrag(item);
      return;
    }
  }
  if (tool == kToolBrushRowDrag) markWndDirty(owner);
}
