// The canvas view's transform: the window-to-canvas mapping, zooming,
// rotating, mirroring and the 100 % views, the temporary view tools and the
// window area the canvas is seen in.
//
// Contents: window to canvas | visible area | changed rectangle | zoom |
//           rotation and mirror | 100 % views | temporary tools
#include "document/canvas_view.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "foundation/options.h"
#include "foundation/tablet_thread.h"
#include "foundation/tool_ids.h"
#include "platform/drawn_cursor.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "stroke/mazok.h"
#include "ui/redraw.h"
#include "ui/window_requests.h"

constinit _canvasslots canvasslots{};

_canvasframe canvasFrame() { return canvasslots.frame ? canvasslots.frame() : _canvasframe{}; }

namespace {

void showZoom(float scale) {
  viewset.navigatorZoom = scale;
}

// Summed widths of the shown docked columns on one side, each addition
// truncated; `gap` is added per column.
float dockedWidth(const _canvasframe& f, bool left, float gap) {
  float sum = 0;
  for (int c = left ? 0 : 3; c < (left ? 3 : 6); ++c)
    if (f.columnUsed[c]) sum = float(int(sum + f.columnWidth[c] + gap));
  return sum;
}

// The mapping itself, shared by the document's view and the thread's copy.
_point mapPoint(float wx, float wy, float scale, float posx, float posy, float angle, bool mirror,
                int width) {
  _point p;
  const double u = double((wx - posx) / scale), v = double((wy - posy) / scale);
  // Pressure: the pen's while it is near the tablet, else the mouse's.
  p.pressure = wacom && wacom->penInProximity ? std::min(1.0f, wacom->pressure) : 0.99f;
  const float dist = std::hypot(mousex - mouseoldx, mousey - mouseoldy);
  p.speed = std::min(1.0f, float(dist / std::pow(scale, 0.2f) / 50));
  const double rot = angle * double(pi) / 180;
  if (wacom) {
    p.tilt = wacom->tiltAmount;
    p.rotation = float(wacom->rotation - rot + pi);
    p.tiltDirection = float(wacom->tiltDirection - rot + pi);
    if (mirror) {
      p.rotation = -p.rotation;
      p.tiltDirection = -p.tiltDirection;
    }
  }
  double phi;
  if (u != 0) {
    phi = std::atan(v / u);
    if (u > 0) phi += pi;
  } else {
    phi = v > 0 ? -double(pi) / 2 : double(pi) / 2;
  }
  const double r = std::sqrt(u * u + v * v);
  const double theta = pi + phi - rot;
  p.x = r * std::cos(theta);
  p.y = r * std::sin(theta);
  if (mirror) p.x = width - p.x;
  return p;
}

}  // namespace

// ---- Window to canvas ----------------------------------------------------------------

namespace {

// A brush stroke's points keep to the perspective guides' fan line while
// the guides are shown; the pointer between strokes goes free.
void lockToGuides(const _DOCUMENT& d, _point& p) {
  if (d.guidesMode != 1 || tool != kToolBrush || !d.canvas.strokeActive.load()) return;
  d.guides.lockPoint(p.x, p.y);
}

}  // namespace

// (The mixing pad's offset and the Shift line's axis lock join here when
// those tools exist.) A running stroke's points are bent by the line and
// ellipse rulers and kept on the perspective guides here.
_point calPoint(float wx, float wy) {
  if (!doc) {  // before start-up there is no view to undo
    _point p;
    p.x = wx;
    p.y = wy;
    p.pressure = 0.99f;
    return p;
  }
  _DOCUMENT& d = doc[cd];
  const _canvas& c = d.canvas;
  _point p = mapPoint(wx, wy, c.scale, c.posx, c.posy, c.angle, d.mirrorView != 0, c.width);
  d.ruler.calculateCircle(p.x, p.y);
  lockToGuides(d, p);
  return p;
}

_locDocParams::_locDocParams() {
  _tabletview now;
  if (doc) {
    const _DOCUMENT& d = doc[cd];
    now = {d.canvas.scale, d.canvas.posx, d.canvas.posy, d.canvas.angle, d.mirrorView};
  }
  const _tabletview v = wacomThread.viewFor(now);
  scale = v.zoom, posx = v.panX, posy = v.panY, angle = v.rotation, mirror = v.mirrored;
}

_point calPoint_THREAD(float wx, float wy, const _locDocParams& view) {
  const int width = doc ? doc[cd].canvas.width : 0;
  _point p = mapPoint(wx, wy, view.scale, view.posx, view.posy, view.angle, view.mirror != 0, width);
  if (doc) {
    doc[cd].ruler.calculateCircle(p.x, p.y);
    lockToGuides(doc[cd], p);
  }
  return p;
}

// ---- Visible area ----------------------------------------------------------------------

_viewrect getViewRect() {
  _viewrect r;
  const _canvasframe f = canvasFrame();
  float top = wndScaledHeight(kWndTopMenu);
  if (f.panelsShown) {
    r.x1 = dockedWidth(f, true, 4);
    r.x2 = float(WindowWidth) - dockedWidth(f, false, 4);
    if (wndShown(kWndUp)) top += wndScaledHeight(kWndUp);
  } else {
    r.x1 = 0;
    r.x2 = float(WindowWidth);
  }
  r.y1 = top;
  r.y2 = float(WindowHeight);
  return r;
}

// ---- Changed rectangle -------------------------------------------------------------------

void setDocputs(int x1, int y1, int x2, int y2) {
  if (!doc) return;
  _canvas& c = doc[cd].canvas;
  c.putx1 = x1;
  c.puty1 = y1;
  c.putx2 = x2;
  c.puty2 = y2;
}

void rect2docputs(_rectd r) { setDocputs(r.x1, r.y1, r.x2, r.y2); }

void docputs2rect(_rectd* r) {
  if (!doc) return;
  const _canvas& c = doc[cd].canvas;
  *r = _rectd{c.putx1, c.puty1, c.putx2, c.puty2};
}

// ---- Zoom ------------------------------------------------------------------------------------

void _canvas::resetZoom() {
  zoomMotion = 0;
  showZoom(scale);
  markWndDirty(8);
}

void _canvas::canvasZoomIn(bool keepMargin) { zoomBy(true, keepMargin); }
void _canvas::canvasZoomOut(bool keepMargin) { zoomBy(false, keepMargin); }

void _canvas::zoomBy(bool in, bool keepMargin) {
  float f;
  if (smoothzoom != 1.0f) {
    const float s = smoothzoom, dt = float(FPSherz);
    const float step = dt * (2.5f + 4 * (s - 0.5f));
    f = in ? 1 + step : 1 - step;
    smoothzoom = s - 5 * dt;
  } else {
    f = in ? zoomStep : 2 - zoomStep;
  }
  if (in ? f < 1 : f > 1) {  // the smooth zoom has run out
    zoomMotion = 0;
    smoothzoom = 1.0f;
    showZoom(scale);
    markWndDirty(8);
    return;
  }
  scale *= f;
  if (in && scale > 30) {
    scale /= f;
    return;
  }
  if (!in && scale < 0.01f) {
    scale /= f;
    zoomMotion = 0;
    showZoom(scale);
    markWndDirty(8);
    return;
  }
  const _canvasframe frame = canvasFrame();
  const int m = keepMargin && frame.activeWnd != 37 ? 50 : 0;
  const int px = int(mousex), py = int(mousey);
  float cx, cy;
  if (opt.zoomFlag && px >= m && px <= WindowWidth - m && py >= m && py <= WindowHeight - m) {
    cx = mousex;
    cy = mousey;
  } else {
    const float left = dockedWidth(frame, true, 0), right = dockedWidth(frame, false, 0);
    cx = float(int((float(WindowWidth) + left - right) * 0.5f));
    cy = float(int((WindowHeight + 20) * 0.5f));
  }
  posx = cx - (cx - posx) * f;
  posy = cy - (cy - posy) * f;
  showZoom(scale);
}

// ---- Rotation and mirror ---------------------------------------------------------------------

namespace {

// Turns the canvas origin about the window centre by delta degrees.
void turnOrigin(_canvas& c, float delta) {
  const float cx = float(WindowWidth) / 2, cy = float(WindowHeight) / 2;
  const double r = std::hypot(double(c.posx - cx), double(c.posy - cy));
  if (r == 0) return;  // the origin is the centre: it stays
  double phi = std::atan(double(cy - c.posy) / double(cx - c.posx));
  if (cx - c.posx > 0) phi += pi;
  const double theta = phi + delta * double(pi) / 180;
  c.posx = float(cx + r * std::cos(theta));
  c.posy = float(cy + r * std::sin(theta));
}

}  // namespace

void _canvas::rotateCanvas(float x, float y) {
  const float cx = float(WindowWidth) / 2, cy = float(WindowHeight) / 2;
  const float a1 = getAlfa(cx, cy, x, y), a0 = getAlfa(cx, cy, mouseoldx, mouseoldy);
  const auto [d, dir] = raznicaUglov(a1, a0);
  const float delta = -dir * d * 180 / pi;
  angle += delta;
  while (angle < 0) angle += 360;
  while (angle > 360) angle -= 360;
  viewset.navigatorRotation = angle;
  turnOrigin(*this, delta);
}

void _canvas::rotateCanvasAlf(float a, float b) {
  const auto [d, dir] = raznicaUglov(a, b);
  const float delta = -dir * d * 180 / pi;
  angle += delta;
  turnOrigin(*this, delta);
}

// (Over the reference panel the panel's own picture is mirrored instead,
// once that panel exists.)
void _canvas::reverseCanvas() {
  _DOCUMENT* d = nullptr;
  if (doc)
    for (int i = 0; i < kDocumentCount; ++i)
      if (&doc[i].canvas == this) d = &doc[i];
  if (!d) return;
  d->mirrorView = d->mirrorView ? 0 : 1;
  const double theta = angle * double(pi) / 180, w = double(width) * scale;
  posx = float(WindowWidth - posx - w * std::cos(theta));
  posy = float(posy + w * std::sin(theta));
  angle = -angle;
  markWndDirty(37);
}

// ---- 100 % views --------------------------------------------------------------------------------

void _canvas::centerCanvas100() {
  angle = 0;
  scale = 1;
  const _canvasframe f = canvasFrame();
  const float left = dockedWidth(f, true, 4) + 10, right = dockedWidth(f, false, 4) + 10;
  float top = wndScaledHeight(kWndTopMenu) + 10;
  if (wndShown(kWndUp)) top += wndScaledHeight(kWndUp);
  posx = (float(WindowWidth) - left - right) * 0.5f + left - float(width) * 0.5f;
  posy = top - 5 + (float(WindowHeight) - top) * 0.5f - float(height) * 0.5f;
  viewset.navigatorRotation = 0;
  showZoom(1);
  markWndDirty(8);
}

void _canvas::centerCanvas100_nocenter() {
  const float z = viewset.navigatorZoom;
  const float k = (z - 1) / scale;
  scale = 1;
  posx += (float(WindowWidth) / 2 - posx) * k;
  posy += (float(WindowHeight) / 2 - posy) * k;
  showZoom(1);
  markWndDirty(37);
  markWndDirty(8);
}

// ---- Temporary tools ------------------------------------------------------------------------------

namespace {

// Cursor slots of the hand, the drag zoom and the rotation.
constexpr int kCursorHand = 1, kCursorZoom = 22, kCursorRotate = 14;

void temporaryTool(int id, int cursor) {
  const _canvasframe f = canvasFrame();
  if (f.activeWnd != -1) return;
  tool = id;
  if (f.cursorTextures) setMyCursor(int32_t(f.cursorTextures[cursor]));
  mazok[cm == 1 ? 1 : 0].penDown.store(0);
}

}  // namespace

void _canvas::canvasMove() { temporaryTool(2, kCursorHand); }
void _canvas::canvasFastZoom() { temporaryTool(58, kCursorZoom); }
void _canvas::canvasRotate() { temporaryTool(3, kCursorRotate); }
