// Minimal until frame rendering lands: the canvas tiles drawn with
// fixed-function texturing under the view transform (pan, rotation, zoom,
// mirror), without the canvas program, the paper texture or the seams'
// half-texel shift. The caller sets the projection.
#include "app/frame_rendering.h"

#include <algorithm>

#include "document/document.h"
#include "document/document_globals.h"

#include <GL/glew.h>

void renderCanvas() {
  if (!doc) return;
  const _DOCUMENT& d = doc[cd];
  const _canvas& c = d.canvas;
  if (!c.textures) return;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(float(int(c.posx)), float(int(c.posy)), 0);
  glRotatef(c.angle, 0, 0, 1);
  if (d.mirrorView) {
    glTranslatef(float(c.width) * c.scale, 0, 0);
    glScalef(-1, 1, 1);
  }
  glScalef(c.scale, c.scale, 1);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
  for (int j = 0; j < c.texCountY; ++j)
    for (int i = 0; i < c.texCountX; ++i) {
      // Texture (i, j) starts at canvas pixel (i, j) x texStep; its texels
      // beyond the canvas are not drawn.
      const float x0 = float(i * c.texStep), y0 = float(j * c.texStep);
      const float x1 = std::min(float(c.width), x0 + float(c.texSize));
      const float y1 = std::min(float(c.height), y0 + float(c.texSize));
      const float s = (x1 - x0) / float(c.texSize), t = (y1 - y0) / float(c.texSize);
      glBindTexture(GL_TEXTURE_2D, c.textures[i + j * c.texCountX]);
      glBegin(GL_QUADS);
      glTexCoord2f(0, 0);
      glVertex2f(x0, y0);
      glTexCoord2f(s, 0);
      glVertex2f(x1, y0);
      glTexCoord2f(s, t);
      glVertex2f(x1, y1);
      glTexCoord2f(0, t);
      glVertex2f(x0, y1);
      glEnd();
    }
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
}
