// The colour wheel's field in a LAB document: one point per pixel, each
// the LAB colour of its picker coordinates shown through the active table.
#include <GL/glew.h>

#include "foundation/lab_tables.h"

void _mlab::drawColorpickerQuad(float x, float y, float size, float hue) {
  drawColorpickerQuad_limits(x, y, size, _lim{0, 1}, _lim{0, 1}, hue);
}

void _mlab::drawColorpickerQuad_limits(float x, float y, float size, _lim vRange, _lim uRange, float hue) {
  if (!(vRange.high > vRange.low) || !(uRange.high > uRange.low)) return;
  const int n = int(size);
  if (n < 2) return;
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
