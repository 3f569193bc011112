// The gradient editor popup (window 13) and its binding popup (window 50).
//
//   State .......... selection, list items, changed marks
//   Commands ....... open, close, menu, invert
//   Window 13 ...... create, draw, message
//   Window 50 ...... create, draw, message
#include "panels/gradients/gradient_panel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "brush/main_colour.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "library/gradient_library.h"
#include "library/gradient_packages.h"
#include "panels/gradient_list/gradient_map_list.h"
#include "panels/gradients/gradient_presets.h"
#include "platform/platform_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/gradient_editor.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace gradientpanel {

namespace {

// Indexes into w.buttons. The drawing loop runs from kBinding up to kButtons, so a new button
// belongs before kButtons; kOk stays first because it is drawn separately, after the list.
enum : int { kOk = 0, kBinding = 1, kMenu = 2, kInvert = 3, kButtons = 4 };
// Tells choose() which of the window's two drop-downs an answer came from.
enum : int { kTagMenu = 0, kTagImport = 1 };

_sheet gList;
_gradient gEditor;
// Runs parallel to grmini by index, so it must be resized or cleared whenever presets are added or
// reloaded. It may be shorter for a while, which is why its readers check its size.
std::vector<uint8_t> gChanged;  // one per preset
// The slider keeps a pointer to this string, so it has to outlive createObj_Gradient.
std::wstring gOpacityName;

bool valid(int i) { return i >= 0 && size_t(i) < grmini.size(); }

_gradientmini* edited() { return valid(selected()) ? &grmini[size_t(selected())] : nullptr; }

_gradstop* selectedStop() {
  _gradientmini* g = edited();
  if (!g || g->count <= 0) return nullptr;
  // Writes the corrected index back into the record: with 3 stops, a selection of 5 becomes 2. The
  // limit of kMaxStops keeps the index inside the array even when count is larger.
  g->selected = std::clamp(g->selected, 0, std::min(g->count, int32_t(_gradientmini::kMaxStops)) - 1);
  return &g->stops[g->selected];
}

void markChanged(int i) {
  if (gChanged.size() < grmini.size()) gChanged.resize(grmini.size(), 0);
  if (valid(i)) gChanged[size_t(i)] = 1;
}

// One list item per preset, each showing the preset's texture.
void rebuildItems() {
  const int n = int(grmini.size());
  // The items are replaced only when the number of presets changed. Otherwise the old ones stay,
  // and with them the visible flag that hides a deleted gradient.
  if (gList.itemCount != n) {
    _item* a = n > 0 ? new _item[size_t(n)] : nullptr;
    gList.setItems(a, n);
  }
  for (int i = 0; i < n; i++) {
    _item& it = gList.items[i];
    it.owner = 13, it.listIndex = 0;
    it.picture = int32_t(grmini[size_t(i)].texture);
  }
  // Resizing keeps the marks already set and gives added presets a clear one.
  gChanged.resize(grmini.size(), 0);
}

// After a reload the marks belong to files that were written or are gone.
void listsReloaded() {
  // Assigning clears every mark, unlike the resize in rebuildItems, since an index may now stand
  // for another gradient.
  gChanged.assign(grmini.size(), 0);
  rebuildItems();
  gradientmap::rebuildItems();
  if (!valid(selected())) select(0);
  markWndDirty(kWndGradient);
}

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

float margin() { return irf ? irf->panelMargin : 10; }

void layout(_wnd& w) {
  const float m = margin() + w.frameWidth;
  gEditor.x = m + 3, gEditor.y = w.captionH + 15, gEditor.w = std::max(10.0f, w.w - 2 * (m + 3)), gEditor.h = 50;
  gEditor.owner = w.id;
  gEditor.gradientIndex = selected();
  _button& bind = w.buttons[kBinding];
  bind.x = m, bind.y = 94;
  _button& inv = w.buttons[kInvert];
  inv.x = m + 20, inv.y = 94;
  if (!w.polzuns.empty()) {
    // The slider starts 40 right of the margin and ends at the right margin: with w.w = 300 and m
    // = 10 it runs from 50 to 290.
    _polzun& p = w.polzuns[0];
    p.x = m + 40, p.y = 90, p.w = std::max(20.0f, w.w - m - p.x), p.h = 24;
  }
  gList.x = m, gList.y = 120, gList.width = std::max(1.0f, w.w - 2 * m);
  // The 35 units left below the list hold the menu button and OK.
  gList.height = std::max(0.0f, w.h - 35 - gList.y);
  _button& menu = w.buttons[kMenu];
  menu.x = m, menu.y = w.h - 27;
  _button& ok = w.buttons[kOk];
  ok.x = w.w / 2 - ok.w / 2, ok.y = w.h - 10 - ok.h;
}

// The stop whose opacity the shared slider shows: the map gradient's while
// the colour correction's window is open, else the edited preset's.
_gradstop* opacityStop() {
  // One hook serves the opacity parameter, so reading and writing must both choose their stop
  // here; otherwise the slider could show one gradient and change another.
  if (wnd && wnd[kWndFraw].shown) {
    _gradientmini* g = gradientmap::edited();
    if (!g || g->count <= 0) return nullptr;
    g->selected = std::clamp(g->selected, 0, std::min(g->count, int32_t(_gradientmini::kMaxStops)) - 1);
    return &g->stops[g->selected];
  }
  return selectedStop();
}

bool readOpacity(_property& out) {
  const _gradstop* s = opacityStop();
  // With no stop to show, the slider reads 1, fully opaque, and writeOpacity ignores its changes.
  const float a = s ? s->a : 1;
  out = {a, a, 0, 1};
  return true;
}

void writeOpacity(float v) {
  _gradstop* s = opacityStop();
  if (!s) return;
  s->a = std::clamp(v, 0.0f, 1.0f);
  // The map's gradient is no preset: the colour correction recomputes, and no preset is marked as
  // changed.
  if (wnd && wnd[kWndFraw].shown) {
    gradientmap::stopChanged();
    return;
  }
  if (_gradientmini* g = edited(); g && g->texture) g->makeTexture();
  markChanged(selected());
  markWndDirty(kWndGradient);
}

void hidePopupState() {
  if (irf) irf->modalOpen = 0;
}

}  // namespace

_sheet& list() { return gList; }
_gradient& editor() { return gEditor; }

int selected() { return listState.gradientPreset; }

void select(int i) {
  // An invalid index falls back to entry 0. With no presets at all, 0 is still stored, and
  // edited() then returns null.
  if (!valid(i)) i = 0;
  const int before = listState.gradientPreset;
  // The preset being left gets its texture remade. This needs the old index still in listState, so
  // callers whose list has already overwritten it must restore it first.
  if (before != i && valid(before) && grmini[size_t(before)].texture) grmini[size_t(before)].makeTexture();
  listState.gradientPreset = i;
  if (irf) irf->gradientPreset = i;
  colourState.editedGradient = i;
  gEditor.gradientIndex = i;
  markWndDirty(kWndGradient);
}

bool changed(int i) { return valid(i) && size_t(i) < gChanged.size() && gChanged[size_t(i)]; }

// Entry 0 is the working copy and is skipped. A mark is cleared only when save() succeeds, so a
// preset that could not be written is tried again at the next call.
void saveChanged() {
  // A gradient the colour correction deleted keeps its hidden item until
  // the next reload; its file stays deleted.
  for (size_t i = 1; i < grmini.size() && i < gChanged.size(); i++)
    if (gChanged[i] && (int(i) >= gList.itemCount || gList.items[i].visible) && grmini[i].save()) gChanged[i] = 0;
}

void open(int opener, int preset, int x, int y) {
  if (grmini.empty() || !wnd) return;
  rebuildItems();
  select(preset);
  // The opener is remembered on the window because close() needs it to know where the chosen
  // gradient goes.
  wnd[kWndGradient].gradientOpener = opener;
  showMenuWnd(kWndGradient, x, y);
}

void openForBrush(int x, int y) {
  if (grmini.empty() || !brush) return;
  // Entry 0 takes the brush's own stops, so editing starts from what the brush has now without
  // touching a stored preset. The count is clamped because it later limits indexes into the fixed
  // stop array.
  _gradientmini& work = grmini[0];
  work.count = std::clamp(brush->grad.count, int32_t(0), int32_t(_gradientmini::kMaxStops));
  std::copy(brush->grad.stops, brush->grad.stops + _gradientmini::kMaxStops, work.stops);
  if (work.texture) work.makeTexture();
  brush->gradientSetting = 0;
  open(kOpenerBrush, 0, x, y);
  setGradsMiniWithMaincolor(true);
}

void close(_wnd& w) {
  // Every way out of the editor comes through here, Escape as well as OK, so the selected gradient
  // is applied in both cases. The binding popup is hidden too, as it works on this window's stop.
  const int opener = w.gradientOpener;
  w.shown = 0;
  if (wnd) wnd[kWndGradMainSecond].shown = 0;
  if (opener == kOpenerBrush || opener == kOpenerGradientTool) hidePopupState();
  // Applied before the brush's textures and preview are rebuilt below, so that they follow the
  // chosen gradient.
  applyGradientPreset(opener, selected());
  if (opener == kOpenerBrush && brush) {
    if (brush->isBristle) brush->genVors();
    shad.createBrgradTexture(0);
    shad.createBrgradTexture(1);
    brush->makeBrushPreviewBlack(true);
  }
  if (tool == kToolInterface && opener != kOpenerSliders) tool = maintool;
}

void invert() {
  _gradientmini* g = edited();
  if (!g) return;
  g->doInvert();
  if (g->texture) g->makeTexture();
  markChanged(selected());
  markWndDirty(kWndGradient);
}

void choose(_wnd& w, int tag, int item) {
  // A negative item means that nothing was chosen.
  if (item < 0) return;
  if (tag == kTagMenu) {
    switch (item) {
      case 0: {
        const int n = newGradientPreset(selected());
        // A negative result means no preset was made; list and selection then stay as they are. On
        // success the items are rebuilt first, so the new index has an item when it is selected.
        if (n >= 0) {
          rebuildItems();
          select(n);
        }
        break;
      }
      case 1: {
        const int s = selected();
        // Entry 0 can't be deleted.
        if (s <= 0 || !valid(s)) break;
        // The other edited presets keep their changes through the reload.
        for (size_t i = 1; i < grmini.size() && i < gChanged.size(); i++)
          if (int(i) != s && gChanged[i]) grmini[i].save();
        if (deleteGradientPreset(s)) select(0);
        break;
      }
      case 2:
        if (irf) {
          _combobox& combo = irf->combobox;
          combo.Set(w.id, 200, kTagImport, int(mousex) - 100, int(mousey) - 20);
          combo.addItem(text(611));
          combo.addItem(text(612));
        }
        // The second drop-down has only been opened here; its answer comes back as a later message
        // with kTagImport.
        return;
      case 3: exportGradients(); break;
      case 4: importGradients(2); break;
      default: break;
    }
  } else if (tag == kTagImport && item <= 1) {
    // Items 0 and 1 of the second drop-down are passed on as the import mode; mode 2 comes from
    // the main menu.
    importGradients(item);
  }
  rebuildItems();
  w.dirty = 1;
}

}  // namespace gradientpanel

using namespace gradientpanel;

// ---- Window 13 -----------------------------------------------------------------------

void createObj_Gradient(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  w.caption = text(112);
  w.buttons.assign(kButtons, _button());
  for (int i = 0; i < kButtons; i++) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id, b.index = i, b.w = b.h = 16;
  }
  w.buttons[kBinding].icon = 56;
  w.buttons[kMenu].icon = 14;
  w.buttons[kInvert].icon = 92;
  _button& ok = w.buttons[kOk];
  // OK replaces the 16 by 16 icon size given to all buttons in the loop above.
  ok.w = 60, ok.h = 15, ok.icon = -1, ok.hasText = 1, ok.text = L"OK";

  w.polzuns.assign(1, _polzun());
  _polzun& p = w.polzuns[0];
  gOpacityName = text(113);
  p.window = int16_t(w.id), p.paramId = kOpacityParam, p.index = 0, p.name = &gOpacityName;
  setSliderHook(kOpacityParam, {readOpacity, writeOpacity, nullptr});

  gList.owner = w.id;
  gList.listIndex = 0;
  gList.init();
  setWndSheets(w.id, &gList, 1);
  gEditor.owner = w.id;
  gEditor.quickPick = 1;
  // From here on a reload of the gradient lists calls listsReloaded, and the package code can have
  // edited presets written through saveChanged.
  gradientListsReloaded = listsReloaded;
  gradientPackageHooks.savePresets = saveChanged;
  gChanged.assign(grmini.size(), 0);
  rebuildItems();
}

void drawObjects_Gradient(_wnd& w) {
  if (w.buttons.size() < size_t(kButtons) || w.polzuns.empty()) return;
  const bool draw = !notRealDrawFl && !w.layoutOnly;
  // With notRealDrawFl set, the same drawing path runs for a layout pass without painting. The old
  // value must be restored at the end, so an early return added after this line has to restore it
  // as well.
  const uint8_t saved = notRealDrawFl;
  if (!draw) notRealDrawFl = 1;
  if (gList.itemCount != int(grmini.size())) rebuildItems();
  // Textures can be made or replaced without the number of presets changing, so the pictures are
  // refreshed at each draw.
  for (int i = 0; i < gList.itemCount; i++) gList.items[i].picture = int32_t(grmini[size_t(i)].texture);
  if (!valid(selected()) && !grmini.empty()) select(0);
  layout(w);
  if (draw && irf) {
    const _rgbaf* t = irf->themeColors;
    drawRectSimple(0, 0, w.w, w.h, t[kThemeLIGHTGRAY]);
    drawRectSimple(0, 0, w.w, w.captionH, t[kThemeGRAY]);
  }
  gEditor.draw();
  for (int i = kBinding; i < kButtons; i++) w.buttons[size_t(i)].draw();
  w.drawWidgets();
  gList.draw();
  w.buttons[kOk].draw();
  notRealDrawFl = saved;
}

void getMessage_Gradient(_wnd& w, unsigned msg) {
  if (w.buttons.size() < size_t(kButtons) || w.polzuns.empty()) return;
  if (msg == kMsgCancel || msg == kMsgConfirm) return close(w);
  if (msg == kMsgComboChosen && irf && irf->combobox.owner == w.id) {
    // The drop-down gave the popup state back; the editor is still open.
    choose(w, irf->combobox.tag, irf->combobox.result);
    // choose() may just have opened the import drop-down. Only when none is showing does this
    // window take the popup state back.
    if (w.shown && !wnd[kWndCombobox].shown) irf->modalOpen = 1, irf->activeWnd = w.id;
    return;
  }
  layout(w);
  // 1. The stop editor, the slider and the list; an edit marks the preset.
  const int before = selected();
  _gradientmini* g = edited();
  _gradstop stops[_gradientmini::kMaxStops];
  int32_t count = 0;
  // A copy of the stops from before the widgets run. Comparing it afterwards catches any edit,
  // whichever control made it, and a mere change of selection does not mark the preset.
  if (g) std::memcpy(stops, g->stops, sizeof stops), count = g->count;
  gEditor.getMessage(msg);
  w.getWidgetMessages(msg);
  if (g && (count != g->count || std::memcmp(stops, g->stops, sizeof stops) != 0)) {
    if (g->texture) g->makeTexture();
    markChanged(before);
  }
  gList.getMessage(msg);
  if (listState.gradientPreset != before) {
    const int chosen = listState.gradientPreset;
    // Puts the old index back so that select() sees which preset is being left and remakes its
    // texture.
    listState.gradientPreset = before;
    select(chosen);
  }
  // 2. The preset menu, not while a stop is dragged.
  if (w.buttons[kMenu].getMessage(msg) && tool != kToolGradientStopDrag && irf) {
    _combobox& combo = irf->combobox;
    combo.Set(w.id, 200, kTagMenu, int(mousex) - 100, int(mousey));
    // The five entries answer to cases 0 to 4 of choose() in this order, so a new entry needs its
    // case at the same place.
    combo.addItem(text(387));
    combo.addItem(text(388));
    combo.addRazdelitel();
    combo.addItem(text(389));
    combo.addItem(text(390));
    combo.addItem(text(377));
    return;
  }
  // 4. OK.
  if (w.buttons[kOk].getMessage(msg)) return close(w);
  // 5. The binding popup and inverting.
  if (w.buttons[kBinding].getMessage(msg) && selectedStop()) {
    showMenuWnd(kWndGradMainSecond, int(mousex) - 50, int(mousey) - 50);
    return;
  }
  if (w.buttons[kInvert].getMessage(msg)) invert();
}

// ---- Window 50 -----------------------------------------------------------------------

namespace {

// In the order of the kBind values, which index the check buttons and are passed to
// gradientKindAfter.
constexpr const wchar_t* kBindingTexts[6] = {L"OFF", L"Main color", L"Second color", L"H", L"S", L"B"};

}  // namespace

void createObj_GradMainSecond(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  w.captionH = 0;
  w.checkButtons.assign(6, _cheackbtn());
  for (int i = 0; i < 6; i++) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.owner = w.id, c.index = i, c.text = kBindingTexts[i];
  }
  w.buttons.assign(1, _button());
  _button& ok = w.buttons[0];
  ok.owner = w.id, ok.w = 60, ok.h = 18, ok.icon = -1, ok.hasText = 1, ok.text = L"OK";
}

namespace {

void layoutBinding(_wnd& w) {
  w.w = 150, w.h = 170;
  float y = 8;
  // The extra 8 after the first and third rows leaves room for the dividing lines: the rows start
  // at 8, 36, 56, 84, 104 and 124, and OK at 147.
  for (int i = 0; i < 6; i++) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.x = 10, c.y = y, c.w = w.w - 20, c.h = 16;
    // The popup keeps its size: a long translation is set smaller.
    const float len = getTextLengthW(c.text);
    // The box has 110 units for its text, 130 less 20 for the mark. A text 220 long is drawn at
    // half size; one of 110 or less keeps its size.
    c.textScale = len > c.w - 20 ? (c.w - 20) / len : 1;
    y += 20;
    if (i == kBindOff || i == kBindSecond) y += 8;
  }
  _button& ok = w.buttons[0];
  ok.x = w.w / 2 - ok.w / 2, ok.y = w.h - 5 - ok.h;
}

void closeBinding(_wnd& w) {
  w.shown = 0;
  if (!wnd || !irf) return;
  // When the popup closes over the open gradient editor, the popup state goes back to the editor
  // instead of being released, so the editor goes on as the active popup.
  if (wnd[kWndGradient].shown) {
    irf->activeWnd = kWndGradient;
    irf->modalOpen = 1;
  } else {
    irf->modalOpen = 0;
  }
  setGradsMiniWithMaincolor(true);
  // The texture is remade after the colour update above, so that it shows the new stop colours.
  if (_gradientmini* g = edited(); g && g->texture) g->makeTexture();
  markWndDirty(kWndGradient);
}

}  // namespace

void drawObjects_GradMainSecond(_wnd& w) {
  if (w.checkButtons.size() < 6 || w.buttons.empty()) return;
  const bool draw = !notRealDrawFl && !w.layoutOnly;
  const uint8_t saved = notRealDrawFl;
  if (!draw) notRealDrawFl = 1;
  layoutBinding(w);
  const _gradstop* s = selectedStop();
  const int k = s ? s->kind : 0;
  if (draw && irf) {
    const _rgbaf* t = irf->themeColors;
    drawRectSimple(0, 0, w.w, w.h, t[kThemeLIGHTGRAY]);
    for (int i : {kBindOff, kBindSecond}) {
      const float y = w.checkButtons[size_t(i)].y + 18;
      drawRazdelitel(10, y, w.w - 10, y, t[kThemeGRAY], 1);
    }
  }
  // The buttons are set from the stop's kind at each draw: 0 is off, 1 to 9 the main colour, 10 to
  // 19 the second. H, S and B are worked out separately and can be lit beside either colour.
  w.checkButtons[kBindOff].on = k == 0;
  w.checkButtons[kBindMain].on = k >= 1 && k <= 9;
  w.checkButtons[kBindSecond].on = k >= 10 && k <= 19;
  for (int p = kBindH; p <= kBindB; p++) w.checkButtons[size_t(p)].on = gradientKindTakes(k, p);
  for (_cheackbtn& c : w.checkButtons) c.draw();
  w.buttons[0].draw();
  notRealDrawFl = saved;
}

void getMessage_GradMainSecond(_wnd& w, unsigned msg) {
  if (w.checkButtons.size() < 6 || w.buttons.empty()) return;
  // Bindings are written to the stop as they are clicked, so Escape closes the popup but does not
  // take them back.
  if (msg == kMsgCancel || msg == kMsgConfirm || w.buttons[0].getMessage(msg)) return closeBinding(w);
  layoutBinding(w);
  _gradstop* s = selectedStop();
  for (int i = 0; i < 6; i++) {
    // getMessage comes first in the test, so every check button handles the message even when
    // there is no stop to change.
    if (!w.checkButtons[size_t(i)].getMessage(msg) || !s) continue;
    const int k = gradientKindAfter(s->kind, i);
    if (k != s->kind) {
      s->kind = uint8_t(k);
      markChanged(selected());
    }
    // Redrawn even when the kind stayed the same, because drawing sets the check marks again from
    // the kind.
    w.dirty = 1;
    markWndDirty(kWndGradient);
  }
}
