// The reference panel and its document chooser.
#include "panels/reference/reference_panel.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "document/canvas.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "panels/navigator/navigator_panel.h"
#include "foundation/hotkey_ids.h"
#include "foundation/lab_tables.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/x11_window.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/popup_menu.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace reference {

_refoptions options;
// Holds two kinds of units: the picture rectangle is in unscaled panel units, while viewX, viewY
// and scale place the canvas in scaled window pixels.
_refview view;
_links links;
// When this is a valid window index, the chooser opens at that window's position instead of under
// the opener; -1 means none.
int32_t relayCustomWnd = -1;

namespace {

constexpr int kDocButtons = 10;  // button 0 none, button i document i
constexpr float kPi = 3.14159265358979f;

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// A reference, so assigning to the result changes the shared view settings; -1 stands for no
// document.
int& referenced() { return viewset.referenceDoc; }

// Accepts slots 1 to 9 only, so -1 and document 0 never count as a reference.
bool openDoc(int i) { return doc && i >= 1 && i <= 9 && doc[i].isOpen(); }

bool held() { return wacom && wacom->penDown; }

bool keyHeld(int entry) { return links.hotkeyHeld && links.hotkeyHeld(entry); }

// For the time of one draw or message the referenced document is the
// current one, with the panel's view; everything goes back afterwards.
class _viewswap {
 public:
  explicit _viewswap(int ref) : ref_(ref), prev_(cd) {
    _DOCUMENT& p = doc[prev_];
    // The current document's angle is set to 0 before the referenced one's values are saved. When
    // both are the same document, saved_[3] is therefore 0 and only prevAngle_ holds the real
    // turn, which is why the destructor must put prevAngle_ back last.
    prevAngle_ = p.canvas.angle;
    p.canvas.angle = 0;
    _DOCUMENT& r = doc[ref_];
    saved_[0] = r.canvas.posx, saved_[1] = r.canvas.posy, saved_[2] = r.canvas.scale;
    saved_[3] = r.canvas.angle;
    savedMirror_ = r.mirrorView;
    const uint8_t prevMirror = p.mirrorView;
    // Mode 0 shows the picture unmirrored, 1 mirrored, 2 as the current document is; any other
    // value leaves the referenced document's own mirror.
    if (options.mirrorMode == 0) r.mirrorView = 0;
    else if (options.mirrorMode == 1) r.mirrorView = 1;
    else if (options.mirrorMode == 2) r.mirrorView = prevMirror;
    r.canvas.posx = view.viewX, r.canvas.posy = view.viewY, r.canvas.scale = view.scale;
    cd = ref_;
  }
  // The view as the message left it becomes the panel's.
  void keep() {
    // Must run before the swap ends, since the destructor puts the document's own position and
    // scale back. Angle and mirror are not kept.
    const _canvas& c = doc[ref_].canvas;
    view.viewX = c.posx, view.viewY = c.posy, view.scale = c.scale;
  }
  ~_viewswap() {
    _DOCUMENT& r = doc[ref_];
    r.canvas.posx = saved_[0], r.canvas.posy = saved_[1], r.canvas.scale = saved_[2];
    r.canvas.angle = saved_[3];
    r.mirrorView = savedMirror_;
    cd = prev_;
    // After the referenced document's angle, because for one and the same document that line has
    // just written 0.
    doc[prev_].canvas.angle = prevAngle_;
  }
  _viewswap(const _viewswap&) = delete;
  _viewswap& operator=(const _viewswap&) = delete;

 private:
  int ref_, prev_;
  float prevAngle_ = 0;
  float saved_[4] = {};
  uint8_t savedMirror_ = 0;
};

// Called before both drawing and message handling, so that the picture and the hit tests agree. At
// 200 x 300 with a caption of 16, a margin of 10 and no frame the picture is 180 x 234.
void layoutRef(_wnd& w) {
  const float m = irf ? irf->panelMargin : 10;
  view.picX = m + w.frameWidth;
  view.picY = w.captionH + 30;
  view.picW = std::max(1.0f, w.w - 2 * view.picX);
  view.picH = std::max(1.0f, w.h - (w.captionH + 30) - 10 - m);
  if (!w.items.empty()) {
    _cheack& opener = w.items[0];
    opener.x = view.picX, opener.y = w.captionH + 5, opener.w = view.picW, opener.h = 18;
  }
}

// The pointer in the picture area's pixels.
void pointerInPicture(const _wnd& w, float wx, float wy, float& px, float& py) {
  // The panel offset is scaled up rather than the pointer scaled down, so the result is in the
  // same pixels as viewX and viewY.
  const float s = Scale(w.id);
  px = wx - w.x - view.picX * s;
  py = wy - w.y - view.picY * s;
}

bool pointerOverPicture(const _wnd& w) {
  return irf && irf->mouseInRect(view.picX, view.picY, view.picW, view.picH, w.id);
}

// Frees the canvas textures of the referenced document unless it is the
// current one, which still needs them.
void dropReferenceTextures() {
  const int r = referenced();
  if (!openDoc(r) || r == cd) return;
  // Cleared before the textures go, so the reference no longer names a document that has lost
  // them.
  referenced() = -1;
  doc[r].canvas.deleteTextures();
}

void closeChooser() {
  if (wnd) wnd[kWndDocs].shown = 0;
  // Ends the modal state that getMessage_Ref sets when it opens the chooser.
  if (irf) irf->modalOpen = 0;
}

}  // namespace

// Scales the whole canvas into the picture area and centres it. An area of 180 x 234 pixels and a
// 900 x 900 canvas give a scale of 0.2, viewX = 0 and viewY = 27. The area is the one layoutRef
// last stored.
void fitCanvas() {
  const int r = referenced();
  if (!openDoc(r) || !wnd) return;
  const float s = Scale(kWndRef);
  const float w = view.picW * s, h = view.picH * s;
  const float W = float(doc[r].canvas.width), H = float(doc[r].canvas.height);
  if (W <= 0 || H <= 0) return;
  view.scale = std::min(w / W, h / H);
  view.viewX = w / 2 - W * view.scale / 2;
  view.viewY = h / 2 - H * view.scale / 2;
}

// With viewX = 10.7, a scale of 2 and no turn, px = 50 lies 40 pixels from the origin and gives cx
// = 20. Mirrored on a canvas 100 wide, ux becomes 200 - 40 = 160 and cx = 80. The scale must not
// be 0, which pickAt checks beforehand.
void pictureToCanvas(float px, float py, float viewX, float viewY, float scale, float angleDeg,
                     bool mirrored, int canvasWidth, float& cx, float& cy) {
  // The inverse of the renderer's placement: translate to the view's
  // whole-pixel origin, turn, mirror across the canvas width, scale.
  const float dx = px - float(int(viewX)), dy = py - float(int(viewY));
  const float a = angleDeg * kPi / 180;
  float ux = dx * std::cos(a) + dy * std::sin(a);
  const float uy = -dx * std::sin(a) + dy * std::cos(a);
  // The mirror axis is measured in scaled pixels, so this has to come before the division by the
  // scale.
  if (mirrored) ux = float(canvasWidth) * scale - ux;
  cx = ux / scale;
  cy = uy / scale;
}

// Reads one composite pixel of the referenced document and gives it in the current document's
// colour family. When it returns false, out is untouched.
bool pickAt(float wx, float wy, _rgba& out) {
  const int r = referenced();
  if (!openDoc(r) || !wnd || !doc[cd].isOpen()) return false;
  const _DOCUMENT& d = doc[r];
  if (!d.renderdata || !(view.scale > 0)) return false;
  float px = 0, py = 0;
  pointerInPicture(wnd[kWndRef], wx, wy, px, py);
  const float s = Scale(kWndRef);
  if (px < 0 || py < 0 || px >= view.picW * s || py >= view.picH * s) return false;
  // As the panel draws it: the current document's own turn is not shown,
  // and the mirror follows the panel's mode.
  const float angle = r == cd ? 0 : d.canvas.angle;
  bool mirrored = d.mirrorView != 0;
  if (options.mirrorMode == 0) mirrored = false;
  else if (options.mirrorMode == 1) mirrored = true;
  else if (options.mirrorMode == 2) mirrored = doc[cd].mirrorView != 0;
  float cx = 0, cy = 0;
  pictureToCanvas(px, py, view.viewX, view.viewY, view.scale, angle, mirrored, d.canvas.width, cx, cy);
  // Tested before the conversion to int, which would turn -0.5 into 0 and accept a point just
  // outside the canvas. The negated form also refuses NaN.
  if (!(cx >= 0 && cy >= 0 && cx < float(d.canvas.width) && cy < float(d.canvas.height))) return false;
  // Four bytes a pixel, row by row: on a canvas 100 wide, column 20 of row 3 starts at byte (300 +
  // 20) * 4 = 1280.
  const uint8_t* p = d.renderdata + (size_t(int(cy)) * size_t(d.canvas.width) + size_t(int(cx))) * 4;
  _rgba c{p[0], p[1], p[2], 255};
  const bool fromLab = d.isColorModeLAB(), toLab = doc[cd].isColorModeLAB();
  // Only differing families need converting; without the tables the bytes are passed on as they
  // are.
  if (fromLab != toLab && _mlab::haveTables()) {
    _rgba conv;
    if (fromLab) _mlab::LAB2RGB_table(c, &conv);
    else _mlab::RGB2LAB_table(c, &conv);
    c.r = conv.r, c.g = conv.g, c.b = conv.b;
  }
  out = c;
  return true;
}

// Makes document i the reference. Choosing the one already shown loads nothing and keeps its
// textures; it only closes the chooser and fits the view again.
void choose(int i) {
  if (!openDoc(i)) return;
  const int r = referenced();
  if (r != i) {
    // The old reference gives up its textures, except when it is the current document, which still
    // draws with them.
    if (openDoc(r) && r != cd) doc[r].canvas.deleteTextures();
    if (i != cd) {
      // The chosen document gets canvas textures of its own, filled with
      // the composite it keeps, and keeps only them while another is current.
      referenced() = -1;
      const int prev = cd;
      // changeDocMem takes no argument and works on the current document, so i has to be current
      // until its textures are filled.
      cd = i;
      if (links.changeDocMem) links.changeDocMem();
      shad.docInit();
      _DOCUMENT& d = doc[i];
      d.refresh();
      // The update rectangle is set to the whole canvas, so that the upload covers all of the new
      // textures and not just a part changed earlier.
      d.canvas.putx1 = 0, d.canvas.puty1 = 0;
      d.canvas.putx2 = d.canvas.width, d.canvas.puty2 = d.canvas.height;
      d.canvas.drawSubImage();
      referenced() = i;
      d.deleteDocSwap();
      // The earlier document becomes current first and docInit runs after it, so the shader state
      // is set up again for that document and not for i.
      cd = prev;
      shad.docInit();
    }
    referenced() = i;
    // A starting view for the new document; fitCanvas below replaces it unless it has to return
    // early.
    view.viewX = view.viewY = 0, view.scale = 1;
  }
  closeChooser();
  markWndDirty(kWndRef);
  markWndDirty(kWndDocs);
  fitCanvas();
}

void chooseNone() {
  dropReferenceTextures();
  // Needed even after the call above, which returns without clearing anything when the reference
  // is the current document.
  referenced() = -1;
  closeChooser();
  markWndDirty(kWndRef);
  markWndDirty(kWndDocs);
}

void createObj_Ref(_wnd& w) {
  w.w = 200, w.h = 300;
  w.x = 790, w.y = 350;
  w.createStandart(3);
  w.items.assign(1, _cheack());
  _cheack& opener = w.items[0];
  opener.owner = w.id, opener.index = 0, opener.checkable = 0, opener.framed = 1, opener.icon = 107;
  opener.h = 18;
  opener.text = text(107);
}

void drawObjects_Ref(_wnd& w) {
  if (w.layoutOnly || !irf) return;
  if (w.captionH > 0) w.drawCaption();
  if (w.collapsed || w.items.empty()) return;
  int& r = referenced();
  // Live redraw applies only while the referenced document is also the current one.
  if (options.liveUpdate && r == cd && liveRedrawNow()) w.keepDirtyOnce = 1;
  layoutRef(w);
  // r refers to the shared setting, so a reference whose document has been closed is dropped here
  // for the whole program.
  if (r >= 0 && !openDoc(r)) r = -1;
  _cheack& opener = w.items[0];
  opener.text = r >= 0 ? doc[r].name : text(107);
  if (notRealDrawFl) return;
  opener.draw();
  drawRectSimple(view.picX, view.picY, view.picW, view.picH, irf->themeColors[kThemeBGROUND]);
  if (r < 0 || !doc[r].canvas.textures || !links.renderCanvas) return;
  const float s = Scale(w.id);
  const float aw = view.picW * s, ah = view.picH * s;
  // OpenGL counts the viewport from the bottom, the panel from the top. With a target 300 high,
  // picY = 46, picH = 234 and a scale of 1 the lower edge is 300 - 280 = 20.
  glViewport(int(view.picX * s), int(w.texH - (view.picY + view.picH) * s), int(aw), int(ah));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel with y running downwards from the picture's top left corner, which is
  // the space viewX and viewY are given in. The shader side gets the same extents below.
  gluOrtho2Dmy(0, aw, ah, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  shirf.prepareOrtho(0, 0, aw, ah);
  {
    // The inner block ends the swap right after rendering, so the current document and both views
    // are back before anything else is drawn.
    _viewswap swap(r);
    links.renderCanvas(irf->referenceOption != 0);
  }
  // Back to the whole window's target; otherwise later drawing would stay confined and scaled to
  // the picture area.
  glViewport(0, 0, int(w.texW), int(w.texH));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2Dmy(0, w.texW, w.texH, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  shirf.prepareOrtho(0, 0, w.texW, w.texH);
}

void getMessage_Ref(_wnd& w, unsigned msg) {
  w.getMessageStandart(msg);
  if (w.collapsed || w.items.empty() || !irf || !doc || !wnd) return;
  layoutRef(w);
  // The chooser right under the opener.
  if (w.items[0].getMessage(msg) && !(doc[cd].isOpen() && doc[cd].rebuildUnder)) {
    const float s = Scale(w.id);
    const _cheack& o = w.items[0];
    int x = int(w.x + o.x * s), y = int(w.y + (o.y + o.h) * s);
    // A valid relay window takes precedence over the place under the opener.
    if (relayCustomWnd >= 0 && relayCustomWnd < kWindowCount)
      x = int(wnd[relayCustomWnd].x), y = int(wnd[relayCustomWnd].y);
    showMenuWnd(kWndDocs, x, y);
    irf->modalOpen = 1;
    markWndDirty(kWndDocs);
  }
  const int r = referenced();
  if (!openDoc(r) || irf->pointerCaptured || !pointerOverPicture(w)) return;
  const bool down = held();
  // Picking: from the referenced document's composite under the pointer.
  if ((keyHeld(kHkEyedropper) || (maintool == kToolEyedropper && !keyHeld(kHkFastZoom))) &&
      (msg == kMsgLeftDown || (msg == kMsgMove && down))) {
    _rgba c;
    if (pickAt(mousex, mousey, c) && links.setMainColour) links.setMainColour(c.r, c.g, c.b);
    // Leaves here even when no colour was found, so a picking drag never pans or zooms as well.
    return;
  }
  if (msg != kMsgMove || !down) return;
  // From here the document's canvas carries the panel's view. The calls below change that canvas,
  // keep() copies the result into the panel's view, and the end of the function restores the
  // document's own.
  _viewswap swap(r);
  _canvas& c = doc[r].canvas;
  if (keyHeld(kHkFastZoom) || maintool == kToolZoom) {
    // Zoom about the press point, one step per move, faster the further
    // the move.
    const float s = Scale(w.id);
    // The zoom calls take no point, so the press point is put into the global pointer for their
    // duration and the real position is put back afterwards.
    const float ox = mousex, oy = mousey;
    mousex = mousestartx - w.x + 10 * s;
    mousey = mousestarty - w.y + 40 * s;
    const float step = c.zoomStep;
    // A horizontal move of 50 pixels gives a step of 1.5, and its sign picks in or out. The
    // canvas's own step is restored after the call.
    c.zoomStep = std::fabs(ox - mouseoldx) / 100 + 1;
    if (ox > mouseoldx) c.canvasZoomIn(true);
    else c.canvasZoomOut(true);
    c.zoomStep = step;
    mousex = ox, mousey = oy;
  } else {
    c.posx += mousex - mouseoldx;
    c.posy += mousey - mouseoldy;
  }
  w.dirty = 1;
  swap.keep();
}

// Zooms by playing a one-step drag with the zoom tool to getMessage_Ref. A delta of 120 places the
// old pointer 12 pixels to the left, which zooms in with a step of 1.12. The pointer must still be
// over the picture, as getMessage_Ref checks.
void zoomRef(float delta) {
  if (!irf || !wnd || !wacom || irf->activeWnd != kWndRef || wacom->penDown) return;
  _wnd& w = wnd[kWndRef];
  const int tool = maintool;
  const float oldx = mouseoldx, startx = mousestartx, starty = mousestarty;
  maintool = kToolZoom;
  // The press point is set to the pointer, so the zoom is centred there.
  mousestartx = mousex, mousestarty = mousey;
  mouseoldx = mousex - delta / 10;
  wacom->penDown = 1;
  getMessage_Ref(w, kMsgMove);
  // Correct as a plain 0, because the function has returned above if the pen was already down.
  wacom->penDown = 0;
  maintool = tool;
  mouseoldx = oldx, mousestartx = startx, mousestarty = starty;
  markWndDirty(kWndRef);
}

void createObj_Docs(_wnd& w) {
  setUpPopupWnd(w);
  w.w = 140, w.h = 206;
  w.buttons.assign(12, _button());
  for (size_t i = 0; i < w.buttons.size(); ++i) {
    _button& b = w.buttons[i];
    b.owner = w.id, b.index = int32_t(i), b.icon = -1, b.hasText = 1;
  }
  // "None" as every other none of the interface.
  w.buttons[0].text = text(107);
}

namespace {

// The none row, then one row per open document in slot order.
void layoutDocs(_wnd& w) {
  // Laid out anew for every draw and message, since documents open and close in between. With only
  // documents 2 and 5 open their rows stand at 22 and 40, without gaps for the closed slots.
  w.w = 140, w.h = 206;
  _button& none = w.buttons[0];
  none.x = 6, none.y = 4, none.w = w.w - 12, none.h = 16;
  float y = 22;
  for (int i = 1; i < kDocButtons; ++i) {
    _button& b = w.buttons[size_t(i)];
    if (!openDoc(i)) {
      // A closed slot keeps its button but is parked far above the window; drawing and messages
      // pass over anything at or above -1000.
      b.y = -10000;
      continue;
    }
    b.x = 6, b.y = y, b.w = w.w - 12, b.h = 16;
    b.text = doc[i].name;
    y += 18;
  }
}

}  // namespace

void drawObjects_Docs(_wnd& w) {
  if (w.buttons.size() < size_t(kDocButtons)) return;
  layoutDocs(w);
  if (w.layoutOnly || notRealDrawFl) return;
  for (int i = 0; i < kDocButtons; ++i)
    if (w.buttons[size_t(i)].y > -1000) w.buttons[size_t(i)].draw();
}

void getMessage_Docs(_wnd& w, unsigned msg) {
  if (w.buttons.size() < size_t(kDocButtons)) return;
  layoutDocs(w);
  // Returns at once, as chooseNone has already closed the chooser.
  if (w.buttons[0].getMessage(msg)) return chooseNone();
  for (int i = 1; i < kDocButtons; ++i) {
    _button& b = w.buttons[size_t(i)];
    if (b.y > -1000 && b.getMessage(msg)) return choose(i);
  }
  // Reached only when no row took the message, so letting go elsewhere or cancelling closes the
  // chooser and leaves the reference as it was.
  if (msg == kMsgLeftUp || msg == kMsgCancel) closeChooser();
}

}  // namespace reference
