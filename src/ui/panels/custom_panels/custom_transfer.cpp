// Adding dropped copies to the custom panel in edit mode.
#include "ui/panels/custom_panels/custom_transfer.h"

#include <algorithm>

#include "brush/brush_globals.h"
#include "foundation/tool_ids.h"
#include "gldraw/primitives.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/panels/colour_windows/colour_windows.h"
#include "ui/panels/custom_panels/custom_panels.h"
#include "ui/ui_globals.h"
#include "ui/widgets/colour_picker.h"
#include "ui/widgets/slider.h"
#include "ui/wnd.h"

// Carries a widget dragged out of an ordinary window into the custom panel in edit mode, and keeps
// copies and their sources redrawing together. A press fills the one shared record here and
// switches the global tool to a copy tool; the ghost is drawn from that record, and the left
// release picks the add method by the tool and then clears both. The add methods therefore rely on
// the index, size, grab offset and source set at the press. Later redraws use the source window
// recorded for each copy, or the parameter id in the case of sliders. A brush reload must be
// bracketed by the push and pop methods, which change the meaning of the stored brush numbers in
// between.
_trans trans;

namespace {

// The custom panel in edit mode, or null.
_wnd* target() {
  if (!irf || !wnd || !isCustomPanelId(irf->customEditPanel)) return nullptr;
  return &wnd[irf->customEditPanel];
}

// Custom panels are refused as sources, so a copy is always taken from an ordinary window and
// never from another copy.
bool sourceOk(int source) { return wnd && source >= 0 && source < kWindowCount && !isCustomPanelId(source); }

// The drop point in the panel's units.
void dropPoint(const _wnd& p, float& x, float& y) {
  // The grab offset is in screen pixels, so it is subtracted before dividing by the panel's scale.
  // With the pointer at 500, the panel at 200, a grab of 30 and scale 1.5, x becomes 270 / 1.5 =
  // 180.
  const float S = Scale(p.id);
  x = (mousex - p.x - float(trans.grabX)) / S;
  y = (mousey - p.y - float(trans.grabY)) / S;
}

bool isTransferTool(int t) {
  return t == kToolCopyColourPicker || t == kToolCopySlider || t == kToolCopyBrushButton ||
         t == kToolCopyButton || t == kToolCopyCheckItem || t == kToolCopyCheckButton;
}

}  // namespace

bool beginCopyDrag(int copyTool, int owner, long index, float x, float y, float w, float h) {
  if (!irf || !wnd || !isCustomPanelId(irf->customEditPanel) || !sourceOk(owner) || index < 0) return false;
  const _wnd& src = wnd[owner];
  // Stays 0 for any tool not tested below, the brush copy tool included, so the index check then
  // refuses the drag.
  size_t count = 0;
  if (copyTool == kToolCopyButton) count = src.buttons.size();
  else if (copyTool == kToolCopyCheckItem) count = src.items.size();
  else if (copyTool == kToolCopyCheckButton) count = src.checkButtons.size();
  else if (copyTool == kToolCopySlider) count = src.polzuns.size();
  // A panel's caption buttons stay its own.
  if (size_t(index) >= count || (copyTool == kToolCopyButton && !src.popup && index < 3)) return false;
  if (!irf->mouseInRect(x, y, w, h, owner)) return false;
  const float S = Scale(owner);
  trans.index = int32_t(index);
  trans.w = int32_t(w), trans.h = int32_t(h);
  trans.source = owner;
  // The widget's corner on screen is the window position plus the scaled sum of hit origin and
  // widget position. For a window at 100, origin 10, x 20 and scale 2 the corner is 160, so a
  // press at 175 stores a grab of 15.
  trans.grabX = int(mousex - (src.x + (float(irf->hitOriginX) + x) * S));
  trans.grabY = int(mousey - (src.y + (float(irf->hitOriginY) + y) * S));
  irf->pointerCaptured = 1;
  tool = copyTool;
  return true;
}

bool beginPickerCopyDrag(const _colorpicker& p) {
  const int owner = p.owner;
  if (!irf || !wnd || !isCustomPanelId(irf->customEditPanel) || !sourceOk(owner) || !p.enabled) return false;
  const float R = p.outerRadius;
  if (!irf->mouseInRect(p.centerX - R, p.centerY - R, 2 * R, 2 * R, owner)) return false;
  const _wnd& src = wnd[owner];
  const float S = Scale(owner);
  trans.index = 0;
  // The square around the ring is stored as the size, which lets the drop recover the centre as
  // corner plus half of it.
  trans.w = trans.h = int32_t(2 * R);
  trans.source = owner;
  // From the left and top of the square around the ring.
  trans.grabX = int(mousex - (src.x + (p.centerX - R) * S));
  trans.grabY = int(mousey - (src.y + (p.centerY - R) * S));
  irf->pointerCaptured = 1;
  tool = kToolCopyColourPicker;
  return true;
}

void drawTransferGhost() {
  // Size and grab were taken in the source window, so the ghost keeps the source's scale even
  // while it is over a panel with another one.
  if (!irf || !wnd || !isTransferTool(tool) || !sourceOk(trans.source) || trans.w <= 0) return;
  const float S = Scale(trans.source);
  drawRectUnscale(mousex - float(trans.grabX), mousey - float(trans.grabY), float(trans.w) * S,
                  float(trans.h) * S, _rgbaf{140 / 255.0f, 220 / 255.0f, 1.0f, 170 / 255.0f});
}

// Run after a whole slider has been assigned: its three inner buttons still name the source window
// as owner and may carry its hover state, so both are reset along with the slider's own.
void adoptSliderCopy(_polzun& s, int panel) {
  s.window = int16_t(panel);
  for (_button* b : {&s.minButton, &s.controlButton, &s.rightButton}) b->owner = panel, b->hover = 0;
  s.visible = 1;
  s.hover = 0;
  if (irf) s.backColor = irf->themeColors[5];
}

void _trans::onLbuttonUp() {
  if (!irf || !wnd) return;
  // Done before the tool test, so any left release marks all three panels dirty, not just one that
  // ends a drag.
  for (int id : kCustomPanels) wnd[id].dirty = 1;
  if (!isTransferTool(tool)) return;
  // The rectangle is in panel units, which is why the screen height is divided by the scale.
  if (_wnd* p = target(); p && irf->mouseInRect(0, 0, p->w, p->screenH() / Scale(p->id), p->id)) {
    switch (tool) {
      case kToolCopyButton: addButton(); break;
      case kToolCopyBrushButton: addBrushbtn(); break;
      case kToolCopyCheckItem: addCheack(); break;
      case kToolCopyCheckButton: addCheackbtn(); break;
      case kToolCopySlider: addPolzun(); break;
      case kToolCopyColourPicker: addColorpicker(); break;
      default: break;
    }
  }
  // Reached whether or not the drop hit the panel, so a miss cancels the drag. The width may only
  // be cleared here, after the add methods, because the picker's drop still reads it.
  irf->pointerCaptured = 0;
  tool = kToolInterface;
  w = -1;
  source = -1;
}

void _trans::addButton() {
  _wnd* p = target();
  if (!p || !sourceOk(source) || index < 0 || size_t(index) >= wnd[source].buttons.size()) return void(source = -1);
  int visible = 0;
  for (int i = 0; i < kCustomButtonSlots && size_t(i) < p->buttons.size(); i++) visible += p->buttons[size_t(i)].visible;
  // The count includes the panel's own visible buttons: with all four shown, the limit of 4 + 45 =
  // 49 is met by 45 copies.
  if (visible >= kCustomOwnButtons + kCustomButtonCopies) {
    MessageBoxMy(0, L"You cannot add more than 50 buttons", L"Warning", 0);
    return void(source = -1);
  }
  _custompanel& c = *customPanel(p->id);
  for (int i = kCustomOwnButtons; i < kCustomButtonSlots && size_t(i) < p->buttons.size(); i++) {
    if (p->buttons[size_t(i)].visible) continue;
    _button& b = p->buttons[size_t(i)];
    // The assignment brings over the source's owner, visibility and position too, so those are
    // overwritten right after it.
    b = wnd[source].buttons[size_t(index)];
    b.owner = p->id, b.visible = 1;
    dropPoint(*p, b.x, b.y);
    c.copySource[i] = index, c.copyWindow[i] = source;
    break;
  }
  source = -1;
}

void _trans::addBrushbtn() {
  _wnd* p = target();
  if (!p || p->buttons.size() <= size_t(kCustomButtonSlots)) return void(source = -1);
  int used = 0;
  for (size_t i = kCustomButtonSlots; i < p->buttons.size(); i++) used += p->buttons[i].visible;
  if (used >= kCustomBrushButtons - 1) {
    MessageBoxMy(0, L"You cannot add more than 50 brushes", L"Warning", 0);
    return void(source = -1);
  }
  _custompanel& c = *customPanel(p->id);
  for (size_t i = kCustomButtonSlots; i < p->buttons.size(); i++) {
    if (p->buttons[i].visible) continue;
    _button& b = p->buttons[i];
    // Built from a blank button rather than copied from a source widget; only the brush index
    // links it to its brush, so no source window is checked or stored.
    b = _button();
    b.visible = 1, b.owner = p->id, b.toggle = 1, b.w = b.h = 26, b.icon = -1;
    dropPoint(*p, b.x, b.y);
    c.copySource[i] = index;
    break;
  }
  source = -1;
}

void _trans::addCheack() {
  _wnd* p = target();
  if (!p || !sourceOk(source) || index < 0 || size_t(index) >= wnd[source].items.size()) return void(source = -1);
  _custompanel& c = *customPanel(p->id);
  // Free slots are found by the used flags, not by visibility. When all are taken the loop ends
  // without adding anything.
  for (int k = 0; k < kCustomWidgetSlots && size_t(k) < p->items.size(); k++) {
    if (c.itemUsed[k]) continue;
    p->items[size_t(k)] = wnd[source].items[size_t(index)];
    p->items[size_t(k)].owner = p->id;
    dropPoint(*p, p->items[size_t(k)].x, p->items[size_t(k)].y);
    // Check items are recorded from entry 100 on, so slot 3 is entry 103.
    c.itemUsed[k] = 1, c.copySource[100 + k] = index, c.copyWindow[100 + k] = source;
    break;
  }
  source = -1;
}

void _trans::addCheackbtn() {
  _wnd* p = target();
  if (!p || !sourceOk(source) || index < 0 || size_t(index) >= wnd[source].checkButtons.size())
    return void(source = -1);
  _custompanel& c = *customPanel(p->id);
  for (int k = 0; k < kCustomWidgetSlots && size_t(k) < p->checkButtons.size(); k++) {
    if (c.checkUsed[k]) continue;
    p->checkButtons[size_t(k)] = wnd[source].checkButtons[size_t(index)];
    p->checkButtons[size_t(k)].owner = p->id;
    dropPoint(*p, p->checkButtons[size_t(k)].x, p->checkButtons[size_t(k)].y);
    // Round check buttons are recorded from entry 150 on, so slot 3 is entry 153.
    c.checkUsed[k] = 1, c.copySource[150 + k] = index, c.copyWindow[150 + k] = source;
    break;
  }
  source = -1;
}

void _trans::addPolzun() {
  _wnd* p = target();
  if (!p || !sourceOk(source) || index < 0 || size_t(index) >= wnd[source].polzuns.size()) return void(source = -1);
  _custompanel& c = *customPanel(p->id);
  const _polzun& src = wnd[source].polzuns[size_t(index)];
  // One panel holds at most one slider per parameter; dropping a second one is ignored silently.
  for (int k = 0; k < kCustomWidgetSlots && size_t(k) < p->polzuns.size(); k++)
    if (c.sliderUsed[k] && p->polzuns[size_t(k)].paramId == src.paramId) return void(source = -1);
  for (int k = 0; k < kCustomWidgetSlots && size_t(k) < p->polzuns.size(); k++) {
    if (c.sliderUsed[k]) continue;
    _polzun& s = p->polzuns[size_t(k)];
    s = src;
    adoptSliderCopy(s, p->id);
    dropPoint(*p, s.x, s.y);
    // No source index or window is recorded for a slider. Its link to the source is the parameter
    // id alone, which is what sharesSlider compares.
    c.sliderUsed[k] = 1;
    break;
  }
  source = -1;
}

void _trans::addColorpicker() {
  _wnd* p = target();
  if (!p) return void(source = -1);
  _colorpicker& c = customPanel(p->id)->picker;
  const float S = Scale(p->id);
  // A panel has a single picker, so a new drop replaces the previous one. Without a usable source
  // picker the existing settings stay and only owner, position and the enabled flag are set.
  if (const _colorpicker* from = sourceOk(source) ? colourPickerOf(source) : nullptr) c = *from;
  c.owner = p->id;
  // The centre lands where the dragged wheel's centre was.
  c.centerX = (mousex - p->x - float(grabX)) / S + float(w) / 2;
  c.centerY = (mousey - p->y - float(grabY)) / S + float(h) / 2;
  c.enabled = 1;
  source = -1;
}

// ---- Redrawing sources and copies together ----------------------------------------

namespace {

// Whether a slider of window src drives one of custom panel k's slider copies.
bool sharesSlider(int k, int src) {
  const _custompanel* c = customPanel(k);
  const _wnd& p = wnd[k];
  for (int i = 0; i < kCustomWidgetSlots && size_t(i) < p.polzuns.size(); i++) {
    if (!c->sliderUsed[i]) continue;
    for (const _polzun& s : wnd[src].polzuns)
      if (s.paramId == p.polzuns[size_t(i)].paramId) return true;
  }
  return false;
}

bool copiesFrom(int k, int src) {
  const _custompanel* c = customPanel(k);
  // Callers pass window numbers from 0 up, so the -1 of free entries cannot match.
  return std::find(std::begin(c->copyWindow), std::end(c->copyWindow), src) != std::end(c->copyWindow) ||
         sharesSlider(k, src);
}

// The index of the first brush of a category with persistent id, -1 none.
int brushIndexOfId(int32_t id) {
  for (int i = 0; i < numberOfBrushes && i < int(brushf.size()); i++)
    if (brushf[size_t(i)].group != -1 && brushf[size_t(i)].uniqueId == id) return i;
  return -1;
}

}  // namespace

bool cusRedraw(int src) {
  if (!wnd || src < 0 || src >= kWindowCount) return false;
  bool any = false;
  for (int k : kCustomPanels)
    if (copiesFrom(k, src)) wnd[k].dirty = 1, any = true;
  return any;
}

// The guard matters for sliders: a panel compared with itself would find its own slider copies and
// mark itself dirty.
bool _trans::cusRedraw(int n) const { return isCustomPanelId(n) ? false : ::cusRedraw(n); }

void _trans::cusRedrawBack(int k) const {
  if (!wnd || !isCustomPanelId(k)) return;
  for (int j = 0; j < kWindowCount; j++) {
    // Hidden windows are left alone, so a panel's redraw does not set the dirty flag of a window
    // that is not shown.
    if (isCustomPanelId(j) || !wnd[j].shown || wnd[j].dirtyWhileHidden) continue;
    if (copiesFrom(k, j)) wnd[j].dirty = 1;
  }
}

void _trans::cusRedrawAllWnds() const {
  if (!wnd) return;
  for (int i = 0; i < kWindowCount; i++) {
    if (isCustomPanelId(i) || !wnd[i].dirty) continue;
    // A hidden window's request is parked in the other flag, but the panels showing its copies are
    // still marked, since they may be visible.
    if (!wnd[i].shown) wnd[i].dirty = 0, wnd[i].dirtyWhileHidden = 1;
    ::cusRedraw(i);
  }
  // Runs after the loop above so that panels marked there count too. If window 5 is dirty and
  // shown panel 23 holds copies from 5 and 8, then 23 is marked first and 8, if shown, after it.
  for (int k : kCustomPanels)
    if (wnd[k].dirty && wnd[k].shown) cusRedrawBack(k);
}

// Swaps each brush index for the brush's persistent id. Call it once before the list is rebuilt: a
// second call without the pop would read the ids as indices.
void _trans::reloadBrushesPush() {
  if (!wnd) return;
  for (int k : kCustomPanels) {
    _custompanel& c = *customPanel(k);
    _wnd& p = wnd[k];
    for (size_t i = kCustomButtonSlots; i < p.buttons.size() && i < 100; i++) {
      const int n = c.copySource[i];
      if (!p.buttons[i].visible) continue;
      // A brush that is gone keeps no id: it would bind another brush.
      if (n >= 0 && n < numberOfBrushes && size_t(n) < brushf.size()) c.copySource[i] = brushf[size_t(n)].uniqueId;
      else p.buttons[i].visible = 0, c.copyWindow[i] = -1;
    }
  }
}

void _trans::reloadBrushesPop() {
  if (!wnd) return;
  for (int k : kCustomPanels) {
    _custompanel& c = *customPanel(k);
    _wnd& p = wnd[k];
    // The buttons whose brush is found keep their order in the first slots.
    size_t to = kCustomButtonSlots;
    for (size_t i = kCustomButtonSlots; i < p.buttons.size() && i < 100; i++) {
      if (!p.buttons[i].visible) continue;
      const int n = brushIndexOfId(c.copySource[i]);
      if (n < 0) continue;
      if (to != i) p.buttons[to] = p.buttons[i];
      // The index is the brush's place in the rebuilt list: a brush pushed from index 7 and now
      // found at 9 is stored as 9.
      c.copySource[to] = n, c.copyWindow[to] = -1;
      to++;
    }
    for (size_t i = to; i < p.buttons.size() && i < 100; i++) p.buttons[i].visible = 0, c.copyWindow[i] = -1;
    p.dirty = 1;
  }
}
