// Colour picks from the composite: the colour under a canvas or window
// point, and the eyedropper that makes it the main colour (from the
// composite, or from the current layer when the interface asks).
#include <cmath>

#include "brush/bristles.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/main_colour.h"
#include "document/canvas.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "document/wrap_around.h"
#include "foundation/change.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/hotkey_ids.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

#include <GL/glew.h>
#include <GL/glx.h>  // last: Xlib's macros

namespace {

const _DOCUMENT* ownerOf(const _canvas* c) {
  if (!doc) return nullptr;
  for (int i = 0; i < kDocumentCount; ++i)
    if (&doc[i].canvas == c) return &doc[i];
  return nullptr;
}

// The colour drawn around the canvas.
_rgba workspaceColour() {
  const _rgbaf c = canvasFrame().workspace;
  return _rgba{uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), 255};
}

// The CPU area pick of a bristle brush: every bristle of `brush` takes the
// colour of the current layer under its place in a dab at (x, y), over the
// picture below when the brush picks up under the dab, else over the main
// colour, as its paint, own and second colour.
void pickBristleColours(float x, float y) {
  _DOCUMENT* d = const_cast<_DOCUMENT*>(doc && cd >= 0 && cd < kDocumentCount ? &doc[cd] : nullptr);
  if (!d || !d->layers || !brush || !brush->vors || brush->vorsCount < 0) return;
  if (d->currentLayer < 0 || d->currentLayer >= kLayerSlots) return;
  const _layer& l = d->layers[d->currentLayer];
  if (!l.tiles) return;
  _brush& b = *brush;
  b.formsdvig.calculate(x, y);
  b.size.val2 = b.size.val;
  b.dirtStrength.val2 = 1;
  const float s = b.size.val, k = s / 1024;
  const float x0 = x - 0.5f - s / 2, y0 = y - 1 - s / 2;
  float fx = b.squeeze.val2, fy = b.squeeze2.val2;
  if (d->mirrorView) fx = -fx;
  if (b.formsdvig.flipX) fx = -fx;
  if (b.formsdvig.flipY) fy = -fy;
  float t = 3 * float(M_PI) - getBrushAngle() + d->canvas.angle * float(M_PI) / 180;
  if (d->mirrorView) t = -t;
  b.angle.val2 = t * 180 / float(M_PI);
  const float cs = std::cos(float(M_PI) - t) * k, sn = std::sin(float(M_PI) - t) * k;
  const int W = d->canvas.width, H = d->canvas.height;
  const bool under = b.pickUp && d->underlayer;
  for (int i = 0; i <= b.vorsCount; ++i) {
    _vors& v = b.vors[i];
    const float dx = (512 - v.x) * fx, dy = (512 - v.y) * fy;
    const float px = cs * dx + 512 * k - sn * dy + x0;
    const float py = sn * dx + 512 * k + cs * dy + y0;
    if (!(px >= 0 && py >= 0 && px < float(W - 1) && py < float(H - 1))) continue;
    // A layer moved far off keeps its grid inside; outside it reads as empty.
    const int64_t gx = l.offsetX + int64_t(px), gy = l.offsetY + int64_t(py);
    const uint8_t* p = nullptr;
    if (gx >= 0 && gy >= 0 && gx < tilegrid::gridPixels && gy < tilegrid::gridPixels) {
      const _layertile& tile =
          l.tiles[(gx >> tilegrid::tileShift) + ((gy >> tilegrid::tileShift) << tilegrid::gridShift)];
      if (tile.pixels)
        p = tile.pixels + (size_t(gy & tilegrid::tileMask) * tilegrid::tileSize +
                           size_t(gx & tilegrid::tileMask)) * 4;
    }
    const float a = p ? float(p[3]) / 255 : 0;
    float back[3] = {maincolor.r, maincolor.g, maincolor.b};
    if (under) {
      const uint8_t* u = d->underlayer + (size_t(int(py)) * size_t(W) + size_t(int(px))) * 4;
      back[0] = u[0], back[1] = u[1], back[2] = u[2];
    }
    float c[3];
    for (int j = 0; j < 3; ++j) c[j] = (p ? float(p[j]) : 0) * a + back[j] * (1 - a);
    v.color.r = v.own.r = v.second.r = c[0];
    v.color.g = v.own.g = v.second.g = c[1];
    v.color.b = v.own.b = v.second.b = c[2];
  }
}

// While the GPU engine draws the canvas straight from its tiles the
// composite lags behind the screen: the colour under the pointer is drawn
// again from the tiles, into a framebuffer of one pixel, with the view moved
// so that the pointer's pixel lands on it. The window itself is not read:
// it holds the overlays the last frame drew at the pointer (the cursor, the
// brush outline), and a click that comes before the next frame would pick
// those. False without a context or when the tiles do not show this canvas.
bool drawCanvasPixel(_canvas& view, uint8_t* c) {
  // The tiles show the current document.
  if (!glXGetCurrentContext() || !doc || &view != &doc[cd].canvas) return false;
  const int x = int(mousex), y = int(mousey);
  if (x < 0 || y < 0 || x >= WindowWidth || y >= WindowHeight) return false;
  static GLuint framebuffer = 0, texture = 0;
  if (framebuffer == 0) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  }
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // The tiles are placed from the whole-pixel view position: moved by whole
  // pixels, window pixel (x, y) becomes the bottom left one, the only pixel
  // the framebuffer has.
  const float keptX = view.posx, keptY = view.posy;
  view.posx = float(int(keptX) - x);
  view.posy = float(int(keptY) + (WindowHeight - 1 - y));
  const bool drawn = shad.renderCanvasTo(framebuffer);
  view.posx = keptX, view.posy = keptY;
  uint8_t px[4] = {c[0], c[1], c[2], 255};
  if (drawn) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  if (!drawn) return false;
  c[0] = px[0], c[1] = px[1], c[2] = px[2];
  return true;
}

}  // namespace

_rgba _canvas::pickColorRgbaPoint(float x, float y) const {
  const _DOCUMENT* d = ownerOf(this);
  if (!d || !d->renderdata || !(x >= 0 && y >= 0 && x < width && y < height)) return workspaceColour();
  const uint8_t* p = d->renderdata + (size_t(int(y)) * size_t(width) + size_t(int(x))) * 4;
  return _rgba{p[0], p[1], p[2], 255};
}

_rgba _canvas::pickColorRgba(float wx, float wy) const {
  const _point p = calPoint(wx, wy);
  float x = float(p.x), y = float(p.y);
  if (seaml.on) {
    int ix = int(x), iy = int(y);
    seaml.xyToNewXySimple(&ix, &iy);
    x = float(ix);
    y = float(iy);
  }
  return pickColorRgbaPoint(x, y);
}

void _canvas::pickColor() {
  _DOCUMENT* d = const_cast<_DOCUMENT*>(ownerOf(this));
  if (!d || !d->renderdata || !d->layers) return;
  const _point p = calPoint(mousex, mousey);
  if (hotkeyHeld(kHkPickAreaColour)) {
    pickAreaColor(float(p.x), float(p.y));
    return;
  }
  // With a cloning brush the click sets the clone source instead.
  if (canvasslots.clonePick && canvasslots.clonePick(float(p.x), float(p.y))) return;
  // Only points on the canvas pick: a point left or right of it would
  // otherwise read a pixel of a neighbouring row.
  const int x = int(p.x), y = int(p.y);
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const int o = (x + y * width) * 4;
  uint8_t c[4] = {d->renderdata[o], d->renderdata[o + 1], d->renderdata[o + 2], 255};
  bool fromComposite = true;
  // From the current layer alone (in quick mask always): its own colour
  // whatever its opacity; where it holds nothing the composite shows through.
  const bool layerOnly = d->quickMask.on || canvasFrame().pickCurrentLayer;
  const _layer& l = d->layers[d->currentLayer];
  if (layerOnly) {
    uint8_t lp[4];
    d->getPixelsFromLayer2(o, l, lp);
    if (lp[3] > 1) {
      c[0] = lp[0];
      c[1] = lp[1];
      c[2] = lp[2];
      fromComposite = false;
    }
  }
  if (fromComposite && shad.Enable(0) && shad.directCanvas) drawCanvasPixel(*this, c);
  if (layerOnly && l.isMask) c[0] = c[1] = c[2] = uint8_t(getBufGammacor(c));
  if (canvasslots.colourPicked) {
    canvasslots.colourPicked(c[0], c[1], c[2]);
  } else {
    maincolor.r = c[0];
    maincolor.g = c[1];
    maincolor.b = c[2];
    setBrushColor(c[0], c[1], c[2]);
  }
}

void _canvas::pickAreaColor(float x, float y) {
  if (!brush) return;
  if (brush->isBristle) {
    // Every bristle takes the colour under its place in a dab at the point.
    if (shad.Enable(2))
      shad.pickAreaColorShad(x, y);
    else
      pickBristleColours(x, y);
  } else {
    // The colours under a round or form brush are picked on the GPU, and
    // the brush takes them up at its next mixing dab; without the GPU
    // engine nothing is picked and nothing recorded.
    if (!shad.Enable(0)) return;
    brush->size.val2 = brush->size.val;
    // The pick renders nothing while the engine's tiles do not mirror this
    // document; then there is nothing to take up.
    shad.pickareaSide = 0;
    shad.pickarea(x, y);
    if (shad.pickareaSide <= 0) return;
  }
  shad.pickAreaState = 1;
  _change picked;
  picked.kind = _changekind::areaPicked;
  picked.document = cd;
  picked.point[0] = x, picked.point[1] = y;
  picked.tilt[0] = wacom ? wacom->tiltDirection : 0;
  picked.tilt[1] = wacom ? wacom->tiltAmount : 60;
  noteChange(picked);
}
