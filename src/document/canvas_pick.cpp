// Colour picks from the composite: the colour under a canvas or window
// point, and the eyedropper that makes it the main colour.
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/main_colour.h"
#include "document/canvas.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/wrap_around.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/hotkey_ids.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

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
  // Only points on the canvas pick: a point left or right of it would
  // otherwise read a pixel of a neighbouring row.
  const int x = int(p.x), y = int(p.y);
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const int o = (x + y * width) * 4;
  uint8_t c[4] = {d->renderdata[o], d->renderdata[o + 1], d->renderdata[o + 2], 255};
  if (d->quickMask.on) {
    const _layer& l = d->layers[d->currentLayer];
    uint8_t lp[4];
    d->getPixelsFromLayer2(o, l, lp);
    if (lp[3] > 1) {
      c[0] = lp[0];
      c[1] = lp[1];
      c[2] = lp[2];
    }
    if (l.isMask) c[0] = c[1] = c[2] = uint8_t(getBufGammacor(c));
  }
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
  // The colours under a round or form brush are picked on the GPU, and the
  // brush takes them up at its next mixing dab; without the GPU engine, and
  // for bristle brushes, whose own pick is not made here, nothing is picked
  // and nothing recorded.
  if (!brush || brush->isBristle || !shad.Enable(0)) return;
  brush->size.val2 = brush->size.val;
  // The pick renders nothing while the engine's tiles do not mirror this
  // document; then there is nothing to take up.
  shad.pickareaSide = 0;
  shad.pickarea(x, y);
  if (shad.pickareaSide <= 0) return;
  shad.pickAreaState = 1;
  if (!script) return;
  script->fargs[5] = x;
  script->fargs[6] = y;
  script->fargs[7] = wacom ? wacom->tiltDirection : 0;
  script->fargs[8] = wacom ? wacom->tiltAmount : 60;
  script->areaPicked = true;
  script->addRecord(5);
}
