// The mixing palette (window 22) and the mixing pad, document 0.
//
//   Pad file ....... paths, loading, saving, the colour-family follow-up
//   Pad ............ view, painting, picking, clearing, background, undo
//   Window kind .... create, draw, message
#include "panels/mixer/mixing_pad.h"

#include <GL/glew.h>

#include <algorithm>

#include <cmath>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/layer_actions.h"
#include "document/tile_grid.h"
#include "files/cvd_format.h"
#include "foundation/lab_tables.h"
#include "foundation/strings.h"
#include "foundation/foundation_globals.h"
#include "foundation/hotkey_ids.h"
#include "foundation/tool_ids.h"
#include "foundation/worker_pool.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/user_folders.h"
#include "platform/x11_window.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace mixingpad {

_mixer mixer;
_links links;

const _rgba kCells[6] = {{127, 127, 127, 255}, {255, 255, 255, 255}, {50, 50, 50, 255},
                         {126, 191, 200, 255}, {252, 219, 167, 255}, {115, 70, 0, 255}};

namespace {

constexpr int kPadSide = 600;

bool userDoc(int i) { return doc && i >= 1 && i < kDocumentCount && doc[i].isOpen(); }

// The pad's view for a stroke or a pick: one pad pixel per window unit, its
// top-left corner at the paint area's.
void setScreenView() {
  if (!wnd) return;
  const _wnd& w = wnd[kWndPalette];
  const float S = Scale(kWndPalette);
  _canvas& c = doc[0].canvas;
  c.posx = w.x + mixer.area[0] * S, c.posy = w.y + mixer.area[1] * S;
  c.scale = S, c.angle = 0;
  doc[0].mirrorView = 0;
}

// Background colour bytes for the pad's colour mode.
_rgba padColour(_rgba c) {
  if (doc[0].isColorModeLAB()) {
    uint8_t px[4] = {c.r, c.g, c.b, 255};
    _mlab::RGB2LAB_table(px);
    return {px[0], px[1], px[2], 255};
  }
  return c;
}

// Document 0 current for one pad operation, with the pad's textures in
// the GPU engine's tile 0 so that its uploads and picks reach the pad; a
// scope inside another, or inside a running pad stroke, keeps theirs.
struct _padScope {
  int back = cd;
  bool entered = !shad.padInTile0();
  _padScope() {
    if (entered) shad.enterToMixer(false);
    cd = 0;
  }
  ~_padScope() {
    cd = back;
    if (entered) shad.returnFromMixer(false);
  }
  _padScope(const _padScope&) = delete;
  _padScope& operator=(const _padScope&) = delete;
};

// The pad's composite and textures again, after its pixels or background
// changed; document 0 current meanwhile.
void uploadPad() {
  {
    const _padScope scope;
    _DOCUMENT& d = doc[0];
    if (links.changeDocMem) links.changeDocMem();
    d.fillUnderlayerByBgc();
    d.remakeUnderlayerInstant();
    d.refresh();
    if (d.canvas.textures) d.canvas.drawSubImage();
  }
  markWndDirty(kWndPalette);
}

void layout(_wnd& w) {
  const float m = (irf ? irf->panelMargin : 10) + w.frameWidth;
  const float y = w.captionH + 8;
  float x = m;
  auto place = [&](int i) {
    _button& b = w.buttons[size_t(i)];
    b.x = x, b.y = y, b.w = b.h = 20;
    x += 22;
  };
  place(kPaint);
  x += 8;
  place(kMix);
  place(kPick);
  x += 8;
  place(kClear);
  x += 8;
  for (int k = 0; k < 6; k++) {
    _button& b = w.buttons[size_t(kFirstCell + k)];
    b.x = x + float(k % 3) * 12, b.y = y + float(k / 3) * 12, b.w = b.h = 10;
  }
  mixer.area[0] = m, mixer.area[1] = w.captionH + 38;
  mixer.area[2] = std::max(1.0f, w.w - 2 * m);
  mixer.area[3] = std::max(1.0f, w.h - (irf ? irf->panelMargin : 10) - 8 - mixer.area[1]);
}

bool inArea() {
  if (!irf) return false;
  return irf->mouseInRect(mixer.area[0], mixer.area[1], mixer.area[2], mixer.area[3], kWndPalette);
}

bool held(int entry) { return links.hotkeyHeld && links.hotkeyHeld(entry); }

bool picking() {
  return held(kHkEyedropper) || held(kHkPickAreaColour) || maintool == kToolEyedropper || mixer.pickMode;
}

// Whether the brush outline was drawn over the pad at the last draw, so the
// window redraws once more when the pointer leaves the pad.
bool gOutlineShown = false;

// The brush's outline at the pointer, in the pad's viewport of pw x ph
// pixels at scale S: dark over light paper, light over dark.
void drawPadOutline(const _wnd& w, float S, float pw, float ph) {
  gOutlineShown = false;
  if (!brush || maintool != kToolBrush || picking() || !inArea()) return;
  const float x = mousex - w.x - mixer.area[0] * S, y = mousey - w.y - mixer.area[1] * S;
  float r = S * brush->size.val * 0.5f;
  if (brush->tipKind == 2) r *= 0.707f;
  if (r <= 0 || x < -r || y < -r || x > pw + r || y > ph + r) return;
  const _rgbaf& bg = mixer.bgColor;
  const float k = 0.299f * bg.r + 0.587f * bg.g + 0.114f * bg.b < 127 ? 1.0f : 0.0f;
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glEnable(GL_LINE_SMOOTH);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glLineWidth(1);
  glColor4f(k, k, k, 0.8f);
  glBegin(GL_LINE_LOOP);
  const int steps = std::clamp(int(r), 24, 200);
  for (int i = 0; i < steps; i++) {
    const float a = float(i) * 6.2831853f / float(steps);
    glVertex2f(x + r * std::cos(a), y + r * std::sin(a));
  }
  glEnd();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_LINE_SMOOTH);
  gOutlineShown = true;
}

void pick() {
  {
    const _padScope scope;
    setScreenView();
    mixer.onMixer = 1;
    _canvas& c = doc[0].canvas;
    if (mixer.areaPick && mixer.pickMode) {
      const _point p = calPoint(mousex, mousey);
      c.pickAreaColor(float(p.x), float(p.y));
    } else {
      c.pickColor();
    }
    mixer.onMixer = 0;
  }
  markWndDirty(kWndColorPicker);
}

void startStroke() {
  if (!links.brushDown || !doc[0].isOpen() || !irf) return;
  maintool = tool = kToolBrush;
  markWndDirty(15);
  markWndDirty(18);
  // The stroke belongs to the pad, not to the window under the pointer.
  irf->activeWnd = -1;
  irf->pointerCaptured = 1;
  mixer.returnDoc = cd;
  // The main view shows the user document from its composite while the
  // pad's textures stand in tile 0.
  if (shad.Enable(0) && shad.directCanvas && userDoc(cd)) {
    shad.directCanvas = 0;
    doc[cd].refresh();
  }
  mixer.onMixer = 1;
  cd = 0;
  setScreenView();
  // The pad's textures go into tile 0 before the pen-down copies the layer
  // into the stroke textures, so that the user document's stay untouched;
  // then the GPU engine decides again for the pad.
  shad.enterToMixer(true);
  if (shad.Enable(0)) shad.cheackSupportFunc();
  if (links.brushDown(mousex, mousey) != 0) {
    // Refused (a locked or hidden layer): nothing to return from.
    cd = mixer.returnDoc;
    shad.returnFromMixer(true);
    mixer.onMixer = 0;
  }
}

}  // namespace

// ---- Pad file ---------------------------------------------------------------------

std::wstring padPath(bool lab) {
  return appPath(lab ? L"Data/mixer1.cvd" : L"Data/mixer0.cvd") ? std::wstring(strPath) : std::wstring();
}

void loadMixer() {
  if (!doc) return;
  const int back = cd;
  const bool lab = userDoc(back) && doc[back].isColorModeLAB();
  cd = 0;
  doc[0].deleteDoc();
  mthr.saver.waitForFileSaving_withHDD();
  const std::wstring path = padPath(lab);
  if (FileExistsWchar(path)) {
    _cvd reader;
    reader.loadFileSimple(path, 0);
  }
  _DOCUMENT& d = doc[0];
  if (!d.isOpen()) {
    // No pad to read: a blank one of the family, kept under the same path.
    d.init(kPadSide, kPadSide, 1);
    d.colorMode = lab ? 2 : 0;
    d.bgMode = 2;
    d.bgColor = padColour({252, 219, 167, 255});
  }
  d.path = path;
  d.modified = 0;
  d.canvas.posx = d.canvas.posy = 0;
  for (int p = 0; p < d.layersCount; ++p) {
    _layer& l = d.layers[d.findId(p)];
    l.calculateMinmaxtileAll();
    l.calculateOpt();
    l.optSetFullBox();
  }
  if (previewlayer) {
    previewlayer->canvasWidth = uint32_t(d.canvas.width);
    previewlayer->canvasHeight = uint32_t(d.canvas.height);
  }
  cd = back;
  uploadPad();
  // The GPU engine's own textures for the pad, from what was just uploaded.
  if (userDoc(back)) {
    cd = 0;
    shad.onLoadMixer(back);
    cd = back;
  }
}

void saveMixer() {
  if (!doc || !doc[0].isOpen() || doc[0].modified == 0 || doc[0].path.empty()) return;
  mthr.saver.waitForFileSaving_withHDD();
  const int back = cd;
  cd = 0;
  _cvd writer;
  if (writer.saveFile(doc[0].path, 0)) doc[0].modified = 0;
  cd = back;
}

void calcTimer(float seconds) {
  if (!doc || cd == 0 || mixer.onMixer) return;
  mixer.total += seconds;
  if (mixer.total <= 0.5f) return;
  mixer.total = 0;
  if (!userDoc(cd)) return;
  const _DOCUMENT& c = doc[cd];
  if (c.canvas.strokeActive.load() || c.needUpload.load() || c.rebuildUnder || (wacom && wacom->penDown))
    return;
  if (links.filterOpen && links.filterOpen()) return;
  // The pad already matches when it is the family's file.
  if (doc[0].isOpen() && doc[0].path == padPath(c.isColorModeLAB())) return;
  saveMixer();
  loadMixer();
  markWndDirty(kWndPalette);
}

bool strokeEnded() {
  if (!mixer.onMixer || cd != 0 || !doc) return false;
  const _DOCUMENT& d = doc[0];
  return !d.canvas.strokeActive.load() && !(wacom && wacom->penDown) && !d.rebuildUnder;
}

void calcAutoUndo() {
  if (!mixer.onMixer || !doc) return;
  _DOCUMENT& d = doc[0];
  if (d.needUpload.load() && d.canvas.textures) d.canvas.drawSubImage();
  if (mixer.autoUndo && mixer.mixMode == 1 && links.undo) {
    // The brush keeps the paint it took up; the pad goes back.
    const int active = irf ? irf->activeWnd : -1;
    if (irf) irf->activeWnd = kWndPalette;
    links.undo(false);
    if (d.needUpload.load() && d.canvas.textures) d.canvas.drawSubImage();
    if (irf) irf->activeWnd = active;
  }
  mixer.onMixer = 0;
  cd = userDoc(mixer.returnDoc) ? mixer.returnDoc : 1;
  shad.returnFromMixer(true);
  markWndDirty(kWndPalette);
}

bool mouseInMixer() { return wnd && wnd[kWndPalette].shown && !wnd[kWndPalette].collapsed && inArea(); }

// ---- Pad ---------------------------------------------------------------------------

void clearPad() {
  if (!doc || !doc[0].isOpen()) return;
  {
    const _padScope scope;
    freeCurrentLayerTiles(doc[0]);
  }
  uploadPad();
}

void setBackground(int i) {
  if (!doc || !doc[0].isOpen() || i < 0 || i > 5) return;
  const _rgba c = kCells[i];
  mixer.bgColor = {float(c.r), float(c.g), float(c.b), 255};
  _DOCUMENT& d = doc[0];
  d.bgMode = 2;
  d.bgColor = padColour(c);
  d.modified = 2;
  uploadPad();
}

bool undoOnPad(bool redo) {
  if (!irf || irf->activeWnd != kWndPalette || !doc || !doc[0].isOpen() || !links.undo || cd == 0) return false;
  {
    const _padScope scope;
    links.undo(redo);
    if (doc[0].needUpload.load() && doc[0].canvas.textures) doc[0].canvas.drawSubImage();
  }
  markWndDirty(kWndPalette);
  return true;
}

}  // namespace mixingpad

// ---- Window kind -------------------------------------------------------------------

using namespace mixingpad;

void createObj_Palette(_wnd& w) {
  w.createStandart(3);
  w.buttons.resize(kButtons);
  for (int i = 3; i < kButtons; i++) {
    _button& b = w.buttons[size_t(i)];
    b = _button();
    b.owner = w.id, b.index = i, b.x = -1000;
  }
  w.buttons[kPaint].icon = 37, w.buttons[kPaint].toggle = 1;
  w.buttons[kMix].icon = 196, w.buttons[kMix].toggle = 1;
  w.buttons[kPick].icon = 66, w.buttons[kPick].toggle = 1;
  w.buttons[kClear].icon = 127;
  for (int k = 0; k < 6; k++) w.buttons[size_t(kFirstCell + k)].icon = -1;
  w.buttons[5].visible = w.buttons[6].visible = 0;
}

void drawObjects_Palette(_wnd& w) {
  if (w.buttons.size() < size_t(kButtons)) return;
  if (!w.layoutOnly && w.captionH > 0) w.drawCaption();
  if (w.collapsed) return;
  layout(w);
  w.buttons[kPaint].pressed = mixer.mixMode == 0 && !mixer.pickMode;
  w.buttons[kMix].pressed = mixer.mixMode == 1 && !mixer.pickMode;
  w.buttons[kPick].pressed = mixer.pickMode;
  if (w.layoutOnly || notRealDrawFl || !irf) return;
  const _rgbaf* t = irf->themeColors;
  for (int i : {kPaint, kMix, kPick, kClear}) w.buttons[size_t(i)].draw();
  for (int i : {kMix, kClear, kFirstCell}) {
    const _button& b = w.buttons[size_t(i)];
    drawRazdelitelVert(b.x - 5, b.y + 2, b.x - 5, b.y + 18, t[kThemeGRAY], 1);
  }
  for (int k = 0; k < 6; k++) {
    const _button& b = w.buttons[size_t(kFirstCell + k)];
    const _rgba c = kCells[k];
    drawRectSimple(b.x, b.y, b.w, b.h, {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1});
    drawRectSimple(b.x, b.y, b.w, b.h, t[kThemeBLACK], 1);
  }
  const float ax = mixer.area[0], ay = mixer.area[1], aw = mixer.area[2], ah = mixer.area[3];
  drawRectSimple(ax - 1, ay - 1, aw + 2, ah + 2, t[kThemeBLACK], 1);
  if (!doc || !doc[0].isOpen() || !doc[0].canvas.textures || !links.renderCanvas) return;
  // The pad through its own viewport, at one pad pixel per window unit.
  const float S = Scale(w.id);
  const float pw = aw * S, ph = ah * S;
  glViewport(int(ax * S), int(w.texH - (ay + ah) * S), int(pw), int(ph));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2Dmy(0, pw, ph, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  shirf.prepareOrtho(0, 0, pw, ph);
  {
    _canvas& c = doc[0].canvas;
    const float saved[4] = {c.posx, c.posy, c.scale, c.angle};
    const int back = cd;
    c.posx = c.posy = 0, c.scale = S, c.angle = 0;
    cd = 0;
    mixer.drawingPad = 1;
    links.renderCanvas();
    drawPadOutline(w, S, pw, ph);
    mixer.drawingPad = 0;
    cd = back;
    c.posx = saved[0], c.posy = saved[1], c.scale = saved[2], c.angle = saved[3];
  }
  glViewport(0, 0, int(w.texW), int(w.texH));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2Dmy(0, w.texW, w.texH, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  shirf.prepareOrtho(0, 0, w.texW, w.texH);
}

void getMessage_Palette(_wnd& w, unsigned msg) {
  if (w.buttons.size() < size_t(kButtons)) return;
  w.getMessageStandart(msg);
  if (w.collapsed) return;
  layout(w);
  // The toolbar.
  if (w.buttons[kPaint].getMessage(msg)) mixer.mixMode = 0, mixer.pickMode = 0, w.dirty = 1;
  if (w.buttons[kMix].getMessage(msg)) mixer.mixMode = 1, mixer.pickMode = 0, w.dirty = 1;
  if (w.buttons[kPick].getMessage(msg)) mixer.pickMode ^= 1, w.dirty = 1;
  if (w.buttons[kClear].getMessage(msg)) clearPad();
  for (int k = 0; k < 6; k++)
    if (w.buttons[size_t(kFirstCell + k)].getMessage(msg)) setBackground(k);
  // The outline follows the pointer over the pad and goes when it leaves.
  if (msg == kMsgMove && (gOutlineShown || inArea())) w.dirty = 1;
  // The paint area: a press on it, or a drag that comes onto it with the
  // button held, paints or picks.
  if (!doc || !doc[0].isOpen() || mixer.onMixer || cd == 0 || !irf) return;
  const bool pressed = msg == kMsgLeftDown, dragging = msg == kMsgMove && wacom && wacom->penDown;
  if (!(pressed || dragging) || !inArea()) return;
  if (picking()) return pick();
  // A drag that holds a control, or a stroke still running on the document,
  // is not a stroke on the pad.
  if (dragging && (irf->pointerCaptured || (userDoc(cd) && doc[cd].canvas.strokeActive.load()))) return;
  startStroke();
}
