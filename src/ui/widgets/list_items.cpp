// Generic items and folder rows: drawing, input and the builders that fill a
// list from a collection; the saved folder states are applied at the end of
// the form and texture builders.
#include "ui/redraw.h"
#include "ui/widgets/list_items.h"

#include <algorithm>
#include <cstdlib>

#include "brush/brush_globals.h"
#include "brush/form_packs.h"
#include "brush/textures.h"
#include "brush/tip_forms.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "gldraw/text_drawing.h"
#include "library/background_loader.h"
#include "library/brush_icons.h"
#include "library/library_globals.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/folder_states.h"
#include "ui/widgets/list_control.h"
#include "ui/wnd.h"

namespace {

// Falls back to the given default while `irf` is null, so the item and folder constructors, which
// call this, also work with no interface in place.
_rgbaf theme(int slot, _rgbaf fallback) { return irf ? irf->themeColors[slot] : fallback; }

// With no sheet found the limit is 100000, so the cull at the lower edge in the draw methods lets
// ordinary rows through.
float listHeightOf(int owner, int list) {
  const _sheet* l = sheetOf(owner, list);
  return l ? l->height : 100000.0f;
}

// The rectangle of an item lies under the pointer (list origin applied).
bool under(float x, float y, float w, float h, int owner) {
  return irf && irf->mouseInRect(x, y, w, h, owner);
}
// Tests where the press began, not where the pointer is now. The release handlers need both this
// and `under`, so dragging onto a row and letting go there is not a click.
bool pressUnder(float x, float y, float w, float h, int owner) {
  return irf && irf->startMouseInRect(x, y, w, h, owner);
}

}  // namespace

void drawLoadingIcon(float x, float y, float w, float h) {
  const float angle = bgloader.spinnerAngle();
  drawRect(x, y, w, h, _rgbaf{0.2f, 0.2f, 0.2f, 1});
  // A negative icon means there is no spinner to draw; the plain panel stays as the placeholder.
  if (bgloader.spinnerIcon < 0) return;
  const float side = w / 3;
  // The origin is moved to the cell's centre and then rotated, and the square is drawn around that
  // origin, so it turns on the spot. A cell 90 wide gives a side of 30, drawn from -15 to 15. The
  // closing reset keeps the rotation out of whatever is drawn next.
  shirf.resetMatrix();
  shirf.sirfTranslate(x + w / 2, y + h / 2);
  shirf.sirfRotate(angle);
  drawRectTextured(-side / 2, -side / 2, side, side, _rgbaf{1, 1, 1, 1}, bgloader.spinnerIcon);
  shirf.resetMatrix();
}

// ---- Generic item --------------------------------------------------------------------

_item::_item() : colour(theme(kThemeBLACK, defc_BLACK)) {}

void _item::draw() {
  // The list functions also run with this flag set, just to place rows and measure height; nothing
  // may reach the screen then.
  if (notRealDrawFl) return;
  // Skips rows wholly outside the list: with height 20, a row at -21 is dropped and one at -20 is
  // still drawn.
  if (y < -height || y > listHeightOf(owner, listIndex)) return;
  // Values 0 and -1 match neither branch, so such an item shows nothing but its hover veil.
  if (picture == -2) drawRectSimple(x, y, width, height, colour);
  else if (picture > 0) drawRectTexturedGlint(x, y, width, height, colour, uint32_t(picture));
  if (hover) drawRectSimple(x, y, width, height, _rgbaf{1, 1, 1, 50 / 255.0f});
}

bool _item::getMessage(unsigned msg) {
  // Hover is dropped before the hit test and set again below if the pointer is still inside. This
  // is how a row the pointer has left loses its highlight, whatever the message.
  if (hover) hover = 0, markWndDirty(owner);
  if (!under(x, y, width, height, owner)) return false;
  switch (msg) {
    case kMsgMove:
      hover = 1, markWndDirty(owner);
      // A move only updates the highlight; false tells the caller that nothing was pressed or
      // clicked.
      return false;
    case kMsgLeftDown:
    case kMsgRightDown:
      hover = 1, markWndDirty(owner);
      return true;
    case kMsgLeftUp:
      if (!pressUnder(x, y, width, height, owner)) return false;
      hover = 1, markWndDirty(owner);
      return true;
    default:
      return false;
  }
}

// ---- Folder row ----------------------------------------------------------------------

_folder::_folder() : colour(theme(kThemeLIGHTGRAY, defc_LIGHTGRAY)) {}

void _folder::draw() {
  if (notRealDrawFl) return;
  if (y < -height || y > listHeightOf(owner, listIndex)) return;
  const _rgbaf black = theme(kThemeBLACK, defc_BLACK);
  drawRectSimple(x, y, width, height, colour);
  drawRectTextured(x + 4, y - 1, height, height, black, open ? openIcon : closedIcon);
  const float font = irf ? drawState.fontSize : 12;
  // The title starts 10 units right of the icon, whose side equals the row height: at height 25
  // the icon spans x+4 to x+29 and the text starts at x+39. The font term lowers the baseline so
  // that the text looks centred.
  drawText(x + 14 + height, y + height / 2 + font / 2.5f - 1, 1, black, name);
  if (hover) drawRectSimple(x, y, width, height, _rgbaf{1, 1, 1, 50 / 255.0f});
}

bool _folder::getMessage(unsigned msg) {
  // Done before the visibility test, so a row hidden while highlighted does not keep its hover.
  if (hover) hover = 0, markWndDirty(owner);
  if (!visible || !under(x, y, width, height, owner)) return false;
  if (msg == kMsgMove) {
    // `irf` can be used unchecked here because `under` returns false when it is null. While the
    // pointer is captured, moving across folders does not light them up.
    if (!irf->pointerCaptured) hover = 1, markWndDirty(owner);
    return false;
  }
  if (msg == kMsgLeftUp && pressUnder(x, y, width, height, owner)) {
    hover = 1, markWndDirty(owner);
    // A release flagged as a double click leaves the state alone but still counts as handled, so
    // the second click does not undo the first.
    if (!mouseFlags.doubleClick) open = !open;
    return true;
  }
  if (msg == kMsgRightDown) {
    hover = 1, markWndDirty(owner);
    return true;
  }
  return false;
}

// ---- Builders ------------------------------------------------------------------------

namespace {

// Returns null for a count of zero or less. Each row is stamped with its window and list, which
// drawing and hit testing use to find the sheet.
_folder* makeFolders(const _sheet& l, int n) {
  if (n <= 0) return nullptr;
  _folder* f = new _folder[size_t(n)];
  for (int i = 0; i < n; i++) f[i].owner = l.owner, f[i].listIndex = l.listIndex;
  return f;
}

// The colour passed in replaces the one set by the constructor.
_item* makeItems(const _sheet& l, int n, _rgbaf colour) {
  if (n <= 0) return nullptr;
  _item* a = new _item[size_t(n)];
  for (int i = 0; i < n; i++) a[i].owner = l.owner, a[i].listIndex = l.listIndex, a[i].colour = colour;
  return a;
}

}  // namespace

void _sheet::initForSwatches() {
  _item* a = makeItems(*this, 1500, _rgbaf{});
  for (int i = 0; i < 1500; i++) {
    a[i].picture = -2;
    // The random colours are only a start: laying out the grid overwrites the colour of each cell
    // it places.
    const float r = float(std::rand() % 255) / 255;
    const float g = float(std::rand() % 255) / 255;
    const float b = float(std::rand() % 255) / 255;
    a[i].colour = _rgbaf{r, g, b, 1};
    int f = 0;
    // Each colour field owns its four corner swatches plus a block sized for up to 20 x 20 cells:
    // 90-93 with 100-499, then 94-97 with 500-999. The blend table has 98, 99 and everything from
    // 1000; 0-89 stay in folder 0. The drawing code computes its indices from the same ranges, so
    // change both together.
    if ((i >= 90 && i <= 93) || (i >= 100 && i <= 499)) f = 1;
    else if ((i >= 94 && i <= 97) || (i >= 500 && i <= 999)) f = 2;
    else if ((i >= 98 && i <= 99) || i >= 1000) f = 3;
    a[i].folder = f;
  }
  setItems(a, 1500);
  _folder* f = makeFolders(*this, 4);
  for (int i = 0; i < 4; i++) f[i].name = loc ? locText(242 + i) : L"";
  setFolders(f, 4);
}

void _sheet::initForGraph(int n) {
  _item* a = makeItems(*this, n, theme(kThemeRED, defc_RED));
  // Item 10 is the last of folder 0, 19 of folder 1, 39 of folder 2 and 49 of folder 3. Later
  // items get -1, which matches no folder row, so the grid does not place them.
  for (int i = 0; i < n; i++)
    a[i].folder = i <= 10 ? 0 : i <= 19 ? 1 : i <= 39 ? 2 : i <= 49 ? 3 : -1;
  setItems(a, n);
  _folder* f = makeFolders(*this, 4);
  for (int i = 0; i < 4; i++) f[i].name = loc ? locText(246 + i) : L"";
  setFolders(f, 4);
  listState.graphPreset = 0;
}

void _sheet::initForBrushes() {
  const int n = numberOfBrushes;
  _itembrush* a = n > 0 ? new _itembrush[size_t(n)] : nullptr;
  for (int i = 0; i < n; i++) {
    a[i].owner = owner, a[i].listIndex = listIndex, a[i].index = i;
    a[i].colour = theme(kThemeLIGHTGRAY, defc_LIGHTGRAY);
  }
  // Brush rows live in their own array, apart from the generic items; with no brushes it is null.
  setBrushItems(a, n);
}

void _sheet::initForBrforms(bool keepFolders) {
  const int n = numberOfBrforms;
  _item* a = makeItems(*this, n, theme(kThemeBLACK, defc_BLACK));
  // Bounded by the collection's real size as well as its count; items beyond it keep the defaults,
  // no folder and visible.
  for (int i = 0; i < n && i < int(brformf.size()); i++) {
    a[i].folder = brformf[size_t(i)].folderIndex;
    a[i].visible = brformf[size_t(i)].present;
  }
  setItems(a, n);
  const int fc = std::min(brformFolderCount, int(brformFolders.size()));
  // The old rows, with their names and open states, are kept only when asked for and when the
  // folder count is unchanged. Going from 4 folders to 5 rebuilds them regardless.
  if (!(keepFolders && fc == folderCount)) {
    _folder* f = makeFolders(*this, fc);
    for (int i = 0; i < fc; i++) f[i].name = brformFolders[size_t(i)];
    setFolders(f, fc);
  }
  // Must follow `setFolders`, since newly made rows all start open.
  saveFolderNames.restoreBrformsFolds();
}

void _sheet::initForTextures() {
  const int n = numberOfTextures;
  _item* a = makeItems(*this, n, theme(kThemeRWHITE, defc_RWHITE));
  for (int i = 0; i < n && i < int(texturef.size()); i++) {
    a[i].folder = texturef[size_t(i)].folderIndex;
    a[i].visible = texturef[size_t(i)].present;
  }
  setItems(a, n);
  const int fc = int(textureFolders.size());
  _folder* f = makeFolders(*this, fc);
  for (int i = 0; i < fc; i++) f[i].name = textureFolders[size_t(i)];
  setFolders(f, fc);
  saveFolderNames.restoreTexturesFolds();
}

// One item per form pack, hidden once deleted, in the pack folders' rows.
void _sheet::initForBfpacks() {
  const int n = std::min(bfp.packCount, int(bfp.packs.size()));
  _item* a = makeItems(*this, n, theme(kThemeRWHITE, defc_RWHITE));
  for (int i = 0; i < n; i++) {
    a[i].folder = bfp.packs[size_t(i)].folder;
    a[i].visible = bfp.packs[size_t(i)].present;
  }
  setItems(a, n);
  const int fc = std::min(bfp.packFolderCount, int(bfp.packFolders.size()));
  _folder* f = makeFolders(*this, fc);
  for (int i = 0; i < fc; i++) {
    f[i].name = bfp.packFolders[size_t(i)].name;
    // A folder that no longer exists is hidden rather than left out, so the row numbers stored in
    // the items still match.
    f[i].visible = bfp.packFolders[size_t(i)].exists;
  }
  setFolders(f, fc);
}

// One item per brush icon in the icon folders' rows.
void _sheet::initForBrprevs() {
  const int n = std::min(brprev.count, int(brprev.icons.size()));
  _item* a = makeItems(*this, n, theme(kThemeRWHITE, defc_RWHITE));
  for (int i = 0; i < n; i++) {
    a[i].folder = brprev.icons[size_t(i)].folder;
    a[i].visible = brprev.icons[size_t(i)].present;
  }
  setItems(a, n);
  const int fc = std::min(brprev.folderCount, int(brprev.folders.size()));
  _folder* f = makeFolders(*this, fc);
  for (int i = 0; i < fc; i++) f[i].name = brprev.folders[size_t(i)];
  setFolders(f, fc);
}

// ---- Shortcut row --------------------------------------------------------------------

void _itemdefkey::draw() {
  if (notRealDrawFl) return;
  if (y < -height || y > listHeightOf(owner, listIndex)) return;
  // Starting one unit lower leaves a thin gap above each row. The texts are drawn on top
  // afterwards by the list.
  drawRectSimple(x, y + 1, width, height - 1, theme(kThemeDARKBLACK, defc_DARKBLACK));
  if (hovered) drawRectSimple(x, y, width, height, _rgbaf{1, 1, 1, 50 / 255.0f}, 1);
}
