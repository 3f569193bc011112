#include "app/stroke_overlays.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/rope_overlay.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "gldraw/overlay_shapes.h"
#include "platform/platform_globals.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/beziers.h"
#include "stroke/clone_source.h"
#include "stroke/mazok.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double dist(_vec2d a, _vec2d b) { return std::hypot(a.x - b.x, a.y - b.y); }
_vec2d along(_vec2d a, double len, double angle) {
  return {a.x + len * std::cos(angle), a.y + len * std::sin(angle)};
}

// A segment in white over dark canvas and black over light, alpha 0.8.
void contrastSegment(_vec2d a, _vec2d b) {
  const _DOCUMENT& d = doc[cd];
  const _rgba c = d.canvas.pickColorRgbaPoint(float(b.x), float(b.y));
  const float bright = d.colorMode != 0 ? float(c.r) : 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  const float v = bright < 127 ? 1.0f : 0.0f;
  glColor4f(v, v, v, 0.8f);
  lineGlMatrix(float(a.x), float(a.y), float(b.x), float(b.y));
}

void bezierPolyline(_vec2d p0, _vec2d p1, _vec2d p2, _vec2d p3, int n) {
  _vec2d prev = p0;
  for (int k = 1; k <= n; ++k) {
    const _vec2d q = Beziers(p0, p1, p2, p3, double(k) / n);
    contrastSegment(prev, q);
    prev = q;
  }
}

}  // namespace

void drawCloneSource() {
  if (tool != kToolBrush || !brush || !brush->cloneMode || !doc || !irf) return;
  const _canvas& v = doc[cd].canvas;
  const _point p = calPoint(mousex, mousey);
  float qx = 0, qy = 0;
  myclone.markedPoint(float(p.x), float(p.y), qx, qy);
  const float len = 10 / v.scale;
  glPushMatrix();
  glTranslatef(v.posx, v.posy, 0);
  glRotatef(v.angle, 0, 0, 1);
  glScalef(v.scale, v.scale, 1);
  const _rgbaf c = irf->themeColors[kThemeWHITE];
  drawRectUnscaleRev(qx - len / 2, qy, len, 1 / v.scale, c, 1, 0);
  drawRectUnscaleRev(qx, qy - len / 2, 1 / v.scale, len, c, 1, 0);
  glPopMatrix();
}

void drawRope(const _brush& b) {
  if (!doc || cd == 0 || !doc[cd].canvas.strokeActive.load() || tool != kToolBrush) return;
  if (!(b.stab.followFactor < b.stab.activeBelow) || !b.strokeFlags[0]) return;
  if (script && script->mode == 0) return;
  const _mazok& eng = mazok[cm == 1 ? 1 : 0];
  if (!eng.points) return;
  const int64_t last = std::clamp<int64_t>(eng.pointsPublished.load(), 0, _mazok::pointCapacity - 1);
  const _DOCUMENT& d = doc[cd];
  const double Z = d.canvas.scale > 0 ? d.canvas.scale : 1;
  const double L = b.ropeLength, H = b.ropeHalf;

  glEnable(GL_LINE_SMOOTH);
  const _point pp = calPoint(mousex, mousey);
  const _vec2d P{pp.x, pp.y};
  const _vec2d S{eng.points[last].x, eng.points[last].y};
  const _ropeshape r = ropeShape(P, S, L, Z);
  const int n = std::max(1, int(L * Z + 1));
  const _vec2d h{r.K * std::cos(r.phi), r.K * std::sin(r.phi)};
  bezierPolyline(P, P, {r.M.x - h.x, r.M.y - h.y}, r.M, n);
  bezierPolyline(r.M, {r.M.x + h.x, r.M.y + h.y}, r.E, r.E, n);

  if (b.strokeFlags[1]) {
    const _vec2d A{b.springAnchor[0], b.springAnchor[1]};
    const double D = dist(A, r.E);
    const double psi = D < 1 ? getAlfad(A, P) : getAlfad(A, r.E);
    const double rr = H / 3 * Z;
    if (rr >= 1) {
      const double s = std::sqrt(std::max(0.0, (H / rr) * (H / rr) - (D / rr) * (D / rr)));
      static constexpr double kSide[4] = {1, 0, -1, 0};
      _vec2d prev = A;
      for (int w = 1; double(w) <= rr; ++w) {
        const _vec2d base = along(A, D * w / rr, psi);
        const _vec2d q = along(base, s * kSide[(w - 1) % 4], psi + kPi / 2);
        contrastSegment(prev, q);
        prev = q;
      }
      contrastSegment(prev, r.E);
    } else {
      contrastSegment(A, r.E);
    }
  }
  glDisable(GL_LINE_SMOOTH);
}
