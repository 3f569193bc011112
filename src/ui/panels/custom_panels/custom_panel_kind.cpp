// The custom panels as a window kind: drawing the copies with their
// sources' state, working them in use mode (a copy's click is replayed on
// its source), and moving or removing them in edit mode.
//
// Contents: shared state; drawing; replay; edit-mode drags; input.
#include <algorithm>
#include <cmath>

#include "brush/brush_globals.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/custom_panels/custom_panels.h"
#include "ui/panels/custom_panels/custom_transfer.h"
#include "ui/ui_globals.h"
#include "ui/widgets/brush_list.h"
#include "ui/widgets/list_control.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

// ---- Shared state --------------------------------------------------------------------

namespace {

// The copy being moved in edit mode: its kind (a drag tool), slot and the
// grab position, the copy's corner in panel units as the pointer moved it.
// A resize keeps the copy's size at the press instead.
struct _customdrag {
  // The index into the list that the current drag tool works on; -1 when nothing is dragged.
  int slot = -1;
  // Kept as fractions while the widget gets whole units, so slow moves add up: at scale 2, two
  // moves of one pixel make one unit.
  float grabX = 0, grabY = 0;
} gDrag;

// True for the one panel in edit mode. It also implies that irf is set, which the drawing of the
// red markers relies on.
bool editing(const _wnd& w) { return irf && irf->customEditPanel == w.id; }
// True when some custom panel is in edit mode, which switches off use mode in all of them.
bool anyEditing() { return irf && isCustomPanelId(irf->customEditPanel); }
bool penHeld() { return wacom && wacom->penDown; }

// Widens the window until the point x, y has a margin of 5; it never shrinks it.
void grow(_wnd& w, float x, float y) {
  w.w = std::max(w.w, x + 5);
  w.h = std::max(w.h, y + 5);
}

// Removes button slot i of its range, the later ones moving down.
void removeButton(_wnd& w, _custompanel& c, int i) {
  // Copies of buttons and brush buttons share one vector, split at kCustomButtonSlots. Shifting
  // stops at the end of the slot's own range, otherwise a brush button would slide into the copies
  // and be replayed as one.
  const int end = i < kCustomButtonSlots ? kCustomButtonSlots : int(w.buttons.size());
  for (int k = i; k + 1 < end; k++) {
    w.buttons[size_t(k)] = w.buttons[size_t(k + 1)];
    c.copySource[k] = c.copySource[k + 1], c.copyWindow[k] = c.copyWindow[k + 1];
  }
  // The vector keeps its length; the freed last slot is hidden and loses its source window.
  w.buttons[size_t(end - 1)].visible = 0;
  c.copyWindow[end - 1] = -1;
}

// The same shift for sliders, check items and round check buttons, moving each widget together
// with its used flag. Sliders have no source entries and pass null for src and win; the two must
// be given or left out together, since win is indexed whenever src is set.
template <class T>
void removeWidget(std::vector<T>& v, uint8_t* used, int32_t* src, int32_t* win, int i) {
  for (int k = i; k + 1 < kCustomWidgetSlots && size_t(k + 1) < v.size(); k++) {
    v[size_t(k)] = v[size_t(k + 1)], used[k] = used[k + 1];
    if (src) src[k] = src[k + 1], win[k] = win[k + 1];
  }
  used[kCustomWidgetSlots - 1] = 0;
  if (win) win[kCustomWidgetSlots - 1] = -1;
}

bool validBrush(int i) { return i >= 0 && i < numberOfBrushes && i < int(brushf.size()); }

}  // namespace

// ---- Drawing -------------------------------------------------------------------------

void drawObjects_Custom1(_wnd& w) {
  _custompanel* c = customPanel(w.id);
  // The size test protects the fixed access to button 3 below.
  if (!c || w.layoutOnly || w.buttons.size() < size_t(kCustomOwnButtons)) return;
  w.drawCaption();
  if (w.collapsed) return;
  _button& edit = w.buttons[3];
  // Placed anew from the right edge at each draw, because grow may have widened the window since.
  edit.x = w.w - 20, edit.y = w.captionH + 2, edit.w = edit.h = 16;
  edit.pressed = editing(w);
  edit.draw();
  const bool ed = editing(w);
  if (c->picker.enabled) {
    c->picker.owner = w.id;
    c->picker.draw();
  }
  for (int k = 0; k < kCustomWidgetSlots && size_t(k) < w.polzuns.size(); k++) {
    if (!c->sliderUsed[k]) continue;
    _polzun& s = w.polzuns[size_t(k)];
    grow(w, s.x + s.w, s.y + s.h);
    s.draw();
    // The marker shows where a press resizes the copy. Layout passes skip it, as notRealDrawFl is
    // set for them.
    if (ed && !notRealDrawFl) drawRectSimple(s.x + s.w - 6, s.y + s.h - 6, 7, 7, irf->themeColors[kThemeRED]);
  }
  for (int k = 0; k < kCustomWidgetSlots && size_t(k) < w.items.size(); k++) {
    if (!c->itemUsed[k]) continue;
    _cheack& it = w.items[size_t(k)];
    // Check items keep their sources from entry 100 on, so item 3 uses entry 103. State and text
    // are fetched from the source at every draw; if the source is gone, the copy keeps what it
    // last had.
    const int sw = c->copyWindow[100 + k], si = c->copySource[100 + k];
    if (sw >= 0 && sw < kWindowCount && si >= 0 && size_t(si) < wnd[sw].items.size())
      it.checked = wnd[sw].items[size_t(si)].checked, it.text = wnd[sw].items[size_t(si)].text;
    grow(w, it.x + it.w, it.y + it.h);
    it.draw();
  }
  for (int k = 0; k < kCustomWidgetSlots && size_t(k) < w.checkButtons.size(); k++) {
    if (!c->checkUsed[k]) continue;
    _cheackbtn& b = w.checkButtons[size_t(k)];
    // Round check buttons have their sources from entry 150 on.
    const int sw = c->copyWindow[150 + k], si = c->copySource[150 + k];
    if (sw >= 0 && sw < kWindowCount && si >= 0 && size_t(si) < wnd[sw].checkButtons.size())
      b.on = wnd[sw].checkButtons[size_t(si)].on;
    grow(w, b.x + b.w, b.y + b.h);
    b.draw();
  }
  // Brush buttons whose brush left the list go.
  for (int i = kCustomButtonSlots; i < int(w.buttons.size());) {
    const _button& b = w.buttons[size_t(i)];
    const int s = c->copySource[i];
    // After a removal i stays put, since the next button has moved into that slot. The freed last
    // slot is invisible, so the loop still reaches the end.
    if (b.visible && (!validBrush(s) || brushf[size_t(s)].arrange == -1)) removeButton(w, *c, i);
    else i++;
  }
  for (int i = kCustomOwnButtons; i < int(w.buttons.size()); i++) {
    _button& b = w.buttons[size_t(i)];
    if (!b.visible) continue;
    grow(w, b.x + b.w, b.y + b.h);
    const int s = c->copySource[i], sw = c->copyWindow[i];
    if (i >= kCustomButtonSlots) {
      // For a brush button copySource holds the brush's index in the list, not a button of another
      // window.
      b.pressed = s == currentBrush;
      b.draw();
      drawBrushButtonFace(s, b.x, b.y, b.w, b.h, w.id);
    } else {
      if (sw >= 0 && sw < kWindowCount && s >= 0 && size_t(s) < wnd[sw].buttons.size())
        b.pressed = wnd[sw].buttons[size_t(s)].pressed;
      b.draw();
    }
    if (ed && !notRealDrawFl) drawRectSimple(b.x + b.w - 6, b.y + b.h - 6, 7, 7, irf->themeColors[kThemeRED]);
  }
}

// ---- Replay --------------------------------------------------------------------------

namespace {

// Lays the source window out so that its controls have their places.
void layOut(_wnd& src) {
  const uint8_t collapsed = src.collapsed;
  // A window may skip placing its controls while collapsed, as the draw function above does, so it
  // is opened for the length of this pass.
  src.collapsed = 0;
  // Saved and put back, not simply cleared, so that a call from within another layout pass leaves
  // that pass as it was.
  const bool saved = notRealDrawFl;
  notRealDrawFl = true;
  if (wndRow(src.id).draw) wndRow(src.id).draw(src);
  notRealDrawFl = saved;
  src.collapsed = collapsed;
}

// Delivers msg to the source window as if the pointer were on its control
// at (cx, cy) in the source's units; everything the pointer was is put back.
void replay(_wnd& panel, int kind, int sw, int si, unsigned msg) {
  // Custom panels are refused as sources, so a replay cannot lead into another replay. The range
  // test also stops unused slots, whose window is -1.
  if (sw < 0 || sw >= kWindowCount || isCustomPanelId(sw)) return;
  _wnd& src = wnd[sw];
  const int activeBefore = irf->activeWnd;
  const float mx = mousex, my = mousey, sx = mousestartx, sy = mousestarty;
  src.dirty = 1;
  // Must come before the positions are read below, since the source may never have been laid out.
  layOut(src);
  float px = 0, py = 0;
  // Kind 1 is a button, 2 a check item and 3 a round check button, each looked up in its own list.
  if (kind == 1 && size_t(si) < src.buttons.size()) px = src.buttons[size_t(si)].x, py = src.buttons[size_t(si)].y;
  if (kind == 2 && size_t(si) < src.items.size()) px = src.items[size_t(si)].x, py = src.items[size_t(si)].y;
  if (kind == 3 && size_t(si) < src.checkButtons.size())
    px = src.checkButtons[size_t(si)].x, py = src.checkButtons[size_t(si)].y;
  if (sw != 0) {
    const float S = Scale(sw);
    // Panel units become screen pixels: a source at x 300 with scale 1.5 and a control at 20 gives
    // 300 + 30 + 1 = 331. The extra pixel puts the pointer inside the control, and the start
    // position is set too, so the press seems to have begun there.
    mousex = mousestartx = std::floor(src.x + px * S + 1);
    mousey = mousestarty = std::floor(src.y + py * S + 1);
  }
  // Tells the source's handler, for the length of the call, which panel the message came from and
  // which control it is meant for.
  trans.source = panel.id, trans.w = kind, trans.h = si;
  irf->activeWnd = sw;
  src.getMessage(msg);
  layOut(src);
  trans.source = -1, trans.w = -1;
  mousex = mx, mousey = my, mousestartx = sx, mousestarty = sy;
  // The earlier active window returns only if the handler left the source active; a window that
  // the click opened or activated keeps the focus.
  if (irf->activeWnd == sw) irf->activeWnd = activeBefore;
  src.dirty = 1;
}

}  // namespace

// ---- Edit-mode drags and input -------------------------------------------------------

namespace {

}  // namespace

void resizeButton(float& w, float& h, float grabW, float grabH, float dx, float dy) {
  // An icon button stays square; a text button never becomes square, so it
  // keeps reading as one.
  if (grabW == grabH) {
    // The vertical movement is ignored here: a 16 by 16 icon dragged by 60 to the right becomes 64
    // by 64, the upper limit.
    w = h = std::clamp(grabW + dx, 10.0f, 64.0f);
    return;
  }
  w = std::clamp(grabW + dx, 10.0f, 256.0f);
  h = std::clamp(grabH + dy, 10.0f, 64.0f);
  // A text button of 30 by 20 narrowed by 10 would end up 20 by 20, and the next resize would take
  // it for an icon; it becomes 21 by 20 instead.
  if (w == h) w = h + 1;
}

namespace {

// The edge strips where a moved copy is dropped out of the panel.
bool pastEdge(const _wnd& w) {
  // Four strips, 20 units deep, lie along the outside of the panel. The diagonal corners and
  // points farther out do not count.
  const float H = w.h;
  return irf->mouseInRect(w.w, 0, 20, H, w.id) || irf->mouseInRect(0, H, w.w, 20, w.id) ||
         irf->mouseInRect(-20, 0, 20, H, w.id) || irf->mouseInRect(0, -20, w.w, 20, w.id);
}

// Every drag ends here, whether by release, by a drop outside or by a slot that no longer exists.
void endCapture() {
  irf->pointerCaptured = 0;
  tool = kToolInterface;
  gDrag.slot = -1;
}

void stepDrag(_wnd& w, _custompanel& c) {
  const float S = Scale(w.id);
  const float ox = mouseoldx, oy = mouseoldy;
  // For a copy being moved, pixels are divided by the scale to give panel units: 6 pixels at scale
  // 1.5 move it by 4.
  gDrag.grabX += (mousex - ox) / S, gDrag.grabY += (mousey - oy) / S;
  const int k = gDrag.slot;
  const float x = std::trunc(gDrag.grabX), y = std::trunc(gDrag.grabY);
  const bool out = pastEdge(w);
  switch (tool) {
    case kToolMoveButtonCopy:
      if (k < 0 || size_t(k) >= w.buttons.size()) return endCapture();
      // Besides ending the drag, the pen is marked as up, so the rest of the same press does not
      // act on what now lies under the pointer.
      if (out) return removeButton(w, c, k), endCapture(), void(wacom ? wacom->penDown = 0 : 0);
      w.buttons[size_t(k)].x = x, w.buttons[size_t(k)].y = y;
      break;
    case kToolMoveSliderCopy:
      if (k < 0 || size_t(k) >= w.polzuns.size()) return endCapture();
      // Null for both source arrays, as a slider copy is bound to its parameter and has no entry
      // there.
      if (out) return removeWidget(w.polzuns, c.sliderUsed, nullptr, nullptr, k), endCapture(),
                      void(wacom ? wacom->penDown = 0 : 0);
      w.polzuns[size_t(k)].x = x, w.polzuns[size_t(k)].y = y;
      break;
    case kToolMoveCheckItemCopy:
      if (k < 0 || size_t(k) >= w.items.size()) return endCapture();
      // The offset of 100 lines the source entries up with the item slots, so both shift in step.
      if (out) return removeWidget(w.items, c.itemUsed, c.copySource + 100, c.copyWindow + 100, k), endCapture(),
                      void(wacom ? wacom->penDown = 0 : 0);
      w.items[size_t(k)].x = x, w.items[size_t(k)].y = y;
      break;
    case kToolMoveCheckButtonCopy:
      if (k < 0 || size_t(k) >= w.checkButtons.size()) return endCapture();
      if (out) return removeWidget(w.checkButtons, c.checkUsed, c.copySource + 150, c.copyWindow + 150, k),
                      endCapture(), void(wacom ? wacom->penDown = 0 : 0);
      w.checkButtons[size_t(k)].x = x, w.checkButtons[size_t(k)].y = y;
      break;
    case kToolResizeButtonCopy: {
      if (k < 0 || size_t(k) >= w.buttons.size()) return endCapture();
      _button& b = w.buttons[size_t(k)];
      resizeButton(b.w, b.h, gDrag.grabX, gDrag.grabY, (mousex - mousestartx) / S, (mousey - mousestarty) / S);
      break;
    }
    case kToolResizeSliderCopy: {
      if (k < 0 || size_t(k) >= w.polzuns.size()) return endCapture();
      _polzun& p = w.polzuns[size_t(k)];
      p.w = std::clamp(gDrag.grabX + (mousex - mousestartx) / S, 100.0f, 400.0f);
      p.h = std::clamp(gDrag.grabY + (mousey - mousestarty) / S, 15.0f, 40.0f);
      break;
    }
    case kToolMoveColourPickerCopy:
      // There is one picker per panel, so it is switched off instead of being removed from a list.
      if (out) return void(c.picker.enabled = 0), endCapture(), void(wacom ? wacom->penDown = 0 : 0);
      c.picker.centerX += (mousex - ox) / S, c.picker.centerY += (mousey - oy) / S;
      break;
    default: return;
  }
  w.dirty = 1;
}

// Must name every tool that stepDrag handles, the two resizes included. A tool left out would
// never reach it, and its capture would not be ended by the release.
bool isMoveTool(int t) {
  return t == kToolMoveButtonCopy || t == kToolResizeButtonCopy || t == kToolResizeSliderCopy || t == kToolMoveSliderCopy || t == kToolMoveCheckItemCopy ||
         t == kToolMoveCheckButtonCopy || t == kToolMoveColourPickerCopy;
}

// Starts a drag. The handler recognises it by the tool together with pointerCaptured, so both are
// set here. Callers pass the copy's corner for a move and its size for a resize.
void arm(int t, int slot, float x, float y) {
  tool = t;
  irf->pointerCaptured = 1;
  gDrag.slot = slot, gDrag.grabX = x, gDrag.grabY = y;
}

}  // namespace

// The stages run in order, and one that takes the message returns. The toggle comes first so that
// it works in either mode. While another panel is being edited, this one skips use mode and also
// fails the test of stage 4, so its copies do not respond.
void getMessage_Custom1(_wnd& w, unsigned msg) {
  _custompanel* c = customPanel(w.id);
  if (!c || !irf || w.buttons.size() < size_t(kCustomOwnButtons)) return;
  if (!w.popup) w.getMessageStandart(msg);
  if (w.collapsed) return;
  // 1. The edit-mode toggle.
  if (w.buttons[3].getMessage(msg)) {
    // A press while some panel is in edit mode just ends that mode, even if it is made on a
    // different panel; it takes a second press to start editing here.
    irf->customEditPanel = anyEditing() ? -1 : w.id;
    // The toggle and the markers may change in more than one panel, so all of them are redrawn.
    for (int id : kCustomPanels) wnd[id].dirty = 1;
    return;
  }
  // 2. A copy being moved.
  if (isMoveTool(tool) && irf->pointerCaptured && editing(w)) {
    // The pen state is checked as well as the message, so a release that was not delivered here
    // still ends the drag at the next message.
    if (!penHeld() || msg == kMsgLeftUp) return endCapture();
    if (msg == kMsgMove) stepDrag(w, *c);
    return;
  }
  // 3. Use mode.
  if (!anyEditing()) {
    if (c->picker.enabled) c->picker.getMessage(msg);
    // Sliders act on their own parameter and so need no replay.
    for (int k = 0; k < kCustomWidgetSlots && size_t(k) < w.polzuns.size(); k++)
      if (c->sliderUsed[k]) w.polzuns[size_t(k)].getMessage(msg);
    for (int i = kCustomOwnButtons; i < kCustomButtonSlots && size_t(i) < w.buttons.size(); i++) {
      if (!w.buttons[size_t(i)].visible || !w.buttons[size_t(i)].getMessage(msg)) continue;
      const int sw = c->copyWindow[i], si = c->copySource[i];
      // Category tabs of the Brushes panel switch the category directly.
      if (sw == 11 && si >= 7 && si <= 57) {
        // Buttons 7 to 57 stand for groups 0 to 50. The list's scroll is reset, since the old
        // position belonged to another category.
        currentGroup = si - 7;
        if (_sheet* l = sheetOf(11, 0)) l->scroll = 0;
        wnd[11].dirty = 1;
        return;
      }
      replay(w, 1, sw, si, msg);
      return;
    }
    for (int k = 0; k < kCustomWidgetSlots && size_t(k) < w.items.size(); k++)
      if (c->itemUsed[k] && w.items[size_t(k)].getMessage(msg))
        return replay(w, 2, c->copyWindow[100 + k], c->copySource[100 + k], msg);
    for (int k = 0; k < kCustomWidgetSlots && size_t(k) < w.checkButtons.size(); k++)
      if (c->checkUsed[k] && w.checkButtons[size_t(k)].getMessage(msg))
        return replay(w, 3, c->copyWindow[150 + k], c->copySource[150 + k], msg);
    for (int i = kCustomButtonSlots; i < int(w.buttons.size()); i++) {
      if (!w.buttons[size_t(i)].visible || !w.buttons[size_t(i)].getMessage(msg)) continue;
      const int b = c->copySource[i];
      // The stored index may have gone stale since the last draw, so it is checked again before
      // use.
      if (!validBrush(b)) return;
      selectCurrentBrush(b);
      // The brush is selected first; with a modifier held, its tip is toggled as well.
      if (listKeyHeld(kKeyCmd) || listKeyHeld(kKeyAlt) || listKeyHeld(kKeyShift)) toggleBrushTip(b);
      wnd[11].dirty = 1, w.dirty = 1;
      return;
    }
    return;
  }
  // 4. Edit mode of this panel: the first copy under a press starts its move.
  if (!editing(w) || msg != kMsgLeftDown) return;
  for (int k = 0; k < kCustomWidgetSlots && size_t(k) < w.items.size(); k++) {
    const _cheack& it = w.items[size_t(k)];
    if (c->itemUsed[k] && irf->mouseInRect(it.x, it.y, it.w, it.h, w.id))
      return arm(kToolMoveCheckItemCopy, k, it.x, it.y);
  }
  for (int k = 0; k < kCustomWidgetSlots && size_t(k) < w.checkButtons.size(); k++) {
    const _cheackbtn& b = w.checkButtons[size_t(k)];
    if (c->checkUsed[k] && irf->mouseInRect(b.x, b.y, b.w, b.h, w.id))
      return arm(kToolMoveCheckButtonCopy, k, b.x, b.y);
  }
  for (int k = 0; k < kCustomWidgetSlots && size_t(k) < w.polzuns.size(); k++) {
    const _polzun& s = w.polzuns[size_t(k)];
    if (!c->sliderUsed[k]) continue;
    // The resize corner overlaps the slider's body and so has to be tested first. A slider at 100,
    // 50 of size 200 by 20 has it from 290 to 300 across and 65 to 75 down.
    if (irf->mouseInRect(s.x + s.w - 10, s.y + s.h - 5, 10, 10, w.id)) return arm(kToolResizeSliderCopy, k, s.w, s.h);
    if (irf->mouseInRect(s.x, s.y, s.w, s.h, w.id)) return arm(kToolMoveSliderCopy, k, s.x, s.y);
  }
  for (int i = kCustomOwnButtons; i < int(w.buttons.size()); i++) {
    const _button& b = w.buttons[size_t(i)];
    if (!b.visible) continue;
    // Reaches 5 units to either side of the corner: a 16 by 16 button at 0, 0 resizes from 11 to
    // 21 both ways, which leaves most of a small icon free for moving.
    if (irf->mouseInRect(b.x + b.w - 5, b.y + b.h - 5, 10, 10, w.id)) return arm(kToolResizeButtonCopy, i, b.w, b.h);
    if (irf->mouseInRect(b.x, b.y, b.w, b.h, w.id)) return arm(kToolMoveButtonCopy, i, b.x, b.y);
  }
  // Tested last because the picker is drawn first, so copies lying on top of it win the press. The
  // hit area is the square around its outer circle.
  const _colorpicker& p = c->picker;
  if (p.enabled && irf->mouseInRect(p.centerX - p.outerRadius, p.centerY - p.outerRadius, 2 * p.outerRadius,
                                    2 * p.outerRadius, w.id))
    arm(kToolMoveColourPickerCopy, 0, p.centerX, p.centerY);
}
