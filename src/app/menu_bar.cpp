// The menu bar: the eight titles, a tab and a close button per open
// document, the lock and the close-program buttons.
#include "app/menu_bar.h"

#include <cmath>

#include "app/app_globals.h"
#include "app/documents.h"
#include "app/commands.h"
#include "app/menu_common.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/localisation.h"
#include "foundation/options.h"
#include "foundation/foundation_globals.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/interface.h"
#include "ui/menu_layout.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

// Fills the bar's buttons once, then places and paints them on every draw and turns clicks into
// document switches, closes and opened menus. The draw pass writes the button positions before
// notRealDrawFl can stop the painting, and getMessage_TopMenu tests those same buttons, so clicks
// follow the last layout. Tab slots count from 0 among the buttons but documents from 1 in doc,
// hence the k + 1. Titles are handled in display order and reach their buttons through
// barTitleButton. While liquify or colour correction is active, one caption replaces the buttons
// and messages are ignored.
constexpr int kTitleTexts[kMenuTitles] = {213, 214, 215, 216, 217, 218, 456, 219};

bool slotOpen(int k) { return doc && doc[k].isOpen(); }

// The mode that takes the whole bar: liquify or colour correction, else 0.
int exclusiveModeText() {
  // Liquify is asked first, so its caption wins if both modes report active.
  if (cmd::liquifyActive()) return 470;
  if (cmd::frawActive()) return 493;
  return 0;
}

// Measures the captions the titles hold now and notes which slots are open, then leaves the
// arithmetic to layoutMenuBar. It runs on every full layout, so a newly opened or closed document
// moves the tabs at the next draw.
_menubarlayout currentLayout(const _wnd& w) {
  float widths[kMenuTitles];
  for (int t = 0; t < kMenuTitles; t++)
    widths[t] = getTextLengthW(w.buttons[size_t(barTitleButton(t))].text);
  bool open[kTabSlots];
  for (int k = 0; k < kTabSlots; k++) open[k] = slotOpen(k + 1);
  return layoutMenuBar(w.w, widths, open);
}

// Looks at doc[cd], so a tab click has to call it before the switch to another document.
void endQuickMask() {
  if (doc && doc[cd].quickMask.on) cmd::quickMaskConfirm(true);
}

}  // namespace

// Filters sits at button 31, outside the run that starts at 3, so titles after it shift back by
// one: title 5 gives button 8, title 6 gives 31 and title 7 gives 9.
int barTitleButton(int title) {
  if (title == 6) return kBarFilters;
  return kBarFirstTitle + (title < 6 ? title : title - 1);
}

void createObj_TopMenu(_wnd& w) {
  // The width comes with the first draw, from the program window's.
  w.x = -4, w.y = 0, w.h = kMenuBarHeight;
  w.shown = 1;  // never hidden by its own code
  w.bodyColor = w.defaultBodyColor = menuColour(_menucolour::bar);
  w.bottomShade = 0.2f;
  w.buttons.assign(kBarButtons, _button());
  for (int i = 0; i < kBarButtons; i++) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.index = i <= 29 ? -1 : 0;
    b.w = b.h = 14;
    // Parks the button far above the bar until a layout places it. Buttons 1, 2, 32 and 33 are
    // given no other place here.
    b.y = -1000;
  }
  w.buttons[kBarClose].icon = 0;
  for (int t = 0; t < kMenuTitles; t++) {
    _button& b = w.buttons[size_t(barTitleButton(t))];
    b.hasText = 1;
    b.icon = -1;
    b.text = menuText(kTitleTexts[t]);
    b.flatUntilHover = 1;
    b.frameColor = menuColour(_menucolour::item);
  }
  for (int k = 0; k < kTabSlots; k++) {
    _button& tab = w.buttons[size_t(kBarFirstTab + k)];
    tab.hasText = 1;
    tab.icon = -1;
    tab.centered = 0;
    _button& close = w.buttons[size_t(kBarFirstTabClose + k)];
    close.icon = 0;
    close.command = 80;
    close.frameColor = menuColour(_menucolour::bar);
  }
  w.buttons[kBarLock].icon = 89;
}

void drawObjects_TopMenu(_wnd& w) {
  if (w.buttons.size() < size_t(kBarButtons)) return;
  w.x = 0, w.y = 0, w.h = kMenuBarHeight;
  // Converts the program window's pixels to bar units and adds one: 1920 pixels at scale 2 give a
  // width of 961.
  w.w = 1 + float(WindowWidth) / Scale(6);
  // A size-only pass ends here and leaves the buttons where the last layout put them.
  if (w.layoutOnly) return;
  const _rgbaf text = menuColour(_menucolour::text);
  if (const int mode = exclusiveModeText()) {
    // Moves everything out of reach for the length of the mode; the normal path below sets y again
    // for each button it uses.
    for (_button& b : w.buttons) b.y = -1000;
    if (notRealDrawFl) return;
    const std::wstring caption = menuText(mode);
    drawText(w.w / 2 - getTextLengthW(caption) / 2, w.h / 2 + drawState.fontSize / 3, 1, text, caption);
    return;
  }
  const _menubarlayout L = currentLayout(w);
  _button& close = w.buttons[kBarClose];
  close.x = L.closeX, close.y = 2;
  _button& lock = w.buttons[kBarLock];
  lock.x = L.lockX, lock.y = 2;
  lock.iconColor = irf->uiLocked ? menuColour(_menucolour::highlight) : text;
  for (int t = 0; t < kMenuTitles; t++) {
    _button& b = w.buttons[size_t(barTitleButton(t))];
    b.x = L.titleX[t], b.y = 0, b.w = L.titleW[t], b.h = w.h;
    // layoutAndDrawMenu reads this value back to open the menu under its title.
    setMenuTitleX(t, L.titleX[t]);
  }
  for (int k = 0; k < kTabSlots; k++) {
    _button& tab = w.buttons[size_t(kBarFirstTab + k)];
    _button& x = w.buttons[size_t(kBarFirstTabClose + k)];
    // The last 18 units of a slot belong to the close button: with a slot width of 100 the tab is
    // 82 wide and the 14-wide close button starts right after it.
    tab.x = L.tabX[k], tab.y = 3, tab.w = float(L.slotWidth - 18), tab.h = 14;
    x.x = tab.x + tab.w, x.y = 3;
    // A closed slot still gets a place, but its caption and colour go stale; the drawing and
    // message loops skip it by the same test.
    if (!slotOpen(k + 1)) continue;
    const _DOCUMENT& d = doc[k + 1];
    tab.text = tabCaption(d.name, L.slotWidth, [](const std::wstring& s) { return getTextLengthW(s); });
    tab.frameColor = k + 1 == cd ? menuColour(_menucolour::currentTab) : menuColour(_menucolour::tab);
  }
  if (notRealDrawFl) return;
  const float e = float(L.separatorX);
  drawRazdelitelVert(e, 2, e, w.h - 2, w.bodyColor, 1);
  drawRazdelitelVert(e + 3, 2, e + 3, w.h - 2, w.bodyColor, 1);
  for (int i = 0; i < kBarButtons; i++) {
    if (i >= kBarFirstTab && i < kBarFirstTabClose + kTabSlots) {
      // Tabs (10 to 19) and their close buttons (20 to 29) are adjacent runs of ten, so the
      // remainder gives the slot for both: buttons 13 and 23 both give k = 3, document 4.
      const int k = (i - kBarFirstTab) % kTabSlots;
      if (!slotOpen(k + 1)) continue;
    }
    // getMessage_TopMenu skips the same four numbers; a button put to use must leave both lists.
    if (i == 1 || i == 2 || i == 32 || i == 33) continue;
    w.buttons[size_t(i)].draw();
  }
  for (int k = 0; k < kTabSlots; k++) {
    if (!slotOpen(k + 1)) continue;
    const _button& tab = w.buttons[size_t(kBarFirstTab + k)];
    const _button& x = w.buttons[size_t(kBarFirstTabClose + k)];
    const _DOCUMENT& d = doc[k + 1];
    if (d.timelapse.recording) {
      const float r = 2.45f;
      drawGradientCircle(tab.x + tab.w - r - 3, tab.y + tab.h - r - 1, r,
                         menuColour(_menucolour::highlight), false, false, false);
    }
    // Only the value 2 earns the asterisk; a different non-zero value shows nothing.
    if (d.modified == 2) drawText(x.x - 8, x.y + 11, 1, text, L"*");
  }
}

void getMessage_TopMenu(_wnd& w, unsigned msg) {
  if (!irf || w.buttons.size() < size_t(kBarButtons)) return;
  if (opt.menuFlag && !irf->panelsShown) return;
  if (exclusiveModeText()) return;
  // The first button to complete a click handles it and ends the loop, so one message causes at
  // most one action.
  for (int i = 0; i < kBarButtons; i++) {
    if (i == 1 || i == 2 || i == 32 || i == 33) continue;
    const bool tabButton = i >= kBarFirstTab && i < kBarFirstTabClose + kTabSlots;
    if (tabButton && !slotOpen((i - kBarFirstTab) % kTabSlots + 1)) continue;
    if (!w.buttons[size_t(i)].getMessage(msg)) continue;
    w.dirty = 1;
    if (i == kBarLock) {
      // In a custom panel's edit mode the press copies the button instead.
      if (irf->customEditPanel < 0) irf->uiLocked ^= 1;
    } else if (i == kBarClose) {
      closealldocs.start();
    } else if (i >= kBarFirstTab && i < kBarFirstTab + kTabSlots) {
      const int k = i - kBarFirstTab + 1;
      // A click on the current tab leaves its quick mask on, because this return comes before
      // endQuickMask.
      if (k == cd) return;
      endQuickMask();
      changeDoc(cd, k);
    } else if (i >= kBarFirstTabClose && i < kBarFirstTabClose + kTabSlots) {
      const int k = i - kBarFirstTabClose + 1;
      endQuickMask();
      if (script && script->deny()) return;
      closeDoc(k, true);
    } else {
      for (int t = 0; t < kMenuTitles; t++) {
        if (barTitleButton(t) != i) continue;
        if (t == 2) irf->closeMenuWnds();
        // kMenuWindows is in display order too, so t serves both tables: Filters is t = 6, button
        // 31, window 55.
        openMenu(kMenuWindows[t]);
      }
    }
    return;
  }
}
