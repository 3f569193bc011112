// The mouse dispatch. Each handler first offers its event to the interface
// as a message (ui/messages.h: move, press, release, double click, right
// button, wheel), then acts on the canvas by tool; each tool tests for itself
// whether the pointer is over a panel.
#include "app/mouse_dispatch.h"

#include <atomic>
#include <cmath>

#include "app/aids_slots.h"
#include "app/geometry_slots.h"
#include "app/liquify_slots.h"
#include "app/app_globals.h"
#include "app/brush_tool.h"
#include "app/commands.h"
#include "app/keyboard.h"
#include "app/selection_command_slots.h"
#include "app/tab_previews.h"
#include "brush/brush_globals.h"
#include "dialogs/selection_filters/selection_filter_dialogs.h"
#include "document/canvas_view.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "document/usage_stats.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "panels/reference/reference_panel.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "text/text_globals.h"
#include "text/text_input.h"
#include "text/text_tool.h"
#include "ui/interface.h"
#include "ui/panels/colour_windows/recent_colours.h"
#include "ui/tooltips.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {

constexpr float kPi = 3.14159265358979f;

bool scriptPlays() { return script && script->mode == 0; }

// The text tool sees every pointer move, press and release, whatever the tool.
void textMouse(unsigned msg) {
  textpointer.activeWindow = irf ? irf->activeWnd : -1;
  textpointer.held = wacom && wacom->penDown;
  mttool.getMessage(msg);
}

void fence() { std::atomic_thread_fence(std::memory_order_seq_cst); }

// The window system's times of the last stamped press and of the last double
// click, in seconds; negative before the first.
double pressStamp = -1, doubleStamp = -1;

// The held press only closed a drop-down menu: neither it nor its release
// acts on the canvas.
bool pressOnlyClosedMenu = false;

}  // namespace

bool isDoubleClick(double sincePress, float distance, bool overMenuBar) {
  const double limit = overMenuBar ? 0.18 : 0.23;
  return sincePress > 0 && sincePress < limit && distance < 10;
}

bool wheelZoomsCanvas() {
  return !pointerOverPanel() && !doc[cd].canvas.strokeActive.load();
}

// ======== Move ======================================================================

void onMouseMove(float x, float y) {
  _trail trail("onMouseMove");
  if (x == mousex && y == mousey) return;
  if (std::fabs(x - mousex) > 1 || std::fabs(y - mousey) > 1) globalstat.pointerMoved();
  mouseoldx = mousex, mouseoldy = mousey;
  fence();
  mousex = x, mousey = y;
  fence();
  tooltips.onMouseMove();
  if (wacom && (!wacom->tiltSeen || !wacom->penInProximity)) {
    wacom->tiltAmount = 60;
    wacom->tiltDirection = kPi;
    wacom->rotation = 0;
  }
  if (wacom && wacom->penDown) onMouseActiveMove(x, y);
  irf->sendMessage(kMsgMove);
  aidsMouse(kMsgMove);
  cropMouse(kMsgMove);
  liquifyMouseMove();
  // After the interface has seen the move, so that it knows the window under the pointer.
  selectionToolsMove();
  textMouse(kMsgMove);
  drawDocmenuprevs_onMouseMove();
  if (tool == kToolEyedropper && !pointerOverPanel()) doc[cd].canvas.pickColor();
}

void onMouseActiveMove(float x, float y) {
  _DOCUMENT& d = doc[cd];
  if (scriptPlays() || d.rebuildUnder) return;
  _canvas& c = d.canvas;
  switch (tool) {
    case kToolPan:
      c.posx += x - mouseoldx;
      c.posy += y - mouseoldy;
      break;
    case kToolRotateView: c.rotateCanvas(x, y); break;
    case kToolEyedropper:
      if (irf->activeWnd != 22) c.pickColor();
      break;
    case kToolZoom: {
      const float sx = mousex, sy = mousey, step = c.zoomStep;
      mousex = mousestartx, mousey = mousestarty;
      c.zoomStep = 1 + std::fabs(x - mouseoldx) / 100;
      if (x > mouseoldx) c.canvasZoomIn(false);
      else c.canvasZoomOut(false);
      mousex = sx, mousey = sy;
      c.zoomStep = step;
      break;
    }
    case kToolBrushResize: brush->dragResizeMove(); break;
    case kToolDragScroll: irf->smartmove.move(1); break;
    default: break;
  }
}

// ======== Left button ===============================================================

int onMouseDoubleClick(float x, float y, double stamp) {
  // Stamped presses are timed by their stamps: a slow turn between two quick
  // clicks, or both clicks read in one turn, is not the time between them.
  if (stamp >= 0) {
    if (pressStamp >= 0 && stamp >= pressStamp) timer[3] = stamp - pressStamp;
    if (doubleStamp >= 0 && stamp >= doubleStamp) timer[7] = stamp - doubleStamp;
    pressStamp = stamp;
  }
  const float dist = std::hypot(x - oldmousestartx, y - oldmousestarty);
  if (!isDoubleClick(timer[3], dist, irf->activeWnd == 6)) {
    timer[3] = 0;
    return 0;
  }
  // A third quick press is not another double click.
  if (timer[7] < 0.4) {
    timer[3] = timer[7] = 0;
    doubleStamp = stamp;
    return 0;
  }
  timer[3] = timer[7] = 0;
  doubleStamp = stamp;
  if (pointerOverPanel()) {
    irf->sendMessage(kMsgDoubleClick);
    mouseFlags.doubleClick = 1;
    return 1;
  }
  return 0;
}

namespace {

bool dropDownMenuShown() {
  if (!wnd || !irf) return false;
  for (int id = 0; id < irf->windowCount; ++id)
    if (_INTERFACE::isMenuWnds(id) && wnd[id].shown) return true;
  return false;
}

bool pointerOverShownWindow() {
  if (!wnd || !irf) return true;
  for (int i = 0; i < irf->windowCount; ++i) {
    const _wnd& w = wnd[i];
    if (w.shown && irf->mouseInRect(0, 0, w.w, w.collapsed ? w.captionH : w.h, i)) return true;
  }
  return false;
}

}  // namespace

void onMouseLeftDown(float x, float y, double stamp) {
  _trail trail("onMouseLeftDown");
  if (scriptPlays()) return;
  // The clone preview leaves the composite before anything acts on it.
  cmd::cloneClearPut();
  wacom->penDown = 1;
  fence();
  tooltips.onPenDown();
  oldmousestartx = mousestartx, oldmousestarty = mousestarty;
  mousestartx = mousex, mousestarty = mousey;
  mouseFlags.set_onMouseDown();
  if (brush->stab.releasing) {
    // The postponed release of the previous stroke goes out first.
    brush->stab.releaseTimer = brush->stab.releaseDelay.val + 1;
    if (brush->calcReleaseDelay()) onMouseLeftUp(mousex, mousey);
    wacom->penDown = 1;
    fence();
  }
  _DOCUMENT& d = doc[cd];
  if (d.rebuildUnder || onMouseDoubleClick(x, y, stamp) == 1) return;
  if (tool == kToolDragScroll) irf->smartmove.move(4);
  const bool menuWasOpen = dropDownMenuShown();
  irf->sendMessage(kMsgLeftDown);
  // A press on the canvas that closes an open menu is spent on closing it.
  pressOnlyClosedMenu = menuWasOpen && !dropDownMenuShown() && !pointerOverShownWindow();
  if (pressOnlyClosedMenu) return;
  // While colour range is open a press on the canvas picks a sample (the
  // dialog is the active window then, wherever the pointer is).
  if (!pointerOverShownWindow()) {
    const _point p = calPoint(mousex, mousey);
    if (selectiondialogs::pickColourRangeSample(int(p.x), int(p.y), keystate.keys[kKeyShift] != 0)) return;
  }
  aidsMouse(kMsgLeftDown);
  cropMouse(kMsgLeftDown);
  textMouse(kMsgLeftDown);
  {
    switch (tool) {
      case kToolBrush:
        // On the mixing pad its own panel paints.
        if (cd != 0) toolBrush_onMouseLeftDown(x, y);
        break;
      case kToolEyedropper:
        if (irf->activeWnd != 22) d.canvas.pickColor();
        break;
      case kToolBrushResize: startBrushResizeDrag(); break;
      default: selectionToolsLeftDown(); break;
    }
  }
}

void onMouseLeftUp(float x, float y) {
  _trail trail("onMouseLeftUp");
  if (scriptPlays()) {
    script->mode = 1;
    if (wnd) wnd[kWndScript].dirty = 1;
    return;
  }
  wacom->penDown = 0;
  fence();
  irf->sendMessage(kMsgLeftUp);
  if (pressOnlyClosedMenu) {
    pressOnlyClosedMenu = false;
    return;
  }
  aidsMouse(kMsgLeftUp);
  cropMouse(kMsgLeftUp);
  textMouse(kMsgLeftUp);
  switch (tool) {
    case kToolBrush: toolBrush_onMouseLeftUp(x, y); break;
    case kToolPan:
    case kToolRotateView:
    case kToolZoom: wnd[kWndNavigator].dirty = 1; break;
    case kToolEyedropper: wnd[kWndColorPicker].dirty = 1; break;
    case kToolDragScroll: irf->smartmove.move(2); break;
    default: selectionToolsLeftUp(); break;
  }
  reccol.addColor();
}

// ======== Right button and wheel ====================================================

void onRightMouseDown() {
  _trail trail("onRightMouseDown");
  keyb.onKeyDown(kRightButtonCode);
  if (tool == kToolEditField) {
    irf->keyCode = int32_t(kRightButtonCode);
    irf->sendMessage(kMsgKeyDown);
  } else {
    keyb.sendCommand(true);
    irf->sendMessage(kMsgRightDown);
  }
}

void onRightMouseUp() {
  _trail trail("onRightMouseUp");
  keyb.onKeyUp(kRightButtonCode);
  if (tool != kToolEditField) {
    keyb.sendCommand(false);
    irf->sendMessage(kMsgRightUp);
  }
}

void onMouseWheel(float delta, bool precise) {
  _trail trail("onMouseWheel");
  // A notch of the wheel counts as the 120 units of a fine-grained delta.
  reference::zoomRef(precise ? delta : delta * 120);
  irf->sendMessage(delta > 0 ? kMsgWheelUp : kMsgWheelDown);
  if (wheelZoomsCanvas()) {
    smoothzoom = precise ? float(int(std::fabs(delta)) / 10) * opt.zoomSmooth.val
                         : opt.zoomSmooth.val;
    doc[cd].canvas.zoomMotion = delta > 0 ? 1 : 2;
  }
}
