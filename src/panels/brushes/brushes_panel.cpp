// The Brushes panel: layout of the strip, the list and the buttons, and
// what each control runs.
#include "panels/brushes/brushes_panel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"
#include "brush/double_brush.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "library/background_loader.h"
#include "library/brush_categories.h"
#include "library/brush_icons.h"
#include "library/brush_library.h"
#include "library/brush_list_state.h"
#include "library/brush_packages.h"
#include "library/library_globals.h"
#include "library/old_brushes.h"
#include "panels/brushes/brush_menu.h"
#include "panels/brushes/category_strip.h"
#include "platform/drawn_cursor.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/quick_windows.h"
#include "ui/recent_brush_strip.h"
#include "ui/ui_globals.h"
#include "ui/widgets/brush_list.h"
#include "ui/widgets/edit_field.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace brushespanel {

// Lays out, draws and runs the category strip, the brush list and the button rows around it.
// layoutPanel turns the strip state, the categories and the search state into rectangles for
// buttons, fields and list, and the message code tests the pointer against these, so a layout has
// to come before messages. getMessage_Brushes offers a message in a fixed order: running drags and
// text input by the global tool, the recent strip, popup answers, the strip's edge and scrolling,
// the buttons, then the list. A category has an index, which gives its button as kFirstCategory
// plus index, and a separate display position, arrange.
_panelstate panel;
_panelactions actions;

}  // namespace brushespanel

using namespace brushespanel;

namespace {

_sheet gList;
constexpr const wchar_t* kApp = L"Corvendale";
constexpr float kMargin = 4;
// Cursor slots: moving a separator, the strip's thickness along or across.
constexpr int kMoveCursor = 8, kResizeLeftRight = 5, kResizeTopBottom = 6;

const wchar_t* text(int n) { return loc ? locText(n) : L""; }

// Text 233 without its last character (it ends in a colon in the language
// files).
std::wstring hotkeyFilterText() {
  std::wstring t = text(233);
  if (!t.empty()) t.pop_back();
  return t;
}

// Switching the brush refreshes what follows it (its tip form, falloff,
// bristles) and redraws the panels that show it: the interface's brush
// change, which the application sets, or the same change as the library
// asks for it.
void brushChange(int b) {
  if (actions.brushChange) actions.brushChange(b);
  else selectCurrentBrush(b);
}

void centerOnCurrent() {
  if (actions.centerSheetOnCur) actions.centerSheetOnCur(kWndBrushes);
}

// True once the fixed buttons exist, so they can be addressed by their constants.
bool hasButtons(const _wnd& w) { return w.buttons.size() >= size_t(kFirstCategory); }

// The rows follow the brush list whenever the library rebuilt it.
void keepRows() {
  // Only a changed count is noticed. A change that keeps the count, such as another category or
  // the grid view, needs its own initForBrushes call.
  if (gList.brushItemCount != numberOfBrushes) gList.initForBrushes();
}

// The typed name goes to the highlighted row: the selected folder or
// separator, else the current brush.
void commitRename(_edit& field) {
  // Both fields of the window apply through this function. Index 1 is the search text, which must
  // not become a brush name.
  if (field.index != 0) return;
  const int i = brtool.getCbfs();
  if (i < 0 || i >= numberOfBrushes || i >= int(brushf.size()) || field.text.empty()) return;
  _brush& b = brushf[size_t(i)];
  if (b.name == field.text) return;
  b.name = field.text;
  b.savePending = 1;
  if (wnd) wnd[kWndBrushes].dirty = 1;
}

// Drawing and hit tests take a y below -1000 as hidden, so a button scrolled out of view has to be
// moved here too.
void hide(_button& b) { b.x = -10000, b.y = -10000; }

void place(_button& b, float x, float y, float size) { b.x = x, b.y = y, b.w = b.h = size; }

// The strip's size across. Thickness is measured from the window's edge, so the caption or the
// margin comes off: 60 with a caption of 18 leaves 42 at the top and 56 at a side. stripRect must
// agree with this.
float stripDepth(const _wnd& w) {
  return panel.position == kStripTop ? panel.thickness - w.captionH : panel.thickness - kMargin;
}

// The strip's rectangle in window units.
void stripRect(const _wnd& w, float& x, float& y, float& sw, float& sh) {
  const float t = panel.thickness;
  if (panel.position == kStripTop) x = kMargin, y = w.captionH, sw = w.w - 2 * kMargin, sh = t - w.captionH;
  else if (panel.position == kStripLeft) x = kMargin, y = w.captionH, sw = t - kMargin, sh = w.h - w.captionH;
  else x = w.w - t, y = w.captionH, sw = t - kMargin, sh = w.h - w.captionH;
}

struct _layout {
  float listX = 0, listY = 0, listW = 0, listH = 0;
  float bottomY = 0;
  _striplayout strip;
  _stripcells cells;
};

// Computes the panel's geometry from the current state, without drawing. It also writes the
// limited thickness, length and scroll back to panel, so code that changes those two settings may
// leave them out of range until the next pass.
_layout layoutPanel(_wnd& w) {
  _layout L;
  panel.thickness = clampThickness(panel.position, panel.thickness);
  const float title = 18;
  const float t = panel.thickness;
  if (panel.position == kStripTop) {
    L.listX = kMargin, L.listW = w.w - 2 * kMargin, L.listY = t + 4 + title;
  } else {
    L.listY = w.captionH + 20;
    L.listW = w.w - 2 * kMargin - t - 4;
    L.listX = panel.position == kStripLeft ? t + 4 : kMargin;
  }
  // The recent-brush strip sits between the list and the bottom row.
  float bottom = w.h - 34 - (brtool.searchOn ? 25 : 0) -
                 (recentStrip.on ? recentStrip.buttonSize + 5 : 0);
  // A window too short for the rows gives an empty list instead of a negative height. At height
  // 400 with the search on and the recent strip off, the list ends at 341.
  L.listH = std::max(0.0f, bottom - L.listY);
  L.bottomY = w.h - 26;
  gList.x = L.listX, gList.y = L.listY, gList.width = std::max(0.0f, L.listW), gList.height = L.listH;

  // The order matters: the depth gives the cells, the cells give the strip's length, and only with
  // the length can the scroll be limited.
  L.cells = stripCells(stripDepth(w));
  L.strip = placeCategories(brgroups, L.cells);
  panel.length = L.strip.length;
  float sx, sy, sw, sh;
  stripRect(w, sx, sy, sw, sh);
  const float view = panel.position == kStripTop ? sw : sh;
  panel.scroll = clampScroll(panel.scroll, view, panel.length);
  if (!hasButtons(w)) return L;

  // All category buttons are hidden first, and those at least partly in view are placed again
  // below.
  for (int b = kFirstCategory; b < int(w.buttons.size()); ++b) hide(w.buttons[size_t(b)]);
  // Centres the button in its cell: a cell of 30 and a button of 24 leave 3 on either side.
  const float inset = (L.cells.cell - L.cells.button) / 2;
  for (const _stripplace& p : L.strip.places) {
    const int b = kFirstCategory + p.category;
    if (b >= int(w.buttons.size())) continue;
    _button& btn = w.buttons[size_t(b)];
    const float along = p.along + panel.scroll + inset, across = p.across + inset;
    // A partly visible button counts. With a button of 24, one starting at -17 still reaches 7 and
    // is shown, while one at -27 ends at -3 and stays hidden.
    const bool visible = along + L.cells.button > 0 && along < view;
    if (!visible) continue;
    if (panel.position == kStripTop) place(btn, sx + along, sy + across, L.cells.button);
    else place(btn, sx + across, sy + along, L.cells.button);
    // During a search no category button is pressed, as the title and list then belong to the
    // search.
    btn.pressed = p.category == currentGroup && !brtool.searchOn;
    const int icon = p.category < int(brgroups.groups.size()) ? brgroups.groups[size_t(p.category)].icon : 0;
    // Until the icon's texture exists, the button keeps the icon it already has.
    if (icon >= 0 && icon < int(groupiconf.size()) && groupiconf[size_t(icon)].texture) {
      btn.iconIsTexture = 1;
      btn.icon = int32_t(groupiconf[size_t(icon)].texture);
    }
  }

  const float right = L.listX + L.listW;
  for (int b = kNewBrush; b < kFirstCategory; ++b) hide(w.buttons[size_t(b)]);
  if (!brtool.searchOn) {
    place(w.buttons[kNewBrush], L.listX, L.bottomY, 16);
    place(w.buttons[kDelete], L.listX + 22, L.bottomY, 16);
    place(w.buttons[kMenu], L.listX + 44, L.bottomY, 16);
  } else {
    // The filter button takes the place of the new brush button, as new, delete and menu are not
    // offered during a search.
    place(w.buttons[kFilter], L.listX, L.bottomY, 16);
    w.buttons[kFilter].pressed = brtool.searchMode != 0;
  }
  place(w.buttons[kView], right - 22, L.bottomY, 16);
  w.buttons[kView].pressed = !gList.grid;
  place(w.buttons[kDragBrush], right - 44, L.bottomY, 16);
  place(w.buttons[kSearch], right - 66, L.bottomY, 16);
  w.buttons[kSearch].pressed = brtool.searchOn;

  if (w.edits.size() >= 2) {
    _edit& s = w.edits[1];
    const float fh = irf ? drawState.fontSize : 12;
    // The search field is shown in modes 0 and 2 only. In the other two it is parked off screen,
    // although the list keeps its 25 units free.
    const bool shown = brtool.searchOn && (brtool.searchMode == 0 || brtool.searchMode == 2);
    s.x = shown ? L.listX : -2000;
    s.y = shown ? L.bottomY - fh * 1.6f - 6 : -2000;
    s.w = L.listW, s.h = fh * 1.6f;
  }
  return L;
}

void leaveSearch() {
  brtool.searchOn = 0;
  brtool.found.clear();
  // Confirming ends the input of a field that is still active. commitRename ignores this field, so
  // no brush is renamed by it.
  if (wnd && wnd[kWndBrushes].edits.size() >= 2 && wnd[kWndBrushes].edits[1].active())
    wnd[kWndBrushes].edits[1].confirm();
  // Only the text input tool is replaced, so leaving the search does not break off another running
  // tool.
  if (tool == kToolEditField) tool = maintool;
}

void startSearch(_wnd& w) {
  if (w.edits.size() < 2) return;
  _edit& s = w.edits[1];
  s.savedText = s.text;
  brtool.searchOn = 1;
  s.startInput();
}

// Display position of the category whose button lies under the pointer,
// -1 none.
int categoryUnderPointer(const _wnd& w) {
  // The result is the category's index in brgroups.groups, because buttons are numbered by index.
  // Callers that need the display position read arrange from it.
  for (int b = kFirstCategory; b < int(w.buttons.size()); ++b) {
    const _button& btn = w.buttons[size_t(b)];
    if (btn.y < -1000 || !irf) continue;
    if (irf->mouseInRect(btn.x, btn.y, btn.w, btn.h, w.id)) return b - kFirstCategory;
  }
  return -1;
}

// The steady clock doesn't jump when the system time is changed, so the hover delay holds.
double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The button of the category at display position p, or null.
const _button* buttonAtPosition(const _wnd& w, int p) {
  // Goes from display position to index to button. Null also means that the button is scrolled out
  // of view, so callers must cope with it for an existing category.
  const int g = brgroups.findIdByArrange(p);
  const int b = kFirstCategory + g;
  if (g < 0 || b >= int(w.buttons.size()) || w.buttons[size_t(b)].y < -1000) return nullptr;
  return &w.buttons[size_t(b)];
}

// While a category is dragged: its icon under the pointer, faint, and a
// marker in the gap it would go to; the strip scrolls while the pointer
// is beyond either of its ends.
void drawCategoryDrag(_wnd& w) {
  if (tool != kToolCategoryDrag || !irf || panel.draggedCategory < 0 ||
      panel.draggedCategory >= int(brgroups.groups.size()))
    return;
  // The pointer is in screen units and the layout in window units. The lower limit keeps a zoom of
  // zero from dividing by zero.
  const float S = std::max(w.zoom, 0.01f);
  const float px = (mousex - w.x) / S, py = (mousey - w.y) / S;
  const bool top = panel.position == kStripTop;
  float sx, sy, sw, sh;
  stripRect(w, sx, sy, sw, sh);
  const float along = top ? px - sx : py - sy, view = top ? sw : sh;
  const float beyond = along < 0 ? -along : along > view ? along - view : 0;
  if (beyond > 0) {
    // The speed grows with the distance: 20 beyond the end gives the least factor, 0.5, 150 gives
    // 1.5, and from 300 on it stays at 3.
    const float k = std::clamp(beyond / 100, 0.5f, 3.0f);
    // Before the start the scroll grows, past the end it shrinks. The next layout limits it, and
    // the dirty mark brings another draw, so scrolling goes on while the pointer rests.
    panel.scroll += (along < 0 ? 1 : -1) * 432 * float(FPSherz) * k;
    w.dirty = 1;
  }
  const _button* own = buttonAtPosition(w, brgroups.groups[size_t(panel.draggedCategory)].arrange);
  const float size = own ? own->w : 20;
  const int icon = brgroups.groups[size_t(panel.draggedCategory)].icon;
  if (icon >= 0 && icon < int(groupiconf.size()) && groupiconf[size_t(icon)].texture)
    drawRectTexturedGlint(px - size / 2, py - size / 2, size, size, _rgbaf{1, 1, 1, 50 / 255.0f},
                          groupiconf[size_t(icon)].texture);
  if (panel.dropGap < 0) return;
  const _rgbaf red = irf->themeColors[kThemeRED];
  // Gap p lies between the categories at positions p - 1 and p. The marker goes before the next
  // one, or behind the previous one when there is no next button in view, as in the last gap.
  const _button* next = buttonAtPosition(w, panel.dropGap);
  const _button* prev = buttonAtPosition(w, panel.dropGap - 1);
  if (!next && !prev) return;
  if (top) {
    const float x = next ? next->x - 3 : prev->x + prev->w + 1;
    const _button& b = next ? *next : *prev;
    drawRectSimple(x, b.y, 4, b.h, red);
  } else {
    const float y = next ? next->y - 3 : prev->y + prev->h + 1;
    const _button& b = next ? *next : *prev;
    drawRectSimple(b.x, y, b.w, 4, red);
  }
}

// The category separator whose line lies under the pointer, -1 none.
int separatorUnderPointer(const _wnd& w) {
  if (!irf) return -1;
  float sx, sy, sw, sh;
  stripRect(w, sx, sy, sw, sh);
  // The placement is computed anew from the same inputs as in layoutPanel, so the hit zones, 3
  // units to either side of a line, match what is drawn.
  const _striplayout L = placeCategories(brgroups, stripCells(stripDepth(w)));
  for (size_t k = 0; k < L.dividers.size() && k < L.dividerPositions.size(); ++k) {
    const float a = L.dividers[k] + panel.scroll;
    const bool over = panel.position == kStripTop ? irf->mouseInRect(sx + a - 3, sy, 6, sh, w.id)
                                                  : irf->mouseInRect(sx, sy + a - 3, sw, 6, w.id);
    if (!over) continue;
    // The line on screen is matched to its record by gap, and the record's index in brgroups.seps
    // is returned.
    for (size_t s = 0; s < brgroups.seps.size(); ++s)
      if (brgroups.seps[s].pos == L.dividerPositions[k]) return int(s);
  }
  return -1;
}

// A separator dragged this far out of the strip goes.
bool separatorDraggedOut(const _wnd& w) {
  float sx, sy, sw, sh;
  stripRect(w, sx, sy, sw, sh);
  // Limits are in window units. A right strip from 140 to 196 loses the separator left of 90 or
  // right of 204, so small slips across the strip do no harm.
  const float S = std::max(w.zoom, 0.01f);
  const float px = (mousex - w.x) / S, py = (mousey - w.y) / S;
  switch (panel.position) {
    case kStripTop: return py < sy - 50 || py > sy + sh - 2 + 10;
    case kStripLeft: return px < 0 || px > sx + sw - 2 + 50;
    default: return px < sx - 50 || px > sx + sw - 2 + 10;
  }
}

// The cursor this pointer move shows, kept over the routing's own choice.
void holdCursor(int slot) {
  if (!irf) return;
  setMyCursor_after(slot);
  irf->cursorHeld = 1;
}

void chooseCategory(_wnd& w, int g) {
  if (g < 0 || g >= int(brgroups.groups.size())) return;
  brtool.selFolder = brtool.selSeparator = -1;
  // The scroll is stored under the old category before currentGroup changes, and the new category
  // gets back the one it had.
  if (currentGroup >= 0 && currentGroup < int(brgroups.groups.size()))
    brgroups.groups[size_t(currentGroup)].scroll = int32_t(gList.scroll);
  currentGroup = g;
  gList.scroll = float(brgroups.groups[size_t(g)].scroll);
  brtool.brbundle_reset();
  if (brtool.searchOn) leaveSearch();
  gList.initForBrushes();
  w.dirty = 1;
}

void newBrush() {
  // Creation has to start from the main brush, not from the partner of a double brush, which may
  // be the current one.
  dblb.backToMainBrush();
  const int previous = currentBrush;
  // Noted now, since creating the brush moves currentBrush on.
  const int oldPartner = previous >= 0 && previous < int(brushf.size()) ? brushf[size_t(previous)].partner : -1;
  createNewBrush1(false);
  createNewBrush2();
  const int n = currentBrush;
  if (n < 0 || n >= int(brushf.size())) return;
  if (brushf[size_t(n)].doubleOn) {
    // The new brush gets a partner of its own. It takes over the old partner's settings, so later
    // edits of one pair do not reach the other.
    dblb.makeNewDoubleBrush(n);
    const int p = brushf[size_t(n)].partner;
    if (p >= 0 && p < int(brushf.size()) && oldPartner >= 0 && oldPartner < int(brushf.size())) {
      _brush::copyBrush(&brushf[size_t(oldPartner)], &brushf[size_t(p)]);
      // The fade and the preview are built again after the copy, for the partner's new settings.
      brushf[size_t(p)].makeCircleFade();
      brushf[size_t(p)].makeBrushPreview();
      brushf[size_t(p)].savePending = 1;
    }
    brush = &brushf[size_t(n)];
  }
  // The state at creation becomes the default that a later reset of this brush loads.
  brushf[size_t(n)].SaveDefaultBrush();
  saveSingleBrush(n);
  gList.initForBrushes();
  centerOnCurrent();
}

void markCustomPanels() {
  if (!wnd) return;
  for (int id : {kWndCustom1, kWndCustom2, kWndCustom3, kWndBrushes}) wnd[id].dirty = 1;
}

// Counts what can still be used as a brush in the category: folders, separators and brushes that
// belong to a main brush are left out, as is the one passed in except.
int plainBrushesInCategory(int g, int except) {
  int n = 0;
  for (int i = 0; i < numberOfBrushes && i < int(brushf.size()); ++i) {
    const _brush& b = brushf[size_t(i)];
    if (i != except && b.group == g && !b.isFolder && !b.isSeparator && b.mainBrush == -1) ++n;
  }
  return n;
}

void resetRun(int mode, int kind) {
  // A background load still running must end first, as the run works on the brushes it is loading.
  bgloader.waitForLoadAll();
  brtool.resetAllBrushesToDefault(mode);
  brtool.resetAllAction = kind;
}

// A chosen drop-down entry, by tag.
void answerChoice(int tag, int index) {
  // A cancelled drop-down has index -1 and must not fall into the else branches below, which would
  // start a run over many brushes.
  if (index == -1) return;
  switch (tag) {
    case kTagFilter: brtool.searchMode = index; break;
    case kTagSaveDefault:
      if (index == 0) {
        if (brush) brush->SaveDefaultBrush();
      } else {
        // Entry 1 gives mode 1, entry 2 mode 0, and entry 3, the selection, mode 2. Kind 33 marks
        // saving as default, where the reset below passes 0.
        resetRun(index == 1 ? 1 : index == 2 ? 0 : 2, 33);
      }
      break;
    case kTagReset:
      if (index == 0) {
        // The undo step is recorded before loading, while the old settings are still there.
        brtool.onLoadDefaultBrush_forUndo();
        if (brush) {
          brush->loadDefaultBrush();
          brush->curPreset = -1;
        }
      } else {
        resetRun(index == 1 ? 1 : index == 2 ? 0 : 2, 0);
      }
      break;
    case kTagExport:
      // The entries 0, 1 and 2 become the modes 10, 11 and 12.
      if (index >= 0 && index <= 2) exportBrushes(10 + index);
      break;
    case kTagImport:
      if (index == 0 || index == 1) {
        importBrushes(index, 0);
        cobton.pending = 1;  // old brushes the package brought are upgraded too
      }
      break;
    default: break;
  }
}

void renameCategory() {
  if (!wnd || currentGroup < 0 || currentGroup >= int(brgroups.groups.size())) return;
  // The typed name is read from the combobox window's first field. An empty one leaves the
  // category's name alone.
  const _wnd& box = wnd[kWndCombobox];
  if (box.edits.empty() || box.edits[0].text.empty()) return;
  brgroups.groups[size_t(currentGroup)].name = box.edits[0].text;
  brgroups.saveIconForBrushgroup(currentGroup);
}

}  // namespace

namespace brushespanel {

void remakeCategoryButtons() {
  brgroups.firstGroupButton = kFirstCategory;
  if (!wnd) return;
  _wnd& w = wnd[kWndBrushes];
  // The buttons are made anew, so pointers or references to them do not outlive this call.
  w.buttons.clear();
  w.createStandart(brgroups.count + kFirstCategory);
  // Row b - 3 belongs to button b: button 3 gets icon 32, button 4 icon 4. The order must follow
  // the button constants.
  struct { int icon; bool toggle; } fixed[7] = {{32, false}, {4, false}, {61, true}, {67, false},
                                                {14, false}, {64, true}, {211, true}};
  for (int b = 3; b < int(w.buttons.size()); ++b) {
    _button& btn = w.buttons[size_t(b)];
    btn.owner = kWndBrushes;
    btn.frameless = 1;
    if (b < kFirstCategory) {
      btn.icon = fixed[b - 3].icon;
      btn.toggle = fixed[b - 3].toggle;
    } else {
      // No icon yet: layoutPanel sets the category's texture once it is loaded.
      btn.icon = -1;
      btn.toggle = 1;
      btn.iconSmall = 1;
    }
  }
  for (int b = 0; b < int(w.buttons.size()); ++b)
    if (w.buttons[size_t(b)].index == 0) w.buttons[size_t(b)].index = b;
}

bool isQuickWindow(const _wnd& w) { return fastwnd.isEnableIdw(w.id); }

const wchar_t* filterText(int filter) {
  // Kept static so that the returned pointer stays valid after the call. The next call overwrites
  // the text, so use or copy it at once.
  static std::wstring t;
  switch (filter) {
    case 1: t = L"( " + hotkeyFilterText() + L" )"; break;
    case 2: t = L"( " + std::wstring(text(710)) + L" )"; break;
    case 3: t = L"( " + std::wstring(text(843)) + L" )"; break;
    default: t.clear(); break;
  }
  return t.c_str();
}

// Deletes one kind of thing per call, in this order: the multi-selection, the selected folder, the
// selected separator, the current brush. The result tells whether anything went.
bool deleteHighlighted() {
  if (!brtool.brbundle.empty()) {
    // Success is judged by the size of the selection: unchanged means that nothing was deleted.
    const size_t before = brtool.brbundle.size();
    brtool.brbundle_deleteBrushes();
    // The library switched to the brush to go on with (the brush change).
    return brtool.brbundle.size() != before;
  }
  if (brtool.selFolder >= 0) {
    brtool.deleteFolder();
    return true;
  }
  if (brtool.selSeparator >= 0) {
    brtool.deleteSeparator();
    return true;
  }
  const int x = currentBrush;
  if (x < 0 || x >= numberOfBrushes || x >= int(brushf.size())) return false;
  // The only brush of its category stays: there is none to switch to.
  if (plainBrushesInCategory(brushf[size_t(x)].group, x) == 0) return false;
  // The successor is looked up while the brush still has its place in the category. Without one
  // nothing is changed.
  const int next = brtool.returnBrushToSwitchAfterDelete(x);
  if (next == kNoBrush) return false;
  _brush& b = brushf[size_t(x)];
  // The position is read and the brush taken out of its category before the later ones move up by
  // one, so it is not shifted along with them.
  const int position = b.arrange;
  b.group = -1;
  brtool.brushesArrangeSdvig(position, -1);
  b.deleteBrushFiles();
  b.hotkey.clear();
  b.isFolder = 0;
  b.folder = -1;
  brushChange(next);
  return true;
}

// Opens a category after the pointer has stayed on its button for more than half a second. Entered
// at 10.0, it is still closed at 10.5 and opens at a move at 10.6. Going to another button starts
// the time again, and leaving the buttons clears it.
bool hoverCategoryWhileDragging(int over, double now) {
  if (over < 0 || over >= int(brgroups.groups.size()) || over == currentGroup) {
    panel.hoverCategory = -1;
    return false;
  }
  if (panel.hoverCategory != over) {
    panel.hoverCategory = over, panel.hoverSince = now;
    return false;
  }
  if (now - panel.hoverSince <= 0.5) return false;
  if (currentGroup >= 0 && currentGroup < int(brgroups.groups.size()))
    brgroups.groups[size_t(currentGroup)].scroll = int32_t(gList.scroll);
  currentGroup = over;
  // A category opened this way starts at the top, unlike one that is clicked.
  gList.scroll = 0;
  panel.hoverCategory = -1;
  if (wnd) wnd[kWndBrushes].dirty = 1;
  return true;
}

// stripDrag is 0 at rest, 1 after a press in the strip and 2 once it scrolls. The press returns
// false, so the button below still gets it. The release returns true only after scrolling, which
// keeps it from also counting as a click.
bool stripDragScroll(_wnd& w, unsigned msg, float x, float y) {
  if (!irf) return false;
  const bool top = panel.position == kStripTop;
  const float S = std::max(w.zoom, 0.01f);
  float sx, sy, sw, sh;
  stripRect(w, sx, sy, sw, sh);
  if (msg == kMsgLeftDown) {
    panel.stripDrag = irf->mouseInRect(sx, sy, sw, sh, w.id) ? 1 : 0;
    panel.pressX = x, panel.pressY = y;
    return false;
  }
  if (msg == kMsgLeftUp) {
    const bool scrolled = panel.stripDrag == 2;
    panel.stripDrag = 0;
    return scrolled;
  }
  if (msg != kMsgMove || panel.stripDrag == 0) return false;
  const float along = top ? x - panel.pressX : y - panel.pressY;
  // Up to 5 window units of movement still count as a click. At zoom 2 that is 10 screen units.
  if (panel.stripDrag == 1 && std::fabs(along) <= 5 * S) return false;
  panel.stripDrag = 2;
  panel.scroll = clampScroll(panel.scroll + along / S, top ? sw : sh, panel.length);
  // The reference point moves along, so each move adds only its own step.
  panel.pressX = x, panel.pressY = y;
  w.dirty = 1;
  return true;
}

int categoryDropTarget(int dragged, int at, bool after) {
  if (dragged < 0 || dragged >= int(brgroups.groups.size()) || at < 0) return -1;
  const int own = brgroups.groups[size_t(dragged)].arrange;
  // Taking the category out closes its old place, so gaps behind it count one less. From position
  // 1, dropping after position 3 is gap 4 and gives 3; dropping before position 0 gives 0;
  // dropping after itself gives 1 again.
  const int gap = at + (after ? 1 : 0);
  return gap > own ? gap - 1 : gap;
}

void drawResetProgress() {
  if (brtool.resetStep == -1 || !irf || !wnd) return;
  // At least 1, as the progress is divided by it.
  const int total = std::max(1, brtool.resetStepCount());
  const int previous = irf->currentWnd;
  // The box is drawn in the top menu window's coordinates, and the window that was current is set
  // again at the end.
  setCurrentWnd(kWndTopMenu);
  const float s = Scale(kWndTopMenu);
  const float x0 = float(WindowWidth) / 2 / s - 150 * s, y0 = float(WindowHeight) / 2 / s - 50 * s;
  const float W = 300 * s, H = 100 * s;
  const _rgbaf* theme = irf->themeColors;
  drawRectSimple(x0, y0, W, H, theme[kThemeLIGHTGRAY]);
  drawRectSimple(x0, y0, W, H, theme[kThemeBLACK], 1);
  drawRectSimple(x0 + 30, y0 + 50, W - 60, 20, theme[kThemeGRAY]);
  // Step 3 of 12 gives 0.25, which fills 60 of the bar's 240 units.
  const float done = float(std::clamp(brtool.resetStep, 0, total)) / float(total);
  drawRectRamkaGlass(x0 + 30, y0 + 50, done * (W - 60), 20, theme[kThemeRED], 0.5f, false);
  drawText(x0 + 30, y0 + 30, 1, theme[kThemeBLACK], loc ? locText(528) : L"");
  setCurrentWnd(previous);
}

void pressButton(_wnd& w, int button) {
  const bool quick = isQuickWindow(w);
  if (button >= kFirstCategory) {
    chooseCategory(w, button - kFirstCategory);
    return;
  }
  switch (button) {
    case kNewBrush:
      if (!brtool.searchOn) newBrush();
      break;
    case kDelete:
      if (brtool.searchOn) break;
      // Deletion must concern the main brush, not the partner that may be under edit.
      dblb.backToMainBrush();
      if (MessageBoxMy(0, L"Are you sure?", kApp, 1) == 1) {
        markCustomPanels();
        deleteHighlighted();
        gList.initForBrushes();
      }
      break;
    case kMenu:
      if (!brtool.searchOn && !quick) showBrushMenu();
      break;
    case kSearch:
      // In a quick window this button can only end a search, not start one.
      if (brtool.searchOn || quick) leaveSearch();
      else startSearch(w);
      break;
    case kFilter:
      if (brtool.searchOn && irf && hasButtons(w)) {
        const _button& b = w.buttons[kFilter];
        irf->combobox.Set(kWndBrushes, 140, kTagFilter, int(w.x + b.x * w.zoom), int(w.y + b.y * w.zoom));
        // answerChoice stores the entry's index as searchMode, so the order must match filterText:
        // all, then 1, 2 and 3.
        irf->combobox.addItem(text(107));
        irf->combobox.addItem(hotkeyFilterText());
        irf->combobox.addItem(text(710));
        irf->combobox.addItem(text(843));
      }
      break;
    case kView:
      dblb.backToMainBrush();
      gList.grid = !gList.grid;
      gList.initForBrushes();
      break;
    case kDragBrush:
      if (!quick) {
        dblb.backToMainBrush();
        tool = kToolDefineBrushKey;
      }
      break;
    default: break;
  }
  w.dirty = 1;
}

}  // namespace brushespanel

_sheet& brushesPanelList() { return gList; }

void createObj_Brushes(_wnd& w) {
  gList.owner = w.id;
  gList.listIndex = 0;
  gList.init();
  gList.dropPos = -1;
  gList.scroll = 0;
  gList.initForBrushes();
  setWndSheets(w.id, &gList, 1);
  w.edits.resize(2);
  for (int i = 0; i < 2; ++i) {
    w.edits[size_t(i)].owner = w.id;
    w.edits[size_t(i)].index = i;
    w.edits[size_t(i)].x = -2000;
    w.edits[size_t(i)].y = -10000;
  }
  w.edits[0].text = L"Untitled";
  w.edits[0].savedText = L"Brush";
  // One callback serves both fields, and commitRename tells them apart by index.
  setEditApply(w.id, commitRename);
  remakeCategoryButtons();
  // Gives buttons and list their rectangles before the first message arrives.
  layoutPanel(w);
}

void drawObjects_Brushes(_wnd& w) {
  if (!w.layoutOnly && w.captionH > 0) w.drawCaption();
  if (w.buttons.size() != size_t(kFirstCategory + brgroups.count)) remakeCategoryButtons();
  if (brtool.searchOn && w.edits.size() >= 2) {
    // The search runs again at each draw with the field's present text, so the list follows the
    // typing.
    brtool.searchText = w.edits[1].text;
    brtool.findBrushes();
  }
  keepRows();
  // A name field that is no longer active is put away here, so ending a rename needs no further
  // step.
  if (!w.edits.empty() && !w.edits[0].active()) w.edits[0].x = -2000, w.edits[0].y = -10000;
  const _layout L = layoutPanel(w);
  const bool savedLayout = notRealDrawFl;
  // Nested drawing goes by the global flag, so a layout pass sets it and the list only computes
  // its rows. The old value is put back below; left on, it would keep later drawing from
  // appearing.
  if (w.layoutOnly) notRealDrawFl = 1;
  gList.draw();
  if (recentStrip.on) {
    if (notRealDrawFl) recentStrip.layout(L.listY + L.listH);
    else recentStrip.draw(L.listY + L.listH);
  }
  if (!notRealDrawFl && irf && hasButtons(w)) {
    const _rgbaf ink = irf->themeColors[kThemeBLACK], line = irf->themeColors[kThemeDARKWHITE];
    float sx, sy, sw, sh;
    stripRect(w, sx, sy, sw, sh);
    for (float along : L.strip.dividers) {
      const float a = along + panel.scroll;
      if (panel.position == kStripTop) drawRazdelitel(sx + a, sy + 2, sx + a, sy + sh - 2, line, 1);
      else drawRazdelitel(sx + 2, sy + a, sx + sw - 2, sy + a, line, 1);
    }
    for (size_t b = kNewBrush; b < w.buttons.size(); ++b)
      if (w.buttons[b].y > -1000) w.buttons[b].draw();
    std::wstring title = brtool.searchOn ? text(824) : L"";
    if (!brtool.searchOn && currentGroup >= 0 && currentGroup < int(brgroups.groups.size()))
      title = brgroups.groups[size_t(currentGroup)].name;
    drawText(L.listX + 2, L.listY - 5, 1, ink, title);
    if (brtool.searchOn && brtool.searchMode != 0)
      drawText(L.listX + 22, L.bottomY + 12, 1, ink, filterText(brtool.searchMode));
    drawCategoryDrag(w);
  }
  notRealDrawFl = savedLayout;
  w.drawWidgets();
}

void getMessage_Brushes(_wnd& w, unsigned msg) {
  // A drag takes all messages until the release, so nothing underneath reacts. Without a drop
  // target the release changes nothing.
  if (tool == kToolCategoryDrag) {
    if (msg == kMsgLeftUp) {
      if (panel.dropTarget >= 0 && panel.draggedCategory >= 0)
        brgroups.swapGroup(panel.draggedCategory, panel.dropTarget);
      panel.draggedCategory = panel.dropTarget = panel.dropGap = -1;
      tool = maintool;
      w.dirty = 1;
    } else if (msg == kMsgMove) {
      const int over = categoryUnderPointer(w);
      if (over >= 0 && over < int(brgroups.groups.size()) && irf) {
        const _button& b = w.buttons[size_t(kFirstCategory + over)];
        // The second half of the button along the strip puts it after.
        const bool after = panel.position == kStripTop ? !irf->mouseInRect(b.x, b.y, b.w / 2, b.h, w.id)
                                                        : !irf->mouseInRect(b.x, b.y, b.w, b.h / 2, w.id);
        const int at = brgroups.groups[size_t(over)].arrange;
        // The gap places the marker, while the target is the position after the move. Over the
        // second half of position 3, with position 1 dragged, they are 4 and 3.
        panel.dropGap = at + (after ? 1 : 0);
        panel.dropTarget = categoryDropTarget(panel.draggedCategory, at, after);
      }
      w.dirty = 1;
    }
    return;
  }
  // A category separator follows the pointer to the gap after the category
  // under it, and goes when dragged out of the strip.
  if (tool == kToolSeparatorDrag) {
    const int k = panel.draggedSeparator;
    // The separator may be gone by now, and its index must not be used then. The drag simply ends.
    if (k < 0 || k >= int(brgroups.seps.size())) {
      panel.draggedSeparator = -1;
      tool = maintool;
      return;
    }
    if (msg == kMsgMove) {
      holdCursor(kMoveCursor);
      const int over = categoryUnderPointer(w);
      if (over >= 0 && over < int(brgroups.groups.size()))
        brgroups.seps[size_t(k)].pos = brgroups.groups[size_t(over)].arrange + 1;
      if (separatorDraggedOut(w)) {
        // k is invalid from here on, so the drag ends in the same move.
        brgroups.seps.erase(brgroups.seps.begin() + k);
        panel.draggedSeparator = -1;
        tool = maintool;
      }
    } else if (msg == kMsgLeftUp) {
      // Dropped on a gap that already has a separator, the two become one.
      brgroups.eraseSameSeparators();
      panel.draggedSeparator = -1;
      tool = maintool;
    }
    w.dirty = 1;
    return;
  }
  // Over a separator line the pointer shows that it can be moved; a press
  // takes the separator.
  if ((msg == kMsgLeftDown || msg == kMsgMove) && !brtool.searchOn && tool != kToolBrushRowDrag) {
    // Tested before the strip scroll and the buttons, because the line lies within the strip and
    // would otherwise be taken by them.
    const int k = separatorUnderPointer(w);
    if (k >= 0) {
      holdCursor(kMoveCursor);
      if (msg == kMsgLeftDown) {
        panel.draggedSeparator = k;
        tool = kToolSeparatorDrag;
        if (irf) irf->pointerCaptured = 1;
        return;
      }
    }
  }
  // A brush row dragged over another category's button opens it.
  if (tool == kToolBrushRowDrag && msg == kMsgMove) hoverCategoryWhileDragging(categoryUnderPointer(w), secondsNow());
  if (tool == kToolEditField) {
    if (brtool.searchOn && w.edits.size() >= 2) {
      w.edits[1].getMessage(msg);
      if (!w.edits[1].active()) tool = maintool;
      w.dirty = 1;
      return;
    }
    if (!w.edits.empty()) {
      w.edits[0].getMessage(msg);
      // Only a visible, active name field keeps the message. A click that ended the input goes on
      // to the controls below.
      if (w.edits[0].x > -1000 && w.edits[0].active()) return;
    }
  }
  // The recent-brush strip takes every message; a click on it ends here.
  if (recentStrip.getMessage(msg)) return;
  const bool quick = isQuickWindow(w);
  if (quick && brtool.searchOn) leaveSearch();
  if (msg == kMsgRightDown && !brtool.searchOn && !quick) {
    showBrushMenu();
    return;
  }
  if (msg == kMsgComboChosen && irf) {
    irf->modalOpen = 0;
    answerChoice(irf->combobox.tag, irf->combobox.result);
    w.dirty = 1;
    return;
  }
  if (msg == kMsgComboNamed && irf) {
    irf->modalOpen = 0;
    // Result 0 is a confirmed name. The reset tag belongs here to the category name field.
    if (irf->combobox.result == 0 && irf->combobox.tag == kTagReset) renameCategory();
    w.dirty = 1;
    return;
  }
  // A long press on the current category drags it; one anywhere else was
  // armed by the list, which takes it.
  if (msg == kMsgLongPress) {
    // Only the current category can be dragged, as only a press on its button starts the wait for
    // a long press further down.
    const int over = categoryUnderPointer(w);
    if (over >= 0 && over == currentGroup) {
      panel.draggedCategory = over;
      panel.dropTarget = panel.dropGap = -1;
      tool = kToolCategoryDrag;
    } else {
      keepRows();
      gList.getMessage(msg);
    }
    return;
  }
  // The thickness zone at the strip's inner edge.
  if (irf) {
    float sx, sy, sw, sh;
    stripRect(w, sx, sy, sw, sh);
    const bool top = panel.position == kStripTop;
    // The zone is 7 units wide and lies inside the strip on the side facing the list: the lower
    // edge at the top, the right edge of a left strip, the left edge of a right one.
    const float ex = top ? sx : panel.position == kStripLeft ? sx + sw - 7 : sx;
    const float ey = top ? sy + sh - 7 : sy;
    const float ew = top ? sw : 7, eh = top ? 7 : sh;
    const int resizeCursor = top ? kResizeTopBottom : kResizeLeftRight;
    if (tool == kToolStripResize) {
      holdCursor(resizeCursor);
      const float px = (mousex - w.x) / std::max(w.zoom, 0.01f), py = (mousey - w.y) / std::max(w.zoom, 0.01f);
      // Thickness counts from the window's edge, so the pointer gives it directly. For a right
      // strip in a window 200 wide, a pointer at 130 gives 70, before the limits apply.
      if (top) panel.thickness = py;
      else if (panel.position == kStripLeft) panel.thickness = px;
      else panel.thickness = w.w - px;
      panel.thickness = clampThickness(panel.position, panel.thickness);
      if (msg == kMsgLeftUp) tool = maintool;
      w.dirty = 1;
      return;
    }
    if ((msg == kMsgLeftDown || msg == kMsgMove) && irf->mouseInRect(ex, ey, ew, eh, w.id) &&
        tool != kToolBrushRowDrag) {
      holdCursor(resizeCursor);
      if (msg == kMsgLeftDown) {
        tool = kToolStripResize;
        irf->pointerCaptured = 1;
        return;
      }
    }
    // A move without the pen down ends the drag, so a press whose release went elsewhere does not
    // keep scrolling the strip.
    if (msg == kMsgMove && !(wacom && wacom->penDown)) panel.stripDrag = 0;
    if (stripDragScroll(w, msg, mousex, mousey)) return;
    if ((msg == kMsgWheelUp || msg == kMsgWheelDown) && irf->mouseInRect(sx, sy, sw, sh, w.id)) {
      // The next layout limits the scroll again.
      panel.scroll += msg == kMsgWheelUp ? 25 : -25;
      w.dirty = 1;
      return;
    }
  }
  w.getMessageStandart(msg);
  if (hasButtons(w)) {
    for (int b = kNewBrush; b < int(w.buttons.size()); ++b) {
      _button& btn = w.buttons[size_t(b)];
      if (btn.y < -1000) continue;
      // A press on the current category's button starts the wait for a long press, which begins
      // its drag above.
      if (b >= kFirstCategory && msg == kMsgLeftDown && b - kFirstCategory == currentGroup && irf &&
          irf->mouseInRect(btn.x, btn.y, btn.w, btn.h, w.id))
        irf->waitpress.set(btn.x, btn.y, btn.w, btn.h, w.id);
      if (btn.getMessage(msg)) {
        pressButton(w, b);
        return;
      }
    }
  }
  w.getWidgetMessages(msg);
  // The widgets may just have started text input, and the list must not take the same message too.
  if (tool == kToolEditField) return;
  // The rows are matched to the brush list before the pointer is tested against them.
  keepRows();
  gList.getMessage(msg);
}
