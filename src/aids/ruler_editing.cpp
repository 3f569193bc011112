// The user's side of the ruler: the anchor of every brush stroke (with the
// magnet onto the ruler's lines), moving and turning the ruler by its
// handles, and the quick ruler placed while Shift (or Cmd for an ellipse)
// is held.
//
// Contents: anchor | angle steps | handle drags | messages | quick ruler
#include <cmath>

#include "aids/aids_settings.h"
#include "aids/ruler.h"
#include "aids/ruler_states.h"
#include "aids/state_selector.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/messages.h"

namespace {

// Turns pointer and key messages into changes of the ruler. getMessage first offers a message to
// the quick ruler, then takes the stroke's anchor on a brush press, and last deals with hovering
// over and dragging the handles; the global tool tells which mode runs, and aidsopt holds the
// handle number. shiftFastRulerKeyb enters and leaves the quick mode in which
// shiftFastRulerGetMessage works, the two being linked by fastState. Finished edits are stored as
// ruler states when aidsopt.autoState is set.
bool haveDoc() { return doc && cd >= 0 && cd < kDocumentCount; }

float zoomOf(const _DOCUMENT& d) { return d.canvas.scale > 0 ? d.canvas.scale : 1; }

bool penHeld() { return wacom && wacom->penDown; }

}  // namespace

// ---- Anchor ---------------------------------------------------------------------------------

void _ruler::takeAnchor(_vec2d p, bool magnet, float zoom) {
  // While capture is set, calculateCircle and calculatePerspective return early, so no point is
  // bent from a half-updated anchor.
  capture = 1;
  startx = float(p.x), starty = float(p.y);
  // Makes bendPerspective choose afresh for this stroke, unless the magnet below already picks a
  // line.
  if (type >= 2) line = -1;
  if (magnet && zoom > 0) {
    if (type == 0) {
      const float R = 15 / zoom;
      const float len = getgipf(x1, y1, x2, y2);
      if (len > 0) {
        const float ux = (x2 - x1) / len, uy = (y2 - y1) / len;
        const float d = getgipf(x1, y1, startx, starty);
        for (float sgn : {1.0f, -1.0f}) {
          // The candidate lies on the ruler's line as far from the first end as the pointer, on
          // either side. For a horizontal ruler from (800, 800) and the pointer at (900, 810), d
          // is 100.5 and the candidate (900.5, 800) is 10 away: within the 15 of zoom 1, but not
          // the 7.5 of zoom 2.
          const float qx = x1 + sgn * d * ux, qy = y1 + sgn * d * uy;
          if (getgipf(qx, qy, startx, starty) < R) {
            startx = qx, starty = qy;
            line = 0;
          }
        }
      }
    } else if (type == 1) {
      const float R = 15 / zoom;
      const float a = getgipf(cx, cy, ax, ay), b = getgipf(cx, cy, bx, by);
      const float phi = std::atan2(ay - cy, ax - cx);
      // The outline is sampled once per degree, and the first sample in reach is taken.
      for (int deg = 0; deg <= 360; ++deg) {
        const float t = float(deg) * pi / 180;
        const float fx = a * std::cos(t), fy = b * std::sin(t);
        const float qx = cx + fx * std::cos(phi) - fy * std::sin(phi);
        const float qy = cy + fx * std::sin(phi) + fy * std::cos(phi);
        if (getgipf(qx, qy, startx, starty) < R) {
          startx = qx, starty = qy;
          break;
        }
      }
    } else {
      const float R = 10 / zoom;
      auto tryRay = [&](const _vec2d& o, const _vec2d& towards, int which) {
        const float ox = float(o.x), oy = float(o.y);
        const float len = getgipf(ox, oy, float(towards.x), float(towards.y));
        if (!(len > 0)) return;
        const float ux = (float(towards.x) - ox) / len, uy = (float(towards.y) - oy) / len;
        const float d = getgipf(ox, oy, startx, starty);
        // As d is not negative, the ray runs from o through its guide handle and beyond, not
        // behind the vanishing point.
        const float qx = ox + d * ux, qy = oy + d * uy;
        if (getgipf(qx, qy, startx, starty) < R) {
          startx = qx, starty = qy;
          line = which;
        }
      };
      tryRay(pp[1], pp[2], 0), tryRay(pp[1], pp[3], 0);
      tryRay(pp[4], pp[5], 1), tryRay(pp[4], pp[6], 1);
      if (type == 3) tryRay(pp[8], pp[9], 2), tryRay(pp[8], pp[10], 2);
      else tryRay(pp[7], {pp[7].x, pp[7].y + 200}, 2);
    }
  }
  capture = 0;
}

// ---- Angle steps ----------------------------------------------------------------------------

void _ruler::angleStep(float pvx, float pvy, float& hx, float& hy, float px, float py) {
  const float beta = getAlfa(pvx, pvy, hx, hy) * 180 / pi;
  // The handle's own direction is rounded to the grid first. With the handle at 47 degrees and the
  // pointer at 60, h is 45 and the result 50; with the pointer at 49 the difference of 4 leaves it
  // at 45.
  const float h = 5 * float(int(beta / 5 + 0.5f));
  const float toP = getAlfa(pvx, pvy, px, py) * 180 / pi;
  const auto [d, s] = raznicaUglov(h * pi / 180, toP * pi / 180);
  float dir = h;
  if (d * 180 / pi > 5) dir = h + 5 * s;
  const float r = getgipf(pvx, pvy, px, py);
  hx = pvx + r * std::cos(dir * pi / 180);
  hy = pvy + r * std::sin(dir * pi / 180);
}

// ---- Handle drags ---------------------------------------------------------------------------

void _ruler::dragHandle(int h, _vec2d m, bool shift, int width, int height) {
  const float mx = float(m.x), my = float(m.y);
  if (type == 0) {
    if (h == 0) {
      // The first end carries the whole ruler, so its direction and length stay.
      const float dx = mx - x1, dy = my - y1;
      x1 = mx, y1 = my, x2 += dx, y2 += dy;
    } else if (h == 1) {
      if (shift) {
        grabx = mx, graby = my;
        angleStep(x1, y1, x2, y2, mx, my);
      } else {
        x2 = mx, y2 = my;
      }
    }
    return;
  }
  if (type == 1) {
    if (h == 0) {
      const float dx = mx - cx, dy = my - cy;
      cx = mx, cy = my, ax += dx, ay += dy, bx += dx, by += dy;
    } else if (h == 1) {
      const float a = getgipf(cx, cy, ax, ay);
      // The axis ratio is taken before the handle moves, so the ellipse keeps its shape: with
      // semi-axes 100 and 50, dragging the first to 200 makes the second 100.
      const float k = a > 0 ? getgipf(cx, cy, bx, by) / a : 1;
      if (shift) {
        grabx = mx, graby = my;
        angleStep(cx, cy, ax, ay, mx, my);
      } else {
        ax = mx, ay = my;
      }
      const float na = getgipf(cx, cy, ax, ay);
      const float dir = getAlfa(cx, cy, ax, ay) - pi / 2;
      bx = cx + k * na * std::cos(dir), by = cy + k * na * std::sin(dir);
    } else if (h == 2) {
      // The second handle changes b alone; the first axis keeps its length and turns to stay
      // perpendicular, as bendEllipse assumes.
      const float a = getgipf(cx, cy, ax, ay);
      bx = mx, by = my;
      const float dir = getAlfa(cx, cy, bx, by) + pi / 2;
      ax = cx + a * std::cos(dir), ay = cy + a * std::sin(dir);
    }
    return;
  }
  auto dist = [](const _vec2d& a, const _vec2d& b) { return std::hypot(a.x - b.x, a.y - b.y); };
  switch (h) {
    case 0: {
      // Taken before the loop, because pp[0] itself moves in it.
      const double dx = double(float(m.x - pp[0].x)), dy = double(float(m.y - pp[0].y));
      for (_vec2d& p : pp) p.x += dx, p.y += dy;
      break;
    }
    case 1: {
      if (type != 2) break;
      // The reach of the perpendicular comes from the old distance, so it is measured before pp[7]
      // moves.
      const double r = 2 * dist(pp[7], pp[0]);
      pp[7] = m;
      const double hz = std::atan2(pp[4].y - pp[1].y, pp[4].x - pp[1].x);
      const double pz = hz + double(pi) / 2;
      const double L = 2 * (width + height + dist(pp[1], pp[4]));
      // The segments run one way from their starting points, so both directions of each are tried.
      // Without a crossing pp[0] stays where it was.
      for (int sp : {1, -1})
        for (int sh : {1, -1}) {
          const _vec2d X = getPointOfIntersection(
              pp[7], {pp[7].x + sp * r * std::cos(pz), pp[7].y + sp * r * std::sin(pz)}, pp[1],
              {pp[1].x + sh * L * std::cos(hz), pp[1].y + sh * L * std::sin(hz)});
          if (!(X.x == noIntersection.x && X.y == noIntersection.y)) {
            pp[0] = X;
            return;
          }
        }
      break;
    }
    case 2:
    case 5: {
      const int v = h == 2 ? 1 : 4, other = h == 2 ? 4 : 1;
      const double f = dist(pp[v], pp[0]);
      // With the vanishing point on the centre the horizon has no direction, so the point moves
      // alone.
      if (!(f > 0)) {
        pp[v] = m;
        break;
      }
      const _vec2d u{(pp[0].x - pp[v].x) / f, (pp[0].y - pp[v].y) / f};
      // These lengths describe the old layout and must be read before pp[v] moves; they rebuild
      // the horizon around the new centre.
      const double g = dist(pp[8], pp[0]), hh = dist(pp[other], pp[0]);
      const double l = h == 2 ? dist(pp[11], pp[0]) : dist(pp[11], pp[4]);
      const _vec2d old0 = pp[0];
      pp[v] = m;
      // The horizon keeps its direction; its centre slides on the line
      // from the third point.
      const double gl = g > 0 ? g : 1;
      const _vec2d X = getPointOfIntersection(
          m, {m.x + 2 * f * u.x, m.y + 2 * f * u.y}, pp[8],
          {pp[8].x + 2 * gl * (old0.x - pp[8].x) / gl, pp[8].y + 2 * gl * (old0.y - pp[8].y) / gl});
      // The dragged vanishing point has already moved here, while the other points stay.
      if (X.x == noIntersection.x && X.y == noIntersection.y) break;
      pp[0] = X;
      pp[other] = {X.x + hh * u.x, X.y + hh * u.y};
      if (h == 2) pp[11] = {X.x + l * u.x, X.y + l * u.y};
      else pp[11] = {pp[4].x - l * u.x, pp[4].y - l * u.y};
      break;
    }
    // The guide handles move alone, and the vanishing points do not follow them.
    case 3: pp[2] = m; break;
    case 4: pp[3] = m; break;
    case 6: pp[5] = m; break;
    case 7: pp[6] = m; break;
    case 9: pp[8] = m; break;
    case 10: pp[9] = m; break;
    case 11: pp[10] = m; break;
    case 12: rotateTowards(m); break;
    default: break;
  }
}

// ---- Messages ----------------------------------------------------------------------------------

void _ruler::getMessage(unsigned msg) {
  if (!active || !haveDoc()) return;
  _DOCUMENT& d = doc[cd];
  shiftFastRulerGetMessage(msg);
  if (tool == kToolQuickRuler || tool == kToolAidStateSelect) return;
  const _point P = calPoint(mousex, mousey);
  if (tool == kToolBrush && msg == kMsgLeftDown) {
    // Comes before the locked test, so a ruler with locked handles still gets its anchor. Line and
    // ellipse go on to the hit tests; a perspective stops here, and its handles are taken from the
    // hover tool.
    takeAnchor({P.x, P.y}, d.guides.magnet != 0, zoomOf(d));
    if (type >= 2) return;
  }
  if (aidsopt.locked || d.canvas.strokeActive.load()) return;
  // A pen pressed elsewhere and dragged over a handle must not catch it.
  if (penHeld() && tool != kToolRulerHover && tool != kToolRulerDrag && msg != kMsgLeftDown) return;
  if (tool == kToolRulerDrag) {
    if (penHeld()) {
      dragHandle(aidsopt.handleIndex, {P.x, P.y}, keystate.keys[kKeyShift] != 0, d.canvas.width,
                 d.canvas.height);
    } else {
      // The first message with the pen up ends the drag, so a whole drag is stored as one state.
      if (aidsopt.autoState) d.rulerStates.addState(d, 0);
      aidsDisableTool();
    }
    return;
  }
  const int r = aidsHandleRadius(aidsopt.uiScale, zoomOf(d));
  auto hit = [&](float hx, float hy) {
    return getgipf(float(P.x), float(P.y), float(int(hx)), float(int(hy))) <= float(r);
  };
  int h = -1;
  if (type == 0) {
    if (hit(x1, y1)) h = 0;
    // Tested last, the second end wins if both coincide, so it can be pulled out again.
    if (hit(x2, y2)) h = 1;
  } else if (type == 1) {
    if (hit(cx, cy)) h = 0;
    if (hit(ax, ay)) h = 1;
    if (hit(bx, by)) h = 2;
  } else {
    h = perspectiveHandleAt({P.x, P.y}, r);
  }
  if (tool == kToolRulerHover && !aidsopt.handleDrag && h < 0) aidsDisableTool();
  if (h < 0) return;
  const bool turn = type >= 2 && h == 12;
  if ((msg == kMsgMove || msg == kMsgLeftUp) && !aidsopt.handleDrag) {
    tool = kToolRulerHover;
    aidsSetCursor(turn ? aidsopt.turnCursor : aidsopt.moveCursor);
  } else if (msg == kMsgLeftDown) {
    tool = kToolRulerDrag;
    aidsopt.handleDrag = 1;
    aidsopt.handleIndex = h;
    aidsSetCursor(turn ? aidsopt.turnCursor : aidsopt.moveCursor);
  }
}

// ---- Quick ruler --------------------------------------------------------------------------------

void _ruler::shiftFastRulerGetMessage(unsigned msg) {
  if (!active || type > 1 || tool != kToolQuickRuler || !haveDoc()) return;
  _DOCUMENT& d = doc[cd];
  const _point P = calPoint(mousex, mousey);
  const float mx = float(P.x), my = float(P.y);
  if (type == 0) {
    if (msg == kMsgLeftDown && fastState == 0) {
      const float dx = mx - x1, dy = my - y1;
      x1 = mx, y1 = my, x2 += dx, y2 += dy;
      fastState = 1;
    } else if (msg == kMsgMove && fastState == 1) {
      x2 = mx, y2 = my;
    } else if (msg == kMsgLeftDown && fastState == 1) {
      x2 = mx, y2 = my;
      if (aidsopt.autoState) d.rulerStates.addState(d, 0);
      // Back to 0 rather than -1: while the key is still held, the next press starts another line.
      fastState = 0;
    }
    return;
  }
  if ((msg == kMsgMove || msg == kMsgLeftDown) && penHeld()) {
    // shiftFastRulerKeyb sets the index: 0 under Shift moves the centre, 1 under Cmd scales the
    // ellipse and turns it in 5-degree steps.
    if (aidsopt.handleIndex == 0) {
      const float dx = mx - cx, dy = my - cy;
      cx = mx, cy = my, ax += dx, ay += dy, bx += dx, by += dy;
    } else {
      const float a = getgipf(cx, cy, ax, ay);
      const float k = a > 0 ? getgipf(cx, cy, bx, by) / a : 1;
      angleStep(cx, cy, ax, ay, mx, my);
      const float na = getgipf(cx, cy, ax, ay);
      const float dir = getAlfa(cx, cy, ax, ay) - pi / 2;
      bx = cx + k * na * std::cos(dir), by = cy + k * na * std::sin(dir);
    }
  } else if (msg == kMsgLeftUp && aidsopt.autoState) {
    d.rulerStates.addState(d, 0);
  }
}

bool _ruler::shiftFastRulerKeyb(bool keyDown) {
  if (!haveDoc()) return false;
  // The quick state selector stays open while its hot key is held, and
  // closes whatever kind the ruler has.
  if (tool == kToolAidStateSelect) {
    // An unset selectorHeld counts as released and closes the selector.
    if (!(aidsopt.selectorHeld && aidsopt.selectorHeld())) closeStateSelector(doc[cd]);
    return false;
  }
  if (!active || type > 1 || tool == kToolRulerHover || tool == kToolRulerDrag) return false;
  const uint8_t* keys = keystate.keys;
  const bool windowActive = aidsopt.windowActive && aidsopt.windowActive();
  if (type == 1 && keyDown && keys[kKeyCmd]) {
    // Another key held with Cmd suggests a shortcut, so the quick ruler asks for Cmd alone.
    bool alone = true;
    for (int k = 0; k < kKeyCount; ++k)
      if (k != kKeyCmd && keys[k]) alone = false;
    if (alone && !windowActive && maintool == kToolBrush) {
      fastState = 0;
      tool = kToolQuickRuler;
      aidsopt.handleIndex = 1;
      aidsSetCursor(aidsopt.quickRulerCursor);
      return true;
    }
  }
  if (keys[kKeyShift]) {
    if (windowActive || maintool != kToolBrush) return false;
    // Repeated key-down messages must not throw a half-placed line back to state 0.
    if (keyDown && fastState == -1) {
      fastState = 0;
      tool = kToolQuickRuler;
      aidsopt.handleIndex = 0;
      aidsSetCursor(aidsopt.quickRulerCursor);
    }
    return fastState == 1;
  }
  if (fastState != -1) {
    // Reached with Shift up. A half-placed line keeps its last position, and no state is stored
    // for it here.
    fastState = -1;
    aidsDisableTool();
  }
  return false;
}
