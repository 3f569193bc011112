// The clone source of cloning brushes: the source point, the offset from the
// pen to it, the per-pixel source lookup the dabs call, the cross-hair and
// the live preview drawn straight into the composite while the pen hovers.
#include "stroke/clone_source.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "brush/bristles.h"
#include "brush/brush_globals.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/wrap_around.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/dab_internal.h"
#include "stroke/mazok.h"

namespace {

// Without a hook the mode is 0, so an offset once taken is kept from stroke to stroke.
int cloneModeSetting() { return cloneModeHook ? cloneModeHook() : 0; }

bool brushClones() { return brush && brush->cloneMode; }

}  // namespace

// ---- Source and offset ----------------------------------------------------------------

void _clone::reset() {
  // With no document the source falls to (0, 0). previewShown is cleared without a rebuild, so a
  // later clearPut leaves the composite as it is.
  const int W = doc ? doc[cd].canvas.width : 0, H = doc ? doc[cd].canvas.height : 0;
  sourceX = W / 2;
  sourceY = H / 2;
  offsetX = offsetY = 0;
  offsetFixed = 0;
  drawingPreview = 0;
  previewShown = 0;
  sourceKind = 0;
  spare = 0;
}

// Clearing offsetFixed makes the next makeClick measure the offset from this new source; until
// then the preview measures it afresh at each redraw.
uint8_t _clone::pick(float x, float y) {
  if (maintool != kToolBrush || !brushClones()) return 0;
  dabX = x, dabY = y;
  offsetFixed = 0;
  sourceX = int(x), sourceY = int(y);
  brush->referenceSize += 0.0001f;
  if (script) script->addRecord(kActionClone);
  return brush->cloneMode;
}

// Mode 1 drops the fixed flag first, so every pen-down measures again; the other modes keep the
// offset until pick or reset clears the flag. With the source at x 100 and the pen at 40 the
// offset is 60, and a stroke pixel at 50 then copies from 110.
void _clone::makeClick() {
  if (currentBrush < 0 || size_t(currentBrush) >= brushf.size()) return;
  if (!brushf[size_t(currentBrush)].cloneMode) return;
  if (cloneModeSetting() == 1) offsetFixed = 0;
  if (!offsetFixed) {
    const _point p = calPoint(mousex, mousey);
    offsetX = int(double(sourceX) - p.x);
    offsetY = int(double(sourceY) - p.y);
    offsetFixed = 1;
  }
}

void _clone::calculate(int index, float& r, float& g, float& b, float& a) {
  const _DOCUMENT& d = doc[cd];
  const int W = d.canvas.width, H = d.canvas.height;
  if (W <= 0 || H <= 0 || index < 0) {
    a = 0;
    return;
  }
  // Here the offset follows the dab, so each dab centre reads the source point itself. dabX and
  // dabY must be set before the lookup: with source 100 and dab 40, pixel 43 reads 103.
  if (cloneModeSetting() == 2) {
    offsetX = int(float(sourceX) - dabX);
    offsetY = int(float(sourceY) - dabY);
  }
  // The byte index is split into column and row: on a canvas 100 wide, index 820 is pixel 205,
  // column 5 of row 2.
  const int pixel = index / 4;
  int sx = offsetX + pixel % W, sy = offsetY + pixel / W;
  if (seaml.on) {
    sx = wrapInto(sx, W), sy = wrapInto(sy, H);
  } else if (sx < 0 || sy < 0 || sx >= W || sy >= H) {
    a = 0;
    return;
  }
  // The composite counts as opaque whatever its own alpha byte holds.
  if (sourceKind == 1) {
    const uint8_t* p = d.renderdata + (size_t(sy) * size_t(W) + size_t(sx)) * 4;
    r = p[0], g = p[1], b = p[2];
    a = 1;
    return;
  }
  const int slot = sourceKind == 2 ? d.cloneLayer : d.currentLayer;
  if (!d.layers || slot < 0 || slot >= kLayerSlots || !d.layers[slot].tiles) {
    a = 0;
    return;
  }
  uint8_t px[4];
  if (!layerPixel(d.layers[slot], sx, sy, px)) {
    a = 0;
    return;
  }
  r = px[0], g = px[1], b = px[2];
  a = px[3] / 255.0f;
}

// ---- Cross-hair -----------------------------------------------------------------------------

void _clone::markedPoint(float penX, float penY, float& x, float& y) const {
  x = float(sourceX), y = float(sourceY);
  // In mode 2 the source stands still, so the mark stays on it even while an offset is fixed.
  if (offsetFixed && cloneModeSetting() != 2) {
    x = penX + float(offsetX);
    y = penY + float(offsetY);
  }
}

// ---- Live preview ---------------------------------------------------------------------------

void _clone::clearPut() {
  // The saved rectangle becomes the canvas's put rectangle, overwriting whatever was there, so
  // callers must set their own only afterwards.
  if (!previewShown || !doc) return;
  _DOCUMENT& d = doc[cd];
  d.canvas.putx1 = previewRect[0], d.canvas.puty1 = previewRect[1];
  d.canvas.putx2 = previewRect[2], d.canvas.puty2 = previewRect[3];
  d.canvas.layerToData();
  previewShown = 0;
}

void _clone::renderPreview() {
  if (!doc || !brush) return;
  _DOCUMENT& d = doc[cd];
  // When one condition fails, a preview still showing is taken out at once. A missing tablet,
  // script or menu hook does not hold the preview back.
  const bool allowed = brushClones() && tool == kToolBrush && !(wacom && wacom->penDown) &&
                       d.needUpload.load() == 0 && !d.rebuildUnder && !d.canvas.strokeActive.load() &&
                       !(cloneMenuOpenHook && cloneMenuOpenHook()) && !(script && script->mode == 0);
  if (!allowed) {
    clearPut();
    return;
  }
  // Brushes over 500 redraw less often. The old preview stays up while waiting, because clearPut
  // runs only once the wait is over.
  previewTimer += float(FPSherz);
  if (previewTimer < (brush->size.val > 500 ? 0.08f : 0.02f)) return;
  previewTimer = 0;
  clearPut();

  const _point pp = calPoint(mousex, mousey);
  float px = float(pp.x), py = float(pp.y);
  // The shift goes into copies used for the rectangle alone. putCloneBrform and putCloneVors apply
  // it themselves, so handing them the shifted point would shift the tip twice.
  float mx = px, my = py;
  brush->formsdvig.calculate(mx, my);
  const int W = d.canvas.width, H = d.canvas.height;
  const int half = int((3 + brush->size.val) / 2);
  d.canvas.putx1 = std::clamp(int(mx) - half, 0, W);
  d.canvas.putx2 = std::clamp(int(mx) + half, 0, W);
  d.canvas.puty1 = std::clamp(int(my) - half, 0, H);
  d.canvas.puty2 = std::clamp(int(my) + half, 0, H);
  if (cloneModeSetting() > 0) dabX = px, dabY = py;
  // This offset is provisional: offsetFixed stays 0, so it follows the hovering pen until
  // makeClick takes the real one.
  if (!offsetFixed) {
    offsetX = int(float(sourceX) - px);
    offsetY = int(float(sourceY) - py);
  }
  drawingPreview = 1;
  if (brush->isBristle) {
    putCloneVors(px, py);
  } else if (brush->tipKind == 1) {
    putCloneCircle(px, py);
  } else {
    // No dab has set the working values while the pen hovers, so they are filled from the set ones
    // before scalebrForm2 scales the form that putCloneBrform reads.
    brush->size.val2 = brush->size.val;
    brush->angle.val2 = 180 - getBrushAngle() * 180 / float(M_PI);
    brush->squeeze.val2 = brush->squeeze.val;
    brush->squeeze2.val2 = brush->squeeze2.val;
    mazok[cm == 1 ? 1 : 0].scalebrForm2(0, 0);
    putCloneBrform(px, py);
  }
  drawingPreview = 0;
  // Kept for clearPut, since the put rectangle may have moved by the time the preview is removed.
  previewRect[0] = d.canvas.putx1, previewRect[1] = d.canvas.puty1;
  previewRect[2] = d.canvas.putx2, previewRect[3] = d.canvas.puty2;
  d.canvas.layerToData();
  previewShown = 1;
}

namespace {

// Lays the clone source of canvas pixel (x, y) over the composite with op.
void previewPixel(_clone& c, _DOCUMENT& d, int x, int y, float op) {
  const int W = d.canvas.width;
  const size_t pix = size_t(y) * size_t(W) + size_t(x);
  float r = 0, g = 0, b = 0, a = 1;
  c.calculate(int(pix * 4), r, g, b, a);
  op *= a;
  if (op <= 0.0001f) return;
  uint8_t* p = d.renderdata + pix * 4;
  const float s[3] = {r, g, b};
  // At op 0.5, source 200 over composite 100 gives 150; from 0.99 up the source replaces the pixel
  // outright.
  for (int i = 0; i < 3; ++i)
    p[i] = op < 0.99f ? uint8_t(op * s[i] + (1 - op) * p[i]) : uint8_t(s[i]);
}

// The brush texture (opacity modes only) and the paper on a preview value.
void previewTexture(const _dabenv& e, int x, int y, float& op) {
  if (e.tex) {
    const float tv = e.texGrey[texelIndex(e, x, y)] / 255.0f, k = e.texK;
    switch (e.texMode) {
      case 3: op *= 1 - tv * k; break;
      // Equals op less (1 - op) * tv * k, so faint pixels lose more: op 0.6, tv 0.5 and k 0.4 give
      // 0.52.
      case 50: op = std::max(0.0f, op * (1 - k) + (op - (1 - op) * tv) * k); break;
      case 21: op = std::max(0.0f, op - tv * k); break;
      default: break;
    }
  }
  if (e.paper) e.d->paperTexture.calculate(x, y, op);
}

}  // namespace

void _clone::putCloneCircle(float x, float y) {
  _dabenv e;
  e.init();
  _DOCUMENT& d = *e.d;
  if (!d.renderdata || e.W <= 0 || e.H <= 0) return;
  const float size = brush->size.val, R = size / 2;
  const float base = brush->opacity.val * brush->blending.val;
  if (brush->hardnessCurveOn && !brush->falloff) brush->makeCircleFade();
  const float* falloff = brush->hardnessCurveOn ? brush->falloff : nullptr;
  // The falloff table is indexed by squared distance, which needs no root, and the radius falls on
  // entry 40000: at size 100, q is 16 and 2500 * 16 = 40000.
  const float q = (400 / size) * (400 / size);
  const float e2 = (R - R / 20 - 2) * (R - R / 20 - 2);
  const int ix = int(x), iy = int(y), lo = int(-R - 3), hi = int(R + 3);
  // The offsets are clipped so that ix + kx and iy + ky stay inside the canvas; the preview does
  // not wrap.
  const int kx0 = std::max(lo, -ix), kx1 = std::min(hi, e.W - ix);
  const int ky0 = std::max(lo, -iy), ky1 = std::min(hi, e.H - iy);
  for (int ky = ky0; ky < ky1; ++ky)
    for (int kx = kx0; kx < kx1; ++kx) {
      const float d2 = float(kx * kx + ky * ky);
      if (d2 >= (R + 2) * (R + 2)) continue;
      float cov;
      if (falloff) {
        cov = falloff[std::min(int(d2 * q), kFalloffLast - 1)];
        // Small tips get a softened rim that reaches zero at R. At size 40 and distance 19, ee is
        // 3 and the rim starts at 17, leaving a third of the coverage.
        if (size < 100 && (d2 > e2 || size < 20)) {
          const float ee = std::min(1 + 0.0075f * d2, 3.0f), rim = R - ee;
          if (d2 > rim * rim) cov = std::max(0.0f, cov * (1 - (std::sqrt(d2) - rim) / ee));
        }
      } else {
        cov = brush->circHard(std::sqrt(d2), R);
      }
      float op = base * cov;
      previewTexture(e, ix + kx, iy + ky, op);
      previewPixel(*this, d, ix + kx, iy + ky, op);
    }
}

void _clone::putCloneBrform(float x, float y) {
  _dabenv e;
  e.init();
  _DOCUMENT& d = *e.d;
  const _mazok& eng = mazok[cm == 1 ? 1 : 0];
  if (!d.renderdata || !eng.formBuf || e.W <= 0 || e.H <= 0) return;
  const float size = brush->size.val;
  // F is also the row stride of formBuf, so it must match the size the form was scaled to; below
  // 10 the box stays 10 wide with a half of 5.
  const int F = std::max(int(size), 10);
  const int h = size < 10 ? 5 : int(size) / 2;
  brush->formsdvig.calculate(x, y);
  const int ix = int(x - float(h)), iy = int(y - float(h));
  // A four-channel form keeps its coverage in the fourth byte, a single-channel one in its only
  // byte.
  const int U = eng.formCacheChannels == 4 ? 4 : 1;
  const float base = brush->opacity.val * brush->blending.val;
  for (int row = std::max(0, -iy); row < std::min(F, e.H - iy); ++row)
    for (int col = std::max(0, -ix); col < std::min(F, e.W - ix); ++col) {
      const uint8_t* cell = eng.formBuf + (size_t(row) * size_t(F) + size_t(col)) * size_t(U);
      const int v = U == 4 ? cell[3] : cell[0];
      if (v < 3) continue;
      float op = base * float(v) / 255;
      previewTexture(e, ix + col, iy + row, op);
      previewPixel(*this, d, ix + col, iy + row, op);
    }
}

void _clone::putCloneVors(float x, float y) {
  _dabenv e;
  e.init();
  _DOCUMENT& d = *e.d;
  if (!d.renderdata || !brush->vors || !brush->vorsOrder || e.W <= 0 || e.H <= 0) return;
  const float size = brush->size.val;
  float x0 = x - 0.5f, y0 = y - 1;
  brush->formsdvig.calculate(x0, y0);
  x0 -= size / 2, y0 -= size / 2;
  float sx = brush->squeeze.val;
  const float sy = brush->squeeze2.val;
  // A mirrored view flips both the horizontal squeeze and the sense of the view rotation.
  if (d.mirrorView) sx = -sx;
  float viewAngle = d.canvas.angle * float(M_PI) / 180;
  if (d.mirrorView) viewAngle = -viewAngle;
  // theta below comes out as the brush angle minus the view angle, less a full turn: 90 and 30
  // degrees give 480 here, then -300, which is 60.
  const float t = 3 * float(M_PI) - getBrushAngle() + viewAngle;
  brush->angle.val2 = t * 180 / float(M_PI);
  const float theta = (180 - brush->angle.val2) * float(M_PI) / 180;
  // Bristles lie in a 1024-wide space centred on 512. At size 256, unsqueezed and unturned, a
  // bristle at x 256 lands 64 pixels right of the centre.
  const float cs = std::cos(theta) * size / 1024, sn = std::sin(theta) * size / 1024, hh = size / 2;
  const float base = brush->opacity.val * brush->blending.val;
  for (int i = 0; i < brush->vorsCount; ++i) {
    const int j = brush->vorsOrder[i];
    // An index equal to vorsCount passes, as the dab code also walks the bristles up to and
    // including vorsCount.
    if (j < 0 || j > brush->vorsCount) continue;
    const _vors& B = brush->vors[j];
    const float dx0 = (512 - B.x) * sx, dy0 = (512 - B.y) * sy;
    const float tx = x0 + cs * dx0 - sn * dy0 + hh, ty = y0 + sn * dx0 + cs * dy0 + hh;
    // Each bristle marks a single pixel, without texture or paper; those off the canvas or in its
    // last column or row are dropped.
    if (tx < 0 || ty < 0 || tx >= float(e.W - 1) || ty >= float(e.H - 1)) continue;
    previewPixel(*this, d, int(tx), int(ty), base * B.weight);
  }
}
