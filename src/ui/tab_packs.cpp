// Tab packs: joining, switching, reordering and tearing out tabs, the tab
// row in the caption and the packs' section of the window placement file.
#include "ui/tab_packs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "colourcorrection/fraw.h"
#include "deform/liquify.h"
#include "foundation/tool_ids.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

_wndtitle wtit;

namespace {

// Value of tool while a caption tab is held: getMessage sets it on the press and returns to
// kToolInterface on release or tear-out.
constexpr int kTabDrag = 90;

// The range test comes first because wndRow is indexed by id.
bool isWindow(int id) { return id >= 0 && id < kWindowCount && wndRow(id).kind; }

// Hands the place of window from (position, column entry) to window to.
void takePlace(int from, int to) {
  // From and to must differ: with equal ids the window would be shown and then hidden again.
  _wnd& a = wnd[from];
  _wnd& b = wnd[to];
  b.x = a.x, b.y = a.y;
  b.shown = 1;
  a.shown = 0;
  // A floating window has no column entry to hand over, so position and visibility are enough.
  if (a.dock < 0 || a.dock > 5) {
    b.dirty = 1;
    return;
  }
  _marg& m = irf->margs[a.dock];
  const int at = m.findWndBiId(from);
  // Overwriting the entry keeps the column's order; removing and adding would lose the slot.
  if (at >= 0) m.ids[at] = to;
  b.dock = a.dock;
  a.dock = -1;
  if (b.hoverZoom && b.zoom <= 1) {
    b.hoverZoom = 0, b.animating = 0, b.zoom = 1;
    irf->savedWndZoom = irf->messageWndZoom = 1;
  }
  if (from != 0 && to != 0) {
    irf->activeWnd = to;
    // Two scroller windows at equal zoom share a height, so switching tabs does not make the
    // column jump.
    if (_marg::isWndScroller(from) && _marg::isWndScroller(to) && a.zoom == b.zoom) b.h = a.h;
  }
  m.placeWndsSmart(to);
  // The layout may leave the window below its minimum; raising it needs a second pass to move its
  // neighbours.
  if (b.h < b.minH) {
    b.h = b.minH;
    m.placeWnds();
  }
  b.dirty = 1;
}

int32_t readI32(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  // Copying avoids an unaligned read. The caller must have checked that four bytes remain.
  std::memcpy(&v, &b[at], 4);
  return v;
}
void putI32(std::vector<uint8_t>& out, int32_t v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), p, p + 4);
}

bool captionUnderPointer(int i) {
  const _wnd& w = wnd[i];
  return irf->mouseInRect(0, 0, w.w, w.captionH, i);
}

}  // namespace

bool wndMayJoinPack(int id) {
  return isWindow(id) && id != 15 && id != 16 && id != 18 && id != 70 && !wnd[id].popup;
}

// ---- One pack --------------------------------------------------------------------

void _wndpack::switchZakladka(int index) {
  if (index < 0 || index >= int(tabs.size()) || current < 0 || current >= int(tabs.size())) return;
  const int a = tabs[size_t(current)].wndId, b = tabs[size_t(index)].wndId;
  // A window already in place is skipped, as takePlace would end by hiding it.
  if (a != b) takePlace(a, b);
  wnd[b].dirty = 1;
  current = index;
}

void _wndpack::changeCurrent(int index) {
  if (index < 0 || index >= int(tabs.size()) || current < 0 || current >= int(tabs.size())) return;
  // The shown window stays the same and only its place in the row changes: A, B, C with current 0
  // and index 2 becomes C, B, A with current 2, still A.
  std::swap(tabs[size_t(index)], tabs[size_t(current)]);
  current = index;
}

int _wndpack::findIdByIdw(int id) const {
  for (size_t i = 0; i < tabs.size(); i++)
    if (tabs[i].wndId == id) return int(i);
  return 0;
}

void _wndpack::disconnectCurZakl() {
  if (tabs.size() < 2 || current < 0 || current >= int(tabs.size())) return;
  const int a = tabs[size_t(current)].wndId;
  irf->activeWnd = a;
  // The neighbour takes over the frame while the tab is still in the pack. With current 0 it
  // switches to 1, then erasing entry 0 brings current back to 0; with current 2 it switches to 1
  // and the index stays.
  switchZakladka(current > 0 ? current - 1 : current + 1);
  const int gone = findIdByIdw(a);
  tabs.erase(tabs.begin() + gone);
  if (current > gone) current--;
  // The last window no longer counts as packed, but the one-tab pack remains; getMessage deletes
  // it afterwards.
  if (tabs.size() == 1) wnd[tabs[0].wndId].tabPack = -1;
  _wnd& w = wnd[a];
  w.tabPack = -1;
  w.shown = 1;
  w.dock = -1;
  // Puts the middle of the caption under the pointer: at scale 1, width 200 and mousex 500, x is
  // 400 and grabX 100.
  w.x = w.freeX = mousex - Scale(a) * w.w * 0.5f;
  w.y = w.freeY = mousey - 5;
  irf->grabX = mousex - w.x;
  irf->grabY = mousey - w.y;
  // From here the gesture is an ordinary window drag, so releasing over another caption can join a
  // pack again.
  tool = kToolInterface;
  irf->pointerCaptured = 1;
  w.dirty = 1;
}

// ---- All packs -------------------------------------------------------------------

bool _wndtitle::addWndToPack(int target, int dragged) {
  if (target == dragged || !wndMayJoinPack(target) || !wndMayJoinPack(dragged)) return false;
  _wnd& t = wnd[target];
  _wnd& d = wnd[dragged];
  if (t.tabPack >= 0 && t.tabPack == d.tabPack) return false;
  // A target without a valid pack first gets one holding just itself.
  if (t.tabPack < 0 || t.tabPack >= getNum()) {
    packs.emplace_back();
    packs.back().tabs.push_back({target, 0, 0});
    t.tabPack = getNum() - 1;
  }
  int p = t.tabPack;
  const int b = d.tabPack;
  if (b < 0 || b >= getNum()) {
    packs[size_t(p)].tabs.push_back({dragged, 0, 0});
    d.tabPack = p;
  } else {
    for (const _wzakl& z : packs[size_t(b)].tabs) {
      packs[size_t(p)].tabs.push_back({z.wndId, 0, 0});
      wnd[z.wndId].tabPack = p;
      if (z.wndId != dragged) wnd[z.wndId].shown = 0;
    }
    // Emptied first, because deleteWpack resets tabPack for the windows still listed, and these
    // already belong to p.
    packs[size_t(b)].tabs.clear();
    deleteWpack(b);
    // Packs behind the erased one move down: with b 1 and p 3, the target's pack is now 2.
    if (b < p) p--;
  }
  // The reference is taken only now, since adding and erasing packs can move them in memory.
  _wndpack& pack = packs[size_t(p)];
  // The last appended tab becomes current. When a whole pack was dragged this can be another
  // window than dragged, which is then hidden.
  pack.current = int(pack.tabs.size()) - 1;
  const int shownId = pack.tabs.back().wndId;
  if (shownId != dragged) wnd[dragged].shown = 0;
  // The dropped window was floating: it leaves its column place first.
  if (d.dock >= 0 && d.dock < 6) {
    irf->margs[d.dock].removeWnd(dragged);
    irf->marg_sort();
  }
  takePlace(target, shownId);
  t.close();
  irf->cursorHeld = 0;
  return true;
}

void _wndtitle::deleteWpack(int index) {
  if (index < 0 || index >= getNum()) return;
  for (const _wzakl& z : packs[size_t(index)].tabs)
    if (isWindow(z.wndId)) wnd[z.wndId].tabPack = -1;
  packs.erase(packs.begin() + index);
  // tabPack is an index into packs, so the higher ones follow the erase. Visibility is left alone:
  // hidden tabs stay hidden.
  for (int i = 0; i < kWindowCount; i++)
    if (wnd[i].tabPack > index) wnd[i].tabPack--;
}

void _wndtitle::setPacks(std::vector<_wndpack> loaded) {
  packs = std::move(loaded);
  for (int i = 0; i < kWindowCount; i++) wnd[i].tabPack = -1;
  for (size_t p = 0; p < packs.size(); p++)
    for (size_t t = 0; t < packs[p].tabs.size(); t++) {
      // Ids are used as indexes without a check, so the packs must have passed parseTabPacks.
      _wnd& w = wnd[packs[p].tabs[t].wndId];
      w.tabPack = int(p);
      if (int(t) != packs[p].current) w.shown = 0;
    }
}

void _wndtitle::appendTo(std::vector<uint8_t>& out) const {
  // All values take four bytes: the pack count, then for each pack its current index, tab count
  // and ids. One pack of windows 3 and 5 gives 1, 0, 2, 3, 5, or 20 bytes. Tab positions are left
  // out, as drawing sets them.
  putI32(out, getNum());
  for (const _wndpack& p : packs) {
    putI32(out, p.current);
    putI32(out, int32_t(p.tabs.size()));
    for (const _wzakl& z : p.tabs) putI32(out, z.wndId);
  }
}

bool parseTabPacks(const std::vector<uint8_t>& bytes, size_t at, std::vector<_wndpack>& out) {
  // Testing at first keeps the unsigned subtraction from wrapping.
  if (at > bytes.size() || bytes.size() - at < 4) return false;
  const int32_t count = readI32(bytes, at);
  at += 4;
  // Every pack needs its two counts: a count the rest cannot hold is cut short.
  if (count < 0 || size_t(count) > (bytes.size() - at) / 8) return false;
  std::vector<_wndpack> packs;
  bool used[kWindowCount] = {};
  for (int p = 0; p < count; p++) {
    if (bytes.size() - at < 8) return false;
    const int32_t current = readI32(bytes, at), tabs = readI32(bytes, at + 4);
    at += 8;
    // Dividing the bytes left, rather than multiplying the count, cannot overflow.
    if (tabs < 0 || size_t(tabs) > (bytes.size() - at) / 4) return false;
    _wndpack pack;
    int currentId = -1;
    for (int t = 0; t < tabs; t++, at += 4) {
      const int32_t id = readI32(bytes, at);
      if (!isWindow(id)) return false;
      // Current is remembered as an id because dropped tabs shift the indexes: 4, 4, 9 with
      // current 2 becomes 4, 9 with current 1.
      if (t == current) currentId = id;
      if (used[id] || !wndMayJoinPack(id)) continue;
      used[id] = true;
      pack.tabs.push_back({id, 0, 0});
    }
    pack.current = 0;
    for (size_t t = 0; t < pack.tabs.size(); t++)
      if (pack.tabs[t].wndId == currentId) pack.current = int(t);
    if (pack.tabs.size() >= 2) {
      packs.push_back(std::move(pack));
    } else {
      // Frees the windows of a dropped pack so that a later pack may still list them.
      for (const _wzakl& z : pack.tabs) used[z.wndId] = false;
    }
  }
  out = std::move(packs);
  return true;
}

// ---- Caption and pointer -----------------------------------------------------------

void _wndtitle::drawCaption(int p) {
  // Besides drawing, this records each tab's x and w and the row width, which the pointer tests
  // rely on; they hold the layout of the last draw.
  if (p < 0 || p >= getNum()) return;
  _wndpack& pack = packs[size_t(p)];
  if (pack.current < 0 || pack.current >= int(pack.tabs.size())) return;
  const int c = pack.tabs[size_t(pack.current)].wndId;
  const _wnd& C = wnd[c];
  const int others = int(pack.tabs.size()) - 1;
  const int room = int(C.w - 60 - getTextLengthW(C.caption) - 16);
  // The other tabs share what the current one leaves, at least 30 each: width 300 and a caption
  // text of 64 leave 160, so two others get 80 each.
  const int share = others > 0 ? std::max(30, room / others) : 30;
  int x = 2;
  for (size_t i = 0; i < pack.tabs.size(); i++) {
    _wzakl& z = pack.tabs[i];
    const _wnd& tw = wnd[z.wndId];
    const int natural = int(getTextLengthW(tw.caption) + 16);
    if (int(i) == pack.current) {
      float left = float(x);
      // The held tab follows the pointer, but its stored x stays at its slot, so the rest of the
      // row keeps still.
      if (tool == kTabDrag && irf->pointerCaptured) left = (mousex - C.x - tabGrabX) / Scale(c);
      drawRect(left, 0, natural, C.captionH, irf->themeColors[10]);
      drawTextFit_one(left + 8, 15, 1, irf->themeColors[7], tw.caption, natural);
      z.w = natural;
    } else {
      z.w = std::min(natural, share);
      _rgbaf col = irf->themeColors[2];
      col.r *= 0.9f, col.g *= 0.9f, col.b *= 0.9f;
      drawTextFit_one(x + 8, 15, 1, col, tw.caption, z.w - 8);
    }
    z.x = x;
    x += z.w;
    // Separators stand only between two tabs that are both not current.
    if (i + 1 < pack.tabs.size() && int(i) != pack.current && int(i) + 1 != pack.current)
      drawRect(x, 2, 1, C.captionH - 4, tw.bodyColor);
  }
  pack.rowWidth = x;
}

bool _wndtitle::mouseInEmptyShapkaZone(int id) const {
  if (!isWindow(id)) return false;
  const _wnd& w = wnd[id];
  // Without a pack there are no tabs to avoid, so the answer is true wherever the pointer is.
  if (w.tabPack < 0 || w.tabPack >= getNum()) return true;
  const float s = Scale(id);
  const float row = float(packs[size_t(w.tabPack)].rowWidth);
  const float x0 = (irf->hitOriginX + row) * s + w.x, y0 = irf->hitOriginY * s + w.y;
  // The last 40 units of the caption are excluded. At scale 1 and hit origin 0, x 100, width 300
  // and a row of 120 give 220 to 360.
  return mousex >= x0 && mousex <= x0 + (w.w - row - 40) * s && mousey >= y0 &&
         mousey <= y0 + s * w.captionH;
}

void _wndtitle::drawObvodka() {
  const int a = irf->activeWnd;
  if (tool != kToolInterface || !wacom || !wacom->penDown || !wndMayJoinPack(a)) return;
  for (const _marg& m : irf->margs)
    if (m.shine == -2) return;
  for (int i = 0; i < kWindowCount; i++) {
    if (i == a || !wnd[i].shown || !wndMayJoinPack(i) || !captionUnderPointer(i)) continue;
    const _wnd& w = wnd[i];
    const float s = Scale(i);
    const _rgbaf c = irf->themeColors[6];
    drawRectUnscale(w.x - 2, w.y - 2, w.w * s + 4, 2, c);
    drawRectUnscale(w.x - 2, w.y + w.screenH(), w.w * s + 4, 2, c);
    drawRectUnscale(w.x - 2, w.y, 2, w.screenH(), c);
    drawRectUnscale(w.x + w.w * s, w.y, 2, w.screenH(), c);
    // Only the first match is framed. The release in getMessage scans in the same order, so the
    // frame marks the window that would be joined.
    return;
  }
}

void _wndtitle::getMessage(unsigned msg) {
  // Nothing moves while liquify or colour correction takes the screen.
  if (liq.active || (fraw && fraw->running)) return;
  const int b = irf->activeWnd;
  if (!isWindow(b)) return;
  _wnd& bw = wnd[b];
  const bool inPack = bw.tabPack >= 0 && bw.tabPack < getNum();
  // A press arms only the current tab; the others react on release.
  if (msg == kMsgLeftDown && !irf->uiLocked && inPack) {
    _wndpack& p = packs[size_t(bw.tabPack)];
    if (p.current >= 0 && p.current < int(p.tabs.size())) {
      const _wzakl& z = p.tabs[size_t(p.current)];
      if (irf->mouseInRect(float(z.x), 0, float(z.w), bw.captionH, b)) {
        tool = kTabDrag;
        irf->pointerCaptured = 1;
        tabGrabX = int(mousex - bw.x - Scale(b) * z.x);
        tabGrabY = int(mousey);
        irf->cursorHeld = 1;
      }
    }
    return;
  }
  if (msg == kMsgMove && tool == kTabDrag && inPack) {
    bw.dirty = 1;
    const int pi = bw.tabPack;
    _wndpack& p = packs[size_t(pi)];
    // More than 20 pixels up or down from the press tears the tab out; smaller movement only
    // reorders.
    if (std::fabs(mousey - float(tabGrabY)) > 20) {
      irf->cursorHeld = 0;
      p.disconnectCurZakl();
      // Deleting the pack leaves p dangling, hence the return right after.
      if (packs[size_t(pi)].tabs.size() <= 1) deleteWpack(pi);
      return;
    }
    for (size_t i = 0; i < p.tabs.size(); i++) {
      const _wzakl& z = p.tabs[i];
      // Only the middle part of a tab triggers the swap: x 100 and width 60 give 120 to 150.
      if (int(i) != p.current && irf->mouseInRect(float(z.x + z.w / 3), 0, float(z.w / 2),
                                                   bw.captionH, b)) {
        p.changeCurrent(int(i));
        // The stored positions are out of date after a swap until the next draw.
        break;
      }
    }
    return;
  }
  if (msg != kMsgLeftUp) return;
  // Tested before the click case below, so ending a tab drag never switches tabs.
  if (tool == kTabDrag) {
    irf->pointerCaptured = 0;
    tool = kToolInterface;
    bw.dirty = 1;
    return;
  }
  // A captured interface drag is a moving window: dropping it on a caption joins that window's
  // pack.
  if (tool == kToolInterface && irf->pointerCaptured) {
    if (!wndMayJoinPack(b)) return;
    for (int i = 0; i < kWindowCount; i++) {
      if (i == b || !wnd[i].shown || !wndMayJoinPack(i) || !captionUnderPointer(i)) continue;
      addWndToPack(i, b);
      return;
    }
    return;
  }
  if (inPack) {
    _wndpack& p = packs[size_t(bw.tabPack)];
    for (size_t i = 0; i < p.tabs.size(); i++) {
      const _wzakl& z = p.tabs[i];
      if (int(i) != p.current && irf->mouseInRect(float(z.x), 0, float(z.w), bw.captionH, b)) {
        p.switchZakladka(int(i));
        return;
      }
    }
  }
}
