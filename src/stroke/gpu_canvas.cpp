// Direct canvas drawing: the canvas of the current document drawn every
// frame straight from the GPU tiles, the under-layer, the current layer
// with the stroke being painted and the selection combined by the "canvas"
// program under the view's position, zoom, rotation and mirroring, so that
// a GPU stroke shows without any read-back.
#include <GL/glew.h>

#include <cmath>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/canvas.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/layer_actions.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "platform/platform_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

constexpr int kT = _mshaders::kTileSide;

void setInt(GLuint p, const char* name, int v) { glUniform1i(glGetUniformLocation(p, name), v); }
void setFloat(GLuint p, const char* name, float v) { glUniform1f(glGetUniformLocation(p, name), v); }

void bindUnit(int unit, uint32_t texture) {
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, texture);
}

void quad(float x1, float y1, float x2, float y2) {
  glBegin(GL_QUADS);
  glVertex2f(x1, y1);
  glVertex2f(x2, y1);
  glVertex2f(x2, y2);
  glVertex2f(x1, y2);
  glEnd();
}

void windowOrtho() {
  glViewport(0, 0, WindowWidth, WindowHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, WindowWidth, WindowHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

}  // namespace

void _mshaders::canvasTileMatrix(const _gpucanvasview& v, int col, int row, float out[16]) {
  const double a = double(v.angle) * M_PI / 180.0;
  const double cs = std::cos(a) * v.zoom, sn = std::sin(a) * v.zoom;
  // Document X of the tile's left edge and the direction its texels run in.
  const double sx = v.mirrored ? -kT : kT;
  const double ox = v.mirrored ? double(v.docWidth) - double(col) * kT : double(col) * kT;
  const double oy = double(row) * kT;
  // Window pixels of the unit square's corner and of its two unit steps.
  const double pu = cs * sx, qu = sn * sx;
  const double pv = -sn * kT, qv = cs * kT;
  const double p0 = v.x + cs * ox - sn * oy, q0 = v.y + sn * ox + cs * oy;
  // Window pixels to clip space, y pointing up.
  const double kx = 2.0 / v.windowWidth, ky = -2.0 / v.windowHeight;
  for (int i = 0; i < 16; ++i) out[i] = 0;
  out[0] = float(pu * kx);
  out[1] = float(qu * ky);
  out[4] = float(pv * kx);
  out[5] = float(qv * ky);
  out[10] = 1;
  out[12] = float(p0 * kx - 1.0);
  out[13] = float(q0 * ky + 1.0);
  out[15] = 1;
}

std::vector<int> _mshaders::canvasTileOrder(int cols, int rows, bool mirrored) {
  std::vector<int> order;
  order.reserve(size_t(cols > 0 ? cols : 0) * size_t(rows > 0 ? rows : 0));
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < cols; ++k) order.push_back(r * cols + (mirrored ? cols - 1 - k : k));
  return order;
}

void _mshaders::canvasBandOrigin(float posx, float posy, float zoom, float& x, float& y) {
  // The tiles are drawn from the whole-pixel view position, as the CPU
  // canvas draws its own, and the bands meet them there. Half a pixel off,
  // at zoom 1 an edge would run through pixel centres and the rasteriser
  // would give the document's first row, or the row beyond its last, to
  // the wrong side.
  (void)zoom;
  x = float(int(posx));
  y = float(int(posy));
}

int _mshaders::canvasDilurfl() const { return dilurfl && !strokeTexturesClear ? 1 : 0; }

bool _mshaders::renderCanvas() { return renderCanvasTo(0); }

bool _mshaders::renderCanvasTo(uint32_t target) {
  if (!Enable(0) || !doc || tileCols == 0 || progCanvas == 0 || progCorners == 0) return false;
  const size_t tiles = size_t(tileCols) * size_t(tileRows);
  if (strokeTextures.size() < tiles || cornersTexture == 0) return false;
  _DOCUMENT& d = doc[cd];
  _canvas& c = d.canvas;
  // A grid built for another document is not this one's canvas.
  int cols = 0, rows = 0;
  gridFor(c.width, c.height, cols, rows);
  if (cols != tileCols || rows != tileRows) return false;
  c.pixelizeOnZoom();
  _rgbaf background{0.25f, 0.25f, 0.25f, 1}, bands{0.25f, 0.25f, 0.25f, 1};
  if (canvasColours) canvasColours(background, bands);

  // The window's background.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  windowOrtho();
  glUseProgram(0);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glColor4f(background.r, background.g, background.b, background.a);
  quad(0, 0, float(WindowWidth), float(WindowHeight));

  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glEnableVertexAttribArray(quadAttrib);
  glVertexAttribPointer(quadAttrib, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

  // The corner texels: row k of the corners texture holds corner n of tile
  // i of kind k (under-layer, layer, stroke) at column 4 i + n. Tiles past
  // the texture's width have none.
  GLuint p = progCorners;
  glUseProgram(p);
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cornersTexture, 0);
  setInt(p, "tex", 1);
  setFloat(p, "texsize", float(kT));
  const std::vector<uint32_t>* kinds[3] = {&underTextures, &layerTextures, &strokeTextures};
  for (int k = 0; k < 3; ++k)
    for (size_t i = 0; i < tiles && hasCornerTexels(int(i)); ++i) {
      bindUnit(1, (*kinds[k])[i]);
      for (int n = 0; n < 4; ++n) {
        glViewport(int(i) * 4 + n, k, 1, 1);
        setInt(p, "num", n);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      }
    }
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  barrier();

  // The tiles.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, WindowWidth, WindowHeight);
  p = progCanvas;
  glUseProgram(p);
  const _layer* l = d.layers && d.currentLayer >= 0 ? &d.layers[d.currentLayer] : nullptr;
  setFloat(p, "texsize", float(kT));
  setInt(p, "dilurfl", canvasDilurfl());
  setInt(p, "cornersTex", 0);
  setInt(p, "selecttexture", 1);
  setInt(p, "dcd_select", d.selectionActive ? 1 : 0);
  setInt(p, "brush_eraser", brush && brush->eraser ? 1 : 0);
  setFloat(p, "dcl_opacity", l ? getLayerOpacity(d.currentLayer) : 1.f);
  setInt(p, "layer_blendmode", l ? l->blendmode : 0);
  setInt(p, "brush_blendmode", brush ? brush->blendMode : 0);
  setInt(p, "layer_preserveopacity", l && l->preserveopacity ? 1 : 0);
  setInt(p, "colormode", d.colorMode);
  // Zoomed in as far as the CPU canvas shows whole pixels, the under-layer
  // shows them too.
  setInt(p, "pixelize", c.scale > (1 - opt.pixelizeZoom.val) * 31 ? 1 : 0);
  bindUnit(0, cornersTexture);

  const _gpucanvasview view{float(int(c.posx)), float(int(c.posy)), c.scale, c.angle,
                            d.mirrorView != 0, float(c.width), WindowWidth, WindowHeight};
  static const char* const names[3][5] = {
      {"undertexture0", "undertexture1", "undertexture2", "undertexture3", "undertexture4"},
      {"laytexture0", "laytexture1", "laytexture2", "laytexture3", "laytexture4"},
      {"mtexture0", "mtexture1", "mtexture2", "mtexture3", "mtexture4"}};
  for (int i : canvasTileOrder(tileCols, tileRows, d.mirrorView != 0)) {
    float vp[16];
    canvasTileMatrix(view, i % tileCols, i / tileCols, vp);
    glUniformMatrix4fv(glGetUniformLocation(p, "VP"), 1, GL_FALSE, vp);
    float corners[4];
    cornerCoords(i, tileCols, corners);
    setFloat(p, "corner0", corners[0]);
    setFloat(p, "corner1", corners[1]);
    setFloat(p, "corner2", corners[2]);
    setFloat(p, "corner3", corners[3]);
    bindUnit(1, selectTextures[size_t(i)]);
    int near[5];
    tileNeighbours(i, tileCols, tileRows, near);
    int present = 0;
    for (int s = 0; s < 5; ++s) {
      // Where the grid has no neighbour the program reads nothing; the unit
      // gets the tile's own texture, so that every tile binds textures of
      // the same kinds and a driver that builds its code for them builds
      // it once.
      if (near[s] >= 0) present |= 1 << s;
      const size_t from = size_t(near[s] >= 0 ? near[s] : i);
      for (int k = 0; k < 3; ++k) {
        const int unit = 2 + k * 5 + s;
        bindUnit(unit, (*kinds[k])[from]);
        setInt(p, names[k][s], unit);
      }
    }
    setInt(p, "neighbours", present);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  for (int unit = 16; unit >= 0; --unit) bindUnit(unit, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);

  // The bands hide what the border tiles hold beyond the document.
  windowOrtho();
  glDisable(GL_TEXTURE_2D);
  const float Z = c.scale, W = float(c.width), H = float(c.height);
  const float B = (1024 + 20) * Z;
  float bx = 0, by = 0;
  canvasBandOrigin(c.posx, c.posy, Z, bx, by);
  glPushMatrix();
  glTranslatef(bx, by, 0);
  glRotatef(c.angle, 0, 0, 1);
  glColor4f(bands.r, bands.g, bands.b, bands.a);
  quad(-B, -B, 0, (H + 1) * Z + B);
  quad(W * Z, 0, (W + 1) * Z + B, (H + 1) * Z + B);
  quad(0, -B, (W + 1) * Z + B, 0);
  quad(0, H * Z, (W + 1) * Z + B, (H + 1) * Z + B);
  glPopMatrix();

  // The outline softens the edge of a turned or scaled document; an upright
  // one at zoom 1 has none to soften.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (c.angle == 0 && Z == 1) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    return true;
  }
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glLineWidth(1);
  glColor4f(background.r, background.g, background.b, background.a);
  glPushMatrix();
  glTranslatef(bx, by, 0);
  glRotatef(c.angle, 0, 0, 1);
  glScalef(Z, Z, 1);
  glBegin(GL_LINES);
  glVertex2f(0, 0), glVertex2f(W, 0);
  glVertex2f(0, 0), glVertex2f(0, H);
  glVertex2f(0, H), glVertex2f(W, H);
  glVertex2f(W, 0), glVertex2f(W, H);
  glEnd();
  glPopMatrix();
  glDisable(GL_LINE_SMOOTH);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  return true;
}
