// The drawing aids in the program: their hot-key slots and interface hooks,
// the pointer events handed to the guides, the ruler and the symmetry, and
// their canvas overlays (guides, ruler, Shift-line preview, symmetry axes).
#include "app/aids_slots.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "aids/aids_globals.h"
#include "aids/aids_settings.h"
#include "aids/guides.h"
#include "aids/mirror.h"
#include "aids/ruler.h"
#include "aids/ruler_states.h"
#include "aids/shift_line.h"
#include "app/app_globals.h"
#include "app/brush_tool.h"
#include "app/keyboard.h"
#include "app/keyboard_internal.h"
#include "app/keyboard_slots.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/maths.h"
#include "foundation/options.h"
#include "foundation/tool_ids.h"
#include "gldraw/overlay_shapes.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"

namespace {

_DOCUMENT* currentDoc() { return doc && doc[cd].isOpen() ? &doc[cd] : nullptr; }

// The symmetry is centred at its first drawing in a run of the program.
bool mirrorFirstDraw = true;

const _rgbaf kGrey{178 / 255.f, 178 / 255.f, 178 / 255.f, 1};
const _rgbaf kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kOrange{1, 90 / 255.f, 0, 1};

void lineTo(const _vec2d& a, const _vec2d& b, float alpha, _rgbaf c) {
  lineGlMatrixColor(float(a.x), float(a.y), float(b.x), float(b.y), alpha, c);
}

// A line from p through q, len long both ways.
void throughBoth(_vec2d p, _vec2d q, double len, float alpha, _rgbaf c) {
  const double dx = q.x - p.x, dy = q.y - p.y, l = std::hypot(dx, dy);
  if (!(l > 0)) return;
  lineTo({p.x - len * dx / l, p.y - len * dy / l}, {p.x + len * dx / l, p.y + len * dy / l}, alpha, c);
}

// A line from p towards q, len long.
void towards(_vec2d p, _vec2d q, double len, float alpha, _rgbaf c) {
  const double dx = q.x - p.x, dy = q.y - p.y, l = std::hypot(dx, dy);
  if (!(l > 0)) return;
  lineTo(p, {p.x + len * dx / l, p.y + len * dy / l}, alpha, c);
}

void mark(double x, double y, float size) { drawRectController(float(x), float(y), 0, size); }

// ---- Guides --------------------------------------------------------------------------

void drawGuides(_DOCUMENT& d) {
  if (d.guidesMode == -1) return;
  static std::vector<_aidline> lines;
  _guides& g = d.guides;
  g.layout(d.canvas.width, d.canvas.height, aidsopt.guidesDepth, aidsopt.opacity, lines);
  for (const _aidline& l : lines) lineGlMatrixBlackWhite(l.x1, l.y1, l.x2, l.y2, l.alpha, true);
  if (aidsopt.locked) return;
  mark(g.x, g.y, 1);
  mark(g.x3, g.y3, 1);
  mark(g.x2, g.y2, 1);
  mark(g.x1, g.y1, 1);
}

// ---- Ruler ------------------------------------------------------------------------------

_vec2d ellipsePoint(const _ruler& r, int deg) {
  const float a = getgipf(r.cx, r.cy, r.ax, r.ay), b = getgipf(r.cx, r.cy, r.bx, r.by);
  const float phi = std::atan2(r.ay - r.cy, r.ax - r.cx), t = float(deg) * pi / 180;
  const float fx = a * std::cos(t), fy = b * std::sin(t);
  return {r.cx + fx * std::cos(phi) - fy * std::sin(phi), r.cy + fx * std::sin(phi) + fy * std::cos(phi)};
}

void drawRuler(_DOCUMENT& d) {
  _ruler& r = d.ruler;
  if (!r.active) return;
  if (tool == kToolAidStateSelect) return;  // the quick selector draws instead
  if (!aidsopt.fixedDir) r.shiftDir = -1;
  else if (r.shiftDir == -1) r.shiftDir = 0;
  // During a stroke the mapped pointer is already the bent stroke point.
  const _point P = calPoint(mousex, mousey);
  const _vec2d p{P.x, P.y};
  const double W = d.canvas.width, H = d.canvas.height;
  const float alpha = aidsopt.opacity, ghost = 0.3f * aidsopt.opacity;
  const _rgbaf base = aidsopt.colorMode == 2 ? aidsopt.color : kGrey;
  const bool preview = (aidsopt.preview == 1 || aidsopt.preview == 2) && showGhostRuler();
  glEnable(GL_LINE_SMOOTH);
  if (r.type == 0) {
    throughBoth({r.x1, r.y1}, {r.x2, r.y2}, W + H, alpha, base);
    if (!aidsopt.locked) mark(r.x1, r.y1, 1), mark(r.x1, r.y1, 0.5f), mark(r.x2, r.y2, 1);
    if (preview) throughBoth(p, {p.x + r.x2 - r.x1, p.y + r.y2 - r.y1}, W + H, ghost, base);
  } else if (r.type == 1) {
    const _vec2d c{r.cx, r.cy}, a{r.ax, r.ay};
    throughBoth(c, a, getgipf(r.cx, r.cy, r.ax, r.ay), alpha, base);
    _vec2d prev = ellipsePoint(r, 0);
    for (int deg = 1; deg <= 360; ++deg) {
      const _vec2d q = ellipsePoint(r, deg);
      lineTo(prev, q, alpha, base);
      prev = q;
    }
    if (preview && !aidsopt.off) {
      _vec2d pv = ellipsePoint(r, 0);
      r.calculateCircleForce(pv.x, pv.y, float(p.x), float(p.y));
      for (int deg = 1; deg <= 360; ++deg) {
        _vec2d q = ellipsePoint(r, deg);
        r.calculateCircleForce(q.x, q.y, float(p.x), float(p.y));
        lineTo(pv, q, ghost, base);
        pv = q;
      }
    }
    if (!aidsopt.locked) mark(r.cx, r.cy, 1), mark(r.cx, r.cy, 0.5f), mark(r.ax, r.ay, 1), mark(r.bx, r.by, 1);
  } else {
    const double L = 2 * (W + H);
    auto colourOf = [&](int which, _rgbaf mode1) {
      if (r.shiftDir == which) return kOrange;
      if (aidsopt.colorMode == 0) return kGrey;
      if (aidsopt.colorMode == 2) return aidsopt.color;
      return mode1;
    };
    const bool fixed = aidsopt.preview == 0 || aidsopt.preview == 2;
    const _vec2d* pp = r.pp;
    if (fixed) {
      towards(pp[0], pp[4], L, alpha, base);
      towards(pp[0], pp[1], L, alpha, base);
      towards(pp[1], pp[2], L, alpha, colourOf(0, kGreen));
      towards(pp[1], pp[3], L, alpha, colourOf(0, kGreen));
      towards(pp[4], pp[5], L, alpha, colourOf(1, kBlue));
      towards(pp[4], pp[6], L, alpha, colourOf(1, kBlue));
      if (r.type == 3) {
        towards(pp[8], pp[9], L, alpha, colourOf(2, kRed));
        towards(pp[8], pp[10], L, alpha, colourOf(2, kRed));
      } else {
        towards(pp[7], pp[0], L, alpha, colourOf(2, kRed));
      }
    }
    if (preview) {
      throughBoth(pp[4], p, L, ghost, colourOf(1, kGreen));
      throughBoth(pp[1], p, L, ghost, colourOf(0, kBlue));
      if (r.type == 3) throughBoth(pp[8], p, L, ghost, colourOf(2, kRed));
      else throughBoth(p, {p.x, p.y + 1}, L, ghost, colourOf(2, kRed));
    }
    if (!aidsopt.locked) {
      mark(pp[0].x, pp[0].y, 1), mark(pp[0].x, pp[0].y, 0.5f);
      mark(pp[4].x, pp[4].y, 1), mark(pp[1].x, pp[1].y, 1), mark(pp[11].x, pp[11].y, 0.5f);
      if (fixed) {
        for (int i : {2, 3, 5, 6}) mark(pp[i].x, pp[i].y, 0.5f);
        if (r.type == 2) mark(pp[7].x, pp[7].y, 1);
        else mark(pp[8].x, pp[8].y, 1), mark(pp[9].x, pp[9].y, 0.5f), mark(pp[10].x, pp[10].y, 0.5f);
      } else if (r.type == 3) {
        mark(pp[8].x, pp[8].y, 1);
      }
    }
  }
  glDisable(GL_LINE_SMOOTH);
}

// ---- Shift line -----------------------------------------------------------------------------

void drawShiftLine(_DOCUMENT& d) {
  if (!(shiftd.on || shiftd.second) || (wacom && wacom->penDown)) return;
  const uint8_t lock = shiftd.on;
  shiftd.on = 0;  // the preview's end follows the pointer, not the axis lock
  const _point P = calPoint(mousex, mousey);
  shiftd.on = lock;
  static std::vector<_vec2d> pts;
  shiftd.previewPoints({P.x, P.y}, pts);
  glEnable(GL_BLEND);
  for (size_t i = 1; i < pts.size(); ++i) {
    const float k = shiftLineGrey(d.canvas.pickColorRgbaPoint(float(pts[i].x), float(pts[i].y)),
                                  d.isColorModeLAB());
    glColor4f(k, k, k, 0.8f);
    lineGlMatrix(float(pts[i - 1].x), float(pts[i - 1].y), float(pts[i].x), float(pts[i].y));
  }
}

// ---- Symmetry -------------------------------------------------------------------------------

void drawMirror(_DOCUMENT& d) {
  _mirror* m = d.mirror;
  if (!m || !m->on || cd == 0) return;
  glEnable(GL_LINE_SMOOTH);
  if (mirrorFirstDraw) {
    mirrorFirstDraw = false;
    // A document whose states came from its file keeps them where they were.
    if (d.rulerPosUnset) {
      const double ox = float(m->cx - m->ax), oy = float(m->cy - m->ay);
      m->cx = d.canvas.width / 2, m->cy = d.canvas.height / 2;
      m->ax = m->cx - ox, m->ay = m->cy - oy;
    }
  }
  static std::vector<float> lines;
  m->axisLines(float(d.canvas.width), float(d.canvas.height), lines);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (size_t i = 0; i + 3 < lines.size(); i += 4)
    lineGlMatrixBlackWhite(lines[i], lines[i + 1], lines[i + 2], lines[i + 3], aidsopt.opacity, true);
  if (!aidsopt.locked) {
    mark(m->cx, m->cy, 1);
    mark(m->ax, m->ay, 1);
  }
  if (m->distSource)
    circleGlMatrixBlackWhite(float(m->cx), float(m->cy),
                             getgipf(float(m->cx), float(m->cy), float(m->ax), float(m->ay)),
                             aidsopt.opacity / 2);
  glDisable(GL_LINE_SMOOTH);
}

}  // namespace

void connectAidsSlots() {
  aidsopt.disableTool = [] { disableTool(); };
  aidsopt.showCursor = [](int c) { keybint::showCursor(c); };
  aidsopt.windowActive = [] { return pointerOverPanel(); };
  keybslots.rulerChangeShiftDirection = [] {
    if (_DOCUMENT* d = currentDoc()) d->ruler.changeShiftDirection();
  };
  keybslots.shiftFastRulerKeyb = [](bool keyDown) {
    _DOCUMENT* d = currentDoc();
    return d && d->ruler.shiftFastRulerKeyb(keyDown);
  };
  keybslots.rulerStatesOnFirstEnable = [] {
    if (_DOCUMENT* d = currentDoc()) d->rulerStates.onThirstEnable();
  };
  keybslots.rulerStatesChangeState = [](bool previous) {
    if (_DOCUMENT* d = currentDoc()) d->rulerStates.changeState(*d, previous);
  };
  keybslots.rulerStatesFastSelect = [] {
    if (_DOCUMENT* d = currentDoc()) d->rulerStates.enableFastRulerStatesSelect();
  };
}

void aidsMouse(unsigned msg) {
  _DOCUMENT* d = currentDoc();
  if (!d) return;
  if (irf) aidsopt.uiScale = irf->uiScale;
  d->guides.getMessage(msg);
  d->ruler.getMessage(msg);
  if (d->mirror) d->mirror->getMessage(msg);
  if (msg == kAidMsgUp) aidsopt.handleDrag = 0;
}

void drawAids() {
  _DOCUMENT* d = currentDoc();
  if (!d) return;
  if (irf) aidsopt.uiScale = irf->uiScale;
  drawGuides(*d);
  drawRuler(*d);
  drawShiftLine(*d);
  drawMirror(*d);
  glLineWidth(1);
}
