// The colour wheel's field in a LAB document: one point per pixel, each
// the LAB colour of its picker coordinates shown through the active table.
#include <GL/glew.h>

#include "foundation/lab_tables.h"

void _mlab::drawColorpickerQuad(float x, float y, float size, float hue) {
  drawColorpickerQuad_limits(x, y, size, _lim{0, 1}, _lim{0, 1}, hue);
}

void _mlab::drawColorpickerQuad_limits(float x, float y, float size, _lim vRange, _lim uRange, float hue) {
  // The negated comparisons refuse a NaN limit as well as an empty range, and returning before
  // glBegin leaves no pair open.
  if (!(vRange.high > vRange.low) || !(uRange.high > uRange.low)) return;
  const int n = int(size);
  if (n < 2) return;
  // Dividing by n - 1 puts the last pixel on the high limit: n = 5 gives steps of 0.25, so u runs
  // 0, 0.25 up to 1 over the full range. It is also why n must be at least 2.
  const float step = 1.0f / float(n - 1);
  glBegin(GL_POINTS);
  for (int j = 0; j < n; ++j) {
    const float v = vRange.low + float(j) * step * (vRange.high - vRange.low);
    for (int i = 0; i < n; ++i) {
      const float u = uRange.low + float(i) * step * (uRange.high - uRange.low);
      _rgba lab, rgb;
      HSBcoords2LAB255(hue, u, v, &lab);
      LAB2RGB_table(lab, &rgb);
      glColor4ub(rgb.r, rgb.g, rgb.b, 255);
      glVertex2f(x + float(i) + 0.5f, y + float(j) + 0.5f);
    }
  }
  glEnd();
}

namespace {

double side(_vec2d a, _vec2d b, _vec2d p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Only mixed signs mean outside, so a point on an edge counts as inside and the corners may run
// either way round.
bool inside(_vec2d a, _vec2d b, _vec2d c, _vec2d p) {
  const double d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
  return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

}  // namespace

void _mlab::drawColorpickerTri(_vec2d A, _vec2d B, _vec2d T, float hue) {
  drawColorpickerTri_limits(A, B, T, _lim{0, 1}, _lim{0, 1}, hue);
}

// Needs A left of B, with T between them in x and at a larger y than both, because the scan covers
// only A.x to B.x and A.y to T.y.
void _mlab::drawColorpickerTri_limits(_vec2d A, _vec2d B, _vec2d T, _lim vRange, _lim uRange, float hue) {
  if (!(vRange.high > vRange.low) || !(uRange.high > uRange.low)) return;
  // Only the inside test uses the edge moved by one; triangleCoords gets the corners as given.
  const _vec2d a{A.x, A.y + 1}, b{B.x, B.y + 1};
  glBegin(GL_POINTS);
  for (int y = int(A.y); y < T.y; ++y)
    for (int x = int(A.x); x < B.x; ++x) {
      const _vec2d p{double(x), double(y)};
      if (!inside(a, b, T, p)) continue;
      float u, v;
      triangleCoords(A, B, T, p, &u, &v);
      _rgba lab, rgb;
      HSBcoords2LAB255(hue, uRange.low + u * (uRange.high - uRange.low),
                       vRange.low + v * (vRange.high - vRange.low), &lab);
      LAB2RGB_table(lab, &rgb);
      glColor4ub(rgb.r, rgb.g, rgb.b, 255);
      glVertex2f(float(x) + 0.5f, float(y) + 0.5f);
    }
  glEnd();
}
