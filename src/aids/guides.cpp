// The perspective guides: defaults, the drag of their four handles, and the
// lines they show (a horizon, ground lines in geometric progression and a
// fan converging on the horizon's centre).
#include "aids/guides.h"

#include <cmath>

#include "aids/aids_settings.h"
#include "aids/ruler.h"
#include "aids/ruler_states.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/messages.h"

// ---- Stroke lock ----------------------------------------------------------------------

void _guides::strokeStarted(double px, double py) {
  // The angle is taken once here, from the centre as it stands, so lockPoint holds one slope for
  // the whole stroke even though it reads the centre again.
  startx = float(px);
  starty = float(py);
  startAngle = getAlfa(float(x), float(y), startx, starty);
}

// Replaces one coordinate with the value the line through the start gives for the other. With the
// centre at (0, 0) and the start at (30, 10) the slope is 1/3, so a point at x = 60 gets y = 20.
void _guides::lockPoint(double& px, double& py) const {
  if (startx == -33) return;
  const float gx = startx, gy = starty;
  // Measured to the stroke's start and not to the current point, so the choice of axis below
  // doesn't flip while the stroke runs.
  const float dx = std::fabs(float(x) - gx), dy = std::fabs(float(y) - gy);
  // A stroke started on the centre has no line to keep to.
  if (dx == 0 && dy == 0) return;
  const float t = std::tan(startAngle);
  // The flatter the line, the better y follows from x, and the steeper,
  // the better x from y.
  if (dx > dy)
    py = double(float(t * (float(px) - gx) + gy));
  else if (t != 0)
    px = double(float(gx + (float(py) - gy) / t));
}

// ---- Defaults ------------------------------------------------------------------------

void _guides::resetToDefault() { resetPosition(); }

void _guides::resetPosition() {
  if (!doc || cd < 0 || cd >= kDocumentCount) return;
  resetPosition(doc[cd].canvas.width, doc[cd].canvas.height);
}

// Integer quarters and halves: 1920 x 1080 gives the centre (960, 540) and spacing 490. The other
// three handles hold only until layout places them again from centre, angle and spacing; the
// spacing handle is at y 910 here and at 1030 after it. A height of 100 or less gives a spacing of
// 0 or below, which layout raises to 0.1.
void _guides::resetPosition(int W, int H) {
  x = W / 2, y = H / 2;
  x1 = W / 4, y1 = H - H / 4;
  x2 = W - W / 4, y2 = H - H / 4;
  x3 = W / 2, y3 = H - H / 4 + 100;
  angle = 0;
  spacing = float(H / 2 - 50);
}

// The numbers aren't the field suffixes: 3 is (x1, y1) and 1 is (x2, y2). Where handles overlap
// the first test wins, so the centre yields to the other three.
int _guides::handleAt(_vec2d p, int r) const {
  auto hit = [&](int hx, int hy) {
    return getgipf(float(p.x), float(p.y), float(hx), float(hy)) <= float(r);
  };
  if (hit(x1, y1)) return 3;
  if (hit(x3, y3)) return 2;
  if (hit(x2, y2)) return 1;
  if (hit(x, y)) return 0;
  return -1;
}

// Only centre, spacing and angle change; the other handles follow at the next layout. The centre
// jumps to m, while spacing and angle add the step from o to m, so each step must be passed once.
void _guides::dragHandle(int h, _vec2d o, _vec2d m) {
  if (h == 0) {
    x = int(m.x), y = int(m.y);
  } else if (h == 2) {
    // Right or down widens, left or up narrows.
    spacing += float((m.x - o.x) + (m.y - o.y));
  } else if (h == 1 || h == 3) {
    const float fx = float(x), fy = float(y);
    angle += getAlfa(fx, fy, float(m.x), float(m.y)) - getAlfa(fx, fy, float(o.x), float(o.y));
  }
}

void _guides::getMessage(unsigned msg) {
  if (!doc || cd < 0 || cd >= kDocumentCount) return;
  _DOCUMENT& d = doc[cd];
  const bool held = wacom && wacom->penDown;
  if (aidsopt.locked || d.guidesMode == -1 || d.canvas.strokeActive.load()) return;
  // While the pen is down for another tool only a fresh press gets through, so a stroke crossing a
  // handle doesn't start a hover.
  if (held && tool != kToolGuidesDrag && tool != kToolGuidesHover && msg != kMsgLeftDown) return;
  const _point M = calPoint(mousex, mousey);
  if (tool == kToolGuidesDrag) {
    if (held) {
      const _point O = calPoint(mouseoldx, mouseoldy);
      dragHandle(aidsopt.handleIndex, {O.x, O.y}, {M.x, M.y});
    } else {
      // The state is stored once, at the release, so a whole drag makes one state.
      if (aidsopt.autoState) d.rulerStates.addState(d, 0);
      aidsDisableTool();
    }
    return;
  }
  const int r = aidsHandleRadius(aidsopt.uiScale, d.canvas.scale);
  if (tool == kToolGuidesHover && !aidsopt.handleDrag &&
      getgipf(float(M.x), float(M.y), float(x2), float(y2)) > float(r))
    aidsDisableTool();
  const int h = handleAt({M.x, M.y}, r);
  if (h < 0) return;
  if ((msg == kMsgMove || msg == kMsgLeftUp) && !aidsopt.handleDrag) {
    tool = kToolGuidesHover;
    aidsSetCursor(aidsopt.moveCursor);
  } else if (msg == kMsgLeftDown) {
    // From here later messages take the drag branch above, which needs handleIndex to know what to
    // move.
    tool = kToolGuidesDrag;
    aidsopt.handleDrag = 1;
    aidsopt.handleIndex = h;
    aidsSetCursor(aidsopt.moveCursor);
  }
}

int _guides::layout(int W, int H, float depth, float opacity, std::vector<_aidline>& out, int* fanLines) {
  out.clear();
  if (spacing < 0.1f) spacing = 0.1f;
  const float ox = float(x), oy = float(y);
  const float ux = std::cos(angle), uy = std::sin(angle);
  const float nx = std::cos(angle + pi / 2), ny = std::sin(angle + pi / 2);
  // Twice the canvas diagonal, so a ray from a centre on the canvas runs past its edge.
  const float D = 2 * std::sqrt(float(W) * float(W) + float(H) * float(H));
  const float k = 2 * depth + 1.3f;
  auto parallel = [&](float off, float alpha) {
    const float px = ox + off * nx, py = oy + off * ny;
    out.push_back({px - D * ux, py - D * uy, px + D * ux, py + D * uy, alpha});
  };
  // A line from the centre through (px, py), D long.
  auto ray = [&](float px, float py, float alpha) {
    const float dx = px - ox, dy = py - oy, len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0)) return;
    out.push_back({ox, oy, ox + D * dx / len, oy + D * dy / len, alpha});
  };
  parallel(0, opacity);
  int ground = 0;
  if (k < 3.2f) {
    // The count falls as the ratio grows: depth 0.5 gives k = 2.3 and N = 13, so i runs to 12 and
    // 24 ground lines result. The horizon and the spacing line aren't counted.
    const int N = int(30 / k);
    for (int i = 1; i < N; ++i) {
      parallel(spacing * std::pow(k, float(-i)), opacity);
      parallel(spacing * std::pow(k, float(i)), opacity);
      ground += 2;
    }
  }
  // Must come before the fan, whose side points are measured from this handle along the horizon's
  // direction.
  x3 = int(ox + spacing * nx);
  y3 = int(oy + spacing * ny);
  parallel(spacing, opacity);
  int fan = 0;
  if (k > 3.2f) {
    const float q = float(W / 4);
    x1 = int(float(x3) - q * ux), y1 = int(float(y3) - q * uy);
    x2 = int(float(x3) + q * ux), y2 = int(float(y3) + q * uy);
    ray(float(x2), float(y2), opacity);
    ray(float(x1), float(y1), opacity);
    fan = 2;
  } else {
    // Up to 19 rays a side. The side handles are overwritten on each pass, so they end at j = 2,
    // the nearest point, 120 k² from the spacing handle.
    for (int side = 0; side < 2; ++side)
      for (int j = 20; j >= 2; --j) {
        const float s = 15 * float(j * j * j) * k * k * (side == 0 ? 1 : -1);
        const int hx = int(float(x3) + s * ux), hy = int(float(y3) + s * uy);
        if (side == 0) x2 = hx, y2 = hy;
        else x1 = hx, y1 = hy;
        // Rays further out are fainter: at opacity 0.8, j = 2 gives 0.8 and j = 10 gives 0.4.
        ray(float(hx), float(hy), opacity - float(j) / 20 + 0.1f);
        ++fan;
      }
  }
  if (fanLines) *fanLines = fan;
  return ground;
}
