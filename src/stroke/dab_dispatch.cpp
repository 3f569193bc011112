// One dab of a stroke: what it needs prepared (texture, bristle colours,
// the scaled form), its position rounding, the colour pick-up of mixing and
// blur brushes, the dab operation of the brush kind, and the brush colour
// put back for the next dab.
#include <cmath>
#include <cstdint>
#include <vector>

#include "aids/mirror.h"
#include "brush/bristles.h"
#include "brush/brush_globals.h"
#include "brush/image_scaling.h"
#include "deform/liquify_seam.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "foundation/hotkey_ids.h"
#include "foundation/trycatch.h"
#include "stroke/clone_source.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "stroke/stroke_internal.h"

namespace {

// std::floor of a w that is at least 0.5, a NaN or infinite: from 2^23 on
// every float is whole, below it truncation is the floor. Without SSE4.1
// the library's floor costs a dozen instructions more.
float floorFromHalf(float w) { return w < 8388608.f ? float(int32_t(w)) : w; }

float roundAway(float v) { return v < 0 ? -floorFromHalf(-v + 0.5f) : floorFromHalf(v + 0.5f); }

// Dabs of the current hold of the fill-while-drawing key.
int32_t fillWhileCount = 0;

// While the key is held, the first two dabs of the hold are refilled with
// the main colour; returns whether this dab was.
bool fillWhileDrawing(_brush& b, bool cpuBristles) {
  shad.cleanBrushDab = 0;
  if (!hotkeyHeld(kHkFillWhileDrawing)) {
    fillWhileCount = 0;
    return false;
  }
  if (++fillWhileCount > 2) return false;
  // The GPU mixing refills its carried colour from the main colour too.
  shad.cleanBrushDab = 1;
  const _rgbaf full{maincolor.r, maincolor.g, maincolor.b, 1};
  b.reservoirColor = full;
  b.brushColor = full;
  if (cpuBristles && b.vors)
    for (int i = 0; i <= b.vorsCount; ++i) b.vors[i].color = full;
  return true;
}

}  // namespace

void _mazok::drawTo(float x, float y, _layer& layer) {
  if (!brush) return;
  // The trail without a guard: a dab is too frequent for the guard's
  // exception counts on entry and exit.
  _trail::around("drawTo", [&] {
    _brush& b = *brush;
    ++dabCount;
    // While liquifying the dab moves the mesh instead of painting.
    if (liquifyPainting()) {
      liquifyDab(x, y);
      return;
    }
    if (b.cloneMode) {
      myclone.dabX = x;
      myclone.dabY = y;
    }

    // Texture: made again when the brush's texture or its size is not what the
    // engine holds (a brush chosen from a list, a texture preview that used the
    // buffer as scratch). The working size is the stroke's own only with random
    // sizes: brush files keep the set size, not the working one.
    if (b.textureOn) {
      const float side = b.textureRandomSize ? b.textureScale.val2 : b.textureScale.val;
      if (!shad.Enable(1)) prepareBrushTexture(int(side), b.textureIndex);
      shad.createBrushTexture(cm);
    }
    for (int32_t& o : b.textureOffset) o = o < 0 ? 0 : (o > 999999 ? 999999 : o);

    // Bristle colours tinted for this dab, put back afterwards.
    const bool cpuBristles = b.isBristle && !shad.Enable(2);
    if (cpuBristles && !b.vors) b.genVors();
    std::vector<_rgbaf> savedBristles;
    if (cpuBristles && b.vors && strokeBristleColorMode(b) != -1) {
      const float k = b.gradientPos.val2;
      savedBristles.resize(size_t(b.vorsCount + 1));
      for (int i = 0; i <= b.vorsCount; ++i) {
        _rgbaf& c = b.vors[i].color;
        savedBristles[size_t(i)] = c;
        c.r = c.r * k + b.brushColor.r * (1 - k);
        c.g = c.g * k + b.brushColor.g * (1 - k);
        c.b = c.b * k + b.brushColor.b * (1 - k);
        c.a = c.a * k + b.brushColor.a * (1 - k);
      }
    }

    if (dabLog) dabLog->push_back(_dabrecord{x, y, b.size.val2, b.opacity.val2, cm});
    const bool formTip = b.tipKind == 2 && !b.isBristle;
    if (formTip && !shad.Enable(1)) {
      scalebrForm2(x, y);
      if (b.jitter.val2 < 2) Antialiasing(x, y);
    }

    if (formTip && shad.Enable(1)) {
      // The GPU form dab takes the sub-pixel position as it is, the way the
      // CPU's shifted bitmap holds it.
    } else if (b.tipKind != 2 || shad.Enable(1)) {
      if (!b.isBristle || shad.Enable(1)) {
        x = roundAway(x + 0.5f);
        y = roundAway(y + 0.5f);
      } else {
        x = std::trunc(x);
        y = std::trunc(y);
      }
    } else {
      x = std::trunc(x);
      y = std::trunc(y);
    }

    _rgbaf colour = b.brushColor;
    const bool fullDab = cm == 0 || [] {
      const _brush* main = strokeMainBrush();
      return main && strokeSyncColor(*main);
    }();
    if (fullDab) {
      if (pointsDrawn <= 3) fillWhileCount = 0;
      if (fillWhileDrawing(b, cpuBristles)) colour = b.brushColor;
    }
    const uint8_t keptMix = dilurfl;
    if (!fullDab) {
      if (b.isBristle)
        layer.putCircleVors2(x, y, colour.r, colour.g, colour.b, colour.a);
      else if (b.tipKind == 2)
        layer.putbrForm(x, y, b.size.val2, colour.r, colour.g, colour.b, colour.a);
      else
        layer.putCircle(x, y, colour.r, colour.g, colour.b, colour.a);
    } else if (b.isBristle) {
      if (b.bristleColor.val2 < 0.01f && cpuBristles && b.vors) {
        for (int i = 0; i <= b.vorsCount; ++i) {
          _vors& v = b.vors[i];
          if (b.pickUp && !strokeResetToMainColor(b)) {
            v.color = v.own;
          } else if (strokeBristleColorMode(b) == -1) {
            v.color.r = colour.r;
            v.color.g = colour.g;
            v.color.b = colour.b;
          }
        }
      }
      layer.putCircleVors2(x, y, colour.r, colour.g, colour.b, colour.a);
    } else {
      const bool mixesBefore = dilurfl != 0;
      // Symmetry switched on during the stroke: its copies land where the
      // stroke buffer does not hold the layer.
      if (doc && doc[cd].mirror && doc[cd].mirror->on && b.ownBlend) dilurfl = 0;
      const bool pickForm = b.colorAmount.val2 != 1 || mixesBefore;
      const bool pickRound = b.colorAmount.val2 != 1 || dilurfl != 0;
      const bool pick = formTip ? pickForm : pickRound;
      if (pick) {
        if (b.blur.val2 >= 0.99f) {
          colour = formTip ? layer.blendSai(x, y, int(b.size.val2)) : layer.blendSaiCircle(x, y);
        } else if (formTip) {
          layer.blendSaiBlur(x, y, int(b.size.val2));
        } else {
          layer.blendSaiCircleBlur(x, y);
        }
      }
      if (formTip)
        layer.putbrForm(x, y, b.size.val2, colour.r, colour.g, colour.b, colour.a);
      else
        layer.putCircle(x, y, colour.r, colour.g, colour.b, colour.a);
    }

    // Symmetry repeats the dab at its other positions.
    if (doc && doc[cd].mirror && doc[cd].mirror->on)
      doc[cd].mirror->put(layer, x, y, colour, b.isBristle ? 3 : (b.tipKind == 2 ? 1 : 0));
    dilurfl = keptMix;

    // The colour for the next dab.
    if (b.isBristle) {
      if (!b.pickUp || strokeResetToMainColor(b)) {
        b.brushColor.r = maincolor.r;
        b.brushColor.g = maincolor.g;
        b.brushColor.b = maincolor.b;
      }
      for (size_t i = 0; i < savedBristles.size() && b.vors; ++i) b.vors[i].color = savedBristles[i];
      return;
    }
    if (!b.pickUp || strokeResetToMainColor(b) || b.colorAmount.val2 == 1) {
      b.brushColor.r = maincolor.r;
      b.brushColor.g = maincolor.g;
      b.brushColor.b = maincolor.b;
    } else {
      const float alpha = dilurfl ? b.reservoirColor.a : b.brushColor.a;
      b.brushColor = b.reservoirColor;
      b.brushColor.a = alpha;
    }
  });
}
