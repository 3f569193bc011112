// The rope stabiliser's overlay: a rope hanging from the pointer towards the
// stroke point, sagging while slack, and in the spring variant a zigzag
// spring between the rope's end and the spring's anchor.
#include "brush/rope_overlay.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "brush/brush.h"
#include "brush/brush_globals.h"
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
#include "stroke/stroke_globals.h"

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

_ropeshape ropeShape(_vec2d P, _vec2d S, double L, double Z) {
  _ropeshape r;
  r.P = P;
  const double theta = getAlfad(P, S);
  const double e = dist(S, P);
  r.E = e > 0 ? along(P, std::min(e, L), theta) : P;
  const double theta2 = dist(P, r.E) > 0 ? getAlfad(P, r.E) : theta;
  r.M = along(P, L / 2, theta2);
  // Let the middle fall in small steps while the rope stays within its
  // length; when it would stretch, pull it sideways towards both ends.
  const double step = 0.4 / Z;
  const double passes = std::min(10 * L * Z, 1e6);
  for (int i = 0; double(i) < passes; ++i) {
    r.M.y += step;
    if (dist(P, r.M) + dist(r.M, r.E) > L) {
      r.M.y -= step;
      r.M.x -= (r.M.x - r.E.x) / 10;
      r.M.x -= (r.M.x - P.x) / 10;
    }
  }
  r.K = std::max({5 / Z, std::fabs(r.M.x - P.x) * 0.5, std::fabs(r.M.x - r.E.x) * 0.5});
  const _vec2d Q = P.y > r.E.y ? P : r.E;
  const double qm = dist(Q, r.M);
  // A middle at the low end gives no direction of its own.
  const double F = qm > 0 ? std::fabs(Q.x - r.M.x) / qm : 0;
  const double V = qm > 0 ? std::fabs(Q.y - r.M.y) / (qm * 0.25) : 0;
  const double G = (P.x < r.E.x ? 2 * kPi : kPi) * (1 - F) + F * theta2;
  const double v = std::min(V, 1.0);
  r.phi = Q.y > r.M.y ? G * (1 - v) + v * theta2 : G;
  return r;
}

void _brush::drawSpring() {
  if (!doc || cd == 0 || !doc[cd].canvas.strokeActive.load() || tool != kToolBrush) return;
  if (!(stab.followFactor < stab.activeBelow) || !strokeFlags[0]) return;
  if (script && script->mode == 0) return;
  const _mazok& eng = mazok[cm == 1 ? 1 : 0];
  if (!eng.points) return;
  const int64_t last = std::clamp<int64_t>(eng.pointsPublished.load(), 0, _mazok::pointCapacity - 1);
  const _DOCUMENT& d = doc[cd];
  const double Z = d.canvas.scale > 0 ? d.canvas.scale : 1;
  const double L = ropeLength, H = ropeHalf;

  glEnable(GL_LINE_SMOOTH);
  const _point pp = calPoint(mousex, mousey);
  const _vec2d P{pp.x, pp.y};
  const _vec2d S{eng.points[last].x, eng.points[last].y};
  const _ropeshape r = ropeShape(P, S, L, Z);
  const int n = std::max(1, int(L * Z + 1));
  const _vec2d h{r.K * std::cos(r.phi), r.K * std::sin(r.phi)};
  bezierPolyline(P, P, {r.M.x - h.x, r.M.y - h.y}, r.M, n);
  bezierPolyline(r.M, {r.M.x + h.x, r.M.y + h.y}, r.E, r.E, n);

  if (strokeFlags[1]) {
    const _vec2d A{springAnchor[0], springAnchor[1]};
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
