// Dock columns: stacking, fitting the windows into the column height,
// position, drawing and the checked insertion and removal of windows.
//
// Contents: available height - record upkeep - stacking and fitting -
// position and drawing - interface-level re-fits.
#include "ui/dock_columns.h"

#include <algorithm>
#include <cmath>

#include "foundation/tool_ids.h"
#include "gldraw/primitives.h"
#include "platform/drawn_cursor.h"
#include "platform/platform_globals.h"
#include "platform/window_placement.h"
#include "ui/interface.h"
#include "ui/quick_windows.h"
#include "ui/ui_globals.h"
#include "ui/window_docking.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace {
bool isWindowId(int id) { return id >= 0 && id < kWindowCount && wndRow(id).kind; }
// Windows whose height the shrinking and growing steps leave alone; window 0 gives up room by
// closing sections instead.
bool fixedHeight(int id) { return id == 0 || id == 15 || id == 16 || id == 53; }
// Pixels do not matter here, unscaled height does: up to 300 the step is 1, at 600 it is 4, so
// very tall windows shrink faster.
float shrinkStep(const _wnd& w) {
  const float u = w.h / Scale(w.id);
  return std::max(1.0f, u * u / 90000.0f);
}
// Shrinks by one step; true when the window reached its minimum.
bool shrinkOnce(_wnd& w) {
  w.h -= shrinkStep(w);
  if (w.h <= w.minH) {
    w.h = w.minH;
    return true;
  }
  return false;
}
// A stretchy last window reaches down to the bottom of the available height.
void fillToBottom(_marg& m) {
  // Needs a column with at least one window.
  _wnd& last = wnd[m.ids[m.count - 1]];
  const int id = last.id;
  if (id == 0 || id == 15 || id == 16 || last.collapsed) return;
  const float s = Scale(id);
  const float avail = static_cast<float>(margWindowHeight());
  const float gap = avail - (last.y + last.screenH());
  if (std::fabs(gap) <= 2) return;
  const float oldH = std::trunc(last.h);
  // Only a scrolling window that shares its column is stretched or cut to the gap; others are
  // merely held to their limits.
  if (m.count > 1 && _marg::isWndScroller(id)) {
    last.h += gap / s;
    if (last.h < last.minH) last.h = last.minH;
  } else if (last.h < last.minH) {
    last.h = last.minH;
  }
  // texH is in pixels and h in unscaled units, hence the division. A window cannot be taller than
  // its texture.
  if (last.h > last.texH / s) last.h = last.texH / s;
  // A redraw is asked for only when the whole-number height changed, which spares one on tiny
  // corrections.
  if (std::trunc(last.h) != oldH) last.dirty = 1;
}

// Moves shown floating windows that overlap column m beside it.
void pushFloatingAway(const _marg& m) {
  const float x = m.x, w = m.w;
  const int number = m.number;
  for (int i = 0; i < kWindowCount; i++) {
    // These windows, the docked bar and the active window, which may be under the pointer, stay
    // where they are.
    if (i == 6 || i == 58 || i == 59 || (i == 18 && irf->barDockedTop) || i == irf->activeWnd)
      continue;
    if (!isWindowId(i)) continue;
    _wnd& wn = wnd[i];
    if (wn.popup || wn.dock >= 0 || !wn.shown) continue;
    const float s = Scale(i);
    const float left = wn.x, right = wn.x + s * wn.w;
    // Either side edge within 3 pixels of the column counts as an overlap.
    const bool overlaps = (left >= x - 3 && left <= x + w + 3) || (right >= x - 3 && right <= x + w + 3);
    if (!overlaps) continue;
    // Left columns push to the right, right columns to the left: a column at 0 with width 200
    // sends a window from 150 to 203.
    wn.x = number < 3 ? x + w + 3 : x - s * wn.w - 3;
  }
}

// Moves the stack so the first window starts at the column's top, the last
// window's bottom staying; fits the column again when that breaks the last
// window's limits.
void alignStack(_marg& m) {
  const int count = m.count;
  const int32_t* ids = m.ids;
  const float y = m.y;
  // Example: the column top is 60 and the first window is at 40, so g is 20. Each window moves
  // down 20, and a last window at scale 2 loses 10 units, which is those 20 pixels.
  const float g = std::trunc(y) - std::trunc(wnd[ids[0]].y);
  if (g == 0) return;
  for (int i = 0; i < count; i++) wnd[ids[i]].y += g;
  // The last window's bottom stays where it was.
  _wnd& last = wnd[ids[count - 1]];
  const float s = Scale(last.id);
  last.h -= g / s;
  last.dirty = 1;
  if (last.h < last.minH || last.h > last.texH / s) {
    last.h = std::clamp(last.h, last.minH, last.texH / s);
    m.placeWnds();
  }
}

}  // namespace

// ---- Available height --------------------------------------------------------------

int margWindowHeight() {
  // The result can exceed the real window height, so panels keep a usable size in a small window.
  // On a 1080 display a windowed height of 600 gives 756; a height of 700 that is not windowed
  // gives 800; on a 900 display 400 gives 500. From 800 up the height is returned as it is, unless
  // the windowed rule applies.
  const int W = WindowHeight, D = DisplayHeight;
  if (mainWindow.windowed && 0.7 * D > W) return static_cast<int>(0.7 * D);
  if (W <= 799) {
    if (D > 1000) return 800;
    if (W <= 499) return D == 1000 ? W : 500;
    return W;
  }
  return W;
}

// ---- Record upkeep -----------------------------------------------------------------

_marg::_marg() {
  for (int& i : ids) i = -1;
}

// Both bounds are tested so that a damaged count cannot read past the array.
int _marg::findWndBiId(int id) const {
  for (int i = 0; i < count && i < kMargSlots; i++)
    if (ids[i] == id) return i;
  return -1;
}

float _marg::getWndHeight(int id) const { return wnd[id].screenH(); }

bool _marg::isWndScroller(int id) {
  return id == 1 || id == 9 || id == 11 || id == 36 || id == 37 || id == 62;
}

bool _marg::insertWnd(int id, int pos) {
  // A full column refuses: its slot array has room for 20 windows only.
  if (!isWindowId(id) || count < 0 || count >= kMargSlots) return false;
  // A window belongs to one column at most, so one that is docked elsewhere has to be removed
  // there first.
  if (wnd[id].dock >= 0 || findWndBiId(id) >= 0) return false;
  // Any position out of range means the end of the column.
  if (pos < 0 || pos > count) pos = count;
  // Shifts from the end backwards so that no id is overwritten before it has moved. Nothing is
  // placed or sized here; the caller fits the column afterwards.
  for (int i = count; i > pos; i--) ids[i] = ids[i - 1];
  ids[pos] = id;
  count++;
  wnd[id].dock = number;
  return true;
}

bool _marg::removeWnd(int id) {
  const int at = findWndBiId(id);
  if (at < 0) return false;
  // Closes the gap, then marks the freed slot with -1, the sign of an empty slot that sanitize
  // also expects.
  for (int i = at; i < count - 1; i++) ids[i] = ids[i + 1];
  count--;
  ids[count] = -1;
  wnd[id].dock = -1;
  return true;
}

// Repairs a record in place and returns false when anything had to be corrected. The dock fields
// of dropped windows are not touched.
bool _marg::sanitize(int expectedNumber) {
  bool ok = true;
  if (number != expectedNumber) number = expectedNumber, ok = false;
  if (count < 0 || count > kMargSlots) {
    count = count < 0 ? 0 : kMargSlots;
    ok = false;
  }
  // Compacts in one go: kept never passes i, so unread ids are not overwritten. 4, 4, 9 becomes 4,
  // 9.
  int kept = 0;
  for (int i = 0; i < count; i++) {
    const int id = ids[i];
    bool dup = false;
    for (int k = 0; k < kept; k++) dup = dup || ids[k] == id;
    if (!isWindowId(id) || dup) {
      ok = false;
      continue;
    }
    ids[kept++] = id;
  }
  count = kept;
  for (int i = count; i < kMargSlots; i++) {
    if (ids[i] != -1) ok = false;
    ids[i] = -1;
  }
  // The negated comparison also catches NaN; isfinite catches infinity.
  if (!(w > 0) || !std::isfinite(w)) w = 200, ok = false;
  return ok;
}

// ---- Stacking and fitting ------------------------------------------------------------

int _marg::stack() {
  // Tops and heights are cut to whole pixels so that the windows meet without gaps or blurred
  // edges. The returned sum is what the fitting compares with the column height.
  float top = std::trunc(y);
  int total = 0;
  for (int i = 0; i < count; i++) {
    _wnd& wn = wnd[ids[i]];
    wn.y = top;
    const int hh = static_cast<int>(wn.screenH());
    top = std::trunc(wn.y) + hh;
    total += hh;
    wn.dirty = 1;
  }
  return total;
}

// Fits the stack into h in rounds: tall windows shrink first, then the rest, then the window keep,
// and at last a window is collapsed. keep is the window to spare, and a negative value spares
// none.
void _marg::placeWndsSmart(int keep) {
  if (count <= 0) return;
  // The column height also limits the number of rounds, so the loops end even when nothing fits.
  const int limit = static_cast<int>(h);
  int stacked = stack();
  for (int pass = 0; pass < limit; pass++) {
    stacked = stack();
    if (stacked < h) break;

    // Shrink the tall windows first.
    int shrank = 0, atMin = 0;
    for (int i = 0; i < count; i++) {
      _wnd& wn = wnd[ids[i]];
      if (ids[i] == keep || wn.collapsed || fixedHeight(ids[i])) continue;
      // Windows wider than high wait for the second step; those at their minimum have nothing left
      // to give.
      if (wn.h < wn.w || wn.h == wn.minH) continue;
      shrank++;
      atMin += shrinkOnce(wn);
    }
    // As long as one tall window is still above its minimum, the round ends here and the others
    // are spared.
    if (shrank > 0 && atMin < shrank) continue;

    // Then every window, the brush panel giving up a section at a time.
    bool allExhausted = true, closedSection = false;
    for (int i = 0; i < count; i++) {
      const int id = ids[i];
      _wnd& wn = wnd[id];
      if (id == keep) continue;
      if (wn.collapsed || id == 15 || id == 16 || id == 53) continue;
      if (id == 0) {
        // One section per round: the new height is stacked before another section is given up.
        if (!closedSection && irf->marg_closeBRUSHOPTIONSgroup()) {
          closedSection = true;
          allExhausted = false;
        }
        continue;
      }
      // A window already at its minimum reports true again, so allExhausted stays true only when
      // nobody could give anything.
      if (!shrinkOnce(wn)) allExhausted = false;
    }
    // The spared window yields only after the others are used up, one unit per round.
    if (keep >= 0 && allExhausted && findWndBiId(keep) >= 0) {
      _wnd& kw = wnd[keep];
      if (!kw.collapsed) {
        if (keep == 53) continue;
        if (keep == 0) {
          if (irf->marg_closeBRUSHOPTIONSgroup()) continue;
        } else {
          kw.h -= 1;
          if (kw.h > kw.minH) continue;
          kw.h = kw.minH;
        }
      }
    }
    if (allExhausted) {
      // Searches from the bottom up and collapses a single window, then lets the next round
      // measure again.
      for (int i = count - 1; i >= 0; i--) {
        const int id = ids[i];
        if (wnd[id].collapsed || id == keep || id == 15 || id == 16) continue;
        wnd[id].collapsed = 1;
        break;
      }
    }
  }

  // Grow back into free room.
  if (stacked < 0.9f * h) {
    for (int pass = 0; pass < limit; pass++) {
      stacked = stack();
      if (stacked > 0.9f * h) break;
      bool grew = false;
      for (int i = 0; i < count; i++) {
        _wnd& wn = wnd[ids[i]];
        // Windows higher than wide do not grow; the others gain one unit per round, so free room
        // is shared evenly.
        if (ids[i] == keep || wn.collapsed || fixedHeight(ids[i]) || wn.h > wn.w) continue;
        if (wn.h + 1 <= wn.texH) wn.h += 1, grew = true;
      }
      if (!grew) break;
    }
  }
  // The loops may end right after a height change, so the positions are set once more.
  stack();
}

// The section number is not used: the column is fitted with window 0 as the one to spare.
void _marg::placeWndsSmart_brushGroupOpen(int) { placeWndsSmart(0); }

void _marg::resize() {
  float d = mousex - mouseoldx;
  // Right-hand columns grow when the pointer moves left.
  if (number >= 3) d = -d;
  float nw = w + d;
  float lo = 0, hi = 1e9f;
  for (int i = 0; i < count; i++) {
    const _wnd& wn = wnd[ids[i]];
    // The column must suit all its windows: the largest minimum is the lower bound and the
    // narrowest texture the upper one. The upper bound is applied last and wins if they conflict.
    lo = std::max(lo, std::trunc(Scale(wn.id) * wn.minW));
    hi = std::min(hi, std::trunc(wn.texW));
  }
  if (nw < lo) nw = lo;
  if (nw > hi) nw = hi;
  w = nw;
  // w is in pixels and each window stores unscaled units: a column of 300 gives a window at scale
  // 1.5 a width of 200.
  for (int i = 0; i < count; i++) wnd[ids[i]].w = w / Scale(ids[i]);
  if (findWndBiId(15) >= 0 || findWndBiId(16) >= 0) placeWnds();
}

// ---- Position and drawing ----------------------------------------------------------

void _marg::position() {
  const _marg* m = irf->margs;
  switch (number) {
    case 0: x = 0; break;
    case 1: x = m[0].count > 0 ? m[0].x + m[0].w + 3 : 0; break;
    case 2:
      x = m[1].count > 0 ? m[1].x + m[1].w + 3 : (m[0].count > 0 ? m[0].x + m[0].w + 3 : 0);
      break;
    case 3: x = WindowWidth - w; break;
    case 4: x = m[3].count > 0 ? m[3].x - w - 3 : WindowWidth - w; break;
    default:
      x = m[4].count > 0 ? m[4].x - w - 3 : (m[3].count > 0 ? m[3].x - w - 3 : WindowWidth - w);
      break;
  }
  // The column starts below window 6 and, when it is docked at the top, window 18.
  y = Scale(6) * wnd[6].h;
  if (irf->barDockedTop) y += Scale(18) * wnd[18].h;
  h = std::trunc(margWindowHeight() - y);
}

void _marg::draw() {
  if (margDrawingPaused()) return;
  fillColor = irf->themeColors[3];
  // A window of this column popped up by its key is laid out in its slot
  // and drawn where the key put it.
  const int quick = fastwnd.quickWnd >= 0 && findWndBiId(fastwnd.quickWnd) >= 0 ? fastwnd.quickWnd : -1;
  float quickX = 0, quickY = 0;
  if (quick >= 0) {
    quickX = wnd[quick].x, quickY = wnd[quick].y;
    wnd[quick].x = fastwnd.savedX, wnd[quick].y = fastwnd.savedY;
  }
  // The position comes first because the three steps after it read x, y and w.
  position();
  if (count > 0) {
    pushFloatingAway(*this);
    alignStack(*this);
    fillToBottom(*this);
  }
  // A lone window passes its opacity on to the separator; a stack uses full strength.
  const float alpha = count == 1 ? std::min(1.0f, wnd[ids[0]].opacity) : 1.0f;
  for (int i = 0; i < count; i++) {
    _wnd& wn = wnd[ids[i]];
    const float cap = wn.texH / Scale(wn.id);
    if (wn.h > cap) wn.h = cap, wn.dirty = 1;
  }
  if (count > 0 && irf->panelsShown) {
    const _wnd& last = wnd[ids[count - 1]];
    // Starts one pixel inside the last window so that no seam shows above the filler.
    const float bottom = last.y + last.screenH() - 1;
    drawRectUnscale(x, bottom, w, h + y - bottom, fillColor);
  }
  for (int i = 0; i < count; i++) {
    _wnd& wn = wnd[ids[i]];
    wn.x = x;
    // Position and width are taken from the column at each draw, so a moved or resized column
    // carries its windows along.
    wn.w = w / Scale(wn.id);
    if (wn.id == quick) {
      // The slot is kept for the release; the window shows at the key's place.
      fastwnd.savedX = wn.x, fastwnd.savedY = wn.y;
      wn.x = quickX, wn.y = quickY;
    }
    if (!(irf->panelsShown || wn.alwaysShown || wn.id == quick) || !wn.shown) continue;
    // The frame lies behind the window; a popped-up panel whose body stays
    // transparent goes without it.
    if (wn.opacity == 1 && wn.id != quick)
      drawRectUnscale(wn.x - 1, wn.y - 1, w + 2, wn.screenH() + 2, irf->themeColors[10]);
    wn.draw();
  }
  if (count > 0 && irf->panelsShown) {
    _rgbaf c = irf->themeColors[4];
    c.a *= alpha;
    // The separator with a dark shade on its outer side and a light one on
    // the canvas side.
    _rgbaf dark = irf->themeColors[10], light = irf->themeColors[1];
    dark.a *= 0.5f * alpha, light.a *= 0.3f * alpha;
    if (number < 3) {
      drawRectUnscale(x + w - 1, y - 2, 2, h + 3, c);
      drawRectUnscale(x + w - 2, y - 2, 1, h + 3, dark);
      drawRectUnscale(x + w + 1, y - 2, 1, h + 3, light);
    } else {
      drawRectUnscale(x - 4, y - 2, 1, h + 3, c);
      drawRectUnscale(x - 3, y - 2, 1, h + 3, dark);
      drawRectUnscale(x - 5, y - 2, 1, h + 3, light);
    }
  }
  // Over the column's empty part the canvas cursor lies under the column:
  // the brush tool's hidden cursor gives way to the arrow.
  if (margDrawsArrowCursor(*this)) drawCursorTexture(irf->cursorTex[0]);
}

bool margDrawsArrowCursor(const _marg& m) {
  if (m.count <= 0 || !irf->panelsShown || irf->activeWnd != -1) return false;
  // The right edge is excluded.
  if (mousex < m.x || mousex >= m.x + m.w) return false;
  return tool == kToolBrush && uint32_t(globcursor) == irf->cursorTex[3];
}

void _marg::drawShines() {
  if (shine >= 0 && shine < count) {
    const _wnd& wn = wnd[ids[shine]];
    // The mark lies on the top edge of the window when dragIndex is 1, otherwise on its bottom
    // edge.
    const float yy = irf->dragIndex == 1 ? wn.y : wn.y + wn.screenH() - 2;
    drawRectUnscale(wn.x, yy, w, 3, irf->themeColors[6]);
  } else if (shine == -2) {
    _rgbaf c = irf->themeColors[6];
    c.a = 0.7f;
    // The 20 pixel strip is centred on the column's side and held inside the window: with a side
    // at 1920 in a window that wide it starts at 1900, not 1910.
    const float xx = irf->dragSub == 1 ? std::min(x + w - 10, WindowWidth - 20.0f)
                                       : std::max(x - 10, 0.0f);
    drawRectUnscale(xx, y, 20, h, c);
  }
}

// ---- Interface-level re-fits -----------------------------------------------------------

int _INTERFACE::marg_closeBRUSHOPTIONSgroup() {
  _wnd& b = wnd[0];
  for (int i = static_cast<int>(b.groups.size()) - 1; i >= 0; i--) {
    if (!b.groups[i].open) continue;
    b.groups[i].open = 0;
    b.dirty = 1;
    b.getWidthHeight();
    return 1;
  }
  return 0;
}

void _INTERFACE::marg_refreshAllMargs() {
  // The array order matters: each position is derived from columns with lower numbers.
  for (_marg& m : margs) {
    m.position();
    m.placeWnds();
  }
}

void _INTERFACE::marg_sort() {
  // Used columns stay contiguous from the screen edge on each side.
  auto move = [this](int from, int to) {
    _marg& f = margs[from];
    _marg& t = margs[to];
    t.w = f.w;
    t.count = f.count;
    for (int i = 0; i < kMargSlots; i++) t.ids[i] = f.ids[i], f.ids[i] = -1;
    f.count = 0;
  };
  for (int first : {0, 3}) {
    // Two passes carry a column all the way: if only column 2 is used, the first pass moves it to
    // 1 and the second to 0.
    for (int pass = 0; pass < 2; pass++) {
      if (margs[first].isEmpty() && !margs[first + 1].isEmpty()) move(first + 1, first);
      if (margs[first + 1].isEmpty() && !margs[first + 2].isEmpty()) move(first + 2, first + 1);
    }
  }
  // The moves change only the columns' lists, so the dock fields are cleared and rebuilt from
  // them.
  for (int i = 0; i < windowCount; i++) wnd[i].dock = -1;
  for (_marg& m : margs)
    for (int k = 0; k < m.count && k < kMargSlots; k++) wnd[m.ids[k]].dock = m.number;
}

// Hands a height change of the active window to the windows below it. Returns 0 when the column
// had to be put back, and 1 otherwise, also when there was nothing to do.
int _INTERFACE::margResize() {
  if (activeWnd < 0 || activeWnd >= windowCount) return 1;
  const int col = wnd[activeWnd].dock;
  if (col < 0 || col > 5) return 1;
  _marg& m = margs[col];
  const int d = m.findWndBiId(activeWnd);
  if (d < 0 || d == m.count - 1) return 1;
  float oldY[kMargSlots], oldH[kMargSlots];
  // Kept for the way back, as the loop changes the windows while it goes.
  for (int i = 0; i < m.count; i++) oldY[i] = wnd[m.ids[i]].y, oldH[i] = wnd[m.ids[i]].h;
  const float avail = static_cast<float>(margWindowHeight());
  for (int i = d + 1; i < m.count; i++) {
    _wnd& t = wnd[m.ids[i - 1]];
    _wnd& wn = wnd[m.ids[i]];
    wn.y = std::trunc(t.y) + std::trunc(t.screenH());
    const bool last = i == m.count - 1;
    if (!last) {
      if (wn.collapsed || fixedHeight(wn.id)) continue;
      // Fills up to the next window's present top: from 320 to 500 at scale 1.5 gives a height of
      // 120.
      wn.h = std::round((wnd[m.ids[i + 1]].y - wn.y) / Scale(wn.id));
      // A window that stays within its limits has absorbed the change, so the ones below need not
      // move. Otherwise the remainder goes on to the next.
      if (!wndSizeMinMax(wn, false)) return 1;
      continue;
    }
    // A scrolling last window is always fitted to the bottom, any other only when it would run
    // past it.
    if (!wn.collapsed && (_marg::isWndScroller(wn.id) || wn.y + wn.screenH() > avail))
      wn.h = (avail - wn.y) / Scale(wn.id);
    const bool limited = !wn.collapsed && wndSizeMinMax(wn, false);
    // The last window cannot pass anything on, so overflowing or hitting a limit undoes the whole
    // change.
    if (wn.y + wn.screenH() > avail || limited) {
      for (int k = 0; k < m.count; k++)
        wnd[m.ids[k]].y = std::trunc(oldY[k]), wnd[m.ids[k]].h = std::trunc(oldH[k]);
      return 0;
    }
  }
  return 1;
}
