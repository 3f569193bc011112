// Docking and undocking, column moves, hiding and showing windows, snapping
// a moved window, the pointer resize and the tool options bar's top dock.
#include "ui/window_docking.h"

#include <algorithm>
#include <cmath>

#include "colourcorrection/fraw.h"
#include "deform/liquify.h"
#include "filters/ctrlb.h"
#include "filters/ctrlu.h"
#include "filters/filters_globals.h"
#include "foundation/tool_ids.h"
#include "gldraw/primitives.h"
#include "platform/drawn_cursor.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/dock_columns.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/window_list/window_list.h"
#include "ui/tab_packs.h"
#include "ui/ui_globals.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace {

constexpr int kToolColumnResize = 32;

bool isWindow(int id) { return id >= 0 && id < kWindowCount && wndRow(id).kind; }
bool buttonHeld() { return wacom && wacom->penDown; }
// Columns 0 to 2 form the left side and 3 to 5 the right, each counted from the screen edge
// inward, so 0 and 3 are the outermost.
bool sideFull(int col) {
  const int first = col < 3 ? 0 : 3;
  const _marg* m = irf->margs;
  return !m[first].isEmpty() && !m[first + 1].isEmpty() && !m[first + 2].isEmpty();
}
bool sideEmpty(int col) {
  const int first = col < 3 ? 0 : 3;
  const _marg* m = irf->margs;
  return m[first].isEmpty() && m[first + 1].isEmpty() && m[first + 2].isEmpty();
}
// Ends a zoom of 1 or less that hovering gave the window, and resets the interface's two
// remembered zooms with it so that they agree with the window's.
void dropHoverZoom(_wnd& a) {
  if (a.hoverZoom && a.zoom <= 1) {
    a.hoverZoom = 0, a.animating = 0, a.zoom = 1;
    irf->savedWndZoom = irf->messageWndZoom = 1;
  }
}
bool inStrip(float x0, float x1, const _marg& m) {
  return mousex > x0 && mousex < x1 && mousey > m.y && mousey < m.y + m.h;
}

}  // namespace

bool wndMayDock(int id) {
  return isWindow(id) && !wnd[id].popup && id != 18 && !isCustomWnd(id) && id != 70;
}

// ---- Column moves ------------------------------------------------------------------

void margSwap(int from, int to) {
  // Equal columns must stop here: the clearing at the end would otherwise empty the column just
  // copied onto itself.
  if (from == to || from < 0 || from > 5 || to < 0 || to > 5) return;
  _marg& f = irf->margs[from];
  _marg& t = irf->margs[to];
  t.w = f.w;
  t.count = f.count;
  for (int i = 0; i < kMargSlots; i++) t.ids[i] = f.ids[i];
  t.position();
  // Each window's `dock` has to follow its column, since hiding a window later uses it to find the
  // column to remove it from.
  for (int i = 0; i < t.count; i++) {
    wnd[t.ids[i]].dock = to;
    wnd[t.ids[i]].x = t.x;
  }
  for (int& id : f.ids) id = -1;
  f.count = 0;
}

void margShiftForInsert(int col) {
  const _marg* m = irf->margs;
  // An empty source is skipped because copying it would wipe the target column. The inner column
  // moves first: with 0 and 1 in use, 1 goes to 2 and then 0 to 1; the other way round 0 would
  // overwrite 1. The innermost column must be free beforehand, which margAddNewMarg checks with
  // sideFull.
  auto move = [&](int from, int to) {
    if (!m[from].isEmpty()) margSwap(from, to);
  };
  switch (col) {
    case 0: move(1, 2), move(0, 1); break;
    case 1: move(1, 2); break;
    case 3: move(4, 5), move(3, 4); break;
    case 4: move(4, 5); break;
    default: break;
  }
}

// ---- Docking -----------------------------------------------------------------------

bool margInsertNewWnd(_marg& m) {
  const int a = irf->activeWnd;
  // A full column refuses before anything is written.
  if (!wndMayDock(a) || m.count >= kMargSlots || m.count < 0 || wnd[a].dock >= 0) return false;
  // The mark names a window and `dragIndex` 2 its lower half, so a mark on window 1 inserts at 1
  // for the upper half and at 2 for the lower. An index out of range appends.
  int index = m.shine + (irf->dragIndex == 2 ? 1 : 0);
  if (index < 0 || index > m.count) index = m.count;
  if (!m.insertWnd(a, index)) return false;
  _wnd& w = wnd[a];
  // The hover zoom goes before the scale is read, because Scale multiplies by the window's zoom
  // and all sizes below depend on it.
  dropHoverZoom(w);
  const float s = Scale(a);
  // The column only grows, to fit the newcomer's minimum width. Then every window in it is
  // refitted in its own units: a 300-pixel column gives a window at scale 1.5 a width of 200.
  if (s * w.minW > m.w) m.w = s * w.minW;
  for (int i = 0; i < m.count; i++) wnd[m.ids[i]].w = m.w / Scale(m.ids[i]);
  // Scrolling windows may take at most half the column's height. Other windows become as high as
  // the column is wide, but not below their minimum; 15, 16 and 0 are left out of that rule.
  if (a == 15 || a == 16) {
    w.w = m.w / s;
  } else if (_marg::isWndScroller(a)) {
    if (w.screenH() > m.h / 2) w.h = m.h / 2 / s;
  } else if (a > 0) {
    w.h = std::max(m.w / s, w.minH);
  }
  w.x = m.x;
  m.placeWndsSmart(a);
  return true;
}

bool margAddNewMarg(int col) {
  const int a = irf->activeWnd;
  if (col < 0 || col > 5 || !wndMayDock(a) || wnd[a].dock >= 0) return false;
  irf->marg_sort();
  if (sideFull(col)) return false;
  const _marg* m = irf->margs;
  // `dragSub` 1 means the right edge. At column 0 that is the inner edge, so column 1 moves to 2
  // and the new column becomes 1; at column 3 it is the outer edge, so 3 and 4 both move inward
  // and the new one takes 3.
  const bool sub = irf->dragSub == 1;
  int b = col;
  switch (col) {
    case 0:
      if (m[0].isEmpty()) b = 0;
      else if (sub) margSwap(1, 2), b = 1;
      else margShiftForInsert(0), b = 0;
      break;
    case 1: b = 2; break;
    case 3:
      if (m[3].isEmpty()) b = 3;
      else if (sub) margShiftForInsert(3), b = 3;
      else margSwap(4, 5), b = 4;
      break;
    case 4: b = 5; break;
    default: return false;
  }
  _marg& t = irf->margs[b];
  if (!t.isEmpty()) return false;
  _wnd& w = wnd[a];
  t.w = Scale(a) * w.w;
  if (!t.insertWnd(a, 0)) return false;
  t.position();
  w.x = t.x, w.y = t.y;
  // Unlike in margInsertNewWnd the zoom itself stays, because the column's width was just computed
  // with it; only the hover state ends, and the remembered zooms take this value.
  if (w.hoverZoom && w.zoom <= 1) {
    w.hoverZoom = 0, w.animating = 0;
    irf->savedWndZoom = irf->messageWndZoom = w.zoom;
  }
  w.dirty = 1;
  t.placeWndsSmart(a);
  return true;
}

bool margInputPaused() { return liq.active || !irf || !irf->panelsShown; }
bool margDrawingPaused() { return liq.active || (fraw && fraw->running) || ctrlu.active || ctrlb.active; }

int margGetMessage(_marg& m, unsigned msg) {
  // The stages share `dragIndex` and `dragSub` with different meanings: a column number and a
  // drag-running flag for the width drag, a window half and a column edge for a dragged window.
  // The tool tells which meaning holds, so the width drag is tested first.
  if (margInputPaused()) return 0;
  // 1. A width drag in progress.
  if (tool == kToolColumnResize && irf->dragIndex == m.number) {
    if (buttonHeld() && irf->dragSub == 1) {
      m.resize();
      return 0;
    }
    // Without a running drag the capture is released and control falls through to stage 2, which
    // takes the edge again if the pointer is still on it.
    irf->pointerCaptured = 0;
    if (!irf->modalOpen) irf->activeWnd = 0;
  }
  // 2. Starting a width drag at the inner edge.
  if (!irf->uiLocked && !irf->modalOpen && !irf->pointerCaptured && !m.isEmpty() &&
      !_INTERFACE::isMenuWnds(irf->activeWnd) && irf->activeWnd != 22 && tool != 5 &&
      tool != 6 && tool != 31) {
    // The grip is a 5-pixel band at the inner edge: a left column at x 0 and 200.7 wide is gripped
    // from 200 to 205, a right column at x 1000 from 997 to 1002.
    const float x0 = m.number < 3 ? m.x + std::trunc(m.w) : m.x - 3;
    if (mousex >= x0 && mousex <= x0 + 5 && mousey >= m.y && mousey <= m.y + m.h) {
      irf->dragIndex = m.number;
      // Hovering already selects the tool and the cursor, but only a press sets `dragSub`, which
      // lets stage 1 resize on later messages.
      irf->pointerCaptured = msg == kMsgLeftDown;
      irf->dragSub = msg == kMsgLeftDown;
      irf->activeWnd = -1;
      tool = kToolColumnResize;
      setMyCursor_after(5);
      return 0;
    }
  }
  // 3. A window dragged over the column.
  m.shine = -3;
  m.position();
  const int a = irf->activeWnd;
  if (tool != kToolInterface || !irf->pointerCaptured || !isWindow(a) || wnd[a].dock >= 0 ||
      !wndMayDock(a))
    return 1;
  // At most one column may offer a new column. This column's own mark was just reset, so a -2
  // found here belongs to another.
  bool someoneNew = false;
  for (const _marg& o : irf->margs) someoneNew = someoneNew || o.shine == -2;
  if (!someoneNew && !sideFull(m.number)) {
    const bool used = !m.isEmpty();
    const bool wholeSideEmpty = sideEmpty(m.number);
    const bool leftZone = inStrip(m.x - 10, m.x + 10, m);
    const float rx = m.x + std::trunc(m.w - 10);
    const bool rightZone = inStrip(rx, rx + 20, m);
    bool offerLeft = false, offerRight = false;
    // An outermost column offers both edges when in use, but only the screen edge when its whole
    // side is empty. The middle one offers only its inner edge, and 2 and 5 offer none, having no
    // column further inward.
    switch (m.number) {
      case 0: offerLeft = used || wholeSideEmpty, offerRight = used; break;
      case 1: offerRight = used; break;
      case 3: offerRight = used || wholeSideEmpty, offerLeft = used; break;
      case 4: offerLeft = used; break;
      default: break;
    }
    if (offerLeft && leftZone) m.shine = -2, irf->dragSub = 0;
    else if (offerRight && rightZone) m.shine = -2, irf->dragSub = 1;
  }
  if (m.shine == -2 && msg == kMsgLeftUp) {
    const bool ok = wnd[a].shown && margAddNewMarg(m.number);
    m.shine = -3;
    return ok ? 0 : 1;
  }
  if (m.isEmpty() || someoneNew || m.shine == -2) return 1;
  for (int i = 0; i < m.count; i++) {
    const _wnd& w = wnd[m.ids[i]];
    const float top = w.y + irf->hitOriginY, hh = w.screenH();
    if (mousex < m.x || mousex > m.x + m.w) break;
    // The halves meet without overlap: a window with top 100 and height 80 takes 100 up to 140 as
    // its upper half and 140 up to 180 as its lower.
    if (mousey >= top && mousey < top + hh / 2) {
      m.shine = i, irf->dragIndex = 1;
      break;
    }
    if (mousey >= top + hh / 2 && mousey < top + hh) {
      m.shine = i, irf->dragIndex = 2;
      break;
    }
  }
  if (m.shine >= 0 && msg == kMsgLeftUp && wnd[a].shown) {
    // The mark is cleared only after the call, because margInsertNewWnd reads the insertion place
    // from it.
    const bool ok = margInsertNewWnd(m);
    m.shine = -3;
    return ok ? 0 : 1;
  }
  return 1;
}

// ---- Hiding and showing --------------------------------------------------------------

void wndEnableDisable(int id) {
  if (!wnd || !irf || irf->customEditPanel > 0) return;
  if (isWindow(id)) {
    _wnd& p = wnd[id];
    if (p.shown) {
      p.shown = 0;
      // `dock` must keep its value until the column has dropped the window. The columns are then
      // sorted and all of them laid out again, since the removal can leave one empty.
      if (p.dock >= 0 && p.dock < 6) {
        irf->margs[p.dock].removeWnd(id);
        irf->marg_sort();
        for (_marg& m : irf->margs) m.placeWnds();
        p.dock = -1;
        irf->cursorHeld = 0;
        tool = maintool;
      }
    } else {
      // A pack shows one tab: the pack switches to this window first.
      if (p.tabPack >= 0 && p.tabPack < wtit.getNum()) {
        _wndpack& pack = wtit.packs[size_t(p.tabPack)];
        const int at = pack.findIdByIdw(id);
        const int cur = pack.current;
        // A pack whose current tab is on screen has to switch visibly; with that tab hidden,
        // changing the index is enough.
        if (cur >= 0 && cur < int(pack.tabs.size()) && wnd[pack.tabs[size_t(cur)].wndId].shown)
          pack.switchZakladka(at);
        else
          pack.current = at;
      }
      p.shown = 1;
      p.setAnim(0);
      swapArrange(p.z);
      p.dirty = 1;
    }
  }
  wnd[16].dirty = 1;
}

// ---- Snapping ----------------------------------------------------------------------

void snapWnd() {
  const int id = irf->activeWnd;
  if (!isWindow(id) || id == 58 || id == 59) return;
  _wnd& a = wnd[id];
  const float s = Scale(id);
  const float aw = s * a.w, ah = s * a.h;
  // Each snap works on the position the previous one left, so results depend on the order of
  // windows and tests. An edge catches within 10 pixels and only beside the other window: x 207
  // next to a right edge at 200 becomes 200.
  auto near = [](float d) { return std::fabs(d) < 10; };
  auto inside = [](float v, float lo, float hi) { return v > lo && v < hi; };
  auto close2 = [](float x1, float y1, float x2, float y2) {
    return std::hypot(x1 - x2, y1 - y2) < 10;
  };
  for (int k = 0; k < kWindowCount; k++) {
    if (k == id || !isWindow(k) || !wnd[k].shown) continue;
    const _wnd& i = wnd[k];
    const float si = Scale(k);
    const float L = i.x, R = i.x + si * i.w, T = i.y, B = i.y + si * i.h;
    const float AR = a.x + aw, AB = a.y + ah;
    if (near(a.y - B) && inside(R, a.x, a.x + aw)) a.y = B;
    if (near(a.y - B) && inside(L, a.x, a.x + aw)) a.y = B;
    if (near(AB - T) && inside(R, a.x, a.x + aw)) a.y = T - ah;
    if (near(AB - T) && inside(L, a.x, a.x + aw)) a.y = T - ah;
    if (near(AB - T) && inside(a.x, L, R)) a.y = T - ah;
    if (near(a.y - B) && inside(a.x, L, R)) a.y = B;
    if (near(a.x - R) && inside(B, a.y, a.y + ah)) a.x = R;
    if (near(a.x - R) && inside(T, a.y, a.y + ah)) a.x = R;
    if (near(AR - L) && inside(B, a.y, a.y + ah)) a.x = L - aw;
    if (near(AR - L) && inside(T, a.y, a.y + ah)) a.x = L - aw;
    if (near(AR - L) && inside(a.y, T, B)) a.x = L - aw;
    if (near(a.x - R) && inside(a.y, T, B)) a.x = R;
    // Corners.
    if (close2(a.x, a.y, R, T)) a.x = R, a.y = T;
    if (close2(a.x, AB, R, T)) a.x = R, a.y = T - ah;
    if (close2(a.x, a.y, R, B)) a.x = R, a.y = B;
    if (close2(a.x, AB, R, B)) a.x = R, a.y = B - ah;
    if (close2(AR, a.y, L, B)) a.x = L - aw, a.y = B;
    if (close2(AR, AB, L, B)) a.x = L - aw, a.y = B - ah;
    if (close2(a.x, a.y, L, B)) a.x = L, a.y = B;
    if (close2(AR, a.y, R, B)) a.x = R - aw, a.y = B;
    if (close2(AR, AB, R, T)) a.x = R - aw, a.y = T - ah;
    if (close2(AR, AB, L, T)) a.x = L - aw, a.y = T - ah;
    if (close2(AR, a.y, L, T)) a.x = L - aw, a.y = T;
    if (close2(a.x, AB, L, T)) a.x = L, a.y = T - ah;
  }
  if (std::fabs(a.x) < 10) a.x = 0;
  const float M = float(std::max(DisplayWidth, WindowWidth));
  if (std::fabs(a.x + aw - M) < 10) a.x = M - aw;
  // Several snaps can add up, so a position over 10 pixels from the free one is dropped: from 207
  // to 200 and on to 192 is 15 away, and x returns to 207.
  if (std::fabs(a.y - a.freeY) > 10) a.y = a.freeY;
  if (std::fabs(a.x - a.freeX) > 10) a.x = a.freeX;
}

// ---- Resizing ----------------------------------------------------------------------

void wndResizeStretch(int id) {
  if (!isWindow(id)) return;
  _wnd& w = wnd[id];
  const float s = Scale(id);
  const float dx = mousex - mouseoldx, dy = mousey - mouseoldy;
  // At the left edge a pointer moving left must widen the window: dx -6 at scale 1.5 adds 4 units.
  const float g = tool == kToolWndResizeLeft ? -1.0f : 1.0f;
  const float oldH = w.h, oldStretchY = w.stretchY;
  w.dirty = 1;
  if (irf->dragIndex != 2) w.w += g * dx / s;
  if (irf->dragIndex != 1) w.h += dy / s;
  bool limited = false;
  if (w.w < w.minW) w.w = w.minW, limited = true;
  // The texture's size is in pixels, so it is divided by the scale to bound a size in units.
  if (w.w > w.texW / s) w.w = w.texW / s, limited = true;
  if (w.h < w.minH) w.h = w.minH, limited = true;
  if (w.h > w.texH / s) w.h = w.texH / s, limited = true;
  if (irf->dragIndex != 2) w.stretchX += g * dx * 0.01f / s;
  if (irf->dragIndex != 1) w.stretchY += dy * 0.01f / s;
  if (id == 0) {
    w.stretchX = std::clamp(w.stretchX, w.stretchMinX, w.stretchMaxX);
    w.stretchY = std::clamp(w.stretchY, w.stretchMinY, w.stretchMaxY);
  }
  const int saved = irf->activeWnd;
  // The window is made active just for margResize and the former one restored on both outcomes. A
  // result of 0 undoes the height and its stretch.
  irf->activeWnd = id;
  const int ok = irf->margResize();
  irf->activeWnd = saved;
  if (!ok) {
    w.h = oldH, w.stretchY = oldStretchY;
    return;
  }
  // The left edge follows the pointer only if no limit was hit, or the window would slide along
  // while its width stood still.
  if (tool == kToolWndResizeLeft && !limited) w.x += dx;
}

// ---- The tool options bar under the menu bar ------------------------------------------

void dragToolOptionsBar() {
  _wnd& b = wnd[18];
  const float line = Scale(6) * wnd[6].h;
  if (irf->barDockedTop) {
    // A docked bar is pinned at the menu's lower edge, so the test uses the free position the drag
    // would give it: with that edge at 30, it comes loose at 35.
    if (b.freeY >= line + 5) {
      irf->barDockedTop = 0;
      b.x = b.freeX = mousex - 50;
      b.y = b.freeY = mousey + 1;
      // The grab offset is retaken from the new place, here 50 and -1, so the next drag step does
      // not jump.
      irf->grabX = mousex - b.x;
      irf->grabY = mousey - b.y;
      b.dirty = 1;
    } else {
      b.x = 0, b.y = line;
    }
  } else if (b.y < line + 5) {
    irf->barDockedTop = 1;
    b.x = 0, b.y = line;
    b.dirty = 1;
  }
}

void setWndupWidth() {
  if (!irf->barDockedTop || !isWindow(18)) return;
  _wnd& b = wnd[18];
  const float s = Scale(18);
  // Marking dirty only on a change lets this run repeatedly without redrawing the bar. While the
  // bar is dragged its position is left to dragToolOptionsBar.
  if (b.w != WindowWidth / s) b.w = WindowWidth / s, b.dirty = 1;
  const bool dragged = irf->activeWnd == 18 && irf->pointerCaptured && buttonHeld();
  if (!dragged) b.x = 0, b.y = Scale(6) * wnd[6].h;
}
