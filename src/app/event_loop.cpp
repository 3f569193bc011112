// The event loop: each turn runs one idle turn (or, while the splash shows,
// one start-up stage), then drains the tablet connection, then the window
// connection. No events are read while the splash shows, so input given
// during loading is handled afterwards, in order; nor while a hot key waits
// for the end of a stroke, so that what came after the key comes after its
// command.
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "app/app_globals.h"
#include "app/deferred_hotkeys.h"
#include "app/documents.h"
#include "app/keyboard.h"
#include "app/mouse_dispatch.h"
#include "app/spine.h"
#include "document/usage_stats.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/x11_window.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/splash.h"
#include "ui/ui_globals.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>

namespace {

Atom wmDeleteWindow = 0;

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Key codes of the editing keys that produce no character in an edit field.
bool editKeyWithoutChar(unsigned code, bool leftShiftToo) {
  switch (code) {
    case 22: case 110: case 111: case 113: case 114: case 115: case 116: case 119:
      return true;
    case 50: return leftShiftToo;
    default: return false;
  }
}

void readWindowGeometry() {
  XWindowAttributes a{};
  XGetWindowAttributes(dpy, win, &a);
  WindowWidth = a.width;
  WindowHeight = a.height;
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(dpy, win, root, 0, 0, &x, &y, &child);
  WindowPosx = x;
  WindowPosy = y;
}

void keyPress(XKeyEvent& e) {
  wchar_t chars[20] = {};
  const wchar_t ch = macLookupChars(&e, chars, 20) > 0 ? chars[0] : 0;
  windowKeyPress(e.keycode, ch);
}

// The underlayer is rebuilt a few layers a turn after a layer change, and
// the pointer and key handlers ignore their input while it is under way. A
// press, a release, a drag or a key that comes before the last turn of the
// rebuild finishes it first, so no input is lost to a slow turn.
void finishRebuildBeforeInput(const XEvent& e) {
  const bool takes = e.type == KeyPress || e.type == KeyRelease || e.type == ButtonPress ||
                     e.type == ButtonRelease ||
                     (e.type == MotionNotify && (e.xmotion.state & (Button1Mask | Button3Mask)));
  if (!takes || !doc) return;
  _DOCUMENT& d = doc[cd];
  // Each call rebuilds at least one more layer.
  for (int n = 0; n <= kLayerSlots && d.rebuildUnder && d.layers && d.underlayer; ++n) {
    d.needUpload.store(0);
    d.splitUnderLayer();
  }
}

// The panels take no input while a stroke is being drawn. A press or a
// release over a panel that comes while the last stroke is still being
// finished (its points drawn after the pen has left the tablet) waits for
// the stroke's end, with the events after it, so the click is not lost; at
// most ten seconds, as a kept key waits. A playing script's strokes are not
// waited for: a click then stops the script.
bool panelClickWaitsForStroke(double now) {
  static double since = -1;
  bool waits = false;
  if (doc && cd >= 0 && doc[cd].canvas.strokeActive.load() && !(wacom && wacom->penDown) &&
      !(script && script->mode == 0) && irf && irf->activeWnd >= 0) {
    XEvent next;
    XPeekEvent(dpy, &next);
    waits = (next.type == ButtonPress || next.type == ButtonRelease) && next.xbutton.button <= Button3;
  }
  if (!waits) {
    since = -1;
    return false;
  }
  if (since < 0) since = now;
  return now - since < 10;
}

void windowEvent(XEvent& e) {
  noteInput();
  finishRebuildBeforeInput(e);
  switch (e.type) {
    case KeyPress: keyPress(e.xkey); break;
    case KeyRelease: windowKeyRelease(e.xkey.keycode); break;
    case ButtonPress:
      if (e.xbutton.button == Button1) {
        if (!wacom->penInProximity) wacom->pressure = 1.0f;
        onMouseLeftDown(mousex, mousey, double(e.xbutton.time) / 1000);
      } else if (e.xbutton.button == Button3) {
        onRightMouseDown();
      } else if (e.xbutton.button == Button4) {
        onMouseWheel(1.0f, false);
      } else if (e.xbutton.button == Button5) {
        onMouseWheel(-1.0f, false);
      }
      break;
    case ButtonRelease:
      if (e.xbutton.button == Button1) onMouseLeftUp(mousex, mousey);
      else if (e.xbutton.button == Button3) onRightMouseUp();
      break;
    case MotionNotify:
      // While the pen is near the tablet its own events move the pointer.
      if (!wacom->penInProximity) onMouseMove(float(e.xmotion.x), float(e.xmotion.y));
      break;
    case EnterNotify:
    case FocusIn:
    case FocusOut:
      if (e.type != EnterNotify) globalstat.windowActive = e.type == FocusIn;
      // Keys released while the window had no focus must not stay down.
      keyb.releaseAllKeys();
      break;
    case Expose:
      readWindowGeometry();
      MyIdle();
      mySwapBuffers();
      break;
    case ConfigureNotify: readWindowGeometry(); break;
    case ClientMessage:
      if (Atom(e.xclient.data.l[0]) == wmDeleteWindow) closealldocs.start();
      break;
    default: break;
  }
}

void tabletEvent(XEvent& e) {
  noteInput();
  if (e.type == gnInputEvent.proximityInType && gnInputEvent.proximityInType) {
    lstylus.inProximity = 1;
    wacom->penInProximity = 1;
  }
  if (e.type == gnInputEvent.proximityOutType && gnInputEvent.proximityOutType) {
    lstylus.inProximity = 0;
    wacom->penInProximity = 0;
  }
  if (e.type == gnInputEvent.motionType && gnInputEvent.motionType) {
    const XDeviceMotionEvent& m = reinterpret_cast<const XDeviceMotionEvent&>(e);
    int axes[6] = {};
    for (int i = 0; i < 6 && i < m.axes_count; i++) axes[i] = m.axis_data[i];
    float x = 0, y = 0;
    if (stylusMotionToTablet(axes, lstylus, DisplayWidth, DisplayHeight, WindowPosx, WindowPosy,
                             *wacom, x, y))
      onMouseMove(x, y);
  }
}

// While the program rests, sleeps until the window or the tablet has input
// or the next rest frame is due, instead of turning for nothing.
void restUntilInput() {
  const double wait = restWaitSeconds();
  if (wait <= 0 || XPending(dpy) || (dpy2 && XPending(dpy2))) return;
  pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {dpy2 ? ConnectionNumber(dpy2) : -1, POLLIN, 0}};
  poll(fds, dpy2 ? 2 : 1, int(std::ceil(wait * 1000)));
}

}  // namespace

void windowKeyPress(unsigned code, wchar_t ch) {
  keyb.onKeyDown(code);
  _DOCUMENT& d = doc[cd];
  // The text being edited takes the keys and the typed letters.
  _mtext* text = d.layers && d.currentLayer >= 0 && d.layers[d.currentLayer].isText &&
                         d.layers[d.currentLayer].text.editing
                     ? &d.layers[d.currentLayer].text
                     : nullptr;
  if (tool == kToolEditField) {
    irf->keyCode = int32_t(code);
    irf->sendMessage(kMsgKeyDown);
  } else if (text) {
    text->getMessage(kMsgKeyDown);
  } else {
    keyb.sendCommand(true);
  }
  if (tool != kToolEditField && text && text->editing && !editKeyWithoutChar(code, true) &&
      (ch >= 32 || ch == L'\t') && ch != 127) {
    text->onInputText(ch);
    return;
  }
  if (tool == kToolEditField) {
    if (editKeyWithoutChar(code, true)) return;
    irf->typedChar = int32_t(ch);
    irf->sendMessage(kMsgChar);
  }
}

void windowKeyRelease(unsigned code) {
  keyb.onKeyUp(code);
  if (tool != kToolEditField) keyb.sendCommand(false);
  // The key-up message: the shortcuts dialog waits for it before the
  // next Escape may close it.
  if (irf) irf->sendMessage(kMsgKeyUp);
}

void MacCreateLoop() {
  mainInitFl = 1;
  macSwapIntervalOff();
  wmDeleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, win, &wmDeleteWindow, 1);
  // Focus changes release every held key, as leaving the window does.
  XWindowAttributes attributes{};
  XGetWindowAttributes(dpy, win, &attributes);
  XSelectInput(dpy, win, attributes.your_event_mask | FocusChangeMask);
  myHideCursor();
  bool firstTurn = true;
  for (;;) {
    if (loading.active) {
      loading.drawZastavka();
      if (!firstTurn) myMainInit();
    } else {
      MyIdle();
    }
    firstTurn = false;
    if (loading.active) continue;
    while (dpy2 && XPending(dpy2)) {
      XEvent e;
      XNextEvent(dpy2, &e);
      tabletEvent(e);
    }
    // A key kept for the end of a stroke holds back the events after it, as
    // does a click on a panel.
    while (XPending(dpy) && !windowEventsWait(secondsNow()) && !panelClickWaitsForStroke(secondsNow())) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (XFilterEvent(&e, None)) continue;
      windowEvent(e);
      // The stroke engine samples the pointer once a turn: while it paints,
      // each move gets a turn of its own, so a slow frame merges no moves
      // of the stroke (the turn draws no frame while moves wait, see
      // inputFirst).
      if (e.type == MotionNotify && strokeSamplesEachMove()) break;
      // A press and its release each get a turn, and the frame it may
      // bring, as a hand's click does: what a panel does on a press (a pick
      // on the mixing pad, the row a drag grabs) is done before the release
      // that a slow turn would otherwise read with it.
      if ((e.type == ButtonPress || e.type == ButtonRelease) && e.xbutton.button <= Button3) break;
    }
    restUntilInput();
  }
}
