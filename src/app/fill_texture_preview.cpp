// The fill tool's texture preview: while the tile size or an offset slider of
// the fill tool is dragged, the scaled tile is drawn repeated (or mirrored)
// over the canvas at half opacity through the built-in fill-texture program,
// so the artist sees the tiling follow the slider. It lives beside the canvas
// pass because it draws with the interface's GL programs; the fill itself
// never needs it.
#include <GL/glew.h>

#include <algorithm>

#include "brush/brush_globals.h"
#include "brush/image_scaling.h"
#include "brush/textures.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/shader_shapes.h"
#include "platform/platform_globals.h"
#include "selection/fills.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"

namespace {

void uniform1f(GLuint p, const char* name, float v) { glUniform1f(glGetUniformLocation(p, name), v); }
void uniform1i(GLuint p, const char* name, int v) { glUniform1i(glGetUniformLocation(p, name), v); }

// The fill tool is current and its tile size or an offset slider is dragged.
bool previewWanted() {
  if (!irf || maintool != kToolFill || tool != kToolSliderDrag) return false;
  const int p = irf->dragIndex;
  return p == 237 || p == 238 || p == 239;
}

}  // namespace

void _filltex::drawPreview() {
  if (!shirf.enabled) return;
  _DOCUMENT* d = doc && cd > 0 && doc[cd].isOpen() ? &doc[cd] : nullptr;
  const GLuint program = d && !texturef.empty() && previewWanted() ? shirf.program(kProgFillTexture) : 0;
  if (!d || !program || texturef.empty() || !previewWanted()) {
    if (previewTexture) glDeleteTextures(1, &previewTexture);
    previewTexture = 0;
    return;
  }
  validate();
  const _texture& t = texturef[size_t(texture)];
  tileGeometry(t);
  if (!previewTexture) {
    glGenTextures(1, &previewTexture);
    glBindTexture(GL_TEXTURE_2D, previewTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  }
  // The tile again at every frame of the drag, so it follows the slider; an
  // RGBA target whatever the texture's channels, which the program reads by
  // "bpp".
  // The scaling draws into a target of its own and leaves the window's
  // framebuffer bound: the one drawn into now is bound again.
  const int bpp = std::clamp(int(t.channels), 1, 4);
  GLint framebuffer = 0, viewport[4] = {};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const bool scaled = scaleTextureGL(texture, tileWidth, tileHeight, nullptr, 0, 0, invert != 0, 0,
                                     mirror != 0, bpp, &previewTexture);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  if (!scaled) return;

  const _canvas& c = d->canvas;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glUseProgram(program);
  shirf.resetMatrix();
  shirf.sirfTranslate(float(int(c.posx)), float(int(c.posy)));
  shirf.sirfRotate(c.angle);
  shirf.sirfScale(float(c.width) * c.scale, float(c.height) * c.scale);
  shirf.completeMatrix(program);

  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, previewTexture);
  const GLint wrap = mirror ? GL_MIRRORED_REPEAT : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  uniform1i(program, "tex", 0);
  uniform1f(program, "width", float(c.width));
  uniform1f(program, "height", float(c.height));
  uniform1f(program, "sizex", float(tileWidth));
  uniform1f(program, "sizey", float(tileHeight));
  uniform1f(program, "offsetx", float(offsetX));
  uniform1f(program, "offsety", float(offsetY));
  uniform1i(program, "bpp", bpp);
  uniform1i(program, "reversew", d->mirrorView ? 1 : 0);
  uniform1i(program, "colormode", d->colorMode);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  shirf.resetMatrix();
}
