// The navigator panel: the preview picture, the view frame and the view
// controls.
#include "panels/navigator/navigator_panel.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/canvas.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "selection/free_transform.h"
#include "foundation/lab_tables.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/slider.h"
#include "ui/wnd.h"
#include "ui/window_ids.h"

_navigatoroptions navigatorOptions;

namespace {

// Buttons after the three caption buttons.
constexpr int kBtnFit = 3, kBtnMirror = 4, kBtn100 = 5, kBtnNoRotation = 6, kButtons = 7;
constexpr int kSliderZoom = 0, kSliderRotation = 1;
constexpr float kPi = 3.14159265358979f;
constexpr int kPictureSide = 256;

// Written by each full draw and read by the next message, so a move is measured from the frame the
// user last saw. Until a first draw fills it, valid is false and navigatorMoveView does nothing.
_navframe gFrame;
// Made on the first picture and then reused; 0 means it has not been generated yet.
uint32_t gPicture = 0;

// Guards the fixed button and slider indexes above; drawing and messages both stop here while the
// controls are not there.
bool ready(const _wnd& w) { return w.buttons.size() >= size_t(kButtons) && w.polzuns.size() >= 2; }

_DOCUMENT* current() { return doc && cd >= 0 && doc[cd].isOpen() ? &doc[cd] : nullptr; }

float margin() { return irf ? irf->panelMargin : 10; }

// The composite of the document, reduced into a texture of at most 256 on
// the longer side.
void makePicture(const _DOCUMENT& d, int& pw, int& ph) {
  // pw and ph stay 0 when there is no composite or no canvas area, and the caller takes that as
  // nothing to draw.
  const int W = d.canvas.width, H = d.canvas.height;
  pw = ph = 0;
  if (!d.renderdata || W <= 0 || H <= 0) return;
  // The longer side is brought to 256: 1024 x 512 gives f = 0.25 and a 256 x 128 picture. A canvas
  // smaller than that is not enlarged, as the min with W and H keeps its own size, and the max
  // keeps a very thin canvas at least one pixel wide.
  const float f = float(kPictureSide) / float(std::max(W, H));
  pw = std::max(1, std::min(W, int(float(W) * f)));
  ph = std::max(1, std::min(H, int(float(H) * f)));
  std::vector<uint8_t> pic(size_t(pw) * size_t(ph) * 4);
  // A LAB document's composite holds L, a and b: shown as the canvas shows it.
  const bool lab = d.isColorModeLAB();
  for (int y = 0; y < ph; ++y) {
    // Nearest sampling at the middle of each output row: with 512 rows reduced to 128, row 0 reads
    // source row 2 rather than 0. The min keeps rounding from running past the last row.
    const size_t sy = size_t(std::min(H - 1, int((float(y) + 0.5f) * float(H) / float(ph))));
    const uint8_t* row = d.renderdata + sy * size_t(W) * 4;
    uint8_t* out = pic.data() + size_t(y) * size_t(pw) * 4;
    for (int x = 0; x < pw; ++x) {
      const size_t sx = size_t(std::min(W - 1, int((float(x) + 0.5f) * float(W) / float(pw))));
      uint8_t rgb[4];
      const uint8_t* p = row + sx * 4;
      if (lab) {
        // The table converts in place, so it works on a copy; converting at p would change the
        // document's own composite.
        rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2], rgb[3] = p[3];
        _mlab::LAB2RGB_table(rgb);
        p = rgb;
      }
      if (irf && irf->navigatorOption) {
        // The weights add up to 256, so the shift by 8 keeps white at 255 and the sum never leaves
        // the byte range.
        const uint8_t g = uint8_t((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
        out[0] = out[1] = out[2] = g;
      } else {
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
      }
      // The composite's own alpha is dropped; the preview is opaque.
      out[3] = 255;
      out += 4;
    }
  }
  if (gPicture == 0) glGenTextures(1, &gPicture);
  glBindTexture(GL_TEXTURE_2D, gPicture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The texture is specified anew each time, because the picture's size changes with the document.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, pic.data());
}

// Run before both drawing and message handling, so that the places that are hit are the places
// that are drawn. With a width of 300, a margin of 10 and no frame the sliders run from 10 to 245
// and the two button columns start at 250 and 273.
void placeControls(_wnd& w) {
  const float u = margin() + w.frameWidth, W = w.w, H = w.h, b = margin();
  _polzun& zoom = w.polzuns[kSliderZoom];
  _polzun& turn = w.polzuns[kSliderRotation];
  zoom.x = u, zoom.y = H - 47 - b, zoom.w = W - 55 - u, zoom.h = 20;
  turn.x = u, turn.y = H - 25 - b, turn.w = W - 55 - u, turn.h = 20;
  auto place = [&](int i, float x, float y) {
    _button& k = w.buttons[size_t(i)];
    k.x = x, k.y = y, k.w = k.h = 16;
  };
  place(kBtnFit, W - 40 - u, H - 45 - b);
  place(kBtnMirror, W - 40 - u + 23, H - 45 - b);
  place(kBtn100, W - 40 - u, H - 24 - b);
  place(kBtnNoRotation, W - 40 - u + 23, H - 24 - b);
}

}  // namespace

// Fits the canvas whole into the preview and centres it. A 560 x 280 canvas in a 280 x 217 preview
// gets k = 0.5, a picture of 280 x 140, dx = 0 and dy = 38.5. Without a canvas k stays 1 and the
// offsets 0.
_navlayout navigatorLayout(const _wnd& w, int canvasWidth, int canvasHeight) {
  _navlayout l;
  l.x = margin() + w.frameWidth;
  l.y = w.captionH + 4;
  // At least 1, so a window shrunk below its margins gives no zero or negative size.
  l.w = std::max(1.0f, w.w - 2 * l.x);
  l.h = std::max(1.0f, w.h - 53 - l.y - margin());
  if (canvasWidth <= 0 || canvasHeight <= 0) return l;
  l.k = std::min(l.w / float(canvasWidth), l.h / float(canvasHeight));
  l.dx = (l.w - float(canvasWidth) * l.k) / 2;
  l.dy = (l.h - float(canvasHeight) * l.k) / 2;
  return l;
}

// Narrows the part t0..t1 of the segment edge by edge. For a width of 100, (-50, 10)-(150, 10)
// enters at t = 0.25 and leaves at 0.75, which gives x from 0 to 100. The end points are changed
// only when the result is true.
bool clipToPreview(const _navlayout& l, float& x1, float& y1, float& x2, float& y2) {
  // Liang-Barsky against 0..w, 0..h.
  const float dx = x2 - x1, dy = y2 - y1;
  const float p[4] = {-dx, dx, -dy, dy}, q[4] = {x1, l.w - x1, y1, l.h - y1};
  float t0 = 0, t1 = 1;
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge: it is either wholly outside it, or the edge does not
    // limit it, and dividing by p would fail.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const float t = q[i] / p[i];
    // A negative p means the segment enters through this edge, a positive one that it leaves.
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // Both new ends are computed from the old first point, which the next line overwrites.
  const float ax = x1, ay = y1;
  x1 = ax + t0 * dx, y1 = ay + t0 * dy;
  x2 = ax + t1 * dx, y2 = ay + t1 * dy;
  return true;
}

// Takes three corners of the view rectangle through calPoint to canvas pixels, then by k, dx and
// dy into the preview. Three are enough for navigatorMoveView, which needs a diagonal and one
// edge; the fourth is worked out when drawing.
_navframe navigatorFrame(const _navlayout& l) {
  _navframe f;
  if (!current()) return f;
  const _viewrect r = getViewRect();
  const float wx[3] = {r.x1, r.x2, r.x2}, wy[3] = {r.y1, r.y1, r.y2};
  for (int i = 0; i < 3; ++i) {
    const _point p = calPoint(wx[i], wy[i]);
    f.x[i] = float(p.x) * l.k + l.dx;
    f.y[i] = float(p.y) * l.k + l.dy;
  }
  f.valid = true;
  return f;
}

// Turns the pointer's distance from the frame's centre into a shift of the canvas position in
// window pixels. With a visible width of 1000 and a frame edge of 100, r is 10; a pointer 5 to the
// right of the centre at angle 0 lowers posx by 50, or raises it by 50 in a mirrored view.
void navigatorMoveView(_canvas& view, bool mirrored, float mx, float my, const _navframe& f,
                       float visibleWidth) {
  if (!f.valid) return;
  // Corners 0 and 2 are opposite, so their midpoint is the centre however the view is turned.
  const float zx = (f.x[0] + f.x[2]) / 2, zy = (f.y[0] + f.y[2]) / 2;
  const float s = std::hypot(f.x[1] - f.x[0], f.y[1] - f.y[0]);
  // Written as a negation so that NaN is refused along with a zero length, before the division by
  // s.
  if (!(s > 0)) return;
  const float r = visibleWidth / s;
  const float a = std::atan2(my - zy, mx - zx);
  const float d = std::hypot(mx - zx, my - zy);
  float phi = view.angle * kPi / 180;
  if (mirrored) phi = -phi;
  const float sigma = mirrored ? -1.0f : 1.0f;
  view.posx -= sigma * r * d * std::cos(phi + a);
  view.posy -= r * d * std::sin(phi + a);
}

// False only when all three hold: the move tool is set, the pen is down and no cut is active in
// the current document.
bool liveRedrawNow() {
  const bool held = wacom && wacom->penDown;
  return !(tool == kToolMoveLayer && held && !(doc && doc[cd].cut.active));
}

void createObj_Navigator(_wnd& w) {
  w.w = 300, w.h = 300;
  w.x = float(DisplayWidth) - 305;
  w.createStandart(kButtons);
  const int icons[4] = {101, 29, 90, 91};
  for (int i = kBtnFit; i < kButtons; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.index = i;
    b.icon = icons[i - kBtnFit];
    b.w = b.h = 16;
  }
  // Static because the sliders keep pointers to these strings after this function has returned.
  static std::wstring names[2];
  names[0] = loc ? std::wstring(locText(194)) : std::wstring();
  names[1] = loc ? std::wstring(locText(195)) : std::wstring();
  w.polzuns.assign(2, _polzun());
  const int params[2] = {128, 127};
  for (int i = 0; i < 2; ++i) {
    _polzun& p = w.polzuns[size_t(i)];
    p.window = int16_t(w.id);
    p.paramId = params[i];
    p.index = i;
    p.name = &names[i];
  }
}

void drawObjects_Navigator(_wnd& w) {
  if (w.layoutOnly || !ready(w)) return;
  if (w.captionH > 0) w.drawCaption();
  if (w.collapsed) return;
  if (navigatorOptions.liveUpdate && liveRedrawNow()) w.keepDirtyOnce = 1;
  placeControls(w);
  _DOCUMENT* d = current();
  const _navlayout l = navigatorLayout(w, d ? d->canvas.width : 0, d ? d->canvas.height : 0);
  // In a pass without real drawing the layout, gFrame and the mirror button's state are still
  // brought up to date; only the painting is left out.
  const bool draw = !notRealDrawFl && irf;
  if (draw) drawRectSimple(l.x, l.y, l.w, l.h, irf->themeColors[kThemeBGROUND]);
  if (d && draw) {
    int pw = 0, ph = 0;
    makePicture(*d, pw, ph);
    if (pw > 0)
      drawRectTexturedGlint(l.x + l.dx, l.y + l.dy, float(d->canvas.width) * l.k,
                            float(d->canvas.height) * l.k, _rgbaf{1, 1, 1, 1}, gPicture);
  }
  // Stored even when no document is open, which makes it invalid and clears the frame of a
  // document since closed.
  gFrame = navigatorFrame(l);
  if (d && draw && navigatorOptions.viewFrame && gFrame.valid) {
    const _viewrect r = getViewRect();
    const _point p4 = calPoint(r.x1, r.y2);
    const float x4 = float(p4.x) * l.k + l.dx, y4 = float(p4.y) * l.k + l.dy;
    // The first corner is repeated at the end, so four segments close the outline.
    const float xs[5] = {gFrame.x[0], gFrame.x[1], gFrame.x[2], x4, gFrame.x[0]};
    const float ys[5] = {gFrame.y[0], gFrame.y[1], gFrame.y[2], y4, gFrame.y[0]};
    const _rgbaf c = irf->themeColors[kThemeSELECTION];
    // The frame is cut at the preview's edges: a turned or zoomed-out view
    // puts corners far outside it.
    for (int i = 0; i < 4; ++i) {
      float x1 = xs[i], y1 = ys[i], x2 = xs[i + 1], y2 = ys[i + 1];
      // Clipping works in preview coordinates; the preview's origin is added only afterwards.
      if (clipToPreview(l, x1, y1, x2, y2)) drawRazdelitel(l.x + x1, l.y + y1, l.x + x2, l.y + y2, c, 1);
    }
  }
  // The mirror button lit exactly while the view is mirrored.
  w.buttons[kBtnMirror].pressed = d && d->mirrorView;
  if (!draw) return;
  for (int i = kBtnFit; i < kButtons; ++i) w.buttons[size_t(i)].draw();
  for (_polzun& p : w.polzuns) p.draw();
}

void getMessage_Navigator(_wnd& w, unsigned msg) {
  w.getMessageStandart(msg);
  if (w.collapsed || !ready(w) || !irf) return;
  _DOCUMENT* d = current();
  if (!d) return;
  placeControls(w);
  // A press or drag in the preview moves the view, one step per redraw.
  const bool held = wacom && wacom->penDown;
  const _navlayout l = navigatorLayout(w, d->canvas.width, d->canvas.height);
  const float s = Scale(w.id);
  // From window pixels to preview units: with the window at 100, a scale of 2 and l.x = 10, a
  // pointer at 300 gives 90.
  const float mx = (mousex - w.x) / s - l.x, my = (mousey - w.y) / s - l.y;
  const bool inPreview = mx >= 0 && my >= 0 && mx < l.w && my < l.h;
  // While a redraw is pending gFrame still shows the view before the last step, and a second step
  // measured from it would add the same distance again. The dirty test therefore waits for the
  // redraw unless live update is on.
  if (held && navigatorOptions.viewFrame && !irf->pointerCaptured && inPreview &&
      (!w.dirty || navigatorOptions.liveUpdate) && (msg == kMsgLeftDown || msg == kMsgMove)) {
    const _viewrect r = getViewRect();
    navigatorMoveView(d->canvas, d->mirrorView, mx, my, gFrame, r.x2 - r.x1);
    w.dirty = 1;
    if (wnd) wnd[kWndBrush].dirty = 1;
  }
  for (_polzun& p : w.polzuns) p.getMessage(msg);
  if (w.buttons[kBtnFit].getMessage(msg)) d->centerCanvas();
  if (w.buttons[kBtnMirror].getMessage(msg)) d->canvas.reverseCanvas();
  if (w.buttons[kBtn100].getMessage(msg)) d->canvas.centerCanvas100();
  // The canvas keeps its angle in degrees; this call is given radians.
  if (w.buttons[kBtnNoRotation].getMessage(msg)) d->canvas.rotateCanvasAlf(d->canvas.angle * kPi / 180, 0);
}
