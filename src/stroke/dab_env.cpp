// The per-dab snapshot shared by the CPU dabs, the brush texture lookup, the
// layer pixel read and the hardness-noise generator.
#include <algorithm>

#include "brush/brush_globals.h"
#include "brush/double_brush.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer_internal.h"
#include "document/wrap_around.h"
#include "stroke/colour_mixing.h"
#include "stroke/dab_internal.h"
#include "stroke/stroke_globals.h"

// Supplies the dab code with its pseudo-random numbers, its snapshot of global state and its layer
// reads. The snapshot copies switches and buffer pointers from the current document and brush,
// then turns the texture on only if its prepared buffer and size are usable. It owns none of the
// buffers it points to.
uint64_t xorshf96() {
  static uint64_t x = 123456789, y = 362436069, z = 521288629;
  uint64_t t = x ^ (x << 16);
  t ^= t >> 5;
  x = y;
  y = z;
  z = (t << 1) ^ t ^ x ^ y;
  return z;
}

bool doubleBrushMaskMode() {
  if (currentBrush < 0 || size_t(currentBrush) >= brushf.size()) return false;
  const _brush& sel = brushf[size_t(currentBrush)];
  return sel.doubleOn && !partnerPaints(sel);
}

// The members are set in declaration order: d comes first because the buffers are read through it,
// and maskMode precedes the writer and reader flags built from it. With cm at 1 or 0, at most one
// of those two is on.
_dabenv::_dabenv(_now)
    : d(&doc[cd]), W(d->canvas.width), H(d->canvas.height), buf(d->ldataf), mask(d->strokeMask),
      sel(d->selectionActive ? d->selection : nullptr), direct(dilurfl != 0), seamless(seaml.on != 0),
      aa(brushAntialiasing != 0), lab(d->isColorModeLAB()), maskMode(doubleBrushMaskMode()),
      maskWriter(cm == 1 && maskMode), maskReader(cm == 0 && maskMode), clone(brush->cloneMode != 0),
      paper(d->paperTexture.enabled && brush->usePaperTexture), invertMask(brush->invertMask != 0),
      opacity(brush->opacity.val2), tr(brush->blending.val2), dblEffect(brush->doubleEffect.val2),
      texOp(brush->textureAffectsOpacity), texTr(brush->textureAffectsTransparency),
      texMirror(brush->textureMirror), texMode(brush->textureBlend), texK(brush->texture.val2),
      texOffX(brush->textureOffset[0]), texOffY(brush->textureOffset[1]) {
  const int k = cm == 1 ? 1 : 0;
  if (brush->textureOn && brushTexGrey[k] && brush->textureIndex >= 0 &&
      brush->textureIndex < numberOfTextures && size_t(brush->textureIndex) < texturef.size()) {
    const _texture& t = texturef[size_t(brush->textureIndex)];
    t.getTextureWidthHeightByScale(brushTexSize[k], tw, th);
    if (tw > 0 && th > 0) {
      tex = true;
      texGrey = brushTexGrey[k];
      // A missing colour buffer also drops the channel count to 1, so the texture is then read as
      // grey.
      texColour = t.channels >= 3 ? brushTexColour[k] : nullptr;
      texChannels = texColour ? t.channels : 1;
    } else {
      // A size of 1 keeps the texel lookup's divisions valid even with the texture off.
      tw = th = 1;
    }
  }
  texCol = tex && brush->textureAffectsColor;
}

bool layerPixel(const _layer& l, int x, int y, uint8_t out[4]) {
  // The layer's offset turns canvas coordinates into the layer's own.
  if (const uint8_t* p = layerGridPixel(l, x + l.offsetX, y + l.offsetY)) {
    out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
    return true;
  }
  if (l.isMask) {
    const uint8_t v = l.maskBlack ? 0 : 255;
    out[0] = out[1] = out[2] = v;
    out[3] = 255;
  } else {
    out[0] = out[1] = out[2] = out[3] = 0;
  }
  return false;
}
