// Liquify's ties to the interface: hiding and restoring the panels and dock
// columns, the Liquify panel's place, the brush tool, the key handler, and
// the frame of the framing phase (its drawing and its mouse handling).
#include "app/liquify_slots.h"

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/deferred_hotkeys.h"
#include "app/documents.h"
#include "app/geometry_slots.h"
#include "app/keyboard.h"
#include "app/keyboard_internal.h"
#include "app/commands.h"
#include "deform/liquify.h"
#include "deform/liquify_seam.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/exit_hooks.h"
#include "foundation/hotkey_ids.h"
#include "foundation/key_ids.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "gldraw/overlay_shapes.h"
#include "gldraw/text_drawing.h"
#include "platform/drawn_cursor.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/interface.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/window_requests.h"
#include "ui/wnd.h"

namespace {

// Set when showPanel had to create the panel's texture, so that hidePanel deletes only a texture
// made here and leaves one that already existed.
bool madePanelTexture = false;
// The Liquify panel's place and size outside liquify, put back when it
// ends, so that the layout saved afterwards is the one saved before.
float panelPlace[4] = {0, 0, 0, 0};
// Every panel's place and size before liquify: a hidden panel's size may be
// laid out anew while liquify runs, and the layout saved afterwards must be
// the one saved before.
struct _place {
  float x, y, w, h;
};
// Indexed by window number, in step with liq.wndSettings; hidePanels fills both in the same loop.
std::vector<_place> panelPlaces;

// toolcursor takes the number even when it lies outside the cursor table or there is no interface;
// only the visible cursor then stays as it was.
void setCursor(int c) {
  toolcursor = c;
  if (irf && c >= 0 && c < kCursorSlots) setMyCursor(int32_t(irf->cursorTex[c]));
}

// ---- Panels and columns ----------------------------------------------------------------

void hidePanels() {
  // Saves each window and dock column before blanking it. It must not run twice without
  // restorePanels between: the second run would clear the saved lists and store the hidden state
  // in their place.
  if (!wnd || !irf) return;
  liq.wndSettings.clear();
  liq.margSettings.clear();
  panelPlaces.clear();
  for (int i = 0; i < kWindowCount; ++i) {
    liq.wndSettings.push_back(_wndsettings{wnd[i].shown, wnd[i].dock});
    panelPlaces.push_back(_place{wnd[i].x, wnd[i].y, wnd[i].w, wnd[i].h});
    wnd[i].shown = 0;
    wnd[i].dock = -1;
  }
  // All 20 ids of a column are copied, not just the first count, and then set to -1 so that no
  // column still names a window.
  for (int c = 0; c < 6; ++c) {
    _margsettings m;
    m.count = irf->margs[c].count;
    for (int k = 0; k < 20; ++k) m.ids[k] = irf->margs[c].ids[k];
    liq.margSettings.push_back(m);
    for (int k = 0; k < 20; ++k) irf->margs[c].ids[k] = -1;
    irf->margs[c].count = 0;
  }
}

// Bounded by the lengths of the saved lists, so it changes nothing if hidePanels never ran. The
// lists are kept, and a second run puts back the same state.
void restorePanels() {
  if (!wnd || !irf) return;
  for (size_t i = 0; i < liq.wndSettings.size() && i < size_t(kWindowCount); ++i) {
    wnd[i].shown = uint8_t(liq.wndSettings[i].shown);
    wnd[i].dock = liq.wndSettings[i].column;
    wnd[i].dirty = 1;
    // The Liquify panel is left out because showPanel keeps its place in panelPlace and hidePanel
    // puts it back from there.
    if (i < panelPlaces.size() && int(i) != kWndLiquify) {
      const _place& p = panelPlaces[i];
      wnd[i].x = p.x, wnd[i].y = p.y, wnd[i].w = p.w, wnd[i].h = p.h;
    }
  }
  for (size_t c = 0; c < liq.margSettings.size() && c < 6; ++c) {
    const _margsettings& m = liq.margSettings[c];
    irf->margs[c].count = m.count;
    for (int k = 0; k < 20; ++k) irf->margs[c].ids[k] = m.ids[k];
  }
}

// Has to come after hidePanels, which turns off every window, including the menu and the upper bar
// that are shown again here.
void showPanel() {
  if (!wnd || !irf) return;
  for (int id : {kWndTopMenu, kWndUp}) {
    wnd[id].shown = 1;
    wnd[id].dirty = 1;
  }
  _wnd& w = wnd[kWndLiquify];
  panelPlace[0] = w.x, panelPlace[1] = w.y, panelPlace[2] = w.w, panelPlace[3] = w.h;
  if (!w.texture) {
    w.createTextureForWnd();
    madePanelTexture = true;
  }
  w.shown = 1;
  w.x = 0;
  // The panel sits directly under the menu, or under the upper bar too when that is docked at the
  // top: with heights 20 and 40, y is 20 or 60.
  w.y = irf->barDockedTop ? wndScaledHeight(kWndTopMenu) + wndScaledHeight(kWndUp) : wndScaledHeight(kWndTopMenu);
  w.dirty = 1;
}

// Relies on showPanel having filled panelPlace; before that it holds zeros, which would become the
// panel's place and size.
void hidePanel() {
  if (!wnd) return;
  _wnd& w = wnd[kWndLiquify];
  if (madePanelTexture && w.texture) {
    const GLuint t = w.texture;
    glDeleteTextures(1, &t);
    w.texture = 0;
    madePanelTexture = false;
  }
  w.shown = 0;
  w.x = panelPlace[0], w.y = panelPlace[1], w.w = panelPlace[2], w.h = panelPlace[3];
}

// The upper bar counts only when it is both docked at the top and shown: with a menu of 20 and a
// bar of 40 the result is 50 without the bar and 90 with it.
float topBand() {
  float top = wndScaledHeight(kWndTopMenu) + 30;
  if (irf && irf->barDockedTop && wnd && wnd[kWndUp].shown) top += wndScaledHeight(kWndUp);
  return top;
}

// ---- Keys ------------------------------------------------------------------------------

double nowSeconds() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is changed, so differences between two
  // readings stay valid.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// X repeats a held key as a release and a press at the same moment: a press
// that follows a release this closely is a repeat.
double enterReleasedAt = -1;
// Whether Return was held at the previous call made while liquify was running; presses and
// releases are found by comparing with it.
bool enterWasDown = false;
// An Enter given while the last strokes were still being drawn: it runs when
// the kept press comes back after them.
bool enterKept = false;

// Returns false only when liquify is not running. Otherwise it returns true even for keys it
// ignores, so an ordinary hot key does not act on the document meanwhile. The order is: Return
// tracking, the panels key, the wait for strokes, Esc, Return, then the entries allowed here.
bool liquifyKeys(bool keyDown) {
  if (!liq.active) return false;
  _trail trail("keybSendCommand");
  const uint8_t* keys = keystate.keys;
  const bool enterDown = keys[kKeyReturn] != 0;
  const double now = nowSeconds();
  // With a release at 10.00 s, a press at 10.01 s counts as a repeat and one at 10.20 s as a new
  // press. Without this, holding Return could end the framing and then confirm at once.
  const bool enterRepeat = enterDown && !enterWasDown && now - enterReleasedAt < 0.03;
  const bool enterPressed = enterDown && !enterWasDown && keyDown && !enterRepeat;
  if (!enterDown && enterWasDown) enterReleasedAt = now;
  // Updated only after the tests above, which need the previous state.
  enterWasDown = enterDown;

  const bool penDown = wacom && wacom->penDown;
  // Handled before the document test, so the panels can be toggled with no document open, though
  // not while the pen is down.
  if (keyb.defkeyPressed(kHkHidePanels) && !penDown && keyDown && irf) irf->panelsShown ^= 1;
  if (!doc || cd < 0 || !doc[cd].isOpen()) return true;
  _DOCUMENT& d = doc[cd];
  if (d.canvas.strokeActive.load() || penDown) {
    // A press after the pen was lifted, while the stroke engine still draws
    // the last strokes (liquify may have been opened just after them), runs
    // once they have ended rather than being lost.
    if (keyDown && !penDown) {
      keepPressForAfterStroke(keystate.keys);
      enterKept = enterKept || enterPressed;
    }
    return true;
  }
  // When the kept press returns, enterWasDown may already be true from its first arrival, which
  // makes enterPressed false; enterKept lets it count all the same.
  const bool enterNow = enterPressed || (enterKept && enterDown && keyDown);
  // A press that gets this far uses up the kept Return, so it cannot run a second time.
  if (keyDown) enterKept = false;
  // Tested before Return, so Esc wins when both are held. It leaves the framing phase or the
  // painting phase, whichever is running.
  if (keys[kKeyEsc]) {
    if (liq.framing) liq.disableEscForSelRect();
    else liq.disableEsc();
    return true;
  }
  if (enterNow) {
    if (liq.framing) liq.make();
    else liq.confirm();
    // If that ended liquify, stop here so the same key does not go on to run an entry below.
    if (!liq.active) return true;
  }
  // A zoom motion lasts only while a zoom chord is held; any other key state ends it.
  if (!keyb.defkeyPressed(kHkZoomIn) && !keyb.defkeyPressed(kHkZoomOut) && d.canvas.zoomMotion != 0)
    keybint::resetZoom();
  bool matched = false;
  // The entries that may run during liquify, besides undo and redo, which go to liquify's own
  // history. A held entry outside these is swallowed without effect.
  static constexpr int kView[] = {kHkPan, kHkZoomIn, kHkZoomOut, 5, 6, 8, 0, 135, 62, 64, 65, 1, 35};
  const bool listOpen = irf && irf->modalOpen;
  for (int i = 0; i < kHotkeyCount; ++i) {
    if (!keyb.defkeyPressed(i)) continue;
    // While a modal list is open only the two zoom entries pass.
    if (listOpen && i != kHkZoomIn && i != kHkZoomOut) continue;
    if (i == kHkUndo) {
      // Acts on the press only, but counts as matched on a release too, which matters for the test
      // after the loop.
      if (keyDown) liq.doCtrlz();
      matched = true;
      continue;
    }
    if (i == kHkRedo) {
      if (keyDown) liq.doCtrly();
      matched = true;
      continue;
    }
    for (int v : kView)
      if (v == i) {
        // Leaves matched false, so the entry is treated as not held when the main tool is not the
        // brush.
        if (i == 64 && maintool != kToolBrush) break;
        keyb.runCommand(i, keyDown, keyb.chordUnchanged);
        matched = true;
        break;
      }
  }
  // On a release that leaves no allowed entry held, the temporary tool ends: letting go of the pan
  // chord returns to the previous tool. A captured pointer puts this off, so a drag in progress is
  // not cut short.
  if (!(keyb.anyKeyHeld() && matched) && !keyDown && irf && !irf->pointerCaptured) disableTool();
  return true;
}

// ---- The frame -------------------------------------------------------------------------

void framingMouse() {
  // While the pen is up, this picks what a drag would act on: tool 65 with the handle's number in
  // dragSub, or 66 away from the handles. Once the pen is down, that choice stays fixed and each
  // move passes its offset to dragFrame.
  if (!liq.active || !liq.framing || !doc || cd < 0 || !doc[cd].isOpen()) return;
  if (tool == kToolPan || tool == kToolZoom) return;
  _DOCUMENT& d = doc[cd];
  if (wacom && wacom->penDown) {
    if (tool != 65 && tool != 66) return;
    // Both positions are converted before subtracting, so the offset is in the frame's coordinates
    // whatever the zoom and rotation.
    const _point a = calPoint(mousex, mousey), b = calPoint(mouseoldx, mouseoldy);
    liq.dragFrame(tool, irf ? irf->dragSub : 0, float(a.x - b.x), float(a.y - b.y));
    return;
  }
  tool = 66;
  int cursor = 8;
  // The reach of a handle is 4 window pixels, converted to canvas units: 2 at scale 2, 8 at scale
  // 0.5. The lower bound prevents a division by zero.
  const float g = 4 / std::max(d.canvas.scale, 0.0001f);
  const int X1 = int(liq.arect[0]), Y1 = int(liq.arect[1]), X2 = int(liq.arect[2]), Y2 = int(liq.arect[3]);
  // Handles 0 to 3 are the corners, starting at X1, Y1 and going through X2, Y1; 4 to 7 are the
  // middles of the top, right, bottom and left edges. The order must match kCursor and the handle
  // numbers dragFrame receives.
  const int hx[8] = {X1, X2, X2, X1, X1 + (X2 - X1) / 2, X2, X2 - (X2 - X1) / 2, X1};
  const int hy[8] = {Y1, Y1, Y2, Y2, Y1, Y1 + (Y2 - Y1) / 2, Y2, Y1 + (Y2 - Y1) / 2};
  static constexpr int kCursor[8] = {2, 13, 2, 13, 6, 5, 6, 5};
  const _point p = calPoint(mousex, mousey);
  // There is no early exit, so on a frame small enough for handles to overlap, the highest number
  // within reach wins.
  for (int h = 0; h < 8; ++h) {
    if (std::fabs(p.x - hx[h]) < g && std::fabs(p.y - hy[h]) < g) {
      tool = 65;
      if (irf) irf->dragSub = h;
      cursor = kCursor[h];
    }
  }
  if (cursor == 2 || cursor == 13) {
    // Each reversed axis, and a mirrored view, swaps the two diagonal cursors, and two swaps
    // cancel out: a frame reversed in X alone gives 1 and swaps, while reversed in X in a mirrored
    // view gives 2 and stays.
    const int odd = (X2 < X1) + (Y2 < Y1) + (d.mirrorView != 0);
    if (odd % 2) cursor = cursor == 2 ? 13 : 2;
  }
  setCursor(cursor);
}

}  // namespace

void drawLiquifyFrame() {
  if (!liq.active || !liq.framing || !doc || cd < 0 || !doc[cd].isOpen()) return;
  _DOCUMENT& d = *&doc[cd];
  const _canvas& c = d.canvas;
  const float W = float(c.width), H = float(c.height);
  // A frame dragged inside out has its edges reversed, so they are sorted here; the quads below
  // would otherwise be skipped as empty.
  const float x1 = std::min(liq.arect[0], liq.arect[2]), x2 = std::max(liq.arect[0], liq.arect[2]);
  const float y1 = std::min(liq.arect[1], liq.arect[3]), y2 = std::max(liq.arect[1], liq.arect[3]);
  glPushMatrix();
  glTranslatef(c.posx, c.posy, 0);
  glRotatef(c.angle, 0, 0, 1);
  glScalef(c.scale, c.scale, 1);
  // Maps x to W - x, so in a canvas 100 wide a point at 10 is drawn at 90.
  if (d.mirrorView) {
    glTranslatef(W, 0, 0);
    glScalef(-1, 1, 1);
  }
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_LINE_LOOP);
  glVertex2f(x1, y1), glVertex2f(x2, y1), glVertex2f(x2, y2), glVertex2f(x1, y2);
  glEnd();
  glColor4f(0, 0, 0, 0.5f);
  // Drops a band with no area, as when the frame reaches past the canvas: with x1 at -20 the left
  // band would run from 0 to 0.
  auto quad = [](float a, float b, float e, float f) {
    if (e <= a || f <= b) return;
    glVertex2f(a, b), glVertex2f(e, b), glVertex2f(e, f), glVertex2f(a, f);
  };
  glBegin(GL_QUADS);
  // Four bands darken the canvas outside the frame. The side bands span only the frame's height,
  // and the top and bottom ones take the full width, so none overlap and no area is darkened
  // twice. For a frame from 20 to 80 in a 100 by 100 canvas, the left band is 0 to 20 across and
  // 20 to 80 down.
  quad(0, y1, std::max(0.f, x1), y2);
  quad(std::min(W, x2), y1, W, y2);
  quad(std::min(x1, 0.f), 0, std::max(x2, W), std::max(0.f, y1));
  quad(std::min(x1, 0.f), std::min(H, y2), std::max(x2, W), H);
  glEnd();
  glPopMatrix();
  // Puts the colour back to opaque white so that the half-transparent black does not carry over to
  // later drawing.
  glColor4f(1, 1, 1, 1);
  const float size = irf ? irf->uiScale : 1.0f;
  const float hx[8] = {x1, x2, x2, x1, x1 + (x2 - x1) / 2, x2, x2 - (x2 - x1) / 2, x1};
  const float hy[8] = {y1, y1, y2, y2, y1, y1 + (y2 - y1) / 2, y2, y2 - (y2 - y1) / 2};
  for (int i = 0; i < 8; ++i) drawRectController(hx[i], hy[i], 2, size);
  // The labels hang from the middle of the frame's lower edge, converted to window coordinates, so
  // the text stays upright when the view is rotated.
  const _point m = toWindow(d, (x1 + x2) / 2, y2);
  const float y = float(m.y) + 20 * size;
  const _rgbaf white{1, 1, 1, 1};
  const float r[4] = {liq.arect[0], liq.arect[1], liq.arect[2], liq.arect[3]};
  const float X = float(m.x);
  drawTextUnscale(X - 60 * size, y, 1, white, L"W:");
  drawTextUnscale(X - 45 * size, y, 1, white, std::to_wstring(int(std::fabs(r[2] - r[0]))));
  drawTextUnscale(X - 15 * size, y, 1, white, L"H:");
  drawTextUnscale(X, y, 1, white, std::to_wstring(int(std::fabs(r[3] - r[1]))));
  drawTextUnscale(X + 60 * size, y, 1, white, std::to_wstring(_liquify::labelMegabytes(r)));
  drawTextUnscale(X + 90 * size, y, 1, white, L"MB");
}

void liquifyMouseMove() { framingMouse(); }

bool liquifyAllowsHiddenLayer() { return liquifyPainting(); }

// Has to run before liquify starts, as it supplies the calls liquify makes into the interface. The
// functions capture nothing and read the globals when called, so connecting again simply sets the
// same ones.
void connectLiquify() {
  liqui.hidePanels = hidePanels;
  liqui.restorePanels = restorePanels;
  liqui.showPanel = showPanel;
  liqui.hidePanel = hidePanel;
  liqui.changeDoc = [](int from, int to) { changeDoc(from, to); };
  liqui.brushTool = [] {
    maintool = tool = kToolBrush;
    setCursor(3);
  };
  liqui.brushChange = [](int index) {
    cmd::brushChange(index);
  };
  liqui.message = [](const wchar_t* text) { MessageBoxW(0, text, L"Corvendale", 0); };
  liqui.topBand = topBand;
  // With no script object nothing is denied.
  liqui.scriptDeny = [] { return script && script->deny(); };
  liqui.textDeny = [] { return mttool.deny(); };
  liq.altHeld = [] { return keystate.keys[kKeyAlt] != 0; };
  emergencyLeaveModes = liquifyLeave;
  // Strokes take the CPU path while liquify runs. Set, not chained: the
  // program may connect its parts again (the tests do).
  shad.adjustmentActive = [] { return liq.active != 0; };
}

// ---- Commands ----

void cmd::liquifyStart() { liq.start(); }

bool cmd::liquifyActive() { return liq.active; }

// The :: reaches the handler in the unnamed namespace above; without it this member would call
// itself.
bool cmd::liquifyKeys(bool keyDown) { return ::liquifyKeys(keyDown); }
