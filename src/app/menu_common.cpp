// The shared mechanism of the drop-down menus.
#include "app/menu_common.h"

#include <algorithm>
#include <cmath>

#include "app/app_globals.h"
#include "app/keyboard.h"
#include "foundation/colours.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/menu_layout.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace {

// Builds, lays out, opens and hides the drop-down menus, and reports which item a click completed.
// Each menu passes the same table to createMenuItems and layoutAndDrawMenu: captions are kept in
// the items, while shortcuts and separators are read from the table again by index, so both must
// keep one order. The title positions are shared state, written by the bar through setMenuTitleX
// and read when a menu is placed; the values here serve until then. openMenu sets irf->modalOpen
// and hideMenu clears it.
float titleXs[8] = {10, 40, 70, 100, 130, 170, 210, 250};

// Empty for -1, for a number past the table and for an unbound entry. The chord is read anew on
// each call, so a changed binding shows at the next draw.
std::wstring keysOf(int shortcut) {
  if (shortcut < 0 || shortcut >= kHotkeyCount) return std::wstring();
  const _definekeybase& c = keyb.entries[shortcut].chord;
  if (c.empty()) return std::wstring();
  std::wstring t = _keyboard::getHotkeyWstring(c);
  if (!t.empty() && t[0] == L' ') t.erase(0, 1);
  return t;
}

}  // namespace

float menuTitleX(int title) { return title >= 0 && title < 8 ? titleXs[title] : 0; }
// A title outside 0 to 7 is ignored here, and menuTitleX answers 0 for it.
void setMenuTitleX(int title, float x) {
  if (title >= 0 && title < 8) titleXs[title] = x;
}

std::wstring menuText(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// Replaces all items, so ticks and availability set earlier are lost and must be set again by the
// menu's own code.
void createMenuItems(_wnd& w, const _menuitemdef* table, int n) {
  w.items.assign(size_t(n), _cheack());
  w.bodyColor = w.defaultBodyColor = menuColour(_menucolour::menu);
  for (int i = 0; i < n; i++) {
    _cheack& c = w.items[size_t(i)];
    c.owner = w.id;
    c.index = i;
    c.text = menuText(table[i].text);
    c.icon = table[i].icon;
    c.command = table[i].shortcut;
    c.checkable = 0;
    c.textColor = menuColour(_menucolour::text);
    c.frameColor = menuColour(_menucolour::item);
  }
}

// Losing availability also clears the tick, and regaining it does not bring the tick back, so
// callers set checked after this call.
void setItemAvailable(_cheack& c, bool available, bool filtersLook) {
  c.enabled = available ? 1 : 0;
  if (available) {
    c.textColor = menuColour(_menucolour::text);
  } else if (filtersLook) {
    const _rgbaf t = menuColour(_menucolour::text);
    c.textColor = _rgbaf{t.r * 0.8f, t.g * 0.8f, t.b * 0.8f, t.a};
    c.checked = 0;
  } else {
    const _rgbaf b = menuColour(_menucolour::disabledBase);
    c.textColor = _rgbaf{b.r * 0.85f, b.g * 0.85f, b.b * 0.85f, b.a};
    c.checked = 0;
  }
}

void layoutAndDrawMenu(_wnd& w, const _menuitemdef* table, int n, int baseHeight, int title) {
  if (!irf || int(w.items.size()) < n) return;
  // The widest caption with its icon and its bound keys.
  float widest = 0;
  for (int i = 0; i < n; i++) {
    const _cheack& c = w.items[size_t(i)];
    const std::wstring keys = keysOf(table[i].shortcut);
    const float t = getTextLengthW(c.text) + 16 + float(c.iconOffset) + 16 +
                    (keys.empty() ? 0 : getTextLengthW(keys) + 20);
    widest = std::max(widest, t);
  }
  // A caption of 60 with no icon offset and keys of 40 needs 60 + 16 + 16 + 60 = 152, so the menu
  // is 202 wide. The floor of 190 holds until the widest row passes 140.
  w.w = float(std::max(190, int(widest) + 50));
  // A window's place is in screen pixels while its size is in its own units, so the bar's height
  // and the title's x are multiplied by the bar's scale.
  w.y = Scale(6) * kMenuBarHeight + 2;
  w.h = float(baseHeight + drawState.menuCorner / 4);
  w.x = Scale(6) * menuTitleX(title);
  bool sep[64] = {};
  float ys[64] = {}, lines[64] = {};
  // The local arrays hold 64 rows; rows beyond that are neither placed nor drawn.
  const int rows = std::min(n, 64);
  for (int i = 0; i < rows; i++) sep[i] = table[i].separatorBefore;
  layoutMenuRows(sep, rows, ys, lines);
  for (int i = 0; i < rows; i++) {
    _cheack& c = w.items[size_t(i)];
    c.x = 0, c.y = ys[i], c.w = w.w, c.h = 16;
  }
  // The items already have their rectangles here, so a pass without painting still updates what
  // clicks are tested against.
  if (w.layoutOnly || notRealDrawFl) return;
  drawZagibForMenu(w.w, w.h);
  const _rgbaf line = brighten(w.bodyColor, 0.8f);
  for (int i = 0; i < rows; i++) {
    // A negative line position means the row has no separator above it.
    if (lines[i] >= 0) drawRazdelitel(3, lines[i], w.w - 6, lines[i], line, 1);
    _cheack& c = w.items[size_t(i)];
    c.draw();
    const std::wstring keys = keysOf(table[i].shortcut);
    if (!keys.empty()) {
      const float kw = getTextLengthW(keys);
      // Keys end 12 units from the right edge, or 28 when the drop-down arrow needs room: in a
      // menu 202 wide, keys of width 40 start at 150 or 134.
      drawText(w.w - 12 - kw - (c.icon == 107 ? 16 : 0), c.y + c.h / 2 + 4.5f, 1, c.textColor, keys);
    }
  }
}

void openMenu(int id) {
  if (!wnd || !irf || id < 0 || id >= kWindowCount) return;
  _wnd& w = wnd[id];
  w.shown = 1;
  w.setAnim(3);
  w.dirty = 1;
  w.getWidthHeight();
  swapArrange(w.z);
  irf->activeWnd = id;
  irf->modalOpen = 1;
  tool = kToolInterface;
}

// Leaves irf->activeWnd and tool as openMenu set them.
void hideMenu(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
}

// A cancel gives -1 like a message without a click, but the menu is already hidden when it
// returns.
int clickedMenuItem(_wnd& w, unsigned msg) {
  if (msg == kMsgCancel) {
    hideMenu(w);
    return -1;
  }
  int clicked = -1;
  // Every item sees the message, even after one has reported a click, because getMessage stands
  // before the test of clicked; the first to report wins.
  for (size_t i = 0; i < w.items.size(); i++)
    if (w.items[i].getMessage(msg) && clicked < 0) clicked = int(i);
  if (clicked >= 0) w.dirty = 1;
  return clicked;
}

void openMenuList(_wnd& w, int item, int tag) {
  if (!irf || item < 0 || size_t(item) >= w.items.size()) return;
  const float s = Scale(w.id);
  // The list opens at the menu's right edge, converted to pixels: a menu at x = 100, 200 wide at
  // scale 2, puts it at 500.
  irf->combobox.Set(w.id, 200, tag, int(w.x + s * w.w), int(w.y + s * w.items[size_t(item)].y));
}

bool windowKindExists(int id) {
  if (id < 0 || id >= kWindowCount) return false;
  const _wndrow& r = wndRow(id);
  return r.kind && (r.draw || r.message);
}

bool showWindowIfItExists(int id, int x, int y) {
  if (!wnd || !windowKindExists(id)) return false;
  showMenuWnd(id, x, y);
  return true;
}

bool pointerOverWindow(int id) {
  if (!wnd || !irf || id < 0 || id >= kWindowCount) return false;
  return irf->mouseInRect(0, 0, wnd[id].w, wnd[id].h, id);
}
