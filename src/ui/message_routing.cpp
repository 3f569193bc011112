// Routing of the interface messages: delivery to the active window, press
// outside a modal window, window drag, corner zoom, hover search and the
// frame's resize edges; the hit tests and the per-turn interface timers.
#include <cmath>

#include "brush/brush_globals.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "gldraw/primitives.h"
#include "platform/drawn_cursor.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/x11_window.h"
#include "stroke/mazok.h"
#include "ui/interface.h"
#include "ui/panels/custom_panels/custom_transfer.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/quick_windows.h"
#include "ui/tab_packs.h"
#include "ui/window_docking.h"
#include "ui/window_table.h"
#include "ui/widgets/slider.h"
#include "ui/wnd.h"

namespace {
// Decides whether the windows get an interface message, which window gets it, and how the pointer
// moves, resizes or zooms that window. sendMessage first drops messages that belong to a stroke or
// a tool, then delivers to activeWnd, then to the dock columns, and ends with the drags or the
// hover search. That search chooses activeWnd after delivery, so a message goes to the window
// chosen before it arrived. Between messages the state lives in tool, dragIndex and
// pointerCaptured: a hover picks the kind of resize, the press captures the pointer, and later
// moves carry the drag out.
bool penDown() { return wacom && wacom->penDown; }
// A brush stroke on a document is being painted: the pointer belongs to it
// until the release, also where it passes over a panel or a column's edge.
// (The mixing pad's strokes are its panel's own.)
// A release the stabiliser postpones is over for the interface: the button
// is up.
bool brushStrokeRuns() {
  return cd != 0 && tool == kToolBrush && penDown() && mazok[0].penDown.load() &&
         !(brush && brush->stab.releasing);
}
bool inRect(float left, float top, float w, float h, float px, float py) {
  return px >= left && px <= left + w && py >= top && py <= top + h;
}
}  // namespace

// The rectangle is in window units: hitOriginX and hitOriginY shift it before scaling, and the
// window's corner is added unscaled. For a window at x 100 with scale 2 and no origin, x 10 and w
// 20 cover 120 to 160, both ends included. An id outside the table never hits.
bool _INTERFACE::mouseInRect(float x, float y, float w, float h, int id) const {
  if (id < 0 || id >= windowCount) return false;
  const float s = Scale(id);
  const _wnd& wn = wnd[id];
  return inRect(wn.x + (hitOriginX + x) * s, wn.y + (hitOriginY + y) * s, w * s, h * s, mousex,
                mousey);
}

// Same conversion as mouseInRect, but tests mousestartx and mousestarty, using the window's
// present position and scale.
bool _INTERFACE::startMouseInRect(float x, float y, float w, float h, int id) const {
  if (id < 0 || id >= windowCount) return false;
  const float s = Scale(id);
  const _wnd& wn = wnd[id];
  return inRect(wn.x + (hitOriginX + x) * s, wn.y + (hitOriginY + y) * s, w * s, h * s,
                mousestartx, mousestarty);
}

void _INTERFACE::sendMessage(unsigned msg) {
  // 1. A stroke being painted, tools that own all input, and the scroller
  // while it moves.
  if (brushStrokeRuns()) return;
  if (tool == kToolDefineHotkey || tool == kToolDefineBrushKey || tool == kToolDefineColourKey ||
      tool == kToolDefineSliderDown || tool == kToolDefineSliderUp || tool == kToolDefineSliderDigits)
    return;
  // An open modal window lifts this block, as otherwise it could not be answered while one of
  // these tools is set.
  if ((tool == kToolRotateView || tool == kToolQuickOverview || tool == kToolBrushResize) &&
      !modalOpen)
    return;
  // These tools own the pointer only while the pen is down; with it up the hover search must still
  // run, so that the pointer can enter a window.
  if ((tool == kToolPan || tool == kToolEyedropper || tool == kToolZoom) && penDown() && !modalOpen)
    return;
  if (smartmove.coasting) return;
  const bool pointerMessage = msg == kMsgMove || msg == kMsgLeftDown || msg == kMsgLeftUp;
  // The tab rows see the pointer first, while a release still finds it captured.
  if (pointerMessage && panelsShown) wtit.getMessage(msg);

  // 2. Menus close on a press elsewhere.
  if (msg == kMsgLeftDown) closeMenuWnds();

  // 3. Capture rule.
  if (penDown() && !modalOpen &&
      (tool == kToolMoveLayer || (tool >= kToolRectSelect && tool <= kToolLassoAdd) ||
       tool == kToolGradient || tool == kToolLassoIntersect || tool == kToolRectSelectIntersect))
    return;
  if (msg == kMsgLeftDown) blendModeKeys = 0;
  if (tool == kToolWndCornerZoom && msg == kMsgLeftUp && activeWnd >= 0) setMyCursor_after(0);

  // 4. Delivery to the active window.
  savedWndZoom = -1;
  int delivered = -1;
  if (activeWnd >= 0 && activeWnd < windowCount && wndRow(activeWnd).kind) {
    _wnd& a = wnd[activeWnd];
    savedWndZoom = messageWndZoom = a.zoom;
    // A hidden window gets no message, nor does one that the hidden panels take with them, unless
    // fastwnd has it enabled.
    const bool skip = !fastwnd.isEnableIdw(activeWnd) &&
                      (!a.shown || (!panelsShown && !a.alwaysShown && !a.popup));
    if (!skip) {
      if (a.hoverZoom && tool != kToolWndCornerZoom && a.zoom < 1 && a.dock < 0) {
        a.zoom = 1;
        wndSizeMinMax(a, true);
      }
      a.getMessage(msg);
      delivered = activeWnd;
      // The window may have hidden itself while handling the message, so its closing is done here,
      // after getMessage has returned.
      if (!a.shown) a.close();
    }
  }

  // 5. The dock columns: their width drag and the drop of a dragged window.
  if (pointerMessage)
    for (_marg& m : margs)
      if (!margGetMessage(m, msg)) break;

  // 6. Release, press outside, confirm. A control dragged into a custom
  // panel lands on the release.
  if (msg == kMsgLeftUp) trans.onLbuttonUp();
  // An edit field keeps its capture past the release; for other tools the release ends it. This
  // comes after delivery, so the active window still finds the pointer captured when it handles
  // the release.
  if (msg == kMsgLeftUp) pointerCaptured = tool == kToolEditField ? pointerCaptured : 0;
  if (msg == kMsgLeftDown && modalOpen && activeWnd >= 0) {
    // The reference is bound before the cancel is sent, so the close below applies to the window
    // that was cancelled even if the handler changes activeWnd.
    _wnd& a = wnd[activeWnd];
    if (!mouseInRect(0, 0, a.w, a.h, activeWnd) && !wnd[56].shown) {
      a.getMessage(kMsgCancel);
      if (activeWnd == 2) wnd[2].getMessage(kMsgCancel);
      if (!a.shown) a.close();
    }
  }
  if (msg == kMsgLeftDown && activeWnd >= 0) swapArrange(wnd[activeWnd].z);
  if (msg == kMsgConfirm && modalOpen && activeWnd >= 0) {
    wnd[activeWnd].getMessage(kMsgConfirm);
    if (!wnd[activeWnd].shown) wnd[activeWnd].close();
  }

  // 7.
  if (msg == kMsgKeyDown) return;
  if (msg == kMsgMove || msg == kMsgLeftDown) {
    // Windows 57 to 59 can still be moved and resized while the layout is locked.
    const bool lockedOut = uiLocked && !(activeWnd >= 57 && activeWnd <= 59);
    // 8. Window drag.
    if (!lockedOut && tool == kToolInterface && penDown() && activeWnd >= 0) {
      _wnd& a = wnd[activeWnd];
      if (msg == kMsgLeftDown) {
        // The drag strip stops 54 units short of the right edge, or 25 for windows 15 and 16. A
        // movable window skips the modal, popup and tab tests, and one without a caption is held
        // by its top 20 units.
        const float stripW = activeWnd == 15 || activeWnd == 16 ? a.w - 25 : a.w - 54;
        const bool blocked = modalOpen && !a.popup;
        if ((!blocked && !a.popup && !fastwnd.isEnableIdw(activeWnd) &&
             mouseInRect(0, 0, stripW, a.captionH, activeWnd) &&
             wtit.mouseInEmptyShapkaZone(activeWnd)) ||
            (a.movable && mouseInRect(0, 0, a.w, a.captionH > 0 ? a.captionH : 20, activeWnd)))
          pointerCaptured = 1;
        grabX = mousex - a.x;
        grabY = mousey - a.y;
        a.freeX = a.x;
        a.freeY = a.y;
      } else if (pointerCaptured) {
        // The free position gathers the whole pointer travel, while a docked window stays put
        // until the two differ by more than 10 on one axis. Three moves of 4 to the right give 12,
        // so the third pulls it out of its column.
        const float dx = mousex - mouseoldx, dy = mousey - mouseoldy;
        a.freeX += dx;
        a.freeY += dy;
        if (a.dock < 0) {
          a.x = a.freeX;
          a.y = a.freeY;
          if (activeWnd == 18) dragToolOptionsBar();
          else snapWnd();
        } else if (std::fabs(a.freeX - a.x) > 10 || std::fabs(a.freeY - a.y) > 10) {
          // The column is found through a.dock, so the window must leave it before dock is set to
          // -1.
          _marg& m = margs[a.dock];
          m.removeWnd(activeWnd);
          m.placeWndsSmart(-1);
          a.dock = -1;
          a.x = a.freeX;
          a.y = a.freeY;
          // The limit is in screen units and a.h in window units, hence the division: on a display
          // 1000 high the limit is 350, which at scale 1.25 makes a.h 280.
          const float limit = 0.35f * DisplayHeight;
          if (a.screenH() > limit) {
            a.h = limit / Scale(activeWnd);
            a.dirty = 1;
          }
        }
      }
    }
    // The pointer resize of the active window.
    if (!lockedOut && (tool == kToolWndResize || tool == kToolWndResizeLeft) && penDown() &&
        activeWnd >= 0) {
      // Capturing here keeps the hover search and the edge tests from changing tool and dragIndex
      // in the middle of the resize.
      if (msg == kMsgLeftDown) pointerCaptured = 1;
      else if (pointerCaptured) wndResizeStretch(activeWnd);
    }
    // 9. Corner zoom.
    if (!lockedOut && tool == kToolWndCornerZoom && penDown() && activeWnd >= 0 &&
        !fastwnd.isEnableIdw(activeWnd)) {
      _wnd& a = wnd[activeWnd];
      pointerCaptured = 1;
      const float dx = mousex - mouseoldx, dy = mousey - mouseoldy;
      // The step is the distance moved over 400, so a move of (3, 4) gives 0.0125. A negative part
      // on either axis makes the step negative: (-3, 4) gives -0.0125.
      float d = std::sqrt(dx * dx + dy * dy) / 400;
      if (dx < 0 || dy < 0) d = -d;
      a.zoom += d;
      if (a.zoom < 0.5f) a.zoom = 0.5f;
      if (a.zoom > 1.5f) a.zoom = 1.5f;
      if (std::fabs(a.zoom - 1) < 0.003f) a.zoom = 1;
      wndSizeMinMax(a, true);
      if (a.dock >= 0) {
        _marg& m = margs[a.dock];
        // The column is widened when the window's scaled minimum width no longer fits, and is not
        // narrowed here; its windows are then placed again.
        m.w = std::max(m.w, a.minW * Scale(activeWnd));
        m.placeWnds();
      }
      a.dirty = 1;
    } else {
      // 10. Hover search, top of the z-order first.
      int hit = -1;
      if (!pointerCaptured) {
        // Each z is matched to one window, and the inner break moves on to the next lower z when
        // that window is not shown or not under the pointer.
        for (int z = windowCount - 1; z >= 0 && hit < 0; z--) {
          for (int i = 0; i < windowCount; i++) {
            const _wnd& wn = wnd[i];
            if (wn.z != z) continue;
            if (!wndRow(i).kind || !wn.shown) break;
            const bool quick = fastwnd.isEnableIdw(i);
            // A collapsed window is hit on its caption alone, so what lies below the caption stays
            // reachable.
            const float wh = wn.collapsed && !quick ? wn.captionH : wn.h;
            if (!mouseInRect(0, 0, wn.w, wh, i)) break;
            if (!panelsShown && !wn.alwaysShown && !wn.popup && !quick) {
              // Setting z to -1 ends the outer loop too, with hit still -1.
              z = -1;
              break;
            }
            hit = i;
            break;
          }
        }
        if (hit >= 0) {
          // Resetting the tool on each hover makes the edge and corner tests below decide afresh,
          // so a resize tool does not outlive the edge that set it.
          tool = kToolInterface;
          if (hit != activeWnd && wnd[hit].hoverZoom &&
              (activeWnd < 0 || !wnd[activeWnd].popup))
            swapArrange(wnd[hit].z);
          // While a modal window is open activeWnd stays as it is, so messages keep going to that
          // window even when the pointer is over another.
          if (!modalOpen && hit != activeWnd) {
            activeWnd = hit;
            wnd[hit].dirty = 1;
            wnd[hit].freeX = wnd[hit].x;
            wnd[hit].freeY = wnd[hit].y;
          }
          if (!cursorHeld) setMyCursor_after(0);
        }
      }
      // 11. The dynamics on/off mode over a slider, then the resize edges
      // and corner zoom of the active window.
      if (sliderDynamicsCheck) sliderDynamicsCheck();
      if (activeWnd >= 0 && !pointerCaptured && !penDown() && !lockedOut) {
        _wnd& a = wnd[activeWnd];
        const float s = Scale(activeWnd);
        const bool dockedTools = a.dock >= 0 && (activeWnd == 15 || activeWnd == 16);
        if (!dockedTools && a.resizable && activeWnd != 6 && activeWnd != 18 &&
            ((!a.popup && !modalOpen) || a.resizable)) {
          // Dividing by the scale keeps the bands equally wide on screen, since mouseInRect
          // multiplies by it again. u starts as 6 screen units, which at scale 2 is 3 window
          // units.
          const float f = std::trunc(9 * ScaleFactor()) / s, u = std::trunc(9 * 0.7f) / s;
          // The first match wins, so the bottom left corner goes before the left edge, which it
          // overlaps. The side bands start at 30, clear of the top. A docked window offers just
          // this corner and its bottom edge.
          if (mouseInRect(0, a.h - f, f, f, activeWnd)) {
            tool = kToolWndResizeLeft, dragIndex = 0, setMyCursor_after(13);
          } else if (a.dock < 0 && activeWnd != 15 && mouseInRect(0, 30, u, a.h - 30 - u, activeWnd)) {
            tool = kToolWndResizeLeft, dragIndex = 1, setMyCursor_after(5);
          } else if (a.dock < 0 && activeWnd != 15 &&
                     mouseInRect(a.w - u, 30, u, a.h - 30 - f, activeWnd)) {
            tool = kToolWndResize, dragIndex = 1, setMyCursor_after(5);
          } else if (a.dock < 0 && activeWnd != 15 &&
                     mouseInRect(f, a.h - u, a.w - 2 * f, u, activeWnd)) {
            tool = kToolWndResize, dragIndex = 2, setMyCursor_after(6);
          } else if (a.dock < 0 && mouseInRect(a.w - f, a.h - f, f, f, activeWnd)) {
            tool = kToolWndResize, dragIndex = 0, setMyCursor_after(2);
          } else if (a.dock >= 0 && mouseInRect(f, a.h - f, a.w - 2 * f, f, activeWnd)) {
            tool = kToolWndResize, dragIndex = 0, setMyCursor_after(6);
          } else if (tool == kToolWndResize || tool == kToolWndResizeLeft) {
            tool = kToolInterface, dragIndex = -1;
          }
        }
        if ((!a.popup && !modalOpen) || a.zoomable) {
          // Tested after the resize edges, so the zoom corner takes the tool where both apply.
          if (mouseInRect(0, 0, 8 / s, 4 / s, activeWnd))
            tool = kToolWndCornerZoom, setMyCursor_after(4);
          else if (tool == kToolWndCornerZoom) tool = kToolInterface;
        }
      }
      setMyCursor_after_complete();
      // Leaving every window hands the pointer back to the tool.
      if (hit < 0 && !pointerCaptured && activeWnd >= 0 && !modalOpen) {
        tool = maintool;
        wnd[activeWnd].dirty = 1;
        activeWnd = -1;
        dragIndex = -1;
      }
    }
  }

  // 12. The hover zoom lasts only for the delivery.
  if (delivered >= 0 && savedWndZoom != -1) {
    _wnd& d = wnd[delivered];
    if (d.zoom != savedWndZoom) {
      d.zoom = savedWndZoom;
      if (delivered != activeWnd) d.dirty = 1;
    }
  }
}

void _INTERFACE::calcCursorAnimTimer() {
  const float dt = static_cast<float>(FPSherz);
  menuBarTimer += dt;
  if (menuBarTimer > 1) {
    wnd[6].dirty = 1;
    menuBarTimer = 0;
  }
  // This timer is reset only when it fires, so a row drag begun after a long pause resends a move
  // on the next call, and then once more than 0.5 has built up again. The repeated move keeps the
  // drag handled while the pointer rests.
  moveResendTimer += dt;
  if (tool == kToolBrushRowDrag && moveResendTimer > 0.5f) {
    moveResendTimer = 0;
    sendMessage(kMsgMove);
  }
}
