// The colour wheel: layout, drawing, the pointer, the limit windows.
#include "ui/widgets/colour_picker.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/painting_colours.h"
#include "brush/main_colour.h"
#include "foundation/lab_tables.h"
#include "ui/colour_state.h"
#include "ui/panels/colour_windows/colour_windows.h"
#include "ui/panels/custom_panels/custom_transfer.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/messages.h"
#include "ui/wnd.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Smallest width of a limit window. Keeping every window at least this wide keeps the clamp bounds
// in setLimit in order and the division by the width in draw away from zero.
constexpr float kLeastWindow = 0.1f;
// Values stored in the shared tool variable by a press, so that later move messages know which
// drag they continue.
constexpr int kToolFieldDrag = 16, kToolHueDrag = 17, kToolLimitDrag = 67;

// HSV2RGB fills channels on a 0..255 scale; they are divided down to the 0..1 that glColor4f
// takes.
_rgbaf hsvColour(float h, float s, float v) {
  _rgba c{0, 0, 0, 255};
  HSV2RGB(c, _hsb{h, s, v});
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
}

// Without a tablet object the pen counts as up, so no drag can run.
bool penDown() { return wacom && wacom->penDown; }

float ringWidthOf(const _colorpicker& p) { return p.outerRadius - p.innerRadius; }

// Pointer relative to the owner window, in its units.
void pointerUnits(int owner, float& x, float& y) {
  // Dividing by the window's scale gives the units centerX and the radii are kept in: pointer 300,
  // window at 100 and scale 2 give 100.
  const float s = Scale(owner);
  x = (mousex - wnd[owner].x) / s;
  y = (mousey - wnd[owner].y) / s;
}

// Twice the signed area of a, b, p: its sign tells the side of line a-b on which p lies, and zero
// means p is on the line.
double cross(_vec2d a, _vec2d b, _vec2d p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// A point is outside only when the three signs disagree, so the corners may come in either
// winding, and a point on an edge, where a term is zero, counts as inside.
bool inTriangle(_vec2d a, _vec2d b, _vec2d c, _vec2d p) {
  const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

double dist(_vec2d a, _vec2d b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Where the ray from a through b meets the segment p..q; false when it misses.
bool rayHits(_vec2d a, _vec2d b, _vec2d p, _vec2d q, _vec2d& out) {
  // Solves a + t*(b-a) = p + u*(q-p) with cross products. A denominator near zero means parallel
  // lines, or a equal to b, which has no direction.
  const double rx = b.x - a.x, ry = b.y - a.y, sx = q.x - p.x, sy = q.y - p.y;
  const double den = rx * sy - ry * sx;
  if (std::fabs(den) < 1e-12) return false;
  const double t = ((p.x - a.x) * sy - (p.y - a.y) * sx) / den;
  const double u = ((p.x - a.x) * ry - (p.y - a.y) * rx) / den;
  // t has no upper bound, so the hit may lie beyond b. The small slack on u lets a ray through an
  // end of the segment still count despite rounding.
  if (t < 0 || u < -1e-9 || u > 1 + 1e-9) return false;
  out = {a.x + t * rx, a.y + t * ry};
  return true;
}

}  // namespace

float hueAtAngle(float degrees) {
  // Inverse of the + 210 that draw uses for the ring and the hue marker; the two must change
  // together. A pointer straight right is angle 0, giving -210 and then hue 150; straight up is
  // -90, giving -300 and then hue 60.
  float h = degrees - 210;
  while (h < 0) h += 360;
  while (h >= 360) h -= 360;
  return h;
}

_lim checkedLimits(float lower, float upper) {
  // Non-finite values are replaced first, because std::clamp would let a NaN through.
  if (!std::isfinite(lower)) lower = 0;
  if (!std::isfinite(upper)) upper = 1;
  lower = std::clamp(lower, 0.0f, 1.0f);
  upper = std::clamp(upper, 0.0f, 1.0f);
  // Also catches limits in the wrong order. The upper end is set first and the lower derived from
  // it, so the window stays inside 0..1: 0.95 and 0.97 become 0.9 and 1, while 0.5 and 0.2 become
  // 0.5 and 0.6.
  if (upper - lower < kLeastWindow) {
    upper = std::min(1.0f, lower + kLeastWindow);
    lower = upper - kLeastWindow;
  }
  return {lower, upper};
}

_colorpicker::_colorpicker() = default;

void _colorpicker::layout() {
  if (!wnd || owner < 0 || owner >= kWindowCount) return;
  // These windows keep the centre and radii already stored in the picker; only fieldHalf is worked
  // out anew for them.
  const bool custom = owner == 23 || owner == 27 || owner == 28;
  float ring = ringWidthOf(*this);
  if (!custom) {
    const _wnd& w = wnd[owner];
    const float top = w.popup ? 0 : w.captionH;
    const float m = irf ? irf->panelMargin : 8;
    centerX = w.w / 2;
    // The floor of 40 keeps the radius positive in a very short window: (40 - 20) / 2 leaves 10,
    // provided the width is at least 40 too.
    const float avail = std::max(40.0f, w.h - top - m - bottomReserve);
    centerY = top + avail / 2;
    // The wheel fits the smaller of width and free height, with 10 units spare on each side. A
    // width of 220 and free height of 269 give radius 100, ring 13.75 and inner radius 86.25.
    outerRadius = (std::min(std::trunc(w.w), std::trunc(avail)) - 20) / 2;
    ring = std::clamp(w.w / 16, 4.0f, 15.0f);
    innerRadius = outerRadius - ring;
  }
  // Half the side of the square inscribed in the outer circle, less the ring width, which keeps
  // the corners inside the ring. Radius 100 and ring 13.75 give about 57, so a corner lies about
  // 80.6 from the centre, within 86.25.
  fieldHalf = std::sqrt(outerRadius * outerRadius / 2) - ring;
}

void _colorpicker::triangleCorners(_vec2d& w, _vec2d& h, _vec2d& k) const {
  // Distance from centre to corner, a tenth of fieldHalf short of the inner radius. The factors
  // 1/2 and 0.866 are the cosine and sine of 60 degrees, making an equilateral triangle that
  // points right, with w at the upper left and k at the lower left.
  const double t = outerRadius - ringWidthOf(*this) - fieldHalf / 10;
  w = {centerX - t / 2, centerY - 0.866 * t};
  h = {centerX + t, centerY};
  k = {centerX - t / 2, centerY + 0.866 * t};
}

void _colorpicker::triangleSatVal(float x, float y, float& s, float& v) const {
  // Brightness is how far m lies from K towards edge W-H; saturation is how far it lies along the
  // cut parallel to W-H at that brightness. The midpoint of W-H gives v 1 and s 0.5, the
  // triangle's centre v 2/3 and s 0.5. draw does the reverse to place the marker.
  _vec2d W, H, K;
  triangleCorners(W, H, K);
  // Clamping to the bounding box first keeps m.x between the left edge and H, so a drag outside
  // still has an edge point to land on.
  _vec2d m{std::clamp<double>(x, W.x, H.x), std::clamp<double>(y, W.y, K.y)};
  if (!inTriangle(W, H, K, m)) {
    // Onto the edge above or below, straight up or down.
    const bool upper = m.y <= centerY;
    const _vec2d a = upper ? W : K;
    const double f = (m.x - a.x) / (H.x - a.x);
    m = f >= 0 && f <= 1 ? _vec2d{m.x, a.y + f * (H.y - a.y)} : a;
  }
  _vec2d X;
  // At K itself the ray has no direction and misses; H stands in, and the zero distance then gives
  // v 0 and, through the guard below, s 0.
  if (!rayHits(K, m, W, H, X)) X = H;
  const double kx = dist(K, X);
  v = kx > 0 ? float(std::min(1.0, dist(K, m) / kx)) : 0;
  const _vec2d q1{K.x + v * (W.x - K.x), K.y + v * (W.y - K.y)};
  const _vec2d q2{K.x + v * (H.x - K.x), K.y + v * (H.y - K.y)};
  const double q = dist(q1, q2);
  s = q > 1e-9 ? float(std::min(1.0, dist(q1, m) / q)) : 0;
}

void _colorpicker::setLimit(int handle, float f) {
  // A handle stops 0.1 short of its partner, which never moves: with satLim.high at 0.6, the low
  // handle goes no further than 0.5. The window must already be at least 0.1 wide and within 0..1,
  // or the clamp bounds would be reversed.
  switch (handle) {
    case 1: satLim.low = std::clamp(f, 0.0f, satLim.high - kLeastWindow); break;
    case 2: satLim.high = std::clamp(f, satLim.low + kLeastWindow, 1.0f); break;
    case 3: valLim.low = std::clamp(f, 0.0f, valLim.high - kLeastWindow); break;
    case 4: valLim.high = std::clamp(f, valLim.low + kLeastWindow, 1.0f); break;
    default: break;
  }
}

void _colorpicker::sdvigLims() {
  const float wx = satLim.high - satLim.low, wy = valLim.high - valLim.low;
  // Near an end of the axis the window stops at the end and is no longer centred: width 0.4 and
  // sat 0.9 give 0.6..1. Brightness is flipped first because valLim counts down from the
  // brightest.
  satLim.low = std::clamp(sat - wx / 2, 0.0f, 1 - wx);
  satLim.high = satLim.low + wx;
  valLim.low = std::clamp((1 - val) - wy / 2, 0.0f, 1 - wy);
  valLim.high = valLim.low + wy;
  if (wnd) wnd[4].dirty = 1;
}

void _colorpicker::applyColour() const {
  // The flags are raised before the call, so they are already set while the new colour is being
  // spread.
  colourState.resyncRgb = colourState.resyncLab = colourState.resyncHsv = 1;
  setColorForColorPicker(owner, true, this);
}

// ---- Drawing ------------------------------------------------------------------

void _colorpicker::draw() {
  if (!enabled || !wnd || !irf) return;
  // A limit drag clears limitsShown so that the full range is visible; once the pen is up, the
  // narrowed field returns here.
  if (!penDown()) limitsShown = limitsOn;
  layout();
  // Such a pass still refreshes the layout that getMessage tests against, but paints nothing.
  if (notRealDrawFl) return;
  const float S = Scale(owner);
  const _rgbaf* t = irf->themeColors;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  // Alpha writes stay off for the whole wheel, so blending leaves the target's alpha alone; they
  // are turned on again at the end.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  // The ring: hue i at angle i + 210; in a LAB document each hue shows the
  // border colour the field of that hue reaches.
  const bool lab = currentDocLab();
  glBegin(GL_QUADS);
  for (int i = 0; i < 360; i++) {
    const _rgbaf c = lab ? _mlab::ringColour(float(i)) : hsvColour(float(i), 1, 1);
    glColor4f(c.r, c.g, c.b, 1);
    // i - 150 is i + 210 less a full turn, so each hue fills one degree, starting at its own
    // angle.
    const float a0 = float(i - 150) * kPi / 180, a1 = float(i - 149) * kPi / 180;
    // Raw vertices are in pixels and need the scale, while drawCircle and Line below are given
    // window units.
    const float ro = outerRadius * S, ri = innerRadius * S;
    const float cx = centerX * S, cy = centerY * S;
    glVertex2f(cx + ro * std::cos(a0), cy + ro * std::sin(a0));
    glVertex2f(cx + ro * std::cos(a1), cy + ro * std::sin(a1));
    glVertex2f(cx + ri * std::cos(a1), cy + ri * std::sin(a1));
    glVertex2f(cx + ri * std::cos(a0), cy + ri * std::sin(a0));
  }
  glEnd();
  drawCircle(centerX, centerY, outerRadius + 1, t[10], 2);
  drawCircle(centerX, centerY, innerRadius - 1, t[10], 1);
  // The hue marker.
  {
    const float a = (hue + 210) * kPi / 180;
    glMyColor4f(t[11]);
    glLineWidth(4);
    Line(centerX + (outerRadius + 2) * std::cos(a), centerY + (outerRadius + 2) * std::sin(a),
         centerX + (innerRadius - 2) * std::cos(a), centerY + (innerRadius - 2) * std::sin(a), 3);
    glLineWidth(1);
  }
  const bool lim = limitsShown != 0;
  // The LAB fields show the colour panel's hue.
  const float fieldHue = colourPickerOf(4) ? colourPickerOf(4)->hue : hue;
  // Far outside the window, so the marker drawn below is out of sight when the colour lies outside
  // the limit windows.
  float mx = -5000, my = -5000;
  // Turns a value into its fraction of the window: 0.3 in 0.2..0.6 gives 0.25. f is left alone
  // when the value is outside.
  auto inWindow = [](float v, _lim l, float& f) {
    if (v < l.low || v > l.high) return false;
    f = (v - l.low) / (l.high - l.low);
    return true;
  };
  float fs = sat, fv = 1 - val;
  const bool visible = !lim || (inWindow(sat, satLim, fs) && inWindow(1 - val, valLim, fv));
  if (!triangle) {
    const float s = 2 * fieldHalf, left = centerX - fieldHalf, top = centerY - fieldHalf;
    // One quad per pixel row, never none. Within a row brightness is fixed and colour is linear in
    // saturation, so blending between the two ends is enough.
    const int rows = std::max(1, int(s * S));
    if (lab) {
      _mlab::drawColorpickerQuad_limits(left * S, top * S, s * S, lim ? valLim : _lim{0, 1},
                                        lim ? satLim : _lim{0, 1}, fieldHue);
    } else {
      glBegin(GL_QUADS);
      for (int y = 0; y < rows; y++) {
        const float f = float(y) / float(rows);
        _rgbaf l, r;
        if (lim) {
          const float b = 1 - (valLim.low + (valLim.high - valLim.low) * f);
          l = darken(hsvColour(hue, satLim.low, 1), b);
          r = darken(hsvColour(hue, satLim.high, 1), b);
        } else {
          const float d = std::trunc(255 * f) / 255;
          l = {1 - d, 1 - d, 1 - d, 1};
          r = darken(hsvColour(hue, 1, 1), 1 - d);
        }
        const float y0 = (top * S) + float(y), y1 = y0 + 1;
        glColor4f(l.r, l.g, l.b, 1), glVertex2f(left * S, y0);
        glColor4f(r.r, r.g, r.b, 1), glVertex2f((left + s) * S, y0);
        glColor4f(r.r, r.g, r.b, 1), glVertex2f((left + s) * S, y1);
        glColor4f(l.r, l.g, l.b, 1), glVertex2f(left * S, y1);
      }
      glEnd();
    }
    // Tests limitsOn, not limitsShown, so the handles stay visible while one is dragged over the
    // full field.
    if (limitsOn) {
      const float u = fieldHalf / 10;
      for (float b : {satLim.low, satLim.high}) drawRectSimple(left + s * b - 1, top + s, 2, u, t[7]);
      for (float b : {valLim.low, valLim.high}) drawRectSimple(left + s, top + s * b - 1, u, 2, t[7]);
    }
    if (visible) mx = left + s * fs, my = top + s * fv;
  } else {
    _vec2d W, H, K;
    triangleCorners(W, H, K);
    // With limits, the corners take the colours at the window's ends, and K is then the darkest
    // allowed colour instead of black.
    const _rgbaf cw = lim ? hsvColour(hue, satLim.low, 1 - valLim.low) : _rgbaf{1, 1, 1, 1};
    const _rgbaf ch = lim ? hsvColour(hue, satLim.high, 1 - valLim.low) : hsvColour(hue, 1, 1);
    const _rgbaf ck = lim ? hsvColour(hue, satLim.high, 1 - valLim.high) : _rgbaf{0, 0, 0, 1};
    if (lab) {
      const _vec2d a{W.x * S, W.y * S}, b{H.x * S, H.y * S}, k{K.x * S, K.y * S};
      _mlab::drawColorpickerTri_limits(a, b, k, lim ? valLim : _lim{0, 1}, lim ? satLim : _lim{0, 1},
                                       fieldHue);
    } else {
      glShadeModel(GL_SMOOTH);
      glBegin(GL_TRIANGLES);
      glColor4f(cw.r, cw.g, cw.b, 1), glVertex2f(float(W.x) * S, float(W.y) * S);
      glColor4f(ch.r, ch.g, ch.b, 1), glVertex2f(float(H.x) * S, float(H.y) * S);
      glColor4f(ck.r, ck.g, ck.b, 1), glVertex2f(float(K.x) * S, float(K.y) * S);
      glEnd();
    }
    glMyColor4f(t[4]);
    Line(float(W.x), float(W.y), float(H.x), float(H.y), 3);
    Line(float(H.x), float(H.y), float(K.x), float(K.y), 3);
    Line(float(K.x), float(K.y), float(W.x), float(W.y), 3);
    if (visible) {
      const double v = 1 - fv;
      const _vec2d p{W.x + fs * (H.x - W.x), W.y + fs * (H.y - W.y)};
      mx = float(K.x + v * (p.x - K.x)), my = float(K.y + v * (p.y - K.y));
    }
  }
  // The colour marker, dark over light colours.
  const float luma = lab ? maincolor.r : 0.299f * maincolor.r + 0.587f * maincolor.g + 0.114f * maincolor.b;
  const float r = std::clamp(fieldHalf / 12, 2.0f, 6.0f) + 1;
  drawCircle(mx, my, r, luma > 128 ? _rgbaf{0, 0, 0, 1} : _rgbaf{1, 1, 1, 1}, 1);
  // The swatches of the main and second colour.
  if (owner == 4 || owner == 60) {
    const float a = fieldHalf / 3, q = a / 4;
    const float top = wnd[owner].popup ? 0 : wnd[owner].captionH;
    auto screen = [lab](const _rgbaf& c) {
      _rgbaf o{c.r / 255, c.g / 255, c.b / 255, 1};
      if (lab) _mlab::LAB2RGB_table(c, &o), o.a = 1;
      return o;
    };
    const _rgbaf second = screen(secondcolor), main = screen(maincolor), prev = screen(prevcolor);
    const _rgbaf frame{(second.r + 1) / 2, (second.g + 1) / 2, (second.b + 1) / 2, 1};
    // Painted back to front: the second colour, shifted by a quarter of its size, lies under the
    // main colour, whose lower half shows the previous one.
    drawRectSimple(swatchX + q - 1, swatchY + top + q - 1, a + 2, a + 2, frame);
    drawRectSimple(swatchX + q, swatchY + top + q, a, a, second);
    drawRectSimple(swatchX, swatchY + top, a + 1, a - 1, t[4]);
    drawRectSimple(swatchX, swatchY + top, a, a / 2, main);
    drawRectSimple(swatchX, swatchY + top + a / 2 - 1, a, a / 2, prev);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// ---- Input -------------------------------------------------------------------

void _colorpicker::getMessage(unsigned msg) {
  if (!enabled || !wnd || !irf || owner < 0 || owner >= kWindowCount) return;
  // While a custom panel is edited a press on the wheel drags a copy into it.
  if (msg == kMsgLeftDown && beginPickerCopyDrag(*this)) return;
  const float S = Scale(owner);
  if (msg == kMsgLeftUp) wnd[owner].dirty = 1;
  // Runs before the message filter below, so any message that arrives with the pen up ends the
  // limit drag.
  if (tool == kToolLimitDrag && !penDown()) {
    irf->pointerCaptured = 0;
    limitsShown = limitsOn;
  }
  if (msg != kMsgMove && msg != kMsgLeftDown) return;
  float px, py;
  pointerUnits(owner, px, py);
  // Uses the geometry left by the last layout, so presses are tested against the wheel as it was
  // laid out.
  const float s = 2 * fieldHalf, left = centerX - fieldHalf, top = centerY - fieldHalf;
  _vec2d W, H, K;
  triangleCorners(W, H, K);

  // The limit handles.
  if (limitsOn && !irf->pointerCaptured && msg == kMsgLeftDown) {
    const float u = fieldHalf / 10;
    for (int hnd = 1; hnd <= 4; hnd++) {
      const bool satHandle = hnd <= 2;
      const float b = hnd == 1 ? satLim.low : hnd == 2 ? satLim.high : hnd == 3 ? valLim.low : valLim.high;
      // Divided by the scale, so each handle's catch area stays 6 pixels wide at any zoom, set
      // slightly to one side of or around its mark.
      const float off = (hnd % 2 == 1 ? 4 : hnd == 2 ? 3 : 2) / S;
      bool hit;
      if (!triangle) {
        hit = satHandle ? irf->mouseInRect(left + s * b - off, top + s, 6 / S, u, owner)
                        : irf->mouseInRect(left + s, top + s * b - off, u, 6 / S, owner);
      } else if (satHandle) {
        const float lx = float(W.x + b * (H.x - W.x)), ly = float(W.y + b * (H.y - W.y));
        hit = irf->mouseInRect(lx - off, ly - u, 6 / S, u, owner);
      } else {
        const float ly = float(W.y + b * (K.y - W.y));
        hit = irf->mouseInRect(float(W.x) - u, ly - off, u, 6 / S, owner);
      }
      if (hit) {
        tool = kToolLimitDrag;
        irf->dragIndex = hnd;
        irf->pointerCaptured = 1;
        limitsShown = 0;
        return;
      }
    }
  }
  if (msg == kMsgMove && !penDown()) return;

  // What a press starts.
  if (!irf->pointerCaptured && msg == kMsgLeftDown) {
    // The field wins over the ring. After choosing a tool the code falls through to the drag
    // branches, so the press itself already changes the colour.
    const bool inField = triangle ? inTriangle(W, H, K, {px, py})
                                  : irf->mouseInRect(left, top, s, s, owner);
    const float d = std::hypot(mousex - (wnd[owner].x + centerX * S),
                               mousey - (wnd[owner].y + centerY * S));
    if (inField) {
      tool = kToolFieldDrag;
      irf->pointerCaptured = 1;
    } else if (d > S * innerRadius && d < S * outerRadius) {
      tool = kToolHueDrag;
      irf->pointerCaptured = 1;
    }
  }

  if (tool == kToolLimitDrag && penDown()) {
    float fx, fy;
    if (!triangle) {
      fx = (px - left) / s, fy = (py - top) / s;
    } else {
      // A handle moves evenly in x along W-H, or in y along W-K, so one pointer coordinate is
      // enough. Values outside 0..1 are left to setLimit to clamp.
      fx = float((px - W.x) / (H.x - W.x)), fy = float((py - W.y) / (K.y - W.y));
    }
    setLimit(irf->dragIndex, irf->dragIndex <= 2 ? fx : fy);
    wnd[owner].dirty = 1;
    return;
  }
  if (tool == kToolHueDrag && penDown()) {
    // With y growing downwards atan2 turns clockwise, as the ring does. Only the angle counts, so
    // the drag may leave the ring.
    const float a = std::atan2(py - centerY, px - centerX) * 180 / kPi;
    hue = hueAtAngle(a);
    applyColour();
    return;
  }
  if (tool == kToolFieldDrag && penDown()) {
    float fs, fv;
    if (!triangle) {
      fs = std::clamp((px - left) / s, 0.0f, 1.0f);
      fv = 1 - std::clamp((py - top) / s, 0.0f, 1.0f);
    } else {
      triangleSatVal(px, py, fs, fv);
    }
    // The field shows only the window, so its fractions are mapped back into it: satLim 0.2..0.6
    // and fs 0.5 give 0.4. Brightness goes through 1 - fv: valLim 0.1..0.5 with fv 1 gives 0.9.
    if (limitsOn) {
      fs = std::clamp(satLim.low + fs * (satLim.high - satLim.low), satLim.low, satLim.high);
      const float dv = std::clamp(valLim.low + (1 - fv) * (valLim.high - valLim.low), valLim.low,
                                  valLim.high);
      fv = 1 - dv;
    }
    sat = fs, val = fv;
    applyColour();
  }
}
